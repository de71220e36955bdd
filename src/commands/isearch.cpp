// Incremental search: reading and recording keys, the search loop with taking characters
// back by replaying the recorded keys, and pushing a key back to the command loop.
#include "commands/isearch.h"

#include <cstring>
#include <string>
#include <string_view>

#include "base/bounded.h"
#include "base/chartab.h"
#include "base/globals.h"
#include "base/keycode.h"
#include "base/upcalls.h"
#include "commands/corecmds.h"
#include "commands/motion.h"
#include "commands/search.h"
#include "commands/textentry.h"
#include "display/display.h"
#include "display/message.h"
#include "input/complete.h"
#include "input/keyread.h"
#include "input/prompt.h"
#include "platform/keyinput.h"
#include "platform/mousemode.h"
#include "platform/terminal.h"
#include "text/charset.h"
#include "text/pattern.h"

namespace {

// Room for the keys of the longest pattern, each of them quoted, with the search keys
// between them.
constexpr int NKEYS = 2 * NPAT + 256;
constexpr int MAX_RECORDED = NKEYS - 1;  // and the 0 that ends them

int iskeys[NKEYS];
int iskeycount = 0;
int isreplay = -1;  // next key to replay, -1 while keys come from the keyboard
bool searching = false;
void record(int k) {
  iskeys[iskeycount++] = k;
  iskeys[iskeycount] = 0;
}

// A paste extends the pattern as far as its first line end, as if its characters were
// typed quoted; what does not fit is dropped with the bell.
void take_pasted_text() {
  std::string text = take_paste();
  std::string_view line = paste_first_line(text);
  int room = (MAX_RECORDED - iskeycount) / 2;
  int len = static_cast<int>(line.size());
  if (len > room) {
    len = room;
    term.op_beep();
  }
  isearch_paste(line.data(), len);
}

int get_char() {
  if (isreplay >= 0) {
    int k = iskeys[isreplay++];
    if (k != 0) return k;
    isreplay = -1;
  }
  if (matches_shown()) curwp->update_flags |= WIN_HARD;  // the pattern may have changed
  update(FALSE);
  if (posflag) upmode();
  if (iskeycount >= MAX_RECORDED) {
    mlwrite("? command too long");
    return isterm;
  }
  int k = get_key_or_paste();
  if (k == PASTE_KEY) {
    take_pasted_text();
    return get_char();
  }
  if (k == isterm) return k;
  CommandFunction prefix_command = upcalls.bound_command(k);
  if (prefix_command == cex || prefix_command == meta) {
    int flag = prefix_command == meta ? KEY_META : KEY_CTLX;
    int k2 = get_key();
    k = upperc(k2 & 0xFF) | (k2 & ~0xFF) | flag;
  }
  record(k);
  return k;
}

// The plain search for the whole pattern once more; the point does not move on failure.
int scanmore(int dir) {
  setjtable();
  int status = dir == DIR_FORWARD ? mcscanner(mcdeltapat, DIR_FORWARD, TRUE, 1)
                                  : mcscanner(tapatledcm, DIR_REVERSE, FALSE, 1);
  if (status == FALSE) term.op_beep();
  return status;
}

MatchRules isearch_rules() { return MatchRules{curbp->header, (curbp->modes & MODE_EXACT) != 0, isinword, nullptr}; }

// The whole pattern matches forward from the point, without moving it.
bool matches_here() {
  TextPos pos{curwp->point_line, curwp->point_offset};
  return stream_matches(pos, pat, static_cast<int>(std::strlen(pat)), isearch_rules());
}

// The pattern's last character, text[0..len), was just typed.
int checknext(const char* text, int len, int dir) {
  if (dir == DIR_FORWARD) {
    TextPos pos{curwp->point_line, curwp->point_offset};
    if (stream_matches(pos, text, len, isearch_rules())) {
      curwp->point_line = pos.line;
      curwp->point_offset = pos.offset;
      curwp->update_flags |= WIN_MOVE;
      return TRUE;
    }
  } else if (matches_here()) {
    return TRUE;
  }
  return scanmore(dir);
}

class ISearch {
 public:
  explicit ISearch(int dir) : dir_(dir), start_dir_(dir) {}

  int run() {
    isreplay = -1;
    iskeycount = 0;
    iskeys[0] = 0;
    mouse_move_reporting(false);  // motion reports would end the search as command keys
    copy_field(saved_, pat);
    origin_line_ = curwp->point_line;
    origin_offset_ = curwp->point_offset;
    mcclear();
    for (;;) {
      int status = pass();
      if (status != RESTART) {
        mouse_move_reporting(true);
        return status;
      }
    }
  }

 private:
  static constexpr int RESTART = -1;  // characters were taken back: replay from the prompt
  static constexpr int GO_ON = -2;     // a search key searched on

  void prompt() {
    col_ = clexec ? 0 : mlprompt("ISearch: ", pat, isterm);
    len_ = 0;
    pat[0] = '\0';
    status_ = TRUE;
  }

  void back_to_origin() { point_to(origin_line_, origin_offset_); }

