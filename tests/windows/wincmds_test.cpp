// Window commands on a booted editor: the commands are called directly from the test
// while the editor waits for keys; the screen is then redrawn with update(TRUE).
#include "windows/wincmds.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "base/globals.h"
#include "display/display.h"
#include "dispatch/bindings.h"
#include "platform/terminal.h"
#include "support/editor_harness.h"
#include "support/invariants.h"
#include "windows/window_fixture.h"
#include "text/buffer.h"
#include "text/memory.h"

namespace {

using invariants::windows_tile;
using window_test::layout;

// Windows are numbered from 1 at the top, as getcwnum and gettwnum count them. The number must not
// exceed the window count, since the walk does not check for the end of the list.
Window* window(int number) {
  Window* wp = wheadp;
  while (--number > 0) wp = wp->next;
  return wp;
}

// Index of a line in its buffer, the header line counting as one past the last line.
int index_of(const Buffer* bp, const Line* target) {
  // A line that is not in the buffer also runs to the header, so it gives the line count as well.
  int i = 0;
  for (const Line* lp = bp->first(); lp != target && lp != bp->header; lp = lp->next) ++i;
  return i;
}

// The reverse of index_of: index 0 is the first line, and an index past the last line stops at the
// header instead of going round to the first line again.
Line* line_at(const Buffer* bp, int index) {
  Line* lp = bp->first();
  while (index-- > 0 && lp != bp->header) lp = lp->next;
  return lp;
}

// Lines are compared by index and not by pointer, so a failed check prints a line number that can
// be read against the text.
int top_of(int number) { return index_of(window(number)->buffer, window(number)->top_line); }
int point_of(int number) { return index_of(window(number)->buffer, window(number)->point_line); }

// The padding makes each name below 100 six characters long, which is why the screen checks
// compare substr(0, 6).
std::string line_name(int i) { return (i < 10 ? "line0" : "line") + std::to_string(i); }

// "line00" ... with the point at the start of line `point`.
std::string numbered_lines(int count, int point) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    if (i > 0) text += '\n';
    // The bar marks the point for set_text. It goes in after the newline, so the point is at
    // offset 0 of its line.
    if (i == point) text += '|';
    text += line_name(i);
  }
  return text;
}

// Items are added in order, so item N is the line at index N. The names have six characters like
// line_name, which lets the same screen comparison serve for both.
Buffer* list_buffer(const char* name, int count) {
  Buffer* bp = bfind(name, TRUE, BUF_INVISIBLE);
  for (int i = 0; i < count; ++i) {
    std::string item = (i < 10 ? "item0" : "item") + std::to_string(i);
    addline(bp, item.c_str());
  }
  return bp;
}

// Wraps the row count in an options value, so that the fixture can construct its editor in a
// member initializer.
HarnessOptions lines(int rows) {
  HarnessOptions options;
  options.rows = rows;
  return options;
}

// A 23-line terminal: message line 22, one window of 21 text rows showing 40 lines.
class WindowCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    // Copied after the editor member has started and before a test body runs, so it holds the
    // values from before any command of the test.
    saved_term_ = term;
    EditorHarness::set_text(numbered_lines(40, 0));
    update(TRUE);  // settles the reframe set_text asks for
  }
  // The terminal record outlives the editor; put back what these commands change in it.
  void TearDown() override {
    term.ext_margin = saved_term_.ext_margin;
    term.ext_jump = saved_term_.ext_jump;
    term.row_org = saved_term_.row_org;
    term.col_org = saved_term_.col_org;
  }
  // Moves only the point and leaves top_line alone, so a test can put the point outside the rows
  // its window shows.
  void point_to(int line) {
    curwp->point_line = line_at(curbp, line);
    curwp->point_offset = 0;
  }
  // Three windows "0:10 11:4* 16:5", all at the top of the text.
  void make_three_windows() {
    // A split gives up one text row for the new mode line and halves the rest, the upper part
    // getting the smaller half: 21 rows become 10 and 10, then the lower 10 become 4 and 5.
    ASSERT_EQ(splitwind(FALSE, 1), TRUE);
    ASSERT_EQ(nextwind(FALSE, 1), TRUE);
    ASSERT_EQ(splitwind(FALSE, 1), TRUE);
    ASSERT_EQ(layout(), "0:10 11:4* 16:5");
  }

  EditorHarness ed{lines(23)};
  Terminal saved_term_{};
};

// ---- split-current-window ----

struct SplitCase {
  const char* name;
  int point_row;     // row of the point in the 21-row window, its top line being line 0
  // With f FALSE the row of the point decides which part the current window keeps. With f TRUE the
  // argument decides: 1 keeps it above, while 2 and -1 put it below.
  int f, n;
  // Each window from the top as first row and number of text rows, with a star on the current one.
  const char* layout;
  int top;           // the common top line of both windows
  int cursor_row;    // where the redrawn screen shows the point; -1: not checked
};

