// The command loop: numeric arguments, dispatch and self-insertion.
#include <cstdint>
#include <string_view>

#include "commands/abbrev.h"
#include "commands/cmode.h"
#include "commands/corecmds.h"
#include "commands/motion.h"
#include "commands/paste.h"
#include "core/editor.h"
#include "base/globals.h"
#include "display/display.h"
#include "display/message.h"
#include "dispatch/bindings.h"
#include "dispatch/macro/procedure.h"
#include "files/filecmds.h"
#include "input/keyread.h"
#include "platform/keyinput.h"
#include "platform/terminal.h"
#include "syntax/highlight.h"
#include "text/charset.h"
#include "text/line.h"
#include "text/undo.h"

namespace {

bool is_digit(int c) { return c >= '0' && c <= '9'; }

// Argument arithmetic wraps like the machine word instead of overflowing.
int wrap_mul(int a, int b) { return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b)); }
int wrap_add(int a, int b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }

// ESC followed by digits or "-" (when that meta key has no binding of its own).
void gather_meta_argument(int& c, int& n) {
  int sign = 1;
  n = 0;
  c &= ~KEY_META;
  for (;;) {
    if (c == '-') {
      if (sign == -1 || n != 0) break;  // the "-" becomes the command key
      sign = -1;
    } else {
      n = wrap_add(wrap_mul(n, 10), c - '0');
    }
    if (n == 0 && sign == -1)
      mlwrite("Arg:");
    else
      mlwrite("Arg: %d", wrap_mul(n, sign));
    c = get_key();
    if (!is_digit(c) && c != '-') break;
  }
  n = wrap_mul(n, sign);
}

// The universal-argument key: 4, times 4 for each repetition, or typed digits.
void gather_universal_argument(int& c, int& n) {
  n = 4;
  mlwrite("Arg: 4");
  c = get_key();
  int sign = 0;  // no digit or minus typed yet
  while (is_digit(c) || c == reptc || c == '-') {
    if (c == reptc) {
      int m = wrap_mul(n, 4);
      n = ((m > 0) != (n > 0)) ? 1 : m;
    } else if (c == '-') {
      if (sign != 0) break;
      n = 0;
      sign = -1;
    } else {
      if (sign == 0) {
        n = 0;
        sign = 1;
      }
      n = wrap_add(wrap_mul(n, 10), c - '0');
    }
    mlwrite("Arg: %d", sign >= 0 ? n : (n != 0 ? wrap_mul(n, -1) : -1));
    c = get_key();
  }
  if (sign == -1) n = (n == 0) ? -1 : wrap_mul(n, -1);
}

// The first parse of a large file goes on in slices while no key waits; each parse that
// completes shows its colours at once.
void colour_between_keys() {
  constexpr long SLICE_MICROS = 5000;
  while (syntax_pending() && !typahead())
    if (syntax_step(SLICE_MICROS)) {
      upwind();
      update(FALSE);
    }
}

}  // namespace

int editloop() {
  lastflag = 0;
  for (;;) {
    if (exec_error) {
      // The editor's screen, with the failure (its file, line and error) over it until
      // one key acknowledges it.
      sgarbf = TRUE;
      update(FALSE);
      mlforce(take_error_report().c_str());
      tgetc();
      mlferase();
      exec_error = FALSE;
    }
    if (eexitflag) return eexitval;

    int saveflag = lastflag;
    execkey(&cmdhook, FALSE, 1);
    lastflag = saveflag;

    if (timeflag && !typahead()) {
      char now[NTIME];
      getdtime(now);
      if (std::string_view(now) != std::string_view(lasttime)) upmode();
    }
    if (posflag && !typahead()) upmode();
    update(FALSE);
    colour_between_keys();
    discmd = TRUE;
    disinp = TRUE;

    int c = get_key_or_paste();
    if (mpresf) {
      mlerase();
      update(FALSE);
    }
    if (c == PASTE_KEY) {
      prefix = 0;
      insert_paste(take_paste());
      lastflag = 0;
      continue;
    }

    int f = FALSE;
    int n = 1;
    if (c & KEY_MOUSE) prefix = 0;  // a click after ESC is the click alone
    if (prefix) {
      if ((c & 0xFF) >= 'a' && (c & 0xFF) <= 'z') c = (c & ~0xFF) | ((c & 0xFF) - 'a' + 'A');
      drop_rest_of_character(c);
      c |= prefix;
      f = predef;
      n = prenum;
      prefix = 0;
    }
    if ((c & KEY_META) && (is_digit(c & ~KEY_META) || (c & ~KEY_META) == '-') && getbind(c) == nullptr) {
      f = TRUE;
      gather_meta_argument(c, n);
    }
    if (c == reptc) {
      f = TRUE;
      gather_universal_argument(c, n);
    }
    if (matches_shown()) show_matches(nullptr, nullptr);  // a search's matches last one command
    execute(c, f, n);
  }
}

