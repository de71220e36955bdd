// Prompts on the message line, keyboard side: yes-or-no questions and lines of text.
#include "input/prompt.h"

#include <algorithm>
#include <initializer_list>
#include <string>

#include "input/keyread.h"
#include "input/kbdmacro.h"
#include "base/globals.h"
#include "base/upcalls.h"
#include "display/display.h"
#include "display/message.h"
#include "base/keycode.h"
#include "base/convert.h"
#include "platform/keyinput.h"
#include "platform/terminal.h"
#include "text/charset.h"

namespace {

// Writes one character at the message-line cursor; like every message, never into the
// last column, so the terminal cannot scroll. The column is counted either way, and
// kept (unseen) while the terminal is too small, to be drawn when it grows.
void echo_put(int c) {
  if (ttcol + 1 < term.ncol) mlput_shown(c);
  ++ttcol;
}

// Columns a character takes in its visible form: "<NL>", caret form, or itself.
int visible_width(int c) {
  if (c == '\r') return 4;
  if (c < 0x20 || c == 0x7F) return 2;
  if (c >= 0x80 && utf8_text()) return 4;  // a stray byte's "\xNN"
  return 1;
}

// Under UTF-8 the bytes of a character come one call at a time: they wait here until
// the character is whole, so that what reaches the terminal is a whole character.
struct PendingSequence {
  char bytes[MAX_SEQUENCE];
  int len = 0;
  int want = 0;
} pending;

// The waiting bytes, each shown as a stray byte.
int flush_pending() {
  int width = 0;
  for (int i = 0; i < pending.len; ++i) width += mlshow_char(pending.bytes + i, 1);
  pending.len = 0;
  return width;
}

int echo_utf8_byte(int c) {
  if ((c & 0xC0) == 0x80 && pending.len > 0) {
    pending.bytes[pending.len++] = static_cast<char>(c);
    if (pending.len < pending.want) return 0;
    int len = pending.len;
    pending.len = 0;
    if (utf8_decode(pending.bytes, len).len == len) return mlshow_char(pending.bytes, len);
    pending.len = len;
    return flush_pending();
  }
  int width = flush_pending();
  if (c < 0x80) return width + echochar(c);
  pending.want = utf8_sequence_length(c);
  if (pending.want == 1) {
    char b = static_cast<char>(c);
    return width + mlshow_char(&b, 1);
  }
  pending.bytes[pending.len++] = static_cast<char>(c);
  return width;
}

// Blanks the last `width` echoed columns and leaves the cursor where they began.
void unecho(int width) {
  int col = ttcol > width ? ttcol - width : 0;
  movecursor(term.last_row, col);
  for (int i = 0; i < width; ++i) echo_put(' ');
  movecursor(term.last_row, col);
}

// Takes the last character off the answer and off the message line.
void unecho_last(char* buf, int& len) {
  if (utf8_text() && pending.len > 0) {  // a character not yet shown
    len -= std::min(len, pending.len);
    pending.len = 0;
    return;
  }
  int start = prev_char(buf, len, len);
  int width = 0;
  if (utf8_text() && len - start > 1) {
    // Each code point was echoed on its own, so a mark after its letter took columns too.
    for (int at = start; at < len;) {
      int n = utf8_decode(buf + at, len - at).len;
      width += text_column(buf + at, n, n, 0, false);
      at += n;
    }
  } else {
    width = visible_width(static_cast<unsigned char>(buf[start]));
  }
  len = start;
  if (disinp) unecho(width);
}

WholeCharacters typed_characters;

// Stores c when there is room (size - 1 characters at most), echoing it.
void add_char(char* buf, int& len, int nbuf, int c) {
  if (!typed_characters.admit(c, len, nbuf - 1)) return;
  buf[len++] = static_cast<char>(c);
  if (disinp) echochar(c);
}

// The answer being typed, for echo_prompt_input.
const char* input_text = nullptr;
const int* input_len = nullptr;

}  // namespace

