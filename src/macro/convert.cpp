/*
 * Converts between decimal text and int, working in long long so that both ends of the int range
 * survive a sign change.
 */
#include "macro/convert.h"

#include <climits>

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
    // The cap is one above INT_MAX so that "-2147483648" still negates to INT_MIN; a positive
    // value is trimmed later.
    if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT_MAX) value = INT_MAX;
  return static_cast<int>(value);
}

char* int_asc(int i) {
  static char result[16];
  long long value = i;
  bool negative = value < 0;
  if (negative) value = -value;
  char* cp = result + sizeof result - 1;
  *cp = '\0';
  // Digits come out last first, and zero still yields "0".
  do {
    *--cp = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  if (negative) *--cp = '-';
  return cp;
}
