// Replace: the compiled replacement, replacing a match, and the replace and query-replace
// commands with undo of the last replacement.
#include "commands/replace.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/globals.h"
#include "base/keycode.h"
#include "commands/motion.h"
#include "commands/search.h"
#include "display/display.h"
#include "display/message.h"
#include "input/complete.h"
#include "input/keyread.h"
#include "platform/terminal.h"
#include "text/undo.h"

PatternCells rmcpat;
int rmagical = FALSE;

namespace {

std::string replundo;  // the text the last replacement removed (query mode)
int insertedlen = 0;   // bytes the last delins inserted

bool in_magic() { return (curbp->modes & MODE_MAGIC) != 0; }

void add_literal(std::string& run) {
  if (run.empty()) return;
  PatternCell cell;
  cell.kind = PAT_LITSTRING;
  cell.text = std::move(run);
  rmcpat.push_back(std::move(cell));
  run.clear();
}

void add_cell(uint16_t kind, int value) {
  PatternCell cell;
  cell.kind = kind;
  cell.value = value;
  rmcpat.push_back(std::move(cell));
}

// The text a replacement cell stands for.
std::string_view cell_text(const PatternCell& cell) {
  switch (cell.kind) {
    case PAT_LITSTRING: return cell.text;
    case REPL_MATCH: return group_match(0);
    case REPL_GROUP: return group_match(cell.value);
    default: return {};
  }
}

int insert_text(std::string_view s) {
  int status = linstr(s.data(), static_cast<long>(s.size()));
  if (status == TRUE) insertedlen += static_cast<int>(s.size());
  return status;
}

}  // namespace

int rmcstr() {
  rmcclear();
  std::string run;
  for (const char* p = rpat; *p != '\0'; ++p) {
    if (*p == '&') {
      add_literal(run);
      add_cell(REPL_MATCH, 0);
      rmagical = TRUE;
    } else if (*p == '\\' && p[1] >= '1' && p[1] <= '9') {
      add_literal(run);
      add_cell(REPL_GROUP, *++p - '0');
      rmagical = TRUE;
    } else if (*p == '\\' && p[1] != '\0') {
      run.push_back(*++p);
      add_literal(run);
      rmagical = TRUE;
    } else {
      run.push_back(*p);
    }
  }
  if (rmagical) {
    add_literal(run);
    rmcpat.emplace_back();  // PAT_END
  } else {
    rmcpat.clear();
  }
  return TRUE;
}

void rmcclear() {
  rmcpat.clear();
  rmagical = FALSE;
  replundo.clear();
}

int delins(int dlength, std::string_view instr, int use_rmc) {
  insertedlen = 0;
  int status = ldelete(dlength, FALSE);
  if (status != TRUE) {
    mlwrite("%%ERROR while deleting");
    return status;
  }
  if (!use_rmc || !in_magic()) return insert_text(instr);
  for (const PatternCell& cell : rmcpat) {
    if (cell.kind == PAT_END) break;
    status = insert_text(cell_text(cell));
    if (status != TRUE) break;
  }
  return status;
}

namespace {

constexpr int MATCH_LIMIT = 64;   // column where the match is cut off in the query
constexpr int REPL_LIMIT = 120;   // and the replacement

void mlrquery() {
  mlwrite("Replace '");
  echostring(group_text(0), ttcol, MATCH_LIMIT);
  mlputs("' with '");
  if (in_magic() && rmagical) {
    for (const PatternCell& cell : rmcpat) {
      if (cell.kind == PAT_END || ttcol >= REPL_LIMIT) break;
      echostring(std::string(cell_text(cell)).c_str(), ttcol, REPL_LIMIT);
    }
  } else {
    echostring(rpat, ttcol, REPL_LIMIT);
  }
  mlputs("'? ");
  term.op_flush();
}

enum Answer { ANSWER_REPLACE, ANSWER_LAST, ANSWER_REST, ANSWER_SKIP, ANSWER_UNDO, ANSWER_STOP, ANSWER_BACK };

const char help_line[] = "(Y)es, (N)o, (!)Do rest, (U)ndo last, (^G)Abort, (.)Abort back, (?)Help: ";

// Asks about the current match until a key decides.
Answer ask(bool can_undo) {
  mlrquery();
  for (;;) {
    if (posflag) upmode();
    update(TRUE);
    // A whole key: a cursor key or a mouse report comes as several values, none of which
    // may pass for an answer.
    int k = get_key();
    int c = k & ~(KEY_CTRL | 0xFF) ? -1 : ectoc(k);
    mlerase();
    switch (c) {
      case 'y': case 'Y': case ' ': return ANSWER_REPLACE;
      case 'l': case 'L': return ANSWER_LAST;
      case '!': return ANSWER_REST;
      case 'n': case 'N': return ANSWER_SKIP;
      case 0x07: return ANSWER_STOP;
      case '.': return ANSWER_BACK;
      case 'u': case 'U':
        if (can_undo) return ANSWER_UNDO;
        term.op_beep();
        mlrquery();
        continue;
      case '?': break;
      default: term.op_beep(); break;
    }
    mlwrite(help_line);
  }
}

// One run of replace or query-replace.
class Replacer {
 public:
  Replacer(bool query, int f, int n) : query_(query), f_(f), n_(n) {}

  int run() {
    nlflag_ = pat[0] != '\0' && pat[std::strlen(pat) - 1] == '\r';
    origin_line_ = curwp->point_line;
    origin_offset_ = curwp->point_offset;
    if (!(f_ && n_ == 0)) {
      int status = loop();
      if (status != TRUE) return status;
    }
    mlwrite("%D substitutions", numsub_);
    return TRUE;
  }

