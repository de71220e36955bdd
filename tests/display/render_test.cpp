// Rendering characters into the virtual screen: tabs, caret forms, high characters, and
// the "$" of a row that goes on past the last column.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "commands/motion.h"
#include "display/display.h"
#include "display/message.h"
#include "display_fixture.h"

using namespace display_test;

namespace {

struct GlyphCase {
  const char* name;
  std::string line;
  int tabsize;
  bool disphigh;
  std::string shown;
};

class LineRendering : public ::testing::TestWithParam<GlyphCase> {};

TEST_P(LineRendering, ShowsTheLineOnItsRow) {
  const GlyphCase& c = GetParam();
  EditorHarness ed;
  tabsize = c.tabsize;
  disphigh = c.disphigh;
  EditorHarness::set_text(c.line);
  redraw(ed);
  EXPECT_EQ(ed.row(0), padded(c.shown, 80)) << ed.rows_text();
}

INSTANTIATE_TEST_SUITE_P(
    Glyphs, LineRendering,
    ::testing::Values(
        GlyphCase{"TabAtColumnFiveFillsThreeSpaces", "abcde\tX", 8, false, "abcde   X"},
        GlyphCase{"TabAtAStopTakesAWholeStop", "abcdefgh\tX", 8, false, "abcdefgh        X"},
        GlyphCase{"TabWithHardtabFour", "a\tb\tc", 4, false, "a   b   c"},
        GlyphCase{"TabWithHardtabZeroIsCaretI", "abcde\tX", 0, false, "abcde^IX"},
        GlyphCase{"ControlCharacterInCaretForm", std::string("a\x01z"), 8, false, "a^Az"},
        GlyphCase{"NulByte", std::string("a\0z", 3), 8, false, "a^@z"},
        GlyphCase{"DeleteIsCaretQuestion", "a\x7fz", 8, false, "a^?z"},
        GlyphCase{"DeleteIsCaretQuestionWithDisphigh", "a\x7fz", 8, true, "a^?z"},
        GlyphCase{"HighTabWithDisphigh", "a\x89z", 8, true, "a^!^Iz"},
        GlyphCase{"HighLetterWithDisphigh", "a\xc1z", 8, true, "a^!Az"},
        GlyphCase{"HighDeleteWithDisphigh", "a\xffz", 8, true, "a^!^?z"},
        GlyphCase{"HighLetterStoredAsItIs", "a\xc1z", 8, false, "a\xc1z"},
        GlyphCase{"TabStopsCountCaretColumns", "^\x01\tX", 8, false, "^^A     X"},
        GlyphCase{"LineOfExactlyTheWidthHasNoDollar", std::string(80, 'w'), 8, false, std::string(80, 'w')},
        GlyphCase{"LongerLineEndsInDollar", std::string(81, 'w'), 8, false, std::string(79, 'w') + "$"},
        GlyphCase{"CaretFormAcrossTheEdge", std::string(79, 'w') + "\x01", 8, false,
                  std::string(79, 'w') + "$"}),
    [](const auto& tc) { return std::string(tc.param.name); });

// The display must advance exactly as far as the column rule says, or the cursor and the
// text drift apart.
TEST(LineRendering, AdvancesAsTheWidthRuleForEveryByte) {
  EditorHarness ed;
  for (int hardtab : {0, 8}) {
    for (int high : {FALSE, TRUE}) {
      tabsize = hardtab;
      disphigh = high;
      for (int col : {0, 3, 7, 8, 77}) {
        for (int c = 0; c < 256; ++c) {
          vtmove(0, col);
          vtputc(c);
          ASSERT_EQ(vtcol, char_width(c, col))
              << "byte " << c << " at column " << col << " hardtab " << hardtab << " disphigh " << high;
        }
      }
    }
  }
  tabsize = 8;
  disphigh = FALSE;
}

struct EdgeCase {
  const char* name;
  std::string text;  // with "|" at the point
  int first_col;
  std::string shown;
};

class ScrolledEdge : public ::testing::TestWithParam<EdgeCase> {};

// A character cut by the window's first column shows its visible part.
TEST_P(ScrolledEdge, ShowsWhatIsRightOfTheFirstColumn) {
  const EdgeCase& c = GetParam();
  EditorHarness ed;
  EditorHarness::set_text(c.text);
  redraw(ed);
  curwp->first_col = c.first_col;
  upwind();
  redraw(ed);
  ASSERT_EQ(curwp->first_col, c.first_col);
  EXPECT_EQ(ed.row(0), padded(c.shown, 80)) << ed.rows_text();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScrolledEdge,
    ::testing::Values(EdgeCase{"CaretFormCut", "ab\x01" "cdefgh|ij", 3, "Acdefghij"},
                      EdgeCase{"CaretFormWhollyLeft", "ab\x01" "cdefgh|ij", 4, "cdefghij"},
                      EdgeCase{"TabCut", "a\tbcdef|gh", 4, "    bcdefgh"},
                      EdgeCase{"TabWhollyLeft", "a\tbcdef|gh", 8, "bcdefgh"}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST(LineRendering, ColumnsLeftOfTheRowAreCountedNotStored) {
  EditorHarness ed;
  vtmove(0, -3);
  for (char c : std::string("abcdef")) vtputc(c);
  vteeol();
  EXPECT_EQ(std::string(virtual_rows[0]->text, 5), "def  ");
  // A tab that starts left of the row still reaches the stop of its own line column.
  vtmove(0, -2);
  taboff = 2;
  vtputc('\t');
  taboff = 0;
  EXPECT_EQ(vtcol, 6);
}

}  // namespace

namespace {

// A tab size near the largest integer neither overflows the column arithmetic nor
// renders its billions of spaces one by one.
TEST(LineRendering, AHugeTabSizeEndsTheRowAtOnce) {
  EditorHarness ed;
  tabsize = 2147483000;
  EditorHarness::set_text("ab\tcd\tef\n\tx");
  redraw(ed);
  EXPECT_EQ(ed.row(0), padded("ab", 79) + "$") << ed.rows_text();
  EXPECT_EQ(ed.row(1), padded("", 79) + "$");
  // At the end of the line the point's column saturates at INT_MAX instead of wrapping,
  // where the second tab ends too; the window scrolls one column at a time ($hjump 1)
  // until the cursor is left of the last column.
  ed.type("\x05");
  EXPECT_EQ(curwp->first_col, INT_MAX - 78);
  EXPECT_EQ(ed.cursor_row(), 0);
  EXPECT_EQ(ed.cursor_col(), 78);
  EXPECT_EQ(ed.row(0), padded("", 78) + "ef") << ed.rows_text();
  EXPECT_EQ(ed.row(1), padded("", 80));
}

// Found by random assignments of $hardtab: the character after a tab to the largest
// column overflowed the column.
TEST(LineRendering, ACharacterAfterATabToTheLargestColumnEndsTheRow) {
  EditorHarness ed;
  tabsize = INT_MAX;
  EditorHarness::set_text("\tx");
  redraw(ed);
  EXPECT_EQ(ed.row(0), padded("", 79) + "$") << ed.rows_text();
  tabsize = 8;
}

}  // namespace
