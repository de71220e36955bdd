// The shortest way to move the terminal's cursor, from the termcap strings it has.
#pragma once
#include <string>

// Null where the terminal has no such string; cm is needed.
struct MoveCaps {
  const char *cm, *ho, *cr;  // anywhere, home, the start of the row
  const char *up, *UP, *DO;  // one row up; n rows up or down
  const char *le, *LE, *RI;  // one column left; n columns left or right
  const char* ch;            // a column of the row
};

// The bytes (padding included) that take the cursor from (from_row, from_col) to (row,
// col): the shortest of the absolute move and the relative ones. A from_row below 0 is
// a cursor not known, which only an absolute move can take. Rows are moved by up and
// down only with `rows_relative`: a scroll margin between the two rows would stop them.
std::string cursor_move(const MoveCaps& caps, int from_row, int from_col, int row, int col, bool rows_relative);