  // Reads keys until the search ends (its result) or characters are taken back (RESTART).
  int pass() {
    prompt();
    for (;;) {
      int k = get_char();
      int c = ectoc(k);
      if (k == isterm) {
        setjtable();
        return TRUE;
      }
      if (k == abortc) {
        back_to_origin();
        update(FALSE);
        return FALSE;
      }
      if (k == quotec) {
        k = get_char();
        // Quoted, the terminator is a character: kept with the keys, so that a take-back
        // replays it.
        if (k == isterm && isreplay < 0 && iskeycount < MAX_RECORDED) record(k);
        c = ectoc(k);
      } else if (!((k < 256 && k != 0) || c == '\t' || c == '\r')) {
        int status = command_key(k);
        if (status == GO_ON) continue;
        return status;
      }
      int status = add_char(c);
      if (status != TRUE) return status;
    }
  }

  // A search key searches on (GO_ON); delete-previous-character
  // takes the last character back; any other command ends the search and runs after it.
  int command_key(int k) {
    CommandFunction fn = upcalls.bound_command(k);
    if (fn == forwsearch || fn == forwhunt || fn == fisearch || fn == backsearch || fn == backhunt ||
        fn == risearch) {
      dir_ = fn == forwsearch || fn == forwhunt || fn == fisearch ? DIR_FORWARD : DIR_REVERSE;
      if (len_ == 0) use_previous_pattern();
      bool was_found = status_ == TRUE;
      status_ = scanmore(dir_);
      if (status_ == ABORT) return abort_search();
      show_state(was_found);
      return GO_ON;
    }
    if (fn == backdel) {
      if (iskeycount < 2) return TRUE;
      --iskeycount;  // the key that takes back
      take_back_character();
      iskeys[iskeycount] = 0;
      back_to_origin();
      copy_field(pat, saved_);
      setjtable();
      dir_ = start_dir_;
      isreplay = 0;
      return RESTART;
    }
    reeat(k);
    setjtable();
    return TRUE;
  }

  // Drops the last recorded key, and under UTF-8 the keys of the rest of its character:
  // the keys carry one byte each.
  static void take_back_character() {
    for (int taken = 1;; ++taken) {
      int k = iskeys[--iskeycount];
      if (iskeycount > 0 && iskeys[iskeycount - 1] == quotec) --iskeycount;
      bool continuation = utf8_text() && (k & 0xC0) == 0x80 && k < 0x100;
      if (!continuation || taken == MAX_SEQUENCE || iskeycount == 0) return;
      int before = iskeys[iskeycount - 1];
      if (before < 0x80 || before > 0xFF) return;  // nothing it continues
    }
  }

  // Under UTF-8, whether the pattern ends in the first bytes of a character still to come.
  bool character_pending() const {
    if (!utf8_text()) return false;
    int start = len_;
    while (start > 0 && len_ - start < MAX_SEQUENCE && (pat[start - 1] & 0xC0) == 0x80) --start;
    if (start == 0 || static_cast<unsigned char>(pat[start - 1]) < 0xC0) return false;
    --start;
    return len_ - start < utf8_sequence_length(static_cast<unsigned char>(pat[start]));
  }

  void use_previous_pattern() {
    copy_field(pat, saved_);
    len_ = static_cast<int>(std::strlen(pat));
    movecursor(term.last_row, col_);
    col_ = echostring(pat, col_, term.ncol);
    term.op_flush();
  }

  // The prompt tells a failing search from one that matches, and is drawn again when
  // that changes.
  void show_state(bool was_found) {
    bool found = status_ == TRUE;
    if (found == was_found || clexec) return;
    col_ = mlprompt(found ? "ISearch: " : "Failing I-Search: ", saved_, isterm);
    col_ = echostring(pat, col_, term.ncol);
    term.op_flush();
  }

  int abort_search() {
    back_to_origin();
    return ABORT;
  }

  int add_char(int c) {
    if (len_ >= NPAT - 1) {
      mlwrite("? Search string too long");
      copy_field(pat, saved_);
      setjtable();
      return FALSE;
    }
    pat[len_++] = static_cast<char>(c);
    pat[len_] = '\0';
    term.op_set_fore(gfcolor);
    term.op_set_back(gbcolor);
    movecursor(term.last_row, col_);
    col_ += echochar(c);
    term.op_flush();
    if (character_pending()) return TRUE;
    if (status_ == TRUE) {
      int start = prev_char(pat, len_, len_);
      status_ = checknext(pat + start, len_ - start, dir_);
      if (status_ == ABORT) return abort_search();
      show_state(true);
    } else {
      term.op_beep();
    }
    return TRUE;
  }

  int dir_;
  int start_dir_;
  char saved_[NPAT];
  Line* origin_line_ = nullptr;
  int origin_offset_ = 0;
  int col_ = 0;
  int len_ = 0;
  int status_ = TRUE;
};

int isearch(int dir) {
  searching = true;
  show_search_matches(true);
  int status = ISearch(dir).run();
  show_matches(nullptr, nullptr);
  searching = false;
  return status;
}

int report(int status) {
  if (status == TRUE)
    mlerase();
  else if (status == FALSE)
    mlwrite("[search failed]");
  return status;
}

}  // namespace

int fisearch(int f, int n) { return report(isearch(DIR_FORWARD)); }

int risearch(int f, int n) {
  backchar(TRUE, 1);
  return report(isearch(DIR_REVERSE));
}

int isearch_paste(const char* text, int len) {
  if (!searching || len < 0 || iskeycount + 2 * len > MAX_RECORDED) return FALSE;
  int first = iskeycount;
  for (int i = 0; i < len; ++i) {
    record(quotec);
    record(static_cast<unsigned char>(text[i]));
  }
  if (isreplay < 0) isreplay = first;
  return TRUE;
}