 private:
  // TRUE when the loop ended normally.
  int loop() {
    bool rescan = true;
    for (;;) {
      if (rescan) {
        if (aborted_at(steps_)) return ABORT;
        if (query_) undo_insert(UNDO_CMND, 0, 0);
        int status = mcscanner(search_cells(DIR_FORWARD), DIR_FORWARD, FALSE, 1, true);
        if (status == ABORT) return ABORT;
        if (status != TRUE) return TRUE;
        // As sed does, an empty match right where the last replacement ended is no match.
        if (matchlen == 0 && curwp->point_line == last_end_line_ && curwp->point_offset == last_end_offset_) {
          if (!step_on()) return TRUE;
          continue;
        }
        ++nummatch_;
      }
      rescan = true;
      bool on_last_line = matchline->next == curbp->header;
      Answer answer = query_ ? ask(can_undo_) : ANSWER_REPLACE;
      switch (answer) {
        case ANSWER_STOP:
          mlwrite("Aborted!");
          return FALSE;
        case ANSWER_BACK:
          point_to(origin_line_, origin_offset_);
          mlwrite("Aborted!");
          return FALSE;
        case ANSWER_SKIP:
          forwchar(FALSE, 1);
          break;
        case ANSWER_UNDO: {
          last_end_line_ = nullptr;
          int status = undo_last();
          if (status != TRUE) return status;
          rescan = false;
          continue;
        }
        case ANSWER_REST:
          query_ = false;
          [[fallthrough]];
        default: {
          int status = replace_match();
          if (status != TRUE) return status;
          if (answer == ANSWER_LAST) return TRUE;
          if (query_) remember_for_undo();
          // The next match may begin where this one ended; after an empty one the scan
          // moves on by a character, so that it cannot find the same place again.
          last_end_line_ = curwp->point_line;
          last_end_offset_ = curwp->point_offset;
          if (matchlen == 0 && !step_on()) return TRUE;
        }
      }
      if ((f_ && nummatch_ >= n_) || (nlflag_ && on_last_line)) return TRUE;
    }
  }

  // One character on, over a line end too; false at the end of the text, where the
  // point stays.
  static bool step_on() {
    Line* lp = curwp->point_line;
    if (lp->next == curbp->header && curwp->point_offset == lp->length()) return false;
    return forwchar(FALSE, 1) == TRUE;
  }

  int replace_match() {
    Line* before = matchline == origin_line_ ? origin_line_->prev : nullptr;
    int status = delins(matchlen, rpat, rmagical);
    if (before != nullptr) {
      origin_line_ = before->next;
      origin_offset_ = 0;
    }
    if (status != TRUE) return status;
    ++numsub_;
    return TRUE;
  }

  void remember_for_undo() {
    undo_line_ = curwp->point_line;
    undo_offset_ = curwp->point_offset;
    undo_matchlen_ = matchlen;
    undo_inserted_ = insertedlen;
    replundo = group_match(0);
    can_undo_ = true;
  }

  // Back over n bytes of the text, a line end counting one: the unit of a match's and a
  // replacement's length (under UTF-8 a character may take several).
  static void back_over_bytes(long n) {
    while (n > 0) {
      Line* lp = curwp->point_line;
      if (curwp->point_offset == 0) {
        if (lp->prev == curbp->header) return;
        curwp->point_line = lp->prev;
        curwp->point_offset = lp->prev->length();
        --n;
      } else {
        long step = std::min<long>(n, curwp->point_offset);
        curwp->point_offset -= static_cast<int>(step);
        n -= step;
      }
    }
  }

  // Puts the old text back in place of the last replacement and makes it the match.
  int undo_last() {
    curwp->point_line = undo_line_;
    curwp->point_offset = undo_offset_;
    back_over_bytes(undo_inserted_);
    Line* before = curwp->point_line == origin_line_ ? origin_line_->prev : nullptr;
    int status = delins(undo_inserted_, replundo, FALSE);
    if (before != nullptr) origin_line_ = before->next;
    if (status != TRUE) return status;
    --numsub_;
    back_over_bytes(undo_matchlen_);
    matchlen = undo_matchlen_;
    matchline = curwp->point_line;
    matchoff = curwp->point_offset;
    can_undo_ = false;
    // Matched once more, so that the query and the replacement use the restored text and
    // its groups, not those of the match found after it.
    return mcscanner(search_cells(DIR_FORWARD), DIR_FORWARD, FALSE, 1, true) == ABORT ? ABORT : TRUE;
  }

  bool query_;
  int f_;
  int n_;
  bool nlflag_ = false;
  Line* origin_line_ = nullptr;
  int origin_offset_ = 0;
  int numsub_ = 0;
  int nummatch_ = 0;
  bool can_undo_ = false;
  Line* undo_line_ = nullptr;
  int undo_offset_ = 0;
  int undo_matchlen_ = 0;
  int undo_inserted_ = 0;
  Line* last_end_line_ = nullptr;  // where the last replacement ended
  int last_end_offset_ = 0;
  long steps_ = 0;  // for the abort key's poll
};

int replaces(bool query, int f, int n) {
  if (curbp->modes & MODE_VIEW) return rdonly();
  if (f && n < 0) return FALSE;
  int status = readpattern(query ? "Query replace " : "Replace ", pat, TRUE);
  if (status != TRUE) return status;
  status = readpattern("with ", rpat, FALSE);
  if (status == ABORT) return ABORT;
  return Replacer(query, f, n).run();
}

}  // namespace

int sreplace(int f, int n) { return replaces(false, f, n); }

int qreplace(int f, int n) { return replaces(true, f, n); }
