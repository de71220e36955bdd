/*
 * Divides the bytes of a line into the characters shown on screen, each with a form, a length in
 * bytes and a width in columns, and converts between offsets and columns. char_shape makes that
 * division, and the column and stepping functions build on it, so they must agree with it on where
 * a character ends. Two flags, for UTF-8 and Latin-1, choose the rules; without UTF-8 every byte
 * is a character. Widths and the case of non-ASCII characters come from the C library's LC_CTYPE
 * locale, so flags and locale have to change together.
 */
#include "text/charset.h"

#include <langinfo.h>

#include <climits>
#include <clocale>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <initializer_list>

#include "base/chartab.h"

namespace {

// Asks about the LC_CTYPE locale in force now, so it gives the new answer only after setlocale.
bool codeset_is(std::initializer_list<const char*> names) {
  const char* set = nl_langinfo(CODESET);
  if (set == nullptr) return false;
  for (const char* name : names)
    if (std::strcmp(set, name) == 0) return true;
  return false;
}

bool codeset_is_utf8() { return codeset_is({"UTF-8", "utf8"}); }

void flags_from_codeset() {
  set_utf8_flag(codeset_is_utf8());
  set_latin1_flag(codeset_is({"ISO-8859-1", "ISO-8859-15"}));
}

int byte(const char* s, int i) { return static_cast<unsigned char>(s[i]); }
// The bytes 0x80 to 0xBF, which can only follow a lead byte in UTF-8.
bool continuation(int b) { return (b & 0xC0) == 0x80; }
bool is_control(int c) { return c < 0x20 || c == 0x7F; }

// Characters that would change the text's direction or hide themselves: a file must not
// be able to make what is shown differ from what is there.
bool invisible(int code) {
  return (code >= 0x200B && code <= 0x200F) || (code >= 0x202A && code <= 0x202E) ||
         (code >= 0x2066 && code <= 0x2069);
}

// wcwidth gives -1 for what cannot be printed and 0 for combining marks; callers have to handle
// both.
int code_width(int code) { return wcwidth(static_cast<wchar_t>(code)); }

// A valid code point beyond ASCII that joins the character before it.
bool is_mark(const Decoded& d) {
  // The invisible characters are left out although some have width 0: joined to the character
  // before, U+200B would vanish instead of being shown by its number.
  return d.code >= 0x80 && !invisible(d.code) && code_width(d.code) == 0;
}

// At least 4 digits, at most 6: U+0301 takes 4 and U+1F600 takes 5.
int hex_digits(int code) {
  int n = 4;
  while (n < 6 && (code >> (4 * n)) != 0) ++n;
  return n;
}

// Combining marks after a base character that ends at pos.
int marks_end(const char* s, int len, int pos) {
  while (pos < len && byte(s, pos) >= 0xCC) {  // every mark lies at U+0300 or above
    Decoded d = utf8_decode(s + pos, len - pos);
    if (!is_mark(d)) break;
    pos += d.len;
  }
  return pos;
}

CharShape byte_shape(int c, bool disphigh) {
  if (disphigh) {
    int low = c & 0x7F;
    // The width counts what visible_form writes: 0xC1 becomes "^!A", 3 columns, and 0x81 becomes
    // "^!^A", 4 columns.
    return {FORM_HIGH, 1, c, 2 + (is_control(low) ? 2 : 1)};
  }
  if (c < 0xA0) return {FORM_STAND_IN, 1, c, 1};
  return {FORM_PLAIN, 1, c, 1};
}

CharShape utf8_shape(const char* s, int len, int pos) {
  Decoded d = utf8_decode(s + pos, len - pos);
  // Only one byte is taken, so decoding starts afresh at the next one; 4 columns hold "\x" and two
  // digits.
  if (d.code == NOT_VALID) return {FORM_BAD_BYTE, 1, byte(s, pos), 4};
  int width = code_width(d.code);
  // The 4 is for "<U+" and ">", so U+200B takes 8 columns.
  if (width <= 0 || invisible(d.code)) return {FORM_CODEPOINT, d.len, d.code, 4 + hex_digits(d.code)};
  // The marks add to the length but not to the width.
  return {FORM_GLYPH, marks_end(s, len, pos + d.len) - pos, d.code, width};
}

// Start of the code point (or stray byte) that ends at pos.
int code_start(const char* s, int len, int pos) {
  // Steps back over continuation bytes to a possible lead byte, which counts only if its sequence
  // ends exactly at pos. For C3 A9 the start is the C3; for "A" and then A9, "A" decodes to length
  // 1, not 2, so A9 is a stray byte.
  for (int k = 1; k <= MAX_SEQUENCE && pos - k >= 0; ++k) {
    if (continuation(byte(s, pos - k))) continue;
    Decoded d = utf8_decode(s + pos - k, len - (pos - k));
    return d.code != NOT_VALID && d.len == k ? pos - k : pos - 1;
  }
  return pos - 1;
}

// Must agree with char_shape: control characters, bad bytes and characters shown by number take no
// marks.
bool attaches_marks(const char* s, int len, int pos) {
  int c = byte(s, pos);
  if (c < 0x80) return !is_control(c);
  return utf8_shape(s, len, pos).form == FORM_GLYPH;
}

int saturate(long long col) { return col > INT_MAX ? INT_MAX : static_cast<int>(col); }

}  // namespace

