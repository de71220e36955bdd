// Search and hunt: reading patterns, the scanner that moves the point and records the
// match, and the four commands.
#include "commands/search.h"

#include <climits>
#include <cstring>
#include <string>

#include "base/bounded.h"
#include "base/chartab.h"
#include "base/globals.h"
#include "base/upcalls.h"
#include "commands/motion.h"
#include "commands/replace.h"
#include "display/display.h"
#include "display/message.h"
#include "input/complete.h"
#include "input/kbdmacro.h"
#include "input/keyread.h"
#include "input/prompt.h"
#include "platform/keyinput.h"
#include "text/memory.h"

JumpTable deltapat;
JumpTable tapatled;
CompiledPattern mcpat;
PatternCells mcdeltapat;
PatternCells tapatledcm;
int matchlen = 0;
Line* matchline = nullptr;
int matchoff = 0;

namespace {

// Rewritten by each savematch and emptied by release_match, so a view from group_match or a
// pointer from group_text must be used or copied before the next scan or clear.
std::string grpmatch[NGROUPS];  // entry 0 mirrors patmatch

bool in_magic() { return (curbp->modes & MODE_MAGIC) != 0; }

// Built afresh for each scan, so a switch of buffer or of EXACT mode takes effect at the next one.
MatchRules current_rules() {
  return MatchRules{curbp->header, (curbp->modes & MODE_EXACT) != 0, isinword, abort_typed};
}

void release_match() {
  if (patmatch != nullptr) release(patmatch);
  patmatch = nullptr;
  for (std::string& g : grpmatch) g.clear();
}

// Keeps the match's text and its groups' texts; ABORT when memory is exhausted.
int savematch(const MatchResult& m) {
  // The new copy is complete before the old patmatch is released; when room fails, the earlier
  // match's texts all stay as they were.
  std::string text = stream_text(m.start, m.length, curbp->header);
  auto* copy = static_cast<char*>(room(text.size() + 1));
  if (copy == nullptr) {
    mlwrite("%%Out of memory");
    return ABORT;
  }
  std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = '\0';
  if (patmatch != nullptr) release(patmatch);
  patmatch = copy;
  grpmatch[0] = std::move(text);
  // Groups the pattern lacks, or that took no part in this match, are emptied so that no text of
  // an earlier match shows through.
  for (int g = 1; g < NGROUPS; ++g)
    grpmatch[g] = g <= mcpat.groups && m.group_start[g].line != nullptr
                      ? stream_text(m.group_start[g], m.group_size[g], curbp->header)
                      : std::string();
  return TRUE;
}

void set_mark(int i, TextPos pos) {
  curwp->mark_line[i] = pos.line;
  curwp->mark_offset[i] = pos.offset;
}

// The count raised by one so that a repeated search skips the match it stands on.
int skip_current(int n) { return n < 2 ? 2 : (n == INT_MAX ? n : n + 1); }

}  // namespace

void search_init() {
  search_reset();
  setjtable();
  mcdeltapat = plain_cells(deltapat);
  tapatledcm = plain_cells(tapatled);
}

void search_reset() {
  mcclear();
  rmcclear();
  matchlen = 0;
  matchline = nullptr;
  matchoff = 0;
}

// The backward search runs on the reversed pattern: pat "abc" gives tap "cba". Both tables must be
// refilled whenever pat changes, as readpattern does.
void setjtable() {
  make_delta(deltapat, pat);
  copy_field(tap, pat);
  strrev(tap);
  make_delta(tapatled, tap);
}

int mcstr() {
  if (mcpat.magical) mcclear();
  const char* error = nullptr;
  if (!compile_pattern(pat, mcpat, &error)) {
    // A pattern that fails to compile leaves mcpat empty, so that the next hunt in MAGIC mode
    // compiles it again and reports the error again.
    mcclear();
    mlwrite(error);
    return FALSE;
  }
  return TRUE;
}

void mcclear() {
  mcpat = CompiledPattern{};
  release_match();
}

const char* group_text(int g) {
  if (g < 0 || g >= NGROUPS) return "";
  return g == 0 ? (patmatch != nullptr ? patmatch : "") : grpmatch[g].c_str();
}

std::string_view group_match(int g) { return g < 0 || g >= NGROUPS ? std::string_view() : grpmatch[g]; }

const PatternCells& search_cells(int direct) {
  // Both tests are needed: MAGIC mode may have been turned off since the pattern was compiled, and
  // then its characters are searched for as they stand.
  if (mcpat.magical && in_magic()) return direct == DIR_FORWARD ? mcpat.forward : mcpat.backward;
  return direct == DIR_FORWARD ? mcdeltapat : tapatledcm;
}

bool take_pattern(char* field, const char* value) {
  if (std::strlen(value) > NPAT - 1) {
    mlwrite("[Pattern too long]");
    return false;
  }
  bytecopy(field, value, NPAT - 1);
  return true;
}

int readpattern(const char* prompt, char* apat, int srch) {
  // Room for a character more than a pattern may hold, so that a longer one is seen.
  char tpat[NPAT + 8];
  int status;
  if (clexec) {
    status = upcalls.cmdline_arg(tpat, sizeof tpat);
  } else {
    mlprompt(prompt, apat, sterm);
    status = getstring(tpat, sizeof tpat, sterm);
  }
  if (status == TRUE) {
    lastflag &= ~CF_SEARCH;  // a new pattern is not a repeated search
    if (!take_pattern(apat, tpat)) return FALSE;
    if (srch) setjtable();
  } else if (status == FALSE && apat[0] != '\0') {
    status = TRUE;
  } else {
    return status;
  }
  if (in_magic()) return srch ? mcstr() : rmcstr();
  mcclear();
  rmcclear();
  return TRUE;
}

