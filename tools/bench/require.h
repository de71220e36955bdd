// A benchmark whose work was not done timed nothing: it stops the run loudly.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <string>

inline void require(bool done, const std::string& what) {
  if (done) return;
  std::fprintf(stderr, "FAILED: %s\n", what.c_str());
  std::exit(1);
}