void charset_from_locale() { use_text_locale(""); }

void set_utf8_text(bool on) {
  // The second test is needed to turn UTF-8 off: in a Latin-1 locale the codeset is already not
  // UTF-8, yet the locale must still go to "C".
  if (on != codeset_is_utf8() || (!on && latin1_text())) std::setlocale(LC_CTYPE, on ? "C.UTF-8" : "C");
  // The codeset is asked again because setlocale may have failed; the flag is set only if the
  // locale really is UTF-8.
  set_utf8_flag(on && codeset_is_utf8());
  set_latin1_flag(false);
}

bool use_text_locale(const char* name) {
  bool found = std::setlocale(LC_CTYPE, name) != nullptr;
  // When setlocale fails it leaves the locale as it was, and the flags then describe that one.
  flags_from_codeset();
  return found;
}

// Needs at least one byte. Whatever is not valid counts as one byte, so a caller always moves on.
// E2 82 AC starts with 2, grows to 0x82 and then to 0x20AC, with length 3.
Decoded utf8_decode(const char* s, int avail) {
  int c = byte(s, 0);
  if (c < 0x80) return {c, 1};
  int need, code, min;
  // C0 and C1 could only begin overlong forms, and F5 and above only codes past U+10FFFF, so
  // neither is taken as a lead byte.
  if (c >= 0xC2 && c <= 0xDF) {
    need = 1, code = c & 0x1F, min = 0x80;
  } else if (c >= 0xE0 && c <= 0xEF) {
    need = 2, code = c & 0x0F, min = 0x800;
  } else if (c >= 0xF0 && c <= 0xF4) {
    need = 3, code = c & 0x07, min = 0x10000;
  } else {
    return {NOT_VALID, 1};
  }
  if (avail <= need) return {NOT_VALID, 1};
  for (int i = 1; i <= need; ++i) {
    int b = byte(s, i);
    if (!continuation(b)) return {NOT_VALID, 1};
    code = (code << 6) | (b & 0x3F);
  }
  // min refuses a code written in more bytes than it needs, such as E0 80 80; surrogates are not
  // characters either.
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {NOT_VALID, 1};
  return {code, need + 1};
}

// Writes 1 to 4 bytes and no NUL. The code is not checked here, so callers pass only valid ones.
int utf8_encode(int code, char* out) {
  auto put = [out](int i, int b) { out[i] = static_cast<char>(b); };
  if (code < 0x80) {
    put(0, code);
    return 1;
  }
  if (code < 0x800) {
    put(0, 0xC0 | (code >> 6));
    put(1, 0x80 | (code & 0x3F));
    return 2;
  }
  if (code < 0x10000) {
    put(0, 0xE0 | (code >> 12));
    put(1, 0x80 | ((code >> 6) & 0x3F));
    put(2, 0x80 | (code & 0x3F));
    return 3;
  }
  put(0, 0xF0 | (code >> 18));
  put(1, 0x80 | ((code >> 12) & 0x3F));
  put(2, 0x80 | ((code >> 6) & 0x3F));
  put(3, 0x80 | (code & 0x3F));
  return 4;
}

