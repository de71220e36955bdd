// Mode lines: the flags, the indicators in their order, the fill characters of current and
// other windows, and the clock on the bottom window only.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "base/bounded.h"
#include "display/message.h"
#include "display_fixture.h"
#include "windows/wincmds.h"

using namespace display_test;

namespace {

int mode_row(const Window* wp) { return wp->top_row + wp->text_rows; }

Window* other_window() { return curwp == wheadp ? wheadp->next : wheadp; }

TEST(ModeLine, ChangedBufferInTheCurrentWindow) {
  EditorHarness ed;
  curbp->flags |= BUF_CHANGED;
  upmode();
  redraw(ed);
  EXPECT_EQ(ed.row(22), padded("=*== LoomWriter 4.00 () == main ==", 80, '=')) << ed.rows_text();
  for (int c = 0; c < 80; ++c) ASSERT_TRUE(ed.reverse_at(22, c)) << "column " << c;
}

TEST(ModeLine, IndicatorsInTheirOrder) {
  EditorHarness ed;
  EditorHarness::set_text("one\ntw|");
  // Six undo records: the x; the command ^H, its point and its deletion; the o; and the
  // command of the redrawing key.
  ed.type("x\x08o");
  posflag = TRUE;
  dispundo = TRUE;
  curbp->modes = MODE_WRAP | MODE_EXACT | MODE_ABBREV;
  copy_field(curbp->file_name, "notes.txt");
  upmode();
  redraw(ed);
  EXPECT_EQ(ed.row(22),
            padded("=*== LoomWriter 4.00 {6} L:2 C:3 (WRAP EXACT ABBREV) == main == File: notes.txt ", 80, '='))
      << ed.rows_text();
}

TEST(ModeLine, TooLongForTheRowEndsInDollar) {
  EditorHarness ed;
  copy_field(curbp->file_name, std::string(100, 'f'));
  upmode();
  redraw(ed);
  std::string row = ed.row(22);
  EXPECT_EQ(row.substr(0, 41), "==== LoomWriter 4.00 () == main == File: ");
  EXPECT_EQ(row.substr(41, 38), std::string(38, 'f'));
  EXPECT_EQ(row[79], '$');
}

struct FillCase {
  const char* name;
  bool reverse;
  std::string other_start;  // how the other window's mode line begins
};

class OtherWindow : public ::testing::TestWithParam<FillCase> {};

TEST_P(OtherWindow, UsesItsOwnFillCharacter) {
  HarnessOptions options;
  options.reverse = GetParam().reverse;
  EditorHarness ed(options);
  ASSERT_EQ(splitwind(FALSE, 1), TRUE);
  curbp->flags |= BUF_NARROWED | BUF_TRUNCATED;
  upmode();
  redraw(ed);
  char fill = GetParam().other_start[1];
  EXPECT_EQ(ed.row(mode_row(other_window())),
            padded(GetParam().other_start + " LoomWriter 4.00 () " + fill + fill + " main " + fill + fill, 80, fill))
      << ed.rows_text();
  EXPECT_EQ(ed.row(mode_row(curwp)).substr(0, 4), "#=<>");
  // The blank tail of a space-filled mode line is written, not erased, so that it shows.
  for (int c = 0; c < 80; ++c)
    ASSERT_EQ(ed.reverse_at(mode_row(other_window()), c), GetParam().reverse) << "column " << c;
}

INSTANTIATE_TEST_SUITE_P(Terminals, OtherWindow,
                         ::testing::Values(FillCase{"WithReverseVideo", true, "# <>"},
                                           FillCase{"WithoutReverseVideo", false, "#-<>"}),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST(ModeLine, TheClockIsOnTheBottomWindowOnly) {
  EditorHarness ed;
  ASSERT_EQ(splitwind(FALSE, 1), TRUE);
  timeflag = TRUE;
  upmode();
  redraw(ed);
  const std::regex clock(R"(^.... LoomWriter 4\.00 \[[0-2][0-9]:[0-5][0-9]\] \(\))");
  Window* top = wheadp;
  Window* bottom = wheadp->next;
  ASSERT_NE(bottom, nullptr);
  EXPECT_TRUE(std::regex_search(ed.row(mode_row(bottom)), clock)) << ed.rows_text();
  EXPECT_EQ(ed.row(mode_row(top)).substr(4, 20), " LoomWriter 4.00 () ");
  EXPECT_EQ(std::string(lasttime), ed.row(mode_row(bottom)).substr(22, 5));
}

TEST(ModeLine, NoneWithoutModeflag) {
  EditorHarness ed;
  EditorHarness::set_text(numbered_lines(30, 1));
  modeflag = FALSE;
  upwind();
  redraw(ed);
  EXPECT_EQ(ed.row(22), padded("line 23", 80)) << ed.rows_text();
  EXPECT_FALSE(ed.reverse_at(22, 0));
}

}  // namespace
