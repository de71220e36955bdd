// The seed of a fuzz test: its fixed one, or QUILL_FUZZ_SEED's, to hunt beyond it.
#pragma once
#include <cstdlib>

inline unsigned fuzz_seed(unsigned fixed) {
  const char* other = std::getenv("QUILL_FUZZ_SEED");
  return other != nullptr ? static_cast<unsigned>(std::strtoul(other, nullptr, 10)) : fixed;
}