class SplitGeometry : public WindowCommands, public ::testing::WithParamInterface<SplitCase> {};

TEST_P(SplitGeometry, DividesTheRowsAroundThePoint) {
  const SplitCase& c = GetParam();
  point_to(c.point_row);
  // The split window stays current even when it ends up as the lower one, so the new window is the
  // other of the two in each case.
  Window* old = curwp;
  ASSERT_EQ(splitwind(c.f, c.n), TRUE);
  EXPECT_TRUE(windows_tile());
  EXPECT_EQ(layout(), c.layout);
  EXPECT_EQ(curwp, old);
  EXPECT_EQ(top_of(1), c.top);
  EXPECT_EQ(top_of(2), c.top);
  EXPECT_EQ(point_of(1), c.point_row);
  EXPECT_EQ(point_of(2), c.point_row);
  EXPECT_EQ(curbp->window_count, 2);
  if (c.cursor_row < 0) return;
  update(TRUE);
  EXPECT_EQ(ed.cursor_row(), c.cursor_row) << ed.rows_text();
  EXPECT_EQ(ed.row(c.cursor_row).substr(0, 6), line_name(c.point_row)) << ed.rows_text();
  // The lower window keeps the old mode line on row 21, the upper one gets its own on row 10, and
  // row 11 is the first text row below it.
  EXPECT_TRUE(ed.reverse_at(10, 0)) << "the new mode line";
  EXPECT_TRUE(ed.reverse_at(21, 0)) << "the lower mode line";
  EXPECT_FALSE(ed.reverse_at(11, 0));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitGeometry,
    ::testing::Values(
        SplitCase{"PointOnRow3KeepsTheUpperPart", 3, FALSE, 1, "0:10* 11:10", 0, 3},
        SplitCase{"PointOnRow10MovesTheTopLineDown", 10, FALSE, 1, "0:10* 11:10", 1, 9},
        SplitCase{"PointOnRow15PutsTheNewWindowAbove", 15, FALSE, 1, "0:10 11:10*", 11, 15},
        SplitCase{"ArgumentOneKeepsTheUpperPart", 15, TRUE, 1, "0:10* 11:10", 0, -1},
        SplitCase{"ArgumentTwoPutsTheNewWindowAbove", 3, TRUE, 2, "0:10 11:10*", 11, -1},
        SplitCase{"NegativeArgumentPutsTheNewWindowAbove", 0, TRUE, -1, "0:10 11:10*", 11, -1}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(WindowCommands, SplitCopiesPositionAndMarksButTakesTheGlobalColours) {
  point_to(5);
  curwp->point_offset = 3;
  // Mark 2 is set and mark 0 is not, so the checks below cover a copied mark as well as an unset
  // one that must stay null.
  curwp->mark_line[2] = line_at(curbp, 7);
  curwp->mark_offset[2] = 4;
  curwp->first_col = 6;
  // Differs from gfcolor, so that a colour copied from the old window would show.
  curwp->fore_color = 3;
  gfcolor = 2;
  gbcolor = 5;
  ASSERT_EQ(splitwind(FALSE, 1), TRUE);
  Window* fresh = window(2);
  EXPECT_EQ(fresh->point_offset, 3);
  EXPECT_EQ(fresh->mark_line[2], line_at(curbp, 7));
  EXPECT_EQ(fresh->mark_offset[2], 4);
  EXPECT_EQ(fresh->mark_line[0], nullptr);
  EXPECT_EQ(fresh->first_col, 6);
  EXPECT_EQ(fresh->fore_color, 2);
  EXPECT_EQ(fresh->back_color, 5);
  EXPECT_EQ(fresh->target_row, 0);
  EXPECT_EQ(fresh->update_flags, WIN_MODE | WIN_HARD);
}

TEST_F(WindowCommands, SplitRefusesWindowsTooSmall) {
  ASSERT_EQ(splitwind(FALSE, 1), TRUE);
  // Taking 8 of the 10 rows leaves 2. Two windows with mode lines need 3: a text row each and a
  // mode line between them.
  ASSERT_EQ(shrinkwind(TRUE, 8), TRUE);
  ASSERT_EQ(layout(), "0:2* 3:18");
  EXPECT_EQ(splitwind(FALSE, 1), FALSE);
  EXPECT_EQ(ed.message(), "Cannot split a 2 line window");
  EXPECT_EQ(layout(), "0:2* 3:18");

  modeflag = FALSE;  // the mode-line row then holds text too
  EXPECT_EQ(splitwind(FALSE, 1), TRUE);
  // text_rows still leaves out a window's last row, so 0:0 shows one row and 1:1 shows two:
  // together rows 0 to 2, the same as before the split.
  EXPECT_EQ(layout(), "0:0* 1:1 3:18");
  EXPECT_TRUE(windows_tile());
  EXPECT_EQ(splitwind(FALSE, 1), FALSE);
  EXPECT_EQ(ed.message(), "Cannot split a 0 line window");
}

TEST_F(WindowCommands, SplitWithoutMemoryChangesNothing) {
  // Armed just before the call and taken back just after it, so that only an allocation made by
  // splitwind can fail.
  inject_alloc_failures(1);
  EXPECT_EQ(splitwind(FALSE, 1), FALSE);
  inject_alloc_failures(0);
  EXPECT_EQ(ed.message(), "%Out of memory");
  EXPECT_EQ(layout(), "0:21*");
  EXPECT_TRUE(windows_tile());
}

// ---- next-window, previous-window ----

TEST_F(WindowCommands, NextAndPreviousWindowCountFromEitherEnd) {
  // Window 2 is current after this, and the steps below start from there.
  make_three_windows();
  struct Step {
    int (*command)(int, int);
    int f, n;
    int expected;  // number of the current window afterwards; 0: refused
  };
  // Each step starts where the one before it ended. Without an argument the commands go round:
  // nextwind from 3 to 1, prevwind from 1 to 3. With one, nextwind goes to window n, or counts
  // from the bottom when n is negative, so -3 of three is window 1; prevwind counts from the
  // bottom, so 1 means window 3. Zero and counts beyond 3 are refused.
  const Step steps[] = {
      {nextwind, FALSE, 1, 3}, {nextwind, FALSE, 1, 1},  {nextwind, TRUE, -1, 3},
      {nextwind, TRUE, 2, 2},  {nextwind, TRUE, -3, 1},  {nextwind, TRUE, 0, 0},
      {nextwind, TRUE, 4, 0},  {nextwind, TRUE, -4, 0},  {prevwind, FALSE, 1, 3},
      {prevwind, FALSE, 1, 2}, {prevwind, TRUE, 1, 3},   {prevwind, TRUE, 3, 1},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(::testing::Message() << "f " << s.f << " n " << s.n << " from " << layout());
    int before = getcwnum();
    // Cleared before each command, so a WIN_MODE seen afterwards was set by that command.
    for (Window* wp = wheadp; wp != nullptr; wp = wp->next) wp->update_flags = 0;
    int result = s.command(s.f, s.n);
    if (s.expected == 0) {
      EXPECT_EQ(result, FALSE);
      EXPECT_EQ(getcwnum(), before);
      EXPECT_EQ(ed.message(), "Window number out of range");
    } else {
      EXPECT_EQ(result, TRUE);
      EXPECT_EQ(getcwnum(), s.expected);
      for (int w = 1; w <= 3; ++w) EXPECT_TRUE(window(w)->update_flags & WIN_MODE) << w;
    }
    EXPECT_TRUE(windows_tile());
  }
  EXPECT_EQ(gettwnum(), 3);
}

// ---- grow-window, shrink-window, resize-window ----

TEST_F(WindowCommands, GrowTakesRowsFromTheWindowBelow) {
  ASSERT_EQ(splitwind(FALSE, 1), TRUE);
  // Ten more rows would leave the lower window no text row; nine leave it one, the least it may
  // have while mode lines are shown.
  EXPECT_EQ(enlargewind(TRUE, 10), FALSE);
  EXPECT_EQ(ed.message(), "Impossible change");
  EXPECT_EQ(layout(), "0:10* 11:10");
  EXPECT_EQ(enlargewind(TRUE, 9), TRUE);
  EXPECT_EQ(layout(), "0:19* 20:1");
  EXPECT_EQ(top_of(2), 9) << "the lower window keeps its text where it was";
  EXPECT_TRUE(windows_tile());
  EXPECT_EQ(enlargewind(TRUE, -9), TRUE) << "a negative count shrinks";
  EXPECT_EQ(layout(), "0:10* 11:10");
  // The rows come back with the lines they showed before: the top line returns from 9 to 0.
  EXPECT_EQ(top_of(2), 0);
}

TEST_F(WindowCommands, GrowOfTheBottomWindowTakesRowsFromAbove) {
  ASSERT_EQ(splitwind(FALSE, 1), TRUE);
  ASSERT_EQ(nextwind(FALSE, 1), TRUE);
  // A top line away from the start of the buffer leaves lines above it to bring into view when the
  // window grows upward.
  curwp->top_line = line_at(curbp, 20);
  EXPECT_EQ(enlargewind(TRUE, 3), TRUE);
  EXPECT_EQ(layout(), "0:7 8:13*");
  EXPECT_EQ(top_of(2), 17);
  EXPECT_TRUE(windows_tile());
  // The window has 13 text rows, so 12 is the most it can give. Its first row then moves from 8 to
  // 20 and its top line from 17 to 29.
  EXPECT_EQ(shrinkwind(TRUE, 13), FALSE);
  EXPECT_EQ(ed.message(), "Impossible change");
  EXPECT_EQ(shrinkwind(TRUE, 12), TRUE);
  EXPECT_EQ(layout(), "0:19 20:1*");
  EXPECT_EQ(top_of(2), 29);
  EXPECT_TRUE(windows_tile());
}

TEST_F(WindowCommands, ShrinkGivesRowsToTheWindowBelow) {
  ASSERT_EQ(splitwind(FALSE, 1), TRUE);
  window(2)->top_line = line_at(curbp, 20);
  EXPECT_EQ(shrinkwind(TRUE, 10), FALSE);
  EXPECT_EQ(shrinkwind(TRUE, 9), TRUE);
  EXPECT_EQ(layout(), "0:1* 2:19");
  // The lower window now starts at row 2, 9 rows higher, so its top line goes from 20 to 11 and
  // the text does not move on the screen.
  EXPECT_EQ(top_of(2), 11);
  EXPECT_TRUE(windows_tile());
  EXPECT_EQ(shrinkwind(TRUE, -2), TRUE) << "a negative count grows";
  EXPECT_EQ(layout(), "0:3* 4:17");
}

TEST_F(WindowCommands, WithoutModeLinesThePartnerMayKeepOnlyItsLastRow) {
  ASSERT_EQ(splitwind(FALSE, 1), TRUE);
  modeflag = FALSE;
  // The lower window covers 11 rows, 11 to 21, counting its last one. Taking all of them is
  // refused; taking 10 leaves row 21, which is a text row while mode lines are off.
  EXPECT_EQ(enlargewind(TRUE, 11), FALSE);
  EXPECT_EQ(enlargewind(TRUE, 10), TRUE);
  EXPECT_EQ(layout(), "0:20* 21:0");
  EXPECT_TRUE(windows_tile());
}

TEST_F(WindowCommands, GrowAndShrinkNeedTwoWindows) {
  EXPECT_EQ(enlargewind(TRUE, 1), FALSE);
  EXPECT_EQ(ed.message(), "Only one window");
  EXPECT_EQ(shrinkwind(TRUE, 1), FALSE);
  EXPECT_EQ(ed.message(), "Only one window");
  EXPECT_EQ(layout(), "0:21*");
}

TEST_F(WindowCommands, ResizeSetsTheTextRows) {
  ASSERT_EQ(splitwind(FALSE, 1), TRUE);
  // Without an argument nothing is resized, and the command still succeeds.
  EXPECT_EQ(resize(FALSE, 5), TRUE);
  EXPECT_EQ(layout(), "0:10* 11:10");
  EXPECT_EQ(resize(TRUE, 5), TRUE);
  EXPECT_EQ(layout(), "0:5* 6:15");
  EXPECT_EQ(resize(TRUE, 14), TRUE);
  EXPECT_EQ(layout(), "0:14* 15:6");
  EXPECT_EQ(resize(TRUE, 14), TRUE);
  // Six rows more than the present 14 would take all 6 text rows of the lower window, so the size
  // stays as it is.
  EXPECT_EQ(resize(TRUE, 20), FALSE);
  EXPECT_EQ(ed.message(), "Impossible change");
  EXPECT_EQ(layout(), "0:14* 15:6");
  EXPECT_TRUE(windows_tile());
}

TEST_F(WindowCommands, TheMostNegativeCountsTurnWithoutOverflow) {
  ASSERT_EQ(splitwind(FALSE, 1), TRUE);
  // The opposite of INT_MIN does not fit in an int, so these commands cannot simply negate the
  // count when they turn it into a move the other way.
  EXPECT_EQ(enlargewind(TRUE, INT_MIN), FALSE);
  EXPECT_EQ(shrinkwind(TRUE, INT_MIN), FALSE);
  EXPECT_EQ(ed.message(), "Impossible change");
  // A negative count down is a move up; the window already starts at the first line, so it stays
  // there and the command succeeds.
  EXPECT_EQ(mvdnwind(TRUE, INT_MIN), TRUE);
  EXPECT_EQ(prevwind(TRUE, INT_MIN), FALSE);
  EXPECT_EQ(ed.message(), "Window number out of range");
  EXPECT_TRUE(windows_tile());
}

// ---- delete-window, delete-other-windows ----

TEST_F(WindowCommands, DeletingTheTopWindowGivesItsRowsToTheOneBelow) {
  ASSERT_EQ(splitwind(FALSE, 1), TRUE);
  Window* below = window(2);
  // A position that differs from the buffer's saved one, so that storing it by mistake would show
  // in the dot_line check.
  window(1)->point_line = line_at(curbp, 4);
  Line* saved_point = curbp->dot_line;
  EXPECT_EQ(delwind(FALSE, 1), TRUE);
  EXPECT_EQ(curwp, below);
  // The window below gains the 10 text rows and the mode-line row of the deleted one: 10 + 1 + 10
  // is 21.
  EXPECT_EQ(layout(), "0:21*");
  EXPECT_TRUE(windows_tile());
  EXPECT_TRUE(curwp->update_flags & WIN_HARD);
  EXPECT_EQ(curbp->dot_line, saved_point) << "the buffer still has a window";
  update(TRUE);
  EXPECT_TRUE(ed.reverse_at(21, 0));
  EXPECT_FALSE(ed.reverse_at(10, 0));
}

TEST_F(WindowCommands, DeletingALowerWindowGivesItsRowsToTheOneAbove) {
  make_three_windows();
  Window* top = window(1);
  EXPECT_EQ(delwind(FALSE, 1), TRUE);
  EXPECT_EQ(curwp, top);
  // The upper window takes 4 text rows and one mode line: 10 + 5 is 15. The next deletion adds 5 +
  // 1 more, which gives 21.
  EXPECT_EQ(layout(), "0:15* 16:5");
  EXPECT_TRUE(windows_tile());
  ASSERT_EQ(nextwind(TRUE, 2), TRUE);
  EXPECT_EQ(delwind(FALSE, 1), TRUE);
  EXPECT_EQ(layout(), "0:21*");
  EXPECT_EQ(delwind(FALSE, 1), FALSE);
  EXPECT_EQ(ed.message(), "Can not delete this window");
  EXPECT_TRUE(windows_tile());
}

TEST_F(WindowCommands, DeletingTheLastViewHandsThePositionToTheBuffer) {
  Buffer* other = list_buffer("other", 5);
  ASSERT_EQ(splitwind(FALSE, 1), TRUE);
  ASSERT_EQ(nextwind(FALSE, 1), TRUE);
  Window* lower = curwp;
  // The window changes buffers through this pair so that both window counts stay right; curbp is
  // set by hand because it has to match the current window's buffer.
  detach_window(lower);
  attach_window(lower, other);
  curbp = other;
  lower->top_line = lower->point_line = line_at(other, 3);
  lower->point_offset = 2;
  EXPECT_EQ(delwind(FALSE, 1), TRUE);
  // No window shows the buffer any more, so the point of the deleted one is kept in dot_line and
  // dot_offset for the next time it is shown.
  EXPECT_EQ(other->window_count, 0);
  EXPECT_EQ(other->dot_line, line_at(other, 3));
  EXPECT_EQ(other->dot_offset, 2);
  EXPECT_TRUE(windows_tile());
}

TEST_F(WindowCommands, DeleteOtherWindowsKeepsTheTextOnItsRows) {
  make_three_windows();
  curwp->top_line = line_at(curbp, 20);
  ASSERT_EQ(nextwind(TRUE, 1), TRUE);
  curwp->top_line = line_at(curbp, 5);
  ASSERT_EQ(nextwind(TRUE, 2), TRUE);
  Window* keep = curwp;
  EXPECT_EQ(onlywind(FALSE, 1), TRUE);
  EXPECT_EQ(curwp, keep);
  EXPECT_EQ(layout(), "0:21*");
  // The kept window moves up 11 rows, from row 11 to row 0, so its top line goes back by 11 as
  // well, from 20 to 9.
  EXPECT_EQ(top_of(1), 9) << "line 20 stays on screen row 11";
  EXPECT_EQ(curwp->update_flags & (WIN_MODE | WIN_HARD), WIN_MODE | WIN_HARD);
  EXPECT_TRUE(windows_tile());

  point_to(9);  // on the top line, so the split keeps this window above
  ASSERT_EQ(splitwind(FALSE, 1), TRUE);
  ASSERT_EQ(nextwind(FALSE, 1), TRUE);
  curwp->top_line = line_at(curbp, 5);
  EXPECT_EQ(onlywind(FALSE, 1), TRUE);
  EXPECT_EQ(top_of(1), 0) << "not before the first line";
  EXPECT_TRUE(windows_tile());
}

// ---- save-window, restore-window ----

TEST_F(WindowCommands, RestoreWindowReturnsToTheSavedWindow) {
  ASSERT_EQ(splitwind(FALSE, 1), TRUE);
  Window* saved = curwp;
  EXPECT_EQ(savewnd(FALSE, 1), TRUE);
  ASSERT_EQ(nextwind(FALSE, 1), TRUE);
  EXPECT_EQ(restwnd(FALSE, 1), TRUE);
  EXPECT_EQ(curwp, saved);
  // Removes the window that was saved, and restoring it is then refused.
  EXPECT_EQ(delwind(FALSE, 1), TRUE);
  EXPECT_EQ(restwnd(FALSE, 1), FALSE);
  EXPECT_EQ(ed.message(), "[No such window exists]");
  // A window made later is not the saved one, even where the memory is reused.
  ASSERT_EQ(splitwind(FALSE, 1), TRUE);
  EXPECT_EQ(restwnd(FALSE, 1), FALSE);
  EXPECT_TRUE(windows_tile());
}

// ---- move-window-up, move-window-down, scroll-next ----

TEST_F(WindowCommands, MoveWindowKeepsThePointInside) {
  curwp->top_line = line_at(curbp, 10);
  point_to(15);
  EXPECT_EQ(mvupwind(TRUE, 3), TRUE);
  EXPECT_EQ(top_of(1), 7);
  EXPECT_EQ(point_of(1), 15);
  EXPECT_TRUE(curwp->update_flags & WIN_HARD);
  curwp->point_offset = 4;
  EXPECT_EQ(mvdnwind(TRUE, 10), TRUE);
  EXPECT_EQ(top_of(1), 17);
  EXPECT_EQ(point_of(1), 27) << "the point goes to the middle row";
  EXPECT_EQ(curwp->point_offset, 0);
  EXPECT_EQ(mvupwind(TRUE, 100), TRUE);
  EXPECT_EQ(top_of(1), 0) << "not before the first line";
  EXPECT_EQ(point_of(1), 10);
  EXPECT_EQ(mvdnwind(TRUE, 100), TRUE);
  // Forty lines cannot be passed by 100, so the top line stops at the header line, one past the
  // last, and the point goes there with it.
  EXPECT_EQ(curwp->top_line, curbp->header) << "not past the end";
  EXPECT_EQ(curwp->point_line, curbp->header);
  EXPECT_TRUE(windows_tile());
}

TEST_F(WindowCommands, ScrollNextPagesTheOtherWindowAndComesBack) {
  ASSERT_EQ(splitwind(FALSE, 1), TRUE);
  Window* upper = curwp;
  EXPECT_EQ(nextdown(FALSE, 1), TRUE);
  EXPECT_EQ(curwp, upper);
  EXPECT_EQ(top_of(1), 0);
  int paged = top_of(2);
  EXPECT_GT(paged, 0);
  EXPECT_EQ(nextup(FALSE, 1), TRUE);
  EXPECT_EQ(curwp, upper);
  EXPECT_EQ(top_of(2), 0);
  EXPECT_TRUE(windows_tile());
}

// ---- window numbers ----

TEST_F(WindowCommands, WindowNumbersCountFromOne) {
  make_three_windows();
  EXPECT_EQ(gettwnum(), 3);
  EXPECT_EQ(getcwnum(), 2);
  curwp->top_line = line_at(curbp, 4);
  point_to(7);
  EXPECT_EQ(getwpos(), 4);
  point_to(4);
  EXPECT_EQ(getwpos(), 1);
}

// ---- change-screen-size ----

TEST_F(WindowCommands, SizeThreeKeepsOnlyTheTopWindowWithOneRow) {
  make_three_windows();
  Window* top = window(1);
  EXPECT_EQ(newsize(TRUE, 3), TRUE);
  EXPECT_EQ(term.last_row, 2);
  EXPECT_EQ(curwp, top) << "the current window went; the first one takes over";
  // Three rows are one text row, its mode line and the message line. The windows that began at
  // rows 11 and 16 have no place left, and the current one was among them.
  EXPECT_EQ(layout(), "0:1*");
  EXPECT_TRUE(windows_tile());
  update(TRUE);
  EXPECT_EQ(ed.row(0).substr(0, 6), "line00") << ed.rows_text();
  EXPECT_TRUE(ed.reverse_at(1, 0));
}

TEST_F(WindowCommands, ShrinkingCutsTheWindowThatReachesTheMessageLine) {
  ASSERT_EQ(splitwind(FALSE, 1), TRUE);
  EXPECT_EQ(newsize(TRUE, 18), TRUE);
  // Eighteen rows put the message line on row 17 and the last mode line on row 16, which leaves
  // the lower window rows 11 to 15.
  EXPECT_EQ(layout(), "0:10* 11:5");
  EXPECT_TRUE(windows_tile());
  EXPECT_TRUE(sgarbf);
  update(TRUE);
  EXPECT_TRUE(ed.reverse_at(16, 0)) << ed.rows_text();
  EXPECT_EQ(newsize(FALSE, 1), TRUE) << "back to the whole terminal";
  EXPECT_EQ(term.last_row, 22);
  // The bottom window takes all the rows that come back, as it had lost them.
  EXPECT_EQ(layout(), "0:10* 11:10");
  EXPECT_TRUE(windows_tile());
}

TEST_F(WindowCommands, ShrinkingLeavesNoWindowWithOnlyAModeLine) {
  ASSERT_EQ(splitwind(FALSE, 1), TRUE);
  // The lower window would start on the new mode-line row and show no text.
  EXPECT_EQ(newsize(TRUE, 13), TRUE);
  // With 13 rows the last mode line falls on row 11, the lower window's first row. That window
  // goes, and the upper one grows by its old mode-line row to 11.
  EXPECT_EQ(layout(), "0:11*");
  EXPECT_TRUE(windows_tile());
  EXPECT_EQ(newsize(FALSE, 1), TRUE);
  ASSERT_EQ(splitwind(FALSE, 1), TRUE);
  modeflag = FALSE;  // without mode lines that row is a text row
  EXPECT_EQ(newsize(TRUE, 13), TRUE);
  // The lower window keeps row 11 alone, which counts as its last row, so its text_rows is 0.
  EXPECT_EQ(layout(), "0:10* 11:0");
  EXPECT_TRUE(windows_tile());
}

TEST_F(WindowCommands, ScreenSizeOutOfRangeChangesNothing) {
  // One below the smallest size of 3, one above the terminal's 23 rows, and a negative size.
  for (int n : {2, 24, -1}) {
    EXPECT_EQ(newsize(TRUE, n), FALSE) << n;
    EXPECT_EQ(ed.message(), "%Screen size out of range");
  }
  // Cleared here, so that a TRUE after the call could only come from newsize.
  sgarbf = FALSE;
  EXPECT_EQ(newsize(TRUE, 23), TRUE);
  EXPECT_FALSE(sgarbf) << "the same size is no change";
  EXPECT_EQ(term.last_row, 22);
  EXPECT_EQ(layout(), "0:21*");
}

// ---- change-screen-width, change-screen-column, change-screen-row ----

TEST_F(WindowCommands, ScreenWidthSetsTheExtendedLineMargins) {
  ASSERT_EQ(splitwind(FALSE, 1), TRUE);
  // Both windows start without flags, so the flags checked below come from newwidth, which sets
  // them even for an unchanged width.
  window(1)->update_flags = window(2)->update_flags = 0;
  EXPECT_EQ(newwidth(TRUE, 80), TRUE);
  EXPECT_EQ(term.ncol, 80);
  // The margin is a tenth of the width, rounded down, and the jump is the width less two margins:
  // 80 gives 8 and 64, and 45 gives 4 and 37.
  EXPECT_EQ(term.ext_margin, 8);
  EXPECT_EQ(term.ext_jump, 64);
  for (int w : {1, 2})
    EXPECT_EQ(window(w)->update_flags, WIN_MOVE | WIN_HARD | WIN_MODE);
  EXPECT_EQ(newwidth(TRUE, 45), TRUE);
  EXPECT_EQ(term.ext_margin, 4);
  EXPECT_EQ(term.ext_jump, 37);
  for (int n : {9, 81}) {
    EXPECT_EQ(newwidth(TRUE, n), FALSE) << n;
    EXPECT_EQ(ed.message(), "%Screen width out of range");
    // A refused width leaves the last accepted one in place.
    EXPECT_EQ(term.ncol, 45);
  }
  EXPECT_EQ(newwidth(FALSE, 1), TRUE);
  EXPECT_EQ(term.ncol, 80);
}

TEST_F(WindowCommands, ScreenOriginsStayInsideTheTerminal) {
  EXPECT_EQ(new_col_org(TRUE, 1), FALSE) << "a full-width screen can only start at 0";
  EXPECT_EQ(ed.message(), "%Column origin out of range");
  ASSERT_EQ(newwidth(TRUE, 40), TRUE);
  // The highest origin is the terminal width less the screen width, 80 - 40 = 40, where the screen
  // ends at the right edge.
  EXPECT_EQ(new_col_org(TRUE, 40), TRUE);
  EXPECT_EQ(term.col_org, 40);
  for (int n : {41, -1}) {
    EXPECT_EQ(new_col_org(TRUE, n), FALSE);
    EXPECT_EQ(term.col_org, 40);
  }
  EXPECT_EQ(new_col_org(FALSE, 1), TRUE);
  EXPECT_EQ(term.col_org, 0);

  // Rows follow the same rule: 12 of the 23 rows leave origins 0 to 11, while the full size would
  // allow only 0.
  ASSERT_EQ(newsize(TRUE, 12), TRUE);
  sgarbf = FALSE;
  EXPECT_EQ(new_row_org(TRUE, 11), TRUE);
  EXPECT_EQ(term.row_org, 11);
  EXPECT_TRUE(sgarbf);
  EXPECT_EQ(new_row_org(TRUE, 12), FALSE);
  const std::string message = "%Row origin out of range";
  EXPECT_EQ(ed.row(11).substr(0, message.size() + 1), message + ' ') << "on the new message line";
  EXPECT_EQ(new_row_org(FALSE, 1), TRUE);
  EXPECT_EQ(term.row_org, 0);
}

// ---- showing a list buffer ----

TEST_F(WindowCommands, PopupOffShowsTheListInASplitWindowInViewMode) {
  popflag = FALSE;
  Buffer* main = curbp;
  Buffer* list = list_buffer("[List]", 30);
  // A split copies marks into the new window. This one points into the main text, so it has to be
  // cleared in the window that gets the list and kept in the other.
  curwp->mark_line[0] = line_at(main, 2);
  EXPECT_EQ(wpopup(list), TRUE);
  EXPECT_EQ(layout(), "0:10* 11:10");
  EXPECT_EQ(curbp, main);
  EXPECT_EQ(window(2)->buffer, list);
  EXPECT_TRUE(list->modes & MODE_VIEW);
  EXPECT_EQ(window(2)->mark_line[0], nullptr);
  EXPECT_EQ(window(1)->mark_line[0], line_at(main, 2));
  EXPECT_TRUE(windows_tile());
  update(TRUE);
  EXPECT_EQ(ed.row(0).substr(0, 6), "line00") << ed.rows_text();
  EXPECT_EQ(ed.row(11).substr(0, 6), "item00") << ed.rows_text();
  // Ten text rows from row 11 on show item00 to item09, the last of them on row 20.
  EXPECT_EQ(ed.row(20).substr(0, 6), "item09") << ed.rows_text();

  // Shown again: the same window goes back to the first line.
  window(2)->top_line = window(2)->point_line = line_at(list, 12);
  EXPECT_EQ(wpopup(list), TRUE);
  EXPECT_EQ(gettwnum(), 2);
  EXPECT_EQ(top_of(2), 0);
  EXPECT_EQ(point_of(2), 0);
  EXPECT_TRUE(windows_tile());
}

TEST_F(WindowCommands, PopupOffReusesTheFirstOtherWindow) {
  popflag = FALSE;
  make_three_windows();
  Buffer* list = list_buffer("[List]", 3);
  EXPECT_EQ(wpopup(list), TRUE);
  // Window 2 is current, so the first window from the top that is not current takes the list; no
  // split is made, and window 3 keeps its buffer.
  EXPECT_EQ(window(1)->buffer, list);
  EXPECT_EQ(window(3)->buffer, curbp);
  EXPECT_EQ(layout(), "0:10 11:4* 16:5");
  EXPECT_TRUE(windows_tile());
}

// A bound command gets only the two argument integers, so the buffer to show reaches it through
// this variable, which has to be set before the key is typed.
Buffer* popup_list = nullptr;
int show_popup_list(int, int) { return wpopup(popup_list); }

TEST_F(WindowCommands, PopupOnPagesTheListOverTheScreen) {
  popup_list = list_buffer("[List]", 30);
  EditorHarness::bind(KEY_CTLX | 'Q', show_popup_list);

  ed.type("\x18q");
  // A page is last_row - 1 = 21 lines.
  EXPECT_EQ(ed.row(0).substr(0, 6), "item00") << ed.rows_text();
  EXPECT_EQ(ed.row(20).substr(0, 6), "item20") << ed.rows_text();
  EXPECT_EQ(ed.message(), "--- more ---");
  ed.type(" ");
  // The second page has the 9 items left, item21 to item29, on rows 0 to 8. A row of dashes on row
  // 9 closes the list, and nothing below it is redrawn.
  EXPECT_EQ(ed.row(0).substr(0, 6), "item21") << ed.rows_text();
  EXPECT_EQ(ed.row(8).substr(0, 6), "item29") << ed.rows_text();
  EXPECT_EQ(ed.row(9).substr(0, 42), std::string(42, '-')) << ed.rows_text();
  EXPECT_EQ(ed.row(10).substr(0, 6), "item10") << "the rows below keep the first page";
  ed.type("x");  // ends the pop-up and runs as a command
  // The pop-up drew over the screen without making a window, so the main text is still in the only
  // one.
  EXPECT_EQ(gettwnum(), 1);
  EXPECT_EQ(EditorHarness::buffer_text().substr(0, 7), "xline00");
  EXPECT_EQ(ed.row(0).substr(0, 7), "xline00") << ed.rows_text();
  EXPECT_TRUE(windows_tile());
}

}  // namespace
