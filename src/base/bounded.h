// The one place where text is copied into fixed-size fields.
#pragma once
#include <cstddef>
#include <string_view>

// Copies at most count characters of src (stopping at its NUL) and always terminates;
// dest needs room for count + 1 bytes. A count of 0 or less stores only the NUL.
char* bytecopy(char* dest, const char* src, int count);

// Copies src into a fixed field of N bytes, cutting it to N - 1 characters.
template <std::size_t N>
char* copy_field(char (&dest)[N], std::string_view src) {
  std::size_t len = src.size() < N - 1 ? src.size() : N - 1;
  for (std::size_t i = 0; i < len; ++i) dest[i] = src[i];
  dest[len] = '\0';
  return dest;
}