bool WholeCharacters::admit(int c, int len, int room) {
  if (utf8_text()) {
    if (left_out_ > 0 && (c & 0xC0) == 0x80) {
      --left_out_;
      return false;
    }
    left_out_ = 0;
    int need = utf8_sequence_length(c);
    if (len + need > room) {
      left_out_ = need - 1;
      return false;
    }
  }
  return len < room;
}

PromptInput::PromptInput(const char* text, const int* len)
    : saved_text_(input_text), saved_len_(input_len) {
  input_text = text;
  input_len = len;
}

PromptInput::~PromptInput() {
  input_text = saved_text_;
  input_len = saved_len_;
}

void echo_prompt_input() {
  if (input_text == nullptr || !disinp) return;
  for (int i = 0; i < *input_len; ++i) echochar(static_cast<unsigned char>(input_text[i]));
  term.op_flush();
}

std::string_view paste_first_line(std::string_view text) {
  return text.substr(0, std::min(text.find('\r'), text.find('\n')));
}

void echo_reset() { pending.len = 0; }

int echochar(int c) {
  c &= 0xFF;
  if (utf8_text() && (c >= 0x80 || pending.len > 0)) {
    int width = echo_utf8_byte(c);
    term.op_flush();
    return width;
  }
  if (c >= 0x80 && c < 0xA0) c = '?';  // a C1 control is never sent raw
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

namespace {

// Always put to the keyboard, also while a command line runs.
int yes_or_no() {
  int c = upcalls.getcmd();
  if (c == abortc) return ABORT;
  return (c == 'y' || c == 'Y') ? TRUE : FALSE;
}

}  // namespace

int mlyesno(const char* prompt) {
  mlwrite("%s [y/n]? ", prompt);
  return yes_or_no();
}

int ask_yes_no(const char* question) {
  mlwrite("%s", question);
  return yes_or_no();
}

int mlreply(const char* prompt, char* buf, int nbuf) { return nextarg(prompt, buf, nbuf, ctoec('\r')); }

int nextarg(const char* prompt, char* buf, int size, int terminator, bool escape_aborts) {
  // While a command line executes, its next argument answers.
  if (clexec) return upcalls.cmdline_arg(buf, size);
  if (discmd)
    mlwrite("%s", prompt);
  else
    movecursor(term.last_row, 0);
  return getstring(buf, size, terminator, escape_aborts);
}

int mlreply_number(const char* prompt, int* n) {
  char answer[NSTRING];
  int status = nextarg(prompt, answer, NSTRING, ctoec('\r'), true);
  if (status == ABORT) return ABORT;  // the abort has said so
  if (status == FALSE) {
    mlwrite("[Aborted]");  // nothing typed
    return FALSE;
  }
  if (!whole_number(answer, n)) {
    mlwrite("[Not a number]");
    return FALSE;
  }
  return TRUE;
}

int getstring(char* buf, int nbuf, int eolchar, bool escape_aborts) {
  if (nbuf <= 0) return FALSE;  // no room even for the terminator
  echo_reset();
  typed_characters = WholeCharacters();
  int len = 0;
  bool quoted = false;
  buf[0] = '\0';
  PromptInput shown(buf, &len);
  for (;;) {
    int key = get_key_or_paste();
    if (key == PASTE_KEY) {
      std::string text = take_paste();
      for (char pc : paste_first_line(text)) add_char(buf, len, nbuf, static_cast<unsigned char>(pc));
      buf[len] = '\0';
      term.op_flush();
      continue;
    }
    int c = ectoc(key);
    bool special = (key & (KEY_MOUSE | KEY_FUNC)) != 0;

    if (!quoted) {
      if (key == eolchar) {
        buf[len] = '\0';
        mlerase();
        return len != 0 ? TRUE : FALSE;
      }
      if (key == abortc || (escape_aborts && key == ctoec(0x1B))) {
        buf[len] = '\0';
        ctrlg(FALSE, 0);
        term.op_flush();
        return ABORT;
      }
      if (special) continue;
      if (c == 0x7F || c == 0x08) {
        if (len > 0) unecho_last(buf, len);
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
        while (len > 0) unecho_last(buf, len);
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
