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
