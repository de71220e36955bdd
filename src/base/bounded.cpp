#include "base/bounded.h"

#include <cstring>

#include "text/memory.h"

char* bytecopy(char* dest, const char* src, int count) {
  int i = 0;
  for (; i < count && src[i] != '\0'; ++i) dest[i] = src[i];
  dest[i] = '\0';
  return dest;
}

char* copystr(const char* s) {
  std::size_t len = std::strlen(s);
  auto* copy = static_cast<char*>(room(len + 1));
  if (copy != nullptr) std::memcpy(copy, s, len + 1);
  return copy;
}