int mcscanner(const PatternCells& cells, int direct, int beg_or_end, int repeats, bool text_end) {
  Line* origin_line = curwp->point_line;
  int origin_offset = curwp->point_offset;
  MatchRules rules = current_rules();
  rules.text_end = text_end;
  TextPos pos{origin_line, origin_offset};
  for (;;) {
    MatchResult m;
    int status = scan_pattern(cells, direct, pos, rules, m);
    if (status == ABORT) {
      point_to(origin_line, origin_offset);
      return ctrlg(FALSE, 0);
    }
    if (status != TRUE) return FALSE;
    TextPos began = direct == DIR_FORWARD ? m.start : m.end;
    TextPos ended = direct == DIR_FORWARD ? m.end : m.start;
    set_mark(10, began);
    set_mark(11, ended);
    curwp->update_flags |= WIN_MOVE;
    TextPos point = beg_or_end != direct ? ended : began;
    curwp->point_line = point.line;
    curwp->point_offset = point.offset;
    matchline = m.start.line;
    matchoff = m.start.offset;
    matchlen = static_cast<int>(m.length);
    if (savematch(m) != TRUE) return ABORT;
    if (--repeats <= 0) return TRUE;
    pos = ended;
    int c;
    if (!step_char(pos, direct, curbp->header, c)) return FALSE;
  }
}

int forwsearch(int f, int n) {
  // The direction is turned before the prompt, so the pattern is asked for once, with the wording
  // of the search that will run.
  if (n < 0) return backsearch(f, opposite(n));
  int status = readpattern("Search ", pat, TRUE);
  return status == TRUE ? forwhunt(f, n) : status;
}

int backsearch(int f, int n) {
  if (n < 0) return forwsearch(f, opposite(n));
  int status = readpattern("Reverse search ", pat, TRUE);
  return status == TRUE ? backhunt(f, n) : status;
}

namespace {

bool shown_plain = false;  // incremental search takes the pattern as plain text
JumpTable plain_table;       // the table of the plain pattern shown, and its cells
PatternCells plain_shown;

// The matches of the pattern within lp alone: scanned in a ring of a copy of the line, so
// that no scan runs on past it.
void matches_in_line(const Line* lp, std::vector<MatchSpan>& out) {
  if (pat[0] == '\0') return;
  // Incremental search grows the pattern without always scanning again: its table is made
  // here from the pattern as it is, once for all the rows that show it.
  if (shown_plain && (plain_shown.empty() || std::strncmp(plain_table.text, pat, NPATTERN - 1) != 0)) {
    make_delta(plain_table, pat);
    plain_shown = plain_cells(plain_table);
  }
  const PatternCells& plain = plain_shown;
  const PatternCells& cells = shown_plain ? plain : search_cells(DIR_FORWARD);
  if (cells.empty()) return;
  Line* copy = lalloc(lp->used);
  if (copy == nullptr) return;
  std::memcpy(copy->text(), lp->text(), static_cast<std::size_t>(lp->used));
  Line header{};
  header.next = header.prev = copy;
  copy->next = copy->prev = &header;
  MatchRules rules{&header, (curbp->modes & MODE_EXACT) != 0, isinword, nullptr};
  TextPos from{copy, 0};
  MatchResult m;
  while (scan_pattern(cells, DIR_FORWARD, from, rules, m) == TRUE && m.start.line == copy) {
    int end = m.end.line == copy ? m.end.offset : copy->used;
    if (end > m.start.offset) out.push_back({m.start.offset, end, lp == matchline && m.start.offset == matchoff});
    if (m.end.line != copy || m.end.offset >= copy->used) break;
    from = m.end;
    if (end == m.start.offset) ++from.offset;  // an empty match: on by a byte
  }
  release(copy);
}

// The hunt of either direction; `point_type` is the $searchpnt value that leaves the
// point at the far end of the match in that direction.
int hunt(int direct, int n, const char* pattern, int point_type) {
  if (pattern[0] == '\0') {
    mlwrite("No pattern set");
    return FALSE;
  }
  if (in_magic() && mcpat.empty() && mcstr() != TRUE) return FALSE;
  if (n == 0) n = 1;
  if (searchtype == point_type && (lastflag & CF_SEARCH)) n = skip_current(n);
  int beg_or_end = direct == DIR_FORWARD ? searchtype != 1 : searchtype == 2;
  int status = mcscanner(search_cells(direct), direct, beg_or_end, n);
  if (status == FALSE) mlwrite("Not found ");
  if (status == TRUE) show_search_matches(false);
  thisflag |= CF_SEARCH;
  return status;
}

}  // namespace

int forwhunt(int f, int n) {
  if (n < 0) return backhunt(f, opposite(n));
  return hunt(DIR_FORWARD, n, pat, 1);
}

int backhunt(int f, int n) {
  if (n < 0) return forwhunt(f, opposite(n));
  // Here tap serves only for the check that a pattern is set; the cells searched with come from
  // search_cells.
  return hunt(DIR_REVERSE, n, tap, 2);
}

void show_search_matches(bool plain) {
  shown_plain = plain;
  plain_shown.clear();  // made afresh: the case tables may have changed since
  show_matches(curwp, matches_in_line);
}
