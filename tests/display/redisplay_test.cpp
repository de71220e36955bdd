// The redisplay through the real command loop: horizontal scrolling and extended lines,
// choosing the top line, what is sent to the terminal, full redraws and the pop-up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/display.h"
#include "display/message.h"
#include "display_fixture.h"
#include "text/buffer.h"
#include "text/memory.h"
#include "windows/wincmds.h"

using namespace display_test;

namespace {

// Sets up text, marks or flags, lets the command loop draw, and compares the screen, the cursor
// and the record of what was sent. Keys that move or edit bring their own redraw. Where a test
// changes a line or the framing directly, it raises WIN_HARD or WIN_FORCE itself and then calls
// redraw. Tests that measure output draw once to settle the screen, call clear_sent, and only then
// cause the update they measure. The pop-up tests run pop through a bound key, and the last test
// makes the allocation of the screen images fail.
const std::string CTRL_A = "\x01", CTRL_E = "\x05", CTRL_N = "\x0e", CTRL_P = "\x10", CTRL_U = "\x15";

// 100 characters in which every column can be told apart.
std::string ruler(char tag) {
  std::string s;
  // Columns divisible by ten hold the tag and the others their last digit, as in a123456789a123,
  // so a row shows both which line it is and how far it is shifted.
  for (int i = 0; i < 100; ++i) s += (i % 10 == 0) ? tag : static_cast<char>('0' + i % 10);
  return s;
}

// ---- horizontal scrolling

// A line as a window scrolled to first_col shows it.
std::string shown_from(const std::string& line, int first_col) {
  std::string rest = line.substr(first_col);
  // Of 100 characters, first_col 10 leaves 90, cut to 79 and a $; first_col 20 leaves exactly 80,
  // which fit without one; first_col 30 leaves 70, padded with spaces.
  return rest.size() > 80 ? rest.substr(0, 79) + "$" : padded(rest, 80);
}

struct ScrollCase {
  const char* name;
  int hjump;
  std::vector<std::string> keys;  // typed one after another, from the start of the first line
  int first_col;
  int cursor_col;
};

class HorizontalScroll : public ::testing::TestWithParam<ScrollCase> {};

TEST_P(HorizontalScroll, MovesTheWholeWindowByHjump) {
  const ScrollCase& c = GetParam();
  EditorHarness ed;
  hjump = c.hjump;
  EditorHarness::set_text(ruler('a') + "\n" + ruler('b'));
  for (const std::string& k : c.keys) ed.type(k);
  EXPECT_EQ(curwp->first_col, c.first_col);
  EXPECT_EQ(ed.cursor_row(), 0);
  EXPECT_EQ(ed.cursor_col(), c.cursor_col);
  EXPECT_EQ(ed.row(0), shown_from(ruler('a'), c.first_col)) << ed.rows_text();
  EXPECT_EQ(ed.row(1), shown_from(ruler('b'), c.first_col));
  // The mode line shows the shift as, for example, [<30]. Each case here ends scrolled, so the
  // mark must be present.
  EXPECT_NE(ed.row(22).find("[<" + std::to_string(c.first_col) + "]"), std::string::npos) << ed.row(22);
}

// Column 79 already forces a scroll: by 1 the cursor lands on 79 - 1 = 78, by 10 on 69. The line
// end, column 100, needs three steps of ten, since 100 - 20 = 80 is still outside the row; it ends
// on 70. Going back 75 gives column 25, left of first_col 30, and one step back to 20 puts the
// cursor on 5.
INSTANTIATE_TEST_SUITE_P(
    Cases, HorizontalScroll,
    ::testing::Values(ScrollCase{"ToLastColumnByOne", 1, {CTRL_U + "79\x06"}, 1, 78},
                      ScrollCase{"ToLastColumnByTen", 10, {CTRL_U + "79\x06"}, 10, 69},
                      ScrollCase{"ToLineEndByTen", 10, {CTRL_E}, 30, 70},
                      ScrollCase{"BackLeftByTen", 10, {CTRL_E, CTRL_U + "75\x02"}, 20, 5}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST(HorizontalScroll, ReturnsToColumnZeroAtLineStart) {
  EditorHarness ed;
  hjump = 10;
  EditorHarness::set_text(ruler('a'));
  ed.type(CTRL_E);
  ed.type(CTRL_A);
  EXPECT_EQ(curwp->first_col, 0);
  EXPECT_EQ(ed.row(0), ruler('a').substr(0, 79) + "$");
  EXPECT_EQ(ed.row(22).find("[<"), std::string::npos);
}

TEST(ExtendedLine, WithoutHscrollOnlyThePointLineShifts) {
  EditorHarness ed;
  hscroll = FALSE;
  EditorHarness::set_text(ruler('a') + "\n" + ruler('b'));
  ed.type(CTRL_U + "79\x06");
  // The shift puts column 79 at column 6: the row starts at line column 73.
  EXPECT_EQ(curwp->first_col, 0);
  // The $ covers line column 73, so the text seen starts at 74. Only 26 characters are left up to
  // column 99, and the rest of the row must be blank.
  EXPECT_EQ(ed.row(0), padded("$" + ruler('a').substr(74), 80)) << ed.rows_text();
  EXPECT_EQ(ed.row(1), ruler('b').substr(0, 79) + "$");
  EXPECT_EQ(ed.cursor_col(), 6);

  // The next line takes over the shift; the first goes back to its normal rendering.
  ed.type(CTRL_N);
  EXPECT_EQ(ed.row(0), ruler('a').substr(0, 79) + "$") << ed.rows_text();
  EXPECT_EQ(ed.row(1), padded("$" + ruler('b').substr(74), 80));
  EXPECT_EQ(ed.cursor_row(), 1);
  EXPECT_EQ(ed.cursor_col(), 6);

  // Column 0 needs no shift, so the row returns to its normal rendering.
  ed.type(CTRL_A);
  EXPECT_EQ(ed.row(1), ruler('b').substr(0, 79) + "$");
  EXPECT_EQ(ed.cursor_col(), 0);
}

TEST(ExtendedLine, JumpsOnceThePointPassesTheShiftedRow) {
  EditorHarness ed;
  hscroll = FALSE;
  EditorHarness::set_text(std::string(200, 'x') + "|");
  // Line columns 79 to 143 share one shift, 144 starts the next.
  struct { int col, cursor; } steps[] = {{143, 70}, {144, 7}};
  for (auto s : steps) {
    // Each step starts again from the line start. With the row starting at 73, column 143 is shown
    // at 143 - 73 = 70; for 144 the row starts at 137, which gives 7.
    ed.type(CTRL_A + CTRL_U + std::to_string(s.col) + "\x06");
    EXPECT_EQ(ed.cursor_col(), s.cursor) << "point column " << s.col;
    EXPECT_EQ(ed.row(0)[0], '$');
  }
}

// ---- choosing the top line

struct FrameCase {
  const char* name;
  int text_rows;  // of the only window
  int target;     // as redraw-display gives it
  int point_line;
  int expected_row;
};

class Reframe : public ::testing::TestWithParam<FrameCase> {};

TEST_P(Reframe, PutsThePointLineOnTheTargetRow) {
  const FrameCase& c = GetParam();
  HarnessOptions options;
  options.rows = c.text_rows + 2;  // the mode line and the message line
  EditorHarness ed(options);
  EditorHarness::set_text(numbered_lines(60, c.point_line));
  // Settles the window on the new text first, so that the row checked below comes from target_row.
  redraw(ed);
  curwp->target_row = c.target;
  // The point may be visible already, and without this flag there would be no reason to choose
  // another top line.
  curwp->update_flags |= WIN_FORCE;
  redraw(ed);
  EXPECT_EQ(ed.cursor_row(), c.expected_row) << ed.rows_text();
  EXPECT_EQ(ed.row(c.expected_row), padded("line " + std::to_string(c.point_line), 80));
}

INSTANTIATE_TEST_SUITE_P(
    Targets, Reframe,
    ::testing::Values(FrameCase{"OneIsTheFirstRow", 22, 1, 30, 0},
                      FrameCase{"MinusOneIsTheLastRow", 22, -1, 30, 21},
                      FrameCase{"ThreeIsTheThirdRow", 22, 3, 30, 2},
                      FrameCase{"BeyondTheWindowIsTheLastRow", 22, 40, 30, 21},
                      FrameCase{"FarNegativeIsTheFirstRow", 22, -40, 30, 0},
                      FrameCase{"CentredInElevenRowsIsTheSixth", 11, 0, 30, 5},
                      FrameCase{"CentredInTenRowsIsTheFifth", 10, 0, 30, 4},
                      FrameCase{"CentredInNineRowsIsTheFifth", 9, 0, 30, 4},
                      FrameCase{"StopsAtTheFirstLine", 22, -1, 3, 2}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST(Reframe, WithoutModeLinesTheWindowHasOneMoreRow) {
  EditorHarness ed;
  EditorHarness::set_text(numbered_lines(60, 30));
  modeflag = FALSE;
  curwp->target_row = -1;
  curwp->update_flags |= WIN_FORCE;
  redraw(ed);
  // Of 24 rows only the message line is taken, so the last text row is 22, where the mode line
  // would stand.
  EXPECT_EQ(ed.cursor_row(), 22);
  EXPECT_EQ(ed.row(22), padded("line 30", 80)) << ed.rows_text();
}

struct SmoothCase {
  const char* name;
  int smooth;
  std::vector<std::string> keys;  // typed one after another
  int top_line;                   // number of the line on row 0 afterwards
};

class SmoothScroll : public ::testing::TestWithParam<SmoothCase> {};

TEST_P(SmoothScroll, ChoosesTheTopLine) {
  const SmoothCase& c = GetParam();
  EditorHarness ed;
  sscroll = c.smooth;
  EditorHarness::set_text(numbered_lines(60, 1));
  redraw(ed);
  for (const std::string& k : c.keys) ed.type(k);
  EXPECT_EQ(ed.row(0), padded("line " + std::to_string(c.top_line), 80)) << ed.rows_text();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SmoothScroll,
    ::testing::Values(
        // Line 23 is the first below a 22-row window.
        SmoothCase{"OneBelowScrollsOneLine", TRUE, {CTRL_U + "22" + CTRL_N}, 2},
        SmoothCase{"OneBelowWithoutSmoothCentres", FALSE, {CTRL_U + "22" + CTRL_N}, 13},
        SmoothCase{"FarBelowGoesToTheLastRow", TRUE, {CTRL_U + "40" + CTRL_N}, 20},
        // Rows then show lines 20 to 41; line 16 is above them.
        SmoothCase{"AboveGoesToTheFirstRow", TRUE, {CTRL_U + "40" + CTRL_N, CTRL_U + "25" + CTRL_P}, 16}),
    [](const auto& tc) { return std::string(tc.param.name); });

// ---- what is sent

TEST(RowOutput, OneDifferentCharacterCostsOneMoveAndOneCharacter) {
  EditorHarness ed;
  EditorHarness::set_text("first line\nhello world|\nthird line");
  redraw(ed);
  Line* lp = curwp->point_line;
  lp->put(lp->used - 1, 'D');
  // The character was put into the line without a command, so the window has to be marked by hand.
  curwp->update_flags |= WIN_HARD;
  ed.clear_sent();
  redraw(ed);
  EXPECT_EQ(ed.row(1), padded("hello worlD", 80));
  EXPECT_EQ(ed.sent_chars(), "D");
  // One move to column 10 is enough: after the D the cursor stands in column 11, where the point
  // is.
  EXPECT_EQ(ed.sent_moves(), 1);
  EXPECT_EQ(ed.sent_erase_eols(), 0);
}

TEST(RowOutput, AnUnchangedScreenSendsNothing) {
  EditorHarness ed;
  EditorHarness::set_text(numbered_lines(30, 5));
  redraw(ed);
  // Asks for the windows to be drawn again, so that the silence comes from comparing rows and not
  // from having nothing to do.
  upwind();
  ed.clear_sent();
  redraw(ed);
  EXPECT_EQ(ed.sent_chars(), "");
  EXPECT_EQ(ed.sent_erase_eols(), 0);
}

struct TailCase {
  const char* name;
  std::string old_line;
  bool eol;
  std::string sent;
  int erase_eols;
};

class BlankTail : public ::testing::TestWithParam<TailCase> {};

TEST_P(BlankTail, IsErasedOnlyWhenLongEnough) {
  const TailCase& c = GetParam();
  HarnessOptions options;
  options.eol = c.eol;
  EditorHarness ed(options);
  EditorHarness::set_text("|" + c.old_line + "\nnext");
  redraw(ed);
  curwp->point_line->used = 6;  // the line becomes "abcdef"
  curwp->update_flags |= WIN_HARD;
  ed.clear_sent();
  redraw(ed);
  EXPECT_EQ(ed.row(0), padded("abcdef", 80));
  EXPECT_EQ(ed.sent_chars(), c.sent);
  EXPECT_EQ(ed.sent_erase_eols(), c.erase_eols);
}

// The six characters abcdef stay, so 16 old ones leave ten blanks, 9 leave three and 10 leave
// four. Three and four are the two sides of the limit: three are written as spaces, four are
// erased. With eol off even ten must be written.
INSTANTIATE_TEST_SUITE_P(
    Cases, BlankTail,
    ::testing::Values(TailCase{"TenSpacesAreErased", "abcdefghijklmnop", true, "", 1},
                      TailCase{"ThreeSpacesAreWritten", "abcdefghi", true, "   ", 0},
                      TailCase{"FourSpacesAreErased", "abcdefghij", true, "", 1},
                      TailCase{"WithoutEraseTheSpacesAreWritten", "abcdefghijklmnop", false,
                               std::string(10, ' '), 0}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST(RowOutput, HighlightedRegionIsDrawnInReverse) {
  EditorHarness ed;
  EditorHarness::set_text("abcdefgh\nijklmnop\nqrstuvwx");
  Line* second = curbp->first()->next;
  // Marks 10 and 11 bound the highlight. It runs from offset 2 of the first line up to, but not
  // including, offset 5 of the second.
  curwp->mark_line[10] = curbp->first();
  curwp->mark_offset[10] = 2;
  curwp->mark_line[11] = second;
  curwp->mark_offset[11] = 5;
  redraw(ed);
  // The line has eight characters, and the blank columns behind its end stay normal although the
  // region goes on in the next line.
  for (int c = 0; c < 10; ++c) EXPECT_EQ(ed.reverse_at(0, c), c >= 2 && c < 8) << "row 0 column " << c;
  for (int c = 0; c < 10; ++c) EXPECT_EQ(ed.reverse_at(1, c), c < 5) << "row 1 column " << c;
  EXPECT_FALSE(ed.reverse_at(2, 0));
  // Marks given in the other order make the same region.
  std::swap(curwp->mark_line[10], curwp->mark_line[11]);
  // The offsets must be swapped along with the lines, or the marks would name different places.
  std::swap(curwp->mark_offset[10], curwp->mark_offset[11]);
  redraw(ed);
  EXPECT_TRUE(ed.reverse_at(0, 2));
  EXPECT_FALSE(ed.reverse_at(1, 5));
  // Without the second mark the highlight goes.
  curwp->mark_line[11] = nullptr;
  redraw(ed);
  EXPECT_FALSE(ed.reverse_at(0, 2));
  EXPECT_FALSE(ed.reverse_at(1, 0));
}

// ---- full redraw

struct GarbageCase {
  const char* name;
  int gflags;
  int erase_pages;
};

class FullRedraw : public ::testing::TestWithParam<GarbageCase> {};

TEST_P(FullRedraw, ClearsTheTerminalUnlessDropped) {
  EditorHarness ed;
  EditorHarness::set_text(numbered_lines(5, 1));
  redraw(ed);
  gflags |= GetParam().gflags;
  bind(TEST_CODE, refresh);  // clear-and-redraw without an argument
  ed.clear_sent();
  ed.type(TEST_KEY);
  EXPECT_EQ(ed.sent_erase_pages(), GetParam().erase_pages);
  // The request must be cleared in both cases; left standing, it would ask for another full redraw
  // at the next update.
  EXPECT_FALSE(sgarbf);
  EXPECT_EQ(ed.row(0), padded("line 1", 80));
}

INSTANTIATE_TEST_SUITE_P(Cases, FullRedraw,
                         ::testing::Values(GarbageCase{"Requested", 0, 1},
                                           GarbageCase{"DroppedWithNoRedraw", GF_NOREDRAW, 0}),
                         [](const auto& tc) { return std::string(tc.param.name); });

// ---- the pop-up display

Buffer* list_buffer = nullptr;
// A command function takes only two ints, so the buffer to show reaches it through list_buffer.
int show_list(int, int) { return pop(list_buffer); }

void make_list(int lines) {
  // TRUE creates the buffer when it is missing. It is fetched again by each test, because each
  // starts an editor of its own.
  list_buffer = bfind("[List]", TRUE, BUF_INVISIBLE);
  ASSERT_NE(list_buffer, nullptr);
  for (int i = 1; i <= lines; ++i) addline(list_buffer, ("item " + std::to_string(i)).c_str());
  bind(TEST_CODE, show_list);
}

// The dashed line that pop draws below the last item.
const std::string RULE(42, '-');

TEST(Popup, PagesALongListAndKeepsTheFirstPageBelowTheSecond) {
  EditorHarness ed;
  make_list(30);
  ed.type(TEST_KEY);
  for (int r = 0; r < 22; ++r) EXPECT_EQ(ed.row(r), padded("item " + std::to_string(r + 1), 80)) << ed.rows_text();
  EXPECT_EQ(ed.message(), "--- more ---");

  ed.type(" ");
  // The first page took items 1 to 22, so row r now shows item r + 23 up to item 30 on row 7. With
  // the dashed line the second page fills nine rows, and the rows from 9 down keep the first
  // page's items, r + 1.
  for (int r = 0; r < 8; ++r) EXPECT_EQ(ed.row(r), padded("item " + std::to_string(r + 23), 80)) << ed.rows_text();
  EXPECT_EQ(ed.row(8), padded(RULE, 80));
  for (int r = 9; r < 22; ++r) EXPECT_EQ(ed.row(r), padded("item " + std::to_string(r + 1), 80));

  // Space ends the last page and is not run; the windows come back.
  ed.type(" ");
  // An empty buffer shows that the space was not inserted as text.
  EXPECT_EQ(EditorHarness::buffer_text(), "");
  EXPECT_EQ(ed.row(0), padded("", 80)) << ed.rows_text();
}

TEST(Popup, AnyOtherKeyEndsItAndRunsAsACommand) {
  EditorHarness ed;
  make_list(30);
  ed.type(TEST_KEY);
  // Typed at the first pause, with eight items still to come: the key both ends the list and is
  // inserted.
  ed.type("x");
  EXPECT_EQ(EditorHarness::buffer_text(), "x");
  EXPECT_EQ(ed.row(0), padded("x", 80)) << ed.rows_text();
}

TEST(Popup, WithoutWaitingShowsEveryPageInTurn) {
  EditorHarness ed;
  make_list(30);
  popwait = FALSE;
  show_list(FALSE, 1);  // no key is read, so it can run here; the next update would cover it
  // The same final picture as after paging by hand, with the second page drawn over the first.
  EXPECT_EQ(ed.row(0), padded("item 23", 80)) << ed.rows_text();
  EXPECT_EQ(ed.row(8), padded(RULE, 80));
  EXPECT_EQ(ed.row(9), padded("item 10", 80));
  EXPECT_EQ(ed.message(), "--- more ---");
}

TEST(Popup, AListThatFillsThePageExactlyWaitsOnce) {
  EditorHarness ed;
  make_list(21);  // with the dashed line, 22 lines: one full page
  ed.type(TEST_KEY);
  EXPECT_EQ(ed.row(21), padded(RULE, 80));
  EXPECT_EQ(ed.message(), "--- more ---");
  ed.type(" ");  // ends the pop-up: the window is drawn again over it
  // A blank row after a single space shows that no empty second page asked for another key.
  EXPECT_EQ(ed.row(21), padded("", 80)) << ed.rows_text();
}

// ---- start-up

class ImageAllocation : public ::testing::TestWithParam<long> {};

TEST_P(ImageAllocation, FailureRequestsExitWithStatusOne) {
  EditorHarness ed;
  // The editor already has its images; they are freed so that vtinit has to allocate them again.
  vtfree();
  inject_alloc_failures(1000, GetParam());
  vtinit();
  // Switched off before the second vtinit below, which has to succeed.
  inject_alloc_failures(0);
  // Both pointers must be null even when only the second image failed, so that no half of the pair
  // is left in use.
  EXPECT_EQ(virtual_rows, nullptr);
  EXPECT_EQ(physical_rows, nullptr);
  EXPECT_TRUE(eexitflag);
  EXPECT_EQ(eexitval, 1);
  // Give the editor its screen back so that it can be shut down normally.
  eexitflag = FALSE;
  eexitval = 0;
  // The exit request is also kept as a bit in gflags, so resetting the two variables alone would
  // leave it standing.
  gflags &= ~GF_EXIT;
  vtinit();
  ASSERT_NE(virtual_rows, nullptr);
}

// The value is the number of allocations that succeed before the failures begin: 0 fails the first
// image, 1 the second.
INSTANTIATE_TEST_SUITE_P(FirstOrSecondImage, ImageAllocation, ::testing::Values(0L, 1L));

}  // namespace
