// The region: the text between the current window's point and its mark 0.
#pragma once
#include <cstdint>

#include "text/line.h"

struct Region {
  Line* line;      // first line
  int32_t offset;  // start offset in that line
  long size;       // characters, a line break counting as one
};

int getregion(Region* rp);  // FALSE with a message when there is no region
int reglines();             // lines the region touches; the point goes to its start
// The region's text with CR for each line break, NUL-terminated: dest needs room for
// rp->size + 1 bytes (callers that keep less shorten rp->size first).
char* regtostr(char* dest, const Region* rp);
char* getreg(char* dest);  // dest of NSTRING bytes: the region's first NSTRING - 1 characters, or "ERROR"