namespace {

// A typed character (its bytes) goes in n times, except that C mode lays out braces and "#".
int insert_typed(const char* bytes, int len, int n) {
  if ((curbp->modes & MODE_CMODE) && len == 1) {
    if (bytes[0] == '}') return insbrace(n, '}');
    if (bytes[0] == '#') return inspound();
  }
  return linsert_char(n, bytes, len);
}

bool is_closing_fence(int c) { return c == ')' || c == ']' || c == '}'; }

// Typing over the text in OVER or REP mode, a character (its bytes) over a character;
// returns the status of the last insertion.
int overwrite(const char* bytes, int len, int& n) {
  int status = TRUE;
  while (curwp->point_offset < curwp->point_line->length() && n > 0) {
    int under = curwp->point_line->at(curwp->point_offset);
    bool replace = (curbp->modes & MODE_REP) || under != '\t' || tabsize == 0 ||
                   (getccol(FALSE) % tabsize) + 1 == tabsize;
    if (replace) {
      undo_insert(UNDO_CPOS, 0, 0);
      ldelete(char_bytes_forward(curwp->point_line, curwp->point_offset, 1), FALSE);
    }
    status = insert_typed(bytes, len, 1);
    --n;
    if (status != TRUE) break;
  }
  return status;
}

// ASAVE mode saves the buffer after every gasave typed characters; the save's own
// status is not the typing's.
void autosave() {
  if (!(curbp->modes & MODE_ASAVE) || --gacount > 0) return;
  upscreen(FALSE, 0);
  filesave(FALSE, 0);
  gacount = gasave;
}

int self_insert(int c, int n) {
  char bytes[MAX_SEQUENCE];
  // A count of none still takes the whole character.
  int len = c >= 0x20 && c < 0x100 ? read_character(c, bytes) : 0;
  ab_typed(c, bytes, len);
  if (c == ' ' && (curbp->modes & MODE_WRAP) && fillcol > 0 && n >= 0 && getccol(FALSE) > fillcol &&
      !(curbp->modes & MODE_VIEW))
    execkey(&wraphook, FALSE, 1);

  if (c < 0x20 || c >= 0x100) {
    term.op_beep();
    mlwrite("[Key not bound]");
    lastflag = 0;
    return FALSE;
  }
  if (n <= 0) {
    lastflag = 0;
    return n < 0 ? FALSE : TRUE;
  }
  thisflag = 0;
  int status = TRUE;
  if (curbp->modes & (MODE_OVER | MODE_REP)) status = overwrite(bytes, len, n);
  if (n > 0 && status == TRUE) status = insert_typed(bytes, len, n);
  ab_quick_expand();
  if (is_closing_fence(c) && (curbp->modes & MODE_CMODE)) fmatch(c);
  autosave();
  lastflag = thisflag;
  return status;
}

int run_key(int c, int f, int n) {
  if (KeyBinding* kp = getbind(c)) {
    ab_expand();
    if (kp->kind == BIND_COMMAND && (kp->target.command == meta || kp->target.command == cex))
      return execkey(kp, f, n);
    thisflag = 0;
    int status = execkey(kp, f, n);
    lastflag = thisflag;
    return status;
  }
  return self_insert(c, n);
}

}  // namespace

int execute(int c, int f, int n) {
  int status = run_key(c, f, n);
  // After a yank the point stays where yank-pop counts back from.
  if (!(lastflag & CF_YANK)) point_to_character_boundary();
  return status;
}
