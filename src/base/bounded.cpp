/*
 * Both limits are tested before each byte is copied, so src needs no NUL within its first count
 * bytes.
 */
#include "base/bounded.h"

char* bytecopy(char* dest, const char* src, int count) {
  int i = 0;
  for (; i < count && src[i] != '\0'; ++i) dest[i] = src[i];
  dest[i] = '\0';
  return dest;
}