int code_bytes(int code, char* out) {
  // Codes that fail this test, ASCII among them, go out as a single byte.
  bool scalar = code >= 0x80 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
  if (utf8_text() && scalar) return utf8_encode(code, out);
  out[0] = static_cast<char>(code);
  return 1;
}

CharShape char_shape(const char* s, int len, int pos, bool disphigh) {
  int c = byte(s, pos);
  // Tested before the control characters, since a tab is one of them. Its width is 0 here because
  // it depends on the column, which column_after knows.
  if (c == '\t') return {FORM_TAB, 1, c, 0};
  if (is_control(c)) return {FORM_CARET, 1, c, 2};
  if (c < 0x80) {
    // The look at the next byte spares plain ASCII the call. "e" followed by CC 81 gives length 3
    // and width 1.
    int end = utf8_text() && pos + 1 < len && byte(s, pos + 1) >= 0xCC ? marks_end(s, len, pos + 1) : pos + 1;
    return {FORM_PLAIN, end - pos, c, 1};
  }
  return utf8_text() ? utf8_shape(s, len, pos) : byte_shape(c, disphigh);
}

int column_after(const CharShape& shape, int col, int tabsize) {
  if (shape.form == FORM_TAB) {
    // Goes to the next tab stop: with tabsize 8, column 5 gives 5 - 5 + 8 = 8, and column 8 gives
    // 16. The sum is made in long long so that a very long line stops at INT_MAX instead of
    // overflowing.
    if (tabsize > 0) return saturate(static_cast<long long>(col) - col % tabsize + tabsize);
    return saturate(static_cast<long long>(col) + 2);  // without tab stops, its caret form
  }
  return saturate(static_cast<long long>(col) + shape.width);
}

int text_column(const char* s, int len, int pos, int tabsize, bool disphigh) {
  if (pos > len) pos = len;
  int col = 0;
  // A pos inside a character counts that character whole.
  for (int i = 0; i < pos;) {
    CharShape shape = char_shape(s, len, i, disphigh);
    col = column_after(shape, col, tabsize);
    i += shape.len;
  }
  return col;
}

int offset_of_column(const char* s, int len, int goal, int tabsize, bool disphigh) {
  int col = 0;
  for (int i = 0; i < len;) {
    CharShape shape = char_shape(s, len, i, disphigh);
    int next = column_after(shape, col, tabsize);
    // A goal inside a wide character or a tab gives that character's start: in "a", tab, "b" with
    // tabsize 8, goal 4 gives offset 1. A goal past the text gives len.
    if (next > goal) return i;
    col = next;
    i += shape.len;
  }
  return len;
}

std::string visible_form(const CharShape& shape) {
  static const char digits[] = "0123456789ABCDEF";
  auto caret = [](int c) {
    // Flipping bit 0x40 turns 0x01 into "A" and 0x7F into "?".
    return is_control(c) ? std::string{'^', static_cast<char>(c ^ 0x40)} : std::string(1, static_cast<char>(c));
  };
  std::string text;
  switch (shape.form) {
    case FORM_CARET: return caret(shape.code);
    case FORM_HIGH: return "^!" + caret(shape.code & 0x7F);
    case FORM_STAND_IN: return "?";
    case FORM_CODEPOINT:
    case FORM_BAD_BYTE: break;
    default: return std::string(1, static_cast<char>(shape.code));
  }
  if (shape.form == FORM_BAD_BYTE) {
    text = "\\x";
    text += digits[(shape.code >> 4) & 0xF];
    text += digits[shape.code & 0xF];
    return text;
  }
  text = "<U+";
  for (int n = hex_digits(shape.code) - 1; n >= 0; --n) text += digits[(shape.code >> (4 * n)) & 0xF];
  text += '>';
  return text;
}

int next_char(const char* s, int len, int pos) {
  if (pos >= len) return len;
  if (!utf8_text()) return pos + 1;
  // disphigh has no effect on UTF-8 text, so any value would do.
  return pos + char_shape(s, len, pos, false).len;
}

