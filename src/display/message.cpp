// The message line: the formatter every message goes through, and its output primitives.
// The line is the terminal's last row and is written straight through `term`.
#include "display/message.h"

#include <cstdarg>
#include <cstring>
#include <string>

#include "base/globals.h"
#include "display/display.h"
#include "platform/terminal.h"
#include "text/charset.h"

namespace {

constexpr int MESSAGE_KEPT = NSTRING - 1;  // characters of a message kept in lastmesg

void select_global_colours() {
  term.op_set_fore(gfcolor);
  term.op_set_back(gbcolor);
}

// Digits most significant first; the magnitude is unsigned so that the most negative
// value has one too.
void put_digits(unsigned long long magnitude, int radix) {
  static const char digits[] = "0123456789ABCDEF";
  if (magnitude >= static_cast<unsigned long long>(radix)) put_digits(magnitude / radix, radix);
  mlout(digits[magnitude % radix]);
}

void put_number(long long value, int radix) {
  if (radix < 2 || radix > 16) radix = 10;
  unsigned long long magnitude = static_cast<unsigned long long>(value);
  if (value < 0) {
    mlout('-');
    magnitude = 0 - magnitude;
  }
  put_digits(magnitude, radix);
}

}  // namespace

void movecursor(int row, int col) {
  if (row == ttrow && col == ttcol) return;
  ttrow = row;
  ttcol = col;
  if (!tinyterm) term.op_move(row, col);
}

namespace {

// What the message line shows, so that a new terminal size can draw it again as it was.
ShownLine shown_cells;

void note_cell(const char* bytes, int len, int width) {
  if (ttrow != term.last_row || ttcol < 0) return;
  std::size_t col = static_cast<std::size_t>(ttcol);
  if (shown_cells.size() < col + width) shown_cells.resize(col + width);
  shown_cells[col] = ShownCell{std::string(bytes, len), width};
  for (int i = 1; i < width; ++i) shown_cells[col + i] = ShownCell{};
}

void forget_cells_from(int col) {
  if (col >= 0 && static_cast<std::size_t>(col) < shown_cells.size()) shown_cells.resize(col);
}

// Keeps a byte of the message, raw, in lastmesg.
void record(int c) {
  if (lastptr == nullptr || lastptr < lastmesg || lastptr > lastmesg + MESSAGE_KEPT) lastptr = lastmesg;
  if (c == '\b') {
    if (lastptr > lastmesg) --lastptr;
  } else if (lastptr < lastmesg + MESSAGE_KEPT) {
    *lastptr++ = static_cast<char>(c);
  }
  *lastptr = '\0';  // what a later mlputs adds ends there too, not in an older message
}

// Sends one column the terminal shows as itself. The last column is never written, so
// the terminal never scrolls.
void show(int c) {
  if (ttcol + 1 < term.ncol) {
    char b = static_cast<char>(c);
    note_cell(&b, 1, 1);
    if (!tinyterm) term.op_putc(c);
  }
  ++ttcol;
}

// A character of the message by the display rules of the rows, so that no text of a file
// or a name can drive the terminal. Backspace, tab and newline keep their own meaning.
void show_char(const CharShape& shape, const char* bytes) {
  int c = shape.code;
  if (shape.form == FORM_GLYPH || (shape.form == FORM_PLAIN && shape.len > 1)) {
    if (ttcol + shape.width < term.ncol) {
      note_cell(bytes, shape.len, shape.width);
      for (int i = 0; !tinyterm && i < shape.len; ++i) term.op_putc(static_cast<unsigned char>(bytes[i]));
    }
    ttcol += shape.width;
  } else if (shape.form == FORM_PLAIN || shape.form == FORM_TAB || c == '\b' || c == '\n') {
    show(c);
  } else {
    for (char v : visible_form(shape)) show(static_cast<unsigned char>(v));
  }
}

void put_text(const char* s, int len) {
  for (int i = 0; i < len;) {
    CharShape shape = char_shape(s, len, i, disphigh);
    for (int k = 0; k < shape.len; ++k) record(static_cast<unsigned char>(s[i + k]));
    show_char(shape, s + i);
    i += shape.len;
  }
}

}  // namespace

int mlshow_char(const char* s, int len) {
  int before = ttcol;
  show_char(char_shape(s, len, 0, disphigh), s);
  return ttcol - before;
}

