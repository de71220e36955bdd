// The shortest way to move the terminal's cursor, from the termcap strings it has.
#pragma once
#include <optional>
#include <string>
#include <vector>

// Null where the terminal has no such string; cm is needed.
struct MoveCaps {
  const char *cm, *ho, *cr;  // anywhere, home, the start of the row
  const char *up, *UP, *DO;  // one row up; n rows up or down
  const char *le, *LE, *RI;  // one column left; n columns left or right
  const char* ch;            // a column of the row
};

// The moves of one terminal. The counted strings are expanded once for each count: the
// terminal library parses a string again at every expansion, and most moves are the same
// few steps.
class CursorMoves {
 public:
  CursorMoves() = default;
  explicit CursorMoves(const MoveCaps& caps) : caps_(caps) {}

  // The bytes (padding included) that take the cursor from (from_row, from_col) to (row,
  // col): the shortest of the absolute move and the relative ones. A from_row below 0 is
  // a cursor not known, which only an absolute move can take. Rows are moved by up and
  // down only with `rows_relative`: a scroll margin between the two rows would stop them.
  std::string move(int from_row, int from_col, int row, int col, bool rows_relative) const;

 private:
  using Way = std::optional<std::string>;  // none when the terminal has no such string
  enum Counted { UP, DO, LE, RI, CH, COUNTED };

  Way counted(Counted which, int n) const;
  Way along_row(int from, int to) const;
  Way across_rows(int from, int to) const;

  MoveCaps caps_{};
  mutable std::vector<std::string> expanded_[COUNTED];
};