int prev_char(const char* s, int len, int pos) {
  if (pos <= 0) return 0;
  if (!utf8_text()) return pos - 1;
  int start = code_start(s, len, pos);
  if (!is_mark(utf8_decode(s + start, len - start))) return start;
  // A run of marks belongs to the character before it, if that one takes marks.
  int base = start;
  // For "e" and two marks of two bytes each, from pos 5, start is 3 and base goes to 1 and then 0,
  // the "e", which is returned. After a tab, which takes no marks, the last mark stands alone and
  // its own start is returned.
  while (base > 0) {
    base = code_start(s, len, base);
    if (!is_mark(utf8_decode(s + base, len - base))) break;
  }
  return base < start && attaches_marks(s, len, base) ? base : start;
}

int char_start_at(const char* s, int len, int pos) {
  if (!utf8_text() || pos <= 0 || pos >= len) return pos;
  int start = pos;
  // Runs only when pos is on a continuation byte, and finds the lead byte whose sequence reaches
  // past pos.
  for (int k = 1; k <= MAX_SEQUENCE - 1 && pos - k >= 0 && continuation(byte(s, pos)); ++k) {
    if (continuation(byte(s, pos - k))) continue;
    Decoded d = utf8_decode(s + pos - k, len - (pos - k));
    if (d.code != NOT_VALID && d.len > k) start = pos - k;
    break;
  }
  // start may still be a mark that belongs to an earlier character; if the character before
  // reaches past start, that one holds pos. In "e", CC, 81 with pos 2, start becomes 1, then the
  // character at 0 ends at 3, so the result is 0.
  int before = prev_char(s, len, start);
  return next_char(s, len, before) > start ? before : start;
}

int char_count(const char* s, int len) {
  if (!utf8_text()) return len;
  int n = 0;
  for (int pos = 0; pos < len; pos = next_char(s, len, pos)) ++n;
  return n;
}

int code_at(const char* s, int len, int pos) {
  int c = byte(s, pos);
  if (c < 0x80 || !utf8_text()) return c;
  Decoded d = utf8_decode(s + pos, len - pos);
  // A stray byte gives its own value, so the result alone does not tell it from the character with
  // that code.
  return d.code == NOT_VALID ? c : d.code;
}

namespace {

// The case pair of code, kept only when it has the same length in bytes.
int same_length_case(int code, int other) {
  char a[MAX_SEQUENCE], b[MAX_SEQUENCE];
  if (other <= 0 || other > 0x10FFFF || (other >= 0xD800 && other <= 0xDFFF)) return code;
  // Text is changed in place, so a pair of another length is refused: U+0131, two bytes, is not
  // turned into "I", which is one.
  return utf8_encode(code, a) == utf8_encode(other, b) ? other : code;
}

}  // namespace

int utf8_upper(int code) { return same_length_case(code, static_cast<int>(towupper(static_cast<wint_t>(code)))); }
int utf8_lower(int code) { return same_length_case(code, static_cast<int>(towlower(static_cast<wint_t>(code)))); }
bool utf8_letter_or_digit(int code) { return iswalnum(static_cast<wint_t>(code)) != 0; }

bool change_case_text(char* s, int len, bool upper) {
  bool changed = false;
  for (int i = 0; i < len;) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0x80 && utf8_text()) {
      // A stray byte stays as it is; a character takes its pair of the same length.
      Decoded d = utf8_decode(s + i, len - i);
      // An invalid byte is given itself as its pair, so the test below leaves it alone.
      int to = d.code == NOT_VALID ? d.code : upper ? utf8_upper(d.code) : utf8_lower(d.code);
      if (to != d.code) {
        // Fits exactly over the old bytes, since the pair has the same length; d.len is therefore
        // still the right step.
        utf8_encode(to, s + i);
        changed = true;
      }
      i += d.len;
      continue;
    }
    int to = upper ? upperc(c) : lowerc(c);
    if (to != c) {
      s[i] = static_cast<char>(to);
      changed = true;
    }
    ++i;
  }
  return changed;
}

void pad_to_column(std::string& line, int col) {
  const int size = static_cast<int>(line.size());
  // Counts columns, not bytes: "é" is two bytes in UTF-8 but one column, so padding it to column 4
  // adds 3 spaces. A line already at or past col is left as it is.
  const int at = utf8_text() ? text_column(line.data(), size, size, 8, false) : size;
  if (at < col) line.append(static_cast<std::size_t>(col - at), ' ');
}
