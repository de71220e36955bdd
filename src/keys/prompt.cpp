// Prompts on the message line, keyboard side: yes-or-no questions and lines of text.
#include "keys/prompt.h"

#include <initializer_list>

#include "core/editor.h"
#include "base/globals.h"
#include "display/display.h"
#include "display/message.h"
#include "base/keycode.h"
#include "macro/cmdline.h"
#include "platform/terminal.h"

namespace {

// Writes one character at the message-line cursor; like every message, never into the
// last column, so the terminal cannot scroll. The column is counted either way.
void echo_put(int c) {
  if (ttcol + 1 < term.ncol) term.op_putc(c);
  ++ttcol;
}

// Columns a character takes in its visible form: "<NL>", caret form, or itself.
int visible_width(int c) {
  if (c == '\r') return 4;
  if (c < 0x20 || c == 0x7F) return 2;
  return 1;
}

// Blanks the last `width` echoed columns and leaves the cursor where they began.
void unecho(int width) {
  int col = ttcol > width ? ttcol - width : 0;
  movecursor(term.last_row, col);
  for (int i = 0; i < width; ++i) echo_put(' ');
  movecursor(term.last_row, col);
}

void unecho_char(int c) {
  if (disinp) unecho(visible_width(c));
}

// Stores c when there is room (size - 1 characters at most), echoing it.
void add_char(char* buf, int& len, int nbuf, int c) {
  if (len >= nbuf - 1) return;
  buf[len++] = static_cast<char>(c);
  if (disinp) echochar(c);
}

}  // namespace

int echochar(int c) {
  c &= 0xFF;
  int width = visible_width(c);
  if (c == '\r') {
    for (char ch : {'<', 'N', 'L', '>'}) echo_put(ch);
  } else if (width == 2) {
    echo_put('^');
    echo_put(c ^ 0x40);
  } else {
    echo_put(c);
  }
  term.op_flush();
  return width;
}

void ostring(const char* s) {
  if (discmd) mlputs(s);
}

void outstring(const char* s) {
  if (disinp) mlputs(s);
}

int mlyesno(const char* prompt) {
  // Always put to the keyboard, also while a command line runs.
  mlwrite("%s [y/n]? ", prompt);
  int c = getcmd();
  if (c == abortc) return ABORT;
  return (c == 'y' || c == 'Y') ? TRUE : FALSE;
}

int mlreply(const char* prompt, char* buf, int nbuf) { return nextarg(prompt, buf, nbuf, ctoec('\r')); }

int nextarg(const char* prompt, char* buf, int size, int terminator) {
  // While a command line executes, its next argument answers.
  if (clexec) return cmdline_arg(buf, size);
  if (discmd)
    mlwrite("%s", prompt);
  else
    movecursor(term.last_row, 0);
  return getstring(buf, size, terminator);
}

int getstring(char* buf, int nbuf, int eolchar) {
  if (nbuf <= 0) return FALSE;  // no room even for the terminator
  int len = 0;
  bool quoted = false;
  buf[0] = '\0';
  for (;;) {
    int key = get_key();
    int c = ectoc(key);
    bool special = (key & (KEY_MOUSE | KEY_FUNC)) != 0;

    if (!quoted) {
      if (key == eolchar) {
        buf[len] = '\0';
        mlerase();
        return len != 0 ? TRUE : FALSE;
      }
      if (key == abortc) {
        buf[len] = '\0';
        ctrlg(FALSE, 0);
        term.op_flush();
        return ABORT;
      }
      if (special) continue;
      if (c == 0x7F || c == 0x08) {
        if (len > 0) unecho_char(static_cast<unsigned char>(buf[--len]));
        buf[len] = '\0';
        term.op_flush();
        continue;
      }
      if (c == 0x0B) {  // ^K: an empty answer that counts as given
        buf[0] = '\0';
        mlerase();
        return TRUE;
      }
      if (c == 0x15) {  // ^U
        while (len > 0) unecho_char(static_cast<unsigned char>(buf[--len]));
        buf[0] = '\0';
        term.op_flush();
        continue;
      }
      if (key == quotec) {
        quoted = true;
        continue;
      }
    }

    quoted = false;
    if (special) {
      char text[NKEYTEXT];
      for (const char* cp = cmdstr(key, text); *cp != '\0'; ++cp) add_char(buf, len, nbuf, static_cast<unsigned char>(*cp));
    } else {
      add_char(buf, len, nbuf, c & 0xFF);
    }
    buf[len] = '\0';
    term.op_flush();
  }
}
