/*
 * Turns decimal text into integers and back. Reading is lenient in asc_int, which takes what
 * digits it finds, while whole_number checks the whole text first and then lets asc_int convert
 * it. Both writers share decimal, which fills a buffer from its end backwards.
 */
#include "base/convert.h"

#include <climits>
#include <cstring>

int asc_int(const char* st) {
  if (st == nullptr) return 0;
  while (*st == ' ' || *st == '\t') ++st;
  bool negative = false;
  if (*st == '-') {
    negative = true;
    ++st;
  }
  if (*st == '+') ++st;
  // Too many digits saturate rather than overflow.
  long long value = 0;
  for (; *st >= '0' && *st <= '9'; ++st) {
    value = value * 10 + (*st - '0');
    // The cap is one above INT_MAX so that "-2147483648" keeps its value; a positive number is cut
    // to INT_MAX below.
    if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT_MAX) value = INT_MAX;
  return static_cast<int>(value);
}

namespace {

char* decimal(char* end, long long value) {
  bool negative = value < 0;
  // Negating as unsigned is defined even for the lowest long long.
  unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  char* cp = end;
  *cp = '\0';
  // Runs at least once, so 0 gives "0".
  do {
    *--cp = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude > 0);
  if (negative) *--cp = '-';
  return cp;
}

}  // namespace

bool whole_number(const char* st, int* n) {
  const char* p = st + std::strspn(st, " \t");
  if (*p == '-' || *p == '+') ++p;
  std::size_t digits = std::strspn(p, "0123456789");
  if (digits == 0 || p[digits + std::strspn(p + digits, " \t")] != '\0') return false;
  *n = asc_int(st);
  return true;
}

char* int_asc(int i) {
  static char result[16];
  return decimal(result + sizeof result - 1, i);
}

char* long_asc(long num) {
  static char result[24];
  return decimal(result + sizeof result - 1, num);
}
