/*
 * Keeps two 256-entry tables that hold both the class of a byte and its other case: a nonzero
 * entry puts the byte in the class and is its counterpart. The tests and conversions read them
 * through the low eight bits of their argument. initchars fills them and asks latin1_text, so that
 * flag must be set before it runs.
 */
#include "base/chartab.h"

#include <cstring>

#include "base/status.h"
#include "base/encoding.h"

unsigned char lowcase[256];
unsigned char upcase[256];

void initchars() {
  std::memset(lowcase, 0, sizeof lowcase);
  std::memset(upcase, 0, sizeof upcase);
  auto pair = [](int lower) {
    // Case differs in bit 0x20: 'a' (0x61) stores 0x41 here, and the next line stores 0x61 under
    // 0x41.
    lowcase[lower] = static_cast<unsigned char>(lower ^ 0x20);
    upcase[lower ^ 0x20] = static_cast<unsigned char>(lower);
  };
  for (int c = 'a'; c <= 'z'; ++c) pair(c);
  // Under UTF-8 a high byte is part of a character, never a letter of its own; under C
  // it is no letter at all.
  if (!latin1_text()) return;
  for (int c = 0xE0; c <= 0xFD; ++c) pair(c);
}

int is_lower(int c) { return lowcase[c & 0xFF] != 0 ? TRUE : FALSE; }
int is_upper(int c) { return upcase[c & 0xFF] != 0 ? TRUE : FALSE; }
int is_letter(int c) { return is_lower(c) || is_upper(c) ? TRUE : FALSE; }

int chcase(int c) {
  if (is_lower(c)) return lowcase[c & 0xFF];
  if (is_upper(c)) return upcase[c & 0xFF];
  return c;
}

int upperc(int c) { return is_lower(c) ? lowcase[c & 0xFF] : c & 0xFF; }
int lowerc(int c) { return is_upper(c) ? upcase[c & 0xFF] : c & 0xFF; }

int uppercase(unsigned char* cp) {
  if (!is_lower(*cp)) return FALSE;
  *cp = lowcase[*cp];
  return TRUE;
}

int lowercase(unsigned char* cp) {
  if (!is_upper(*cp)) return FALSE;
  *cp = upcase[*cp];
  return TRUE;
}

int setlower(const char* a, const char* b) {
  auto from = static_cast<unsigned char>(a[0]);
  auto to = static_cast<unsigned char>(b[0]);
  // Only this direction changes; upcase keeps its entry. An empty b stores 0, which takes the byte
  // out of the lower-case class.
  lowcase[from] = to;
  return to;
}

int setupper(const char* a, const char* b) {
  auto from = static_cast<unsigned char>(a[0]);
  auto to = static_cast<unsigned char>(b[0]);
  upcase[from] = to;
  return to;
}

char* strrev(char* s) {
  std::size_t len = std::strlen(s);
  // j is one past the right-hand character, so an empty string never computes len - 1.
  for (std::size_t i = 0, j = len; i + 1 < j; ++i, --j) {
    char t = s[i];
    s[i] = s[j - 1];
    s[j - 1] = t;
  }
  return s;
}
