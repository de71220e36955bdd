// What a character of text is, how it is shown and how wide it is. Text is stored as
// bytes; under a UTF-8 locale a valid sequence (RFC 3629) and the combining marks after
// it are one character, under any other locale every byte is one. This room holds no
// editor state: the display, motion, editing, the matcher, the word tests and the mouse
// column rule all ask it, so that they agree on every column.
#pragma once
#include <string>

#include "base/encoding.h"

// The character set, decided once at start-up from LC_CTYPE.
void charset_from_locale();
// For tests: on also gives LC_CTYPE a UTF-8 locale, since the widths come from wcwidth;
// off gives it C.
void set_utf8_text(bool on);
// LC_CTYPE from the named locale ("" for the environment's) and the character set from
// it: UTF-8, ISO 8859-1 (or -15), or bytes without letters beyond ASCII. False when the
// locale is not there (the character set is then that of the locale kept).
bool use_text_locale(const char* name);

inline constexpr int NOT_VALID = -1;    // the code point of a byte in no valid sequence

struct Decoded {
  int code;  // code point, or NOT_VALID for a single stray byte
  int len;   // bytes taken, at least 1 when avail > 0
};

// The sequence at s (avail bytes there): overlong forms, surrogates and anything above
// U+10FFFF are not valid, and then only the first byte is taken.
Decoded utf8_decode(const char* s, int avail);
int utf8_encode(int code, char* out);  // MAX_SEQUENCE bytes of room; returns the length
// The bytes of the character numbered `code` (&chr, $curchar): under UTF-8 its sequence
// when it is a scalar value beyond ASCII, else its low byte. Returns the length.
int code_bytes(int code, char* out);

// How a character is drawn.
enum CharForm {
  FORM_PLAIN,      // itself, one column (ASCII, or a byte under a non-UTF-8 locale)
  FORM_TAB,        // spaces to the next tab stop
  FORM_CARET,      // "^X" for a control character
  FORM_HIGH,       // "^!" and the low seven bits ($disphigh, non-UTF-8 only)
  FORM_STAND_IN,   // "?" for a C1 control byte (non-UTF-8, $disphigh off)
  FORM_GLYPH,      // a valid UTF-8 character with its marks, one or two columns
  FORM_CODEPOINT,  // "<U+XXXX>": invisible, direction-changing, C1 or stray mark
  FORM_BAD_BYTE,   // "\xNN": a byte in no valid sequence
};

struct CharShape {
  CharForm form;
  int len;    // bytes of the character (a glyph with its combining marks)
  int code;   // code point (the byte itself under a non-UTF-8 locale)
  int width;  // columns, except for a tab
};

// The character that starts at pos of s[0..len). disphigh asks for the "^!" form of high
// bytes; it has no effect under UTF-8.
CharShape char_shape(const char* s, int len, int pos, bool disphigh);

// The column after a character of that shape drawn at col; saturates at the largest int.
int column_after(const CharShape& shape, int col, int tabsize);

// Display column of offset pos in s[0..len) by the width rule.
int text_column(const char* s, int len, int pos, int tabsize, bool disphigh);

// The offset of the first character whose end passes column goal (len when none does):
// the goal column's character, and the one under a mouse click at that column.
int offset_of_column(const char* s, int len, int goal, int tabsize, bool disphigh);

// The printable ASCII text a character not drawn by its own bytes shows as: "^[",
// "^!A", "?", "<U+202E>", "\x9B" (a plain byte is itself; a tab is the caller's).
std::string visible_form(const CharShape& shape);

// Character boundaries, for the matcher (".", classes), incremental search backing up,
// the word rules and the commands: the offset after the character at pos, and the start
// of the one that ends at pos. Both stay within [0, len]; pos must be a boundary. Under a
// non-UTF-8 locale they step one byte, so a caller needs no case of its own.
int next_char(const char* s, int len, int pos);
int prev_char(const char* s, int len, int pos);

int char_count(const char* s, int len);  // characters in s[0..len)

// The start of the character that holds offset pos (pos itself on a boundary): pos may
// lie inside a sequence, or before marks that an edit has joined to the character before.
int char_start_at(const char* s, int len, int pos);

// The code point of the character at pos (its first code point; the byte under a
// non-UTF-8 locale or for a stray byte).
int code_at(const char* s, int len, int pos);

// Case of a code point under UTF-8 (both ways a pair, e.g. U+00E9 and U+00C9); a code
// point without a pair, or whose pair has another length in bytes, is returned as it is.
// A case-folded comparison of two characters compares their utf8_upper (decode first;
// a stray byte only matches itself). Under a non-UTF-8 locale the case table holds.
int utf8_upper(int code);
int utf8_lower(int code);
bool utf8_letter_or_digit(int code);  // letters and digits of every script

// Changes the case of every character of s[0..len) in place, never its length: bytes
// by the case table, and under UTF-8 the characters beyond ASCII by their own pairs
// (the table's high pairs then stay out, since those bytes are parts of characters).
// True when anything changed.
bool change_case_text(char* s, int len, bool upper);

// Spaces after the text of a listing line up to display column col (the columns its
// characters are shown in under UTF-8, its bytes otherwise).
void pad_to_column(std::string& line, int col);
