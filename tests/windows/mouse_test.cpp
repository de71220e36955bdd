// Mouse commands run by name, the pointer set through $xpos and $ypos as a macro would:
// each step is the command line a recorded click replays.
#include "windows/mouse.h"

#include <gtest/gtest.h>

#include <string>

#include "base/globals.h"
#include "display/display.h"
#include "dispatch/macro/cmdline.h"
#include "platform/keyinput.h"
#include "platform/terminal.h"
#include "support/editor_harness.h"
#include "support/invariants.h"
#include "text/buffer.h"
#include "text/killring.h"
#include "windows/screens.h"
#include "windows/wincmds.h"
#include "windows/window_fixture.h"

namespace {

using invariants::windows_tile;
using window_test::layout;

// Runs a mouse command with the pointer at terminal column x, row y.
int at(const char* command, int x, int y) {
  docmd(("set $xpos " + std::to_string(x)).c_str());
  docmd(("set $ypos " + std::to_string(y)).c_str());
  return docmd(command);
}

std::string killed() {
  std::string text;
  for_each_killed(kill_index, [&](int c) { text += static_cast<char>(c); });
  return text;
}

int line_index(const Window* wp, const Line* target) {
  int i = 0;
  for (const Line* lp = wp->buffer->first(); lp != target && lp != wp->buffer->header; lp = lp->next) ++i;
  return i;
}

std::string numbered_lines(int count) {
  std::string text = "|";
  for (int i = 0; i < count; ++i) text += "line" + std::to_string(i) + (i + 1 < count ? "\n" : "");
  return text;
}

// A 24-row terminal: one window of 22 text rows, the mode line on row 22.
class Mouse : public ::testing::Test {
 protected:
  void SetUp() override {
    EditorHarness::set_text(numbered_lines(60));
    update(TRUE);
  }
  window_test::TermGeometry geometry_;
  EditorHarness ed;
};

TEST_F(Mouse, ARegionClickInPlaceSetsTheMarkThenYanksThere) {
  EditorHarness::set_text("alpha beta\ngamma");
  kinsert(0, 'X');
  kinsert(0, 'Y');
  ASSERT_EQ(at("mouse-region-down", 6, 0), TRUE);
  EXPECT_EQ(nclicks, 1);
  EXPECT_EQ(curwp->mark_line[0], curwp->point_line);
  EXPECT_EQ(curwp->mark_offset[0], 6);
  EXPECT_EQ(std::string(lastmesg), "[Mark 0 set]");
  ASSERT_EQ(at("mouse-region-up", 6, 0), TRUE);
  EXPECT_EQ(nclicks, 2);
  EXPECT_EQ(EditorHarness::text_with_point(), "alpha XY|beta\ngamma");
}

TEST_F(Mouse, ADragCopiesTheRegionAndHighlightsItMeanwhile) {
  EditorHarness::set_text("alpha beta\ngamma delta");
  ASSERT_EQ(at("mouse-region-down", 2, 0), TRUE);
  ASSERT_EQ(at("mouse-move", 3, 1), TRUE);
  EXPECT_EQ(curwp->mark_line[hilite], curbp->first());
  EXPECT_EQ(curwp->mark_offset[hilite], 2);
  EXPECT_EQ(curwp->mark_line[hilite + 1], curbp->first()->next);
  EXPECT_EQ(curwp->mark_offset[hilite + 1], 3);
  update(TRUE);
  EXPECT_TRUE(ed.reverse_at(0, 5)) << ed.rows_text();
  EXPECT_FALSE(ed.reverse_at(1, 4));
  EXPECT_FALSE(ed.reverse_at(0, 1));

  ASSERT_EQ(at("mouse-region-up", 3, 1), TRUE);
  EXPECT_EQ(killed(), "pha beta\rgam");
  EXPECT_EQ(EditorHarness::text_with_point(), "alpha beta\ngam|ma delta");  // copied, not killed
}

TEST_F(Mouse, ASecondRegionPressAtOnePlaceKillsTheRegion) {
  EditorHarness::set_text("alpha beta");
  curwp->mark_line[0] = curbp->first();
  curwp->mark_offset[0] = 0;
  ASSERT_EQ(at("mouse-region-up", 5, 0), TRUE);  // a release, then a press, at one place
  ASSERT_EQ(at("mouse-region-down", 5, 0), TRUE);
  EXPECT_EQ(nclicks, 2);
  EXPECT_EQ(EditorHarness::buffer_text(), " beta");
  EXPECT_EQ(killed(), "alpha");
}

TEST_F(Mouse, DraggingAModeLineMovesItBetweenWindows) {
  ASSERT_EQ(splitwind(FALSE, 1), TRUE);
  ASSERT_EQ(layout(), "0:10* 11:11");
  // Up by 2: the window above shrinks.
  ASSERT_EQ(at("mouse-move-down", 4, 10), TRUE);
  ASSERT_EQ(at("mouse-move-up", 4, 8), TRUE);
  EXPECT_EQ(layout(), "0:8* 9:13");
  // Down into the next window: the window above grows.
  ASSERT_EQ(at("mouse-move-down", 4, 8), TRUE);
  ASSERT_EQ(at("mouse-move-up", 4, 12), TRUE);
  EXPECT_EQ(layout(), "0:12* 13:9");
  EXPECT_TRUE(windows_tile());
  // Down past the next window's first rows into a third place, or from the last mode
  // line: refused.
  ASSERT_EQ(at("mouse-move-down", 4, 22), TRUE);
  EXPECT_EQ(at("mouse-move-up", 4, 20), FALSE);
  EXPECT_EQ(layout(), "0:12 13:9*");
}

TEST_F(Mouse, DraggingAModeLineSidewaysScrollsItsWindowAcross) {
  ASSERT_EQ(at("mouse-move-down", 10, 22), TRUE);
  ASSERT_EQ(at("mouse-move-up", 4, 22), TRUE);
  EXPECT_EQ(curwp->first_col, 6);
  ASSERT_EQ(at("mouse-move-down", 4, 22), TRUE);
  ASSERT_EQ(at("mouse-move-up", 30, 22), TRUE);
  EXPECT_EQ(curwp->first_col, 0);  // not below 0
}

TEST_F(Mouse, DraggingTextScrollsTheWindowWithThePointer) {
  ASSERT_EQ(at("mouse-move-down", 2, 10), TRUE);
  EXPECT_EQ(line_index(curwp, curwp->point_line), 10);
  ASSERT_EQ(at("mouse-move-up", 2, 7), TRUE);
  EXPECT_EQ(line_index(curwp, curwp->top_line), 3);
  ASSERT_EQ(at("mouse-move-down", 2, 5), TRUE);
  ASSERT_EQ(at("mouse-move-up", 2, 6), TRUE);
  EXPECT_EQ(line_index(curwp, curwp->top_line), 2);
  // A release at the press position does nothing.
  ASSERT_EQ(at("mouse-move-down", 2, 5), TRUE);
  EXPECT_EQ(at("mouse-move-up", 2, 5), FALSE);
  // A slanting drag scrolls across too only with $diagflag.
  ASSERT_EQ(at("mouse-move-down", 10, 10), TRUE);
  ASSERT_EQ(at("mouse-move-up", 4, 9), TRUE);
  EXPECT_EQ(curwp->first_col, 0);
  EXPECT_EQ(line_index(curwp, curwp->top_line), 3);
  docmd("set $diagflag TRUE");
  ASSERT_EQ(at("mouse-move-down", 10, 10), TRUE);
  ASSERT_EQ(at("mouse-move-up", 4, 9), TRUE);
  EXPECT_EQ(curwp->first_col, 6);
  EXPECT_EQ(line_index(curwp, curwp->top_line), 4);
}

TEST_F(Mouse, ThePressPlacesThePointByDisplayColumns) {
  EditorHarness::set_text("a\tb\x03z\nshort");
  struct {
    int x, y, offset;
  } cases[] = {
      {0, 0, 0}, {1, 0, 1}, {7, 0, 1}, {8, 0, 2},  // the tab spans columns 1 to 7
      {9, 0, 3}, {10, 0, 3}, {11, 0, 4},           // ^C takes two columns
      {40, 0, 5}, {3, 1, 3},                       // past the end: the end of the line
  };
  for (const auto& c : cases) {
    ASSERT_EQ(at("mouse-move-down", c.x, c.y), TRUE);
    EXPECT_EQ(curwp->point_offset, c.offset) << c.x << "," << c.y;
  }
  // Below the end of the buffer the point stays; the row of the end gives the header.
  EXPECT_EQ(mouseline(curwp, 2), curbp->header);
  EXPECT_EQ(mouseline(curwp, 3), nullptr);
  EXPECT_EQ(mouseline(curwp, 22), nullptr);  // the mode line
  ASSERT_EQ(at("mouse-move-down", 3, 5), TRUE);
  EXPECT_EQ(curwp->point_line, curbp->first()->next);
  EXPECT_EQ(at("mouse-move-down", 3, 23), FALSE);  // the message line is no window
  EXPECT_EQ(mousewindow(-1), nullptr);
}

// Under UTF-8 a click takes the character under its column: never a byte inside one,
// and both columns of a wide character.
TEST(MouseUtf8, ThePressPlacesThePointOnWholeCharacters) {
  HarnessOptions options;
  options.utf8 = true;
  EditorHarness ed(options);
  EditorHarness::set_text("a\xC3\xA9\xE4\xB8\xAD" "e\xCC\x81z");  // a é 中 e+mark z
  update(TRUE);
  struct {
    int x, offset;
  } cases[] = {{0, 0}, {1, 1}, {2, 3}, {3, 3}, {4, 6}, {5, 9}, {6, 10}};
  for (const auto& c : cases) {
    ASSERT_EQ(at("mouse-move-down", c.x, 0), TRUE);
    EXPECT_EQ(curwp->point_offset, c.offset) << c.x;
  }
}

TEST_F(Mouse, ThePressPicksTheWindowUnderThePointer) {
  ASSERT_EQ(splitwind(FALSE, 1), TRUE);
  Window* lower = wheadp->next;
  ASSERT_EQ(at("mouse-move-down", 0, 15), TRUE);
  EXPECT_EQ(curwp, lower);
  EXPECT_EQ(line_index(curwp, curwp->point_line), 4);
}

TEST_F(Mouse, ThePressIsTakenFromTheScreensOrigin) {
  ASSERT_EQ(newsize(TRUE, 12), TRUE);
  ASSERT_EQ(newwidth(TRUE, 40), TRUE);
  ASSERT_EQ(new_row_org(TRUE, 3), TRUE);
  ASSERT_EQ(new_col_org(TRUE, 5), TRUE);
  ASSERT_EQ(at("mouse-move-down", 7, 9), TRUE);  // the screen's column 2, row 6
  EXPECT_EQ(xpos, 2);
  EXPECT_EQ(ypos, 6);
  EXPECT_EQ(line_index(curwp, curwp->point_line), 6);
  EXPECT_EQ(curwp->point_offset, 2);
}

// Text scrolled sideways: the point lands on the character shown under the pointer,
// whether the whole window starts at a later column or only the point line is shifted.
TEST_F(Mouse, ThePressTakesTheCharacterShownInSidewaysScrolledText) {
  std::string line;
  for (int i = 0; i < 200; ++i) line += "abcdefghijklmnopqrstuvwxyz0123456789"[i % 36];
  struct Case {
    const char* name;
    bool hscroll;
    int first_col;
    int point;  // on the second line
    int x, y;
    int offset;  // -1: known only from the screen, by the shift the redisplay chose
  } cases[] = {
      {"first column 10, another line", true, 10, 15, 3, 0, 13},
      {"first column 10, the point line", true, 10, 15, 40, 1, 50},
      {"the point line shown shifted", false, 0, 150, 3, 1, -1},
      {"a line beside the shifted one", false, 0, 150, 3, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    docmd(c.hscroll ? "set $hscroll TRUE" : "set $hscroll FALSE");
    EditorHarness::set_text(line + "\n" + line.substr(0, c.point) + "|" + line.substr(c.point));
    curwp->first_col = c.first_col;
    update(TRUE);
    ASSERT_EQ(curwp->first_col, c.first_col);
    char shown = ed.row(c.y)[c.x];
    ASSERT_EQ(at("mouse-move-down", c.x, c.y), TRUE);
    EXPECT_EQ(line_index(curwp, curwp->point_line), c.y);
    if (c.offset >= 0) {
      EXPECT_EQ(curwp->point_offset, c.offset);
    } else {
      EXPECT_GT(curwp->point_offset, c.x + 36) << "the shift taken into account";
    }
    EXPECT_EQ(line[curwp->point_offset], shown) << ed.rows_text();
  }
}

TEST_F(Mouse, ARegionPressAtTheCornerMakesNumberedScreensThatMoveOnRelease) {
  ASSERT_EQ(newsize(TRUE, 12), TRUE);
  ASSERT_EQ(newwidth(TRUE, 40), TRUE);
  ASSERT_EQ(at("mouse-region-down", 0, 0), TRUE);
  EXPECT_EQ(std::string(first_screen->name), "SCREEN0");
  EXPECT_EQ(std::string(lastmesg), "[Switched to screen SCREEN0]");
  ASSERT_EQ(at("mouse-region-up", 5, 3), TRUE);
  EXPECT_EQ(term.row_org, 3);
  EXPECT_EQ(term.col_org, 5);

  ASSERT_NE(init_screen("SCREEN1", curbp), nullptr);
  ASSERT_EQ(at("mouse-region-down", 5, 3), TRUE);  // the corner of SCREEN0, where it now is
  EXPECT_EQ(std::string(first_screen->name), "SCREEN2");
}

TEST_F(Mouse, AMoveDragFromTheCornersResizesAndMovesTheScreen) {
  EXPECT_EQ(at("mouse-move-down", 79, 23), FALSE);  // the bottom-right corner: no window
  ASSERT_EQ(at("mouse-move-up", 59, 15), TRUE);
  EXPECT_EQ(term.ncol, 60);
  EXPECT_EQ(term.last_row, 15);
  ASSERT_EQ(at("mouse-move-down", 0, 0), TRUE);
  ASSERT_EQ(at("mouse-move-up", 4, 2), TRUE);
  EXPECT_EQ(term.row_org, 2);
  EXPECT_EQ(term.col_org, 4);
  ASSERT_EQ(at("mouse-resize-screen", 4 + 49, 2 + 9), TRUE);  // terminal coordinates
  EXPECT_EQ(term.ncol, 50);
  EXPECT_EQ(term.last_row, 9);
  EXPECT_TRUE(windows_tile());
}

TEST_F(Mouse, ARegionClickOnTheMessageLineDeletesTheFrontScreen) {
  Screen* main_screen = first_screen;
  ASSERT_NE(init_screen("OTHER", curbp), nullptr);
  ASSERT_EQ(select_screen(first_screen->next, FALSE), TRUE);
  ASSERT_EQ(at("mouse-region-down", 3, 23), FALSE);  // no window there
  ASSERT_EQ(at("mouse-region-up", 10, 23), TRUE);
  EXPECT_EQ(first_screen, main_screen);
  EXPECT_EQ(first_screen->next, nullptr);
  EXPECT_TRUE(windows_tile());
  EXPECT_FALSE(eexitflag);

  ASSERT_EQ(at("mouse-region-down", 3, 23), FALSE);
  ASSERT_EQ(at("mouse-region-up", 3, 5), TRUE);  // released elsewhere: nothing
  EXPECT_FALSE(eexitflag);
  ASSERT_EQ(at("mouse-region-down", 3, 23), FALSE);
  ASSERT_EQ(at("mouse-region-up", 3, 23), TRUE);
  EXPECT_TRUE(eexitflag);
}

TEST_F(Mouse, ARegionPressOnAModeLineAndItsReleaseDeleteTheWindow) {
  ASSERT_EQ(splitwind(FALSE, 1), TRUE);
  ASSERT_EQ(at("mouse-region-down", 3, 22), TRUE);
  ASSERT_EQ(at("mouse-region-up", 3, 22), TRUE);
  EXPECT_EQ(layout(), "0:22*");
}

TEST_F(Mouse, APressSelectsOnlyTheBackgroundScreenThatContainsIt) {
  ASSERT_EQ(newsize(TRUE, 12), TRUE);
  ASSERT_EQ(newwidth(TRUE, 40), TRUE);
  Screen* front = first_screen;
  Screen* right = init_screen("RIGHT", curbp);
  right->col_org = 40;
  right->ncol = 20;  // columns 40 to 59
  at("mouse-move-down", 60, 5);  // one column past it
  EXPECT_EQ(first_screen, front);
  ASSERT_EQ(at("mouse-move-down", 59, 5), TRUE);
  EXPECT_EQ(first_screen, right);
  EXPECT_EQ(xpos, 19);  // screen coordinates
}

TEST_F(Mouse, TheWheelScrollsTheWindowUnderThePointerOnly) {
  ASSERT_EQ(splitwind(FALSE, 1), TRUE);
  Window* upper = wheadp;
  Window* lower = wheadp->next;
  ASSERT_EQ(at("mouse-scroll-down", 0, 15), TRUE);
  EXPECT_EQ(line_index(lower, lower->top_line), 3);
  EXPECT_EQ(line_index(upper, upper->top_line), 0);
  EXPECT_EQ(curwp, upper);
  ASSERT_EQ(at("mouse-scroll-up", 0, 15), TRUE);
  EXPECT_EQ(line_index(lower, lower->top_line), 0);
  EXPECT_EQ(at("mouse-scroll-up", 0, 23), FALSE);
}

// Through the key reader: the report's position reaches the command, which makes it
// one on the screen.
TEST_F(Mouse, ATypedReportRunsItsCommandAtItsPosition) {
  ASSERT_EQ(add_mouse_reports(), TRUE);
  ed.type("\x1b[<0;4;6M");
  EXPECT_EQ(xpos, 3);
  EXPECT_EQ(ypos, 5);
  EXPECT_EQ(line_index(curwp, curwp->point_line), 5);
  EXPECT_EQ(curwp->point_offset, 3);
  EXPECT_EQ(lastmcmd, 1);
}

}  // namespace