void mlout(int c) {
  char b = static_cast<char>(c);
  put_text(&b, 1);
}

void mlputs(const char* s) {
  if (s != nullptr) put_text(s, static_cast<int>(std::strlen(s)));
}

void mlputi(int i, int r) { put_number(i, r); }

void mlputli(long l, int r) { put_number(l, r); }

void mlputf(int s) {
  put_number(s / 100, 10);
  mlout('.');
  int hundredths = s % 100;
  if (hundredths < 0) hundredths = -hundredths;
  mlout('0' + hundredths / 10);
  mlout('0' + hundredths % 10);
}

namespace {

// The message writer behind mlwrite and mlabort. Without arguments (args null) only "%%"
// is a directive, so a stored error text can never reach for an argument it lacks.
void write_message(const char* fmt, va_list* args) {
  if (!discmd || tinyterm) return;
  select_global_colours();
  if (!eolexist) {
    mlerase();
    term.op_flush();
  }
  movecursor(term.last_row, 0);
  lastptr = lastmesg;

  for (const char* p = fmt != nullptr ? fmt : ""; *p != '\0'; ++p) {
    if (*p != '%') {
      const char* run = p;
      while (p[1] != '\0' && p[1] != '%') ++p;
      put_text(run, static_cast<int>(p - run + 1));
      continue;
    }
    char directive = *++p;
    if (directive == '\0') break;  // a "%" that ends the format ends the message
    if (args == nullptr) {
      if (directive != '%') mlout('%');
      mlout(static_cast<unsigned char>(directive));
      continue;
    }
    switch (directive) {
      case 'd': mlputi(va_arg(*args, int), 10); break;
      case 'o': mlputi(va_arg(*args, int), 8); break;
      case 'x': mlputi(va_arg(*args, int), 16); break;
      case 'D': mlputli(va_arg(*args, long), 10); break;
      case 's': mlputs(va_arg(*args, const char*)); break;
      case 'f': mlputf(va_arg(*args, int)); break;
      default: mlout(static_cast<unsigned char>(directive)); break;
    }
  }

  if (eolexist) {
    term.op_erase_eol();
    forget_cells_from(ttcol);
  }
  term.op_flush();
  mpresf = TRUE;
  *lastptr = '\0';
}

}  // namespace

void mlwrite(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  write_message(fmt, &args);
  va_end(args);
}

void mlforce(const char* s) {
  int saved = discmd;
  discmd = TRUE;
  mlwrite("%s", s);
  discmd = saved;
}

// Failures arrive as stored error texts, whose "%%" shows as one "%".
void mlabort(const char* s) {
  int saved = discmd;
  discmd = TRUE;
  write_message(s, nullptr);
  discmd = saved;
}

void mlerase() {
  if (tinyterm) return;
  movecursor(term.last_row, 0);
  if (!discmd) return;
  select_global_colours();
  if (eolexist) {
    term.op_erase_eol();
  } else {
    for (int i = 0; i < term.ncol - 1; ++i) {
      term.op_putc(' ');
      ++ttcol;
    }
    movecursor(term.last_row, 0);
  }
  shown_cells.clear();
  term.op_flush();
  mpresf = FALSE;
}

void mlput_shown(int c) {
  char b = static_cast<char>(c);
  note_cell(&b, 1, 1);
  if (!tinyterm) term.op_putc(c);
}

ShownLine mlshown() { return shown_cells; }

void mlredraw(const ShownLine& line, int cursor_col) {
  if (tinyterm || line.empty()) return;
  select_global_colours();
  term.op_move(term.last_row, 0);
  if (eolexist) term.op_erase_eol();
  int at = 0;  // where the terminal's cursor is
  for (int col = 0; col < static_cast<int>(line.size()); ++col) {
    const ShownCell& cell = line[col];
    if (cell.width == 0 || col + cell.width >= term.ncol) continue;  // the last column stays unwritten
    if (at != col) term.op_move(term.last_row, col);
    for (char b : cell.bytes) term.op_putc(static_cast<unsigned char>(b));
    at = col + cell.width;
  }
  shown_cells = line;
  forget_cells_from(term.ncol - 1);
  ttrow = term.last_row;
  ttcol = at;
  if (cursor_col >= 0) movecursor(term.last_row, cursor_col);
  term.op_flush();
}

void mlferase() {
  int saved = discmd;
  discmd = TRUE;
  mlerase();
  discmd = saved;
}
