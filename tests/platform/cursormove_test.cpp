// The shortest cursor move, with the strings of an xterm as the terminal library gives
// them.
#include "platform/cursormove.h"

#include <gtest/gtest.h>

#include "support/case_name.h"

namespace {

// Compares the bytes chosen for a move between two screen cells with the shortest that the
// terminal's strings allow. Cells count from 0 and -1 means an unknown position; %i in a string
// adds the 1 that the terminal expects, so row 19, column 0 becomes "20;1". A null string means
// that the terminal lacks that move.
const char* const CM = "\x1b[%i%p1%d;%p2%dH";
const MoveCaps XTERM{CM,   "\x1b[H", "\r", "\x1b[A", "\x1b[%p1%dA", "\x1b[%p1%dB",
                     "\b", "\x1b[%p1%dD", "\x1b[%p1%dC", nullptr};

struct MoveCase {
  const char* name;
  int from_row, from_col, row, col;
  // False forbids relative moves between rows; moves within one row may still be relative.
  bool rows_relative;
  const char* bytes;
};

class CursorMove : public ::testing::TestWithParam<MoveCase> {};

TEST_P(CursorMove, TakesTheShortestWay) {
  const MoveCase& c = GetParam();
  EXPECT_EQ(CursorMoves(XTERM).move(c.from_row, c.from_col, c.row, c.col, c.rows_relative), c.bytes);
}

// UpToTheStart takes 5 bytes up plus a return, 6 against 7 for the absolute move.
// AbsoluteIsShorter would need 5 up and 5 left, against 6.
INSTANTIATE_TEST_SUITE_P(
    Xterm, CursorMove,
    ::testing::Values(MoveCase{"NotKnown", -1, -1, 19, 0, true, "\x1b[20;1H"},
                      MoveCase{"NotKnownHome", -1, -1, 0, 0, true, "\x1b[H"},
                      MoveCase{"NowhereToGo", 5, 7, 5, 7, true, ""},
                      MoveCase{"StartOfTheRow", 5, 40, 5, 0, false, "\r"},
                      MoveCase{"FewColumnsLeft", 5, 40, 5, 38, false, "\b\b"},
                      MoveCase{"ManyColumnsRight", 5, 40, 5, 52, false, "\x1b[12C"},
                      MoveCase{"UpToTheStart", 37, 52, 19, 0, true, "\x1b[18A\r"},
                      MoveCase{"OneUp", 6, 3, 5, 3, true, "\x1b[A"},
                      MoveCase{"Down", 19, 0, 37, 0, true, "\x1b[18B"},
                      // A scroll margin between the rows would stop a relative move.
                      MoveCase{"AcrossAMargin", 19, 0, 37, 0, false, "\x1b[38;1H"},
                      MoveCase{"AbsoluteIsShorter", 30, 70, 2, 3, true, "\x1b[3;4H"}),
    CaseName{});

TEST(CursorMove, AColumnStringAndATerminalWithOnlyTheAbsoluteMove) {
  MoveCaps with_column = XTERM;
  with_column.ch = "\x1b[%i%p1%dG";
  // Going 83 columns left would take 5 bytes; the column string takes 4.
  EXPECT_EQ(CursorMoves(with_column).move(5, 90, 5, 7, false), "\x1b[8G");
  const MoveCaps bare{CM, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  EXPECT_EQ(CursorMoves(bare).move(37, 52, 19, 0, true), "\x1b[20;1H");
  EXPECT_EQ(CursorMoves(bare).move(5, 3, 5, 0, true), "\r") << "a carriage return needs no string";
}

// One driver's moves keep each count's expansion: later moves of the same count, and of
// others, are still right.
TEST(CursorMove, KeptExpansionsServeLaterMoves) {
  // One object serves all four moves, since a fresh one would have no kept expansions. The second
  // move repeats the count 18 from other rows.
  CursorMoves moves(XTERM);
  EXPECT_EQ(moves.move(19, 0, 37, 0, true), "\x1b[18B");
  EXPECT_EQ(moves.move(0, 0, 18, 0, true), "\x1b[18B");
  EXPECT_EQ(moves.move(0, 0, 17, 0, true), "\x1b[17B");
  EXPECT_EQ(moves.move(0, 0, 600, 0, true), "\x1b[600B") << "beyond the kept counts";
}

}  // namespace
