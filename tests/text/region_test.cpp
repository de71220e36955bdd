// The region, its text and lines, and the region commands: kill, copy, case, indent,
// undent, narrowing and widening.
#include "text/region.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "command_keys.h"
#include "commands/motion.h"
#include "commands/regioncmds.h"
#include "base/globals.h"
#include "support/editor_harness.h"
#include "text_fixture.h"

using namespace keys;
using text_test::line_no;
using text_test::ring_sound;

namespace {

// Each row places the point and the mark in a small text and gives the region that getregion must
// report, whichever of the two comes first. Lines and offsets count from 0. The size counts a line
// end as one character, and region_text shows that line end as \r.
struct RegionCase {
  const char* name;
  std::string text;  // "|" marks the point
  int mark_line, mark_offset;
  int first_line, offset;  // where the region starts
  long size;
  std::string region_text;
};

void PrintTo(const RegionCase& c, std::ostream* os) { *os << c.name; }

class Regions : public ::testing::TestWithParam<RegionCase> {};

TEST_P(Regions, AreFoundEitherWayRound) {
  const RegionCase& c = GetParam();
  EditorHarness ed;
  EditorHarness::set_text(c.text);
  mark_at(c.mark_line, c.mark_offset);
  // The point is remembered so that the end of the test can show getregion works out the start
  // without moving the window, even when the mark lies above the point.
  Line* point = curwp->point_line;
  int32_t offset = curwp->point_offset;
  Region region;
  ASSERT_EQ(getregion(&region), TRUE);
  EXPECT_EQ(region.line, line_no(c.first_line));
  EXPECT_EQ(region.offset, c.offset);
  EXPECT_EQ(region.size, c.size);
  char text[NSTRING];
  EXPECT_EQ(regtostr(text, &region), c.region_text);
  EXPECT_EQ(curwp->point_line, point);  // finding the region moves nothing
  EXPECT_EQ(curwp->point_offset, offset);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Regions,
    ::testing::Values(RegionCase{"PointBeforeMarkOnOneLine", "a|bcde", 0, 4, 0, 1, 3, "bcd"},
                      RegionCase{"PointAfterMarkOnOneLine", "abcd|e", 0, 1, 0, 1, 3, "bcd"},
                      RegionCase{"MarkBelow", "a|b\ncd\nef", 2, 1, 0, 1, 6, "b\rcd\re"},
                      RegionCase{"MarkAbove", "ab\ncd\ne|f", 0, 1, 0, 1, 6, "b\rcd\re"},
                      RegionCase{"MarkAtTheEndOfTheBuffer", "ab\n|cd\nef", 3, 0, 1, 0, 6, "cd\ref\r"}),
    [](const auto& param) { return std::string(param.param.name); });

// The lack of a mark shows in a different way at each level: FALSE from getregion, a message from
// the command, the text "ERROR" from getreg and 0 from reglines.
TEST(Region, WithoutAMarkThereIsNone) {
  EditorHarness ed;
  bind_defaults();
  EditorHarness::set_text("ab|c");
  Region region;
  EXPECT_EQ(getregion(&region), FALSE);
  ed.type(KILL_REGION);
  EXPECT_EQ(ed.message(), "No mark set in this window");
  char text[NSTRING];
  EXPECT_STREQ(getreg(text), "ERROR");
  EXPECT_EQ(reglines(), 0);
}

// One byte of the buffer is kept for the terminating null, so NSTRING - 1 characters survive. The
// test needs a region at least that long, which 300 gives as long as NSTRING is at most 301.
TEST(Region, RegionTextIsCutForTheRegionVariable) {
  EditorHarness ed;
  EditorHarness::set_text("|" + std::string(300, 'r'));
  mark_at(0, 300);
  char text[NSTRING];
  EXPECT_EQ(std::string(getreg(text)), std::string(NSTRING - 1, 'r'));
}

TEST(Region, LinesTouched) {
  EditorHarness ed;
  struct {
    int mark_line, mark_offset, lines;
  } cases[] = {{2, 0, 2}, {2, 1, 3}, {0, 2, 1}, {4, 0, 4}};
  for (const auto& c : cases) {
    EditorHarness::set_text("a|b\ncd\nef\ngh");
    mark_at(c.mark_line, c.mark_offset);
    EXPECT_EQ(reglines(), c.lines) << c.mark_line << "," << c.mark_offset;
  }
  EXPECT_EQ(EditorHarness::text_with_point(), "a|b\ncd\nef\ngh");  // at the region's start
}

class RegionKeys : public ::testing::Test {
 protected:
  // The harness is a member and so already exists when the default keys are bound here.
  void SetUp() override { bind_defaults(); }
  EditorHarness ed;
};

// The second mark is set by a direct call, not by a key, so the editor still sees two kills in a
// row and joins their text. After the first kill the line is "one three four" with the point at 4,
// and a mark at 9 takes "three".
TEST_F(RegionKeys, KillRegionTwiceAppendsToOneEntry) {
  EditorHarness::set_text("one |two\nthree four");
  mark_at(1, 0);
  ed.type(KILL_REGION);
  EXPECT_EQ(EditorHarness::text_with_point(), "one |three four");
  EXPECT_EQ(killed(), "two\r");
  mark_at(0, 9);  // no command between the two kills
  ed.type(KILL_REGION);
  EXPECT_EQ(EditorHarness::text_with_point(), "one | four");
  EXPECT_EQ(killed(), "two\rthree");
}

TEST_F(RegionKeys, CopyRegionLeavesTextAndPoint) {
  EditorHarness::set_text("ab\nc|d");
  mark_at(0, 1);
  ed.type(COPY_REGION);
  EXPECT_EQ(ed.message(), "[region copied]");
  EXPECT_EQ(EditorHarness::text_with_point(), "ab\nc|d");
  EXPECT_EQ(killed(), "b\rc");
  ed.type(ESC + ">" + YANK);
  EXPECT_EQ(EditorHarness::buffer_text(), "ab\ncd\nb\nc");
}

// The REPC records of the current buffer, newest first.
std::vector<const UndoRecord*> replacements() {
  std::vector<const UndoRecord*> found;
  for (const UndoRecord* rp = curbp->undo_list; rp != nullptr; rp = rp->next)
    if (rp->kind == UNDO_REPC) found.push_back(rp);
  return found;
}

TEST_F(RegionKeys, CaseChangesRecordOnlyTheChangedCharacters) {
  EditorHarness::set_text("|a, B, 1\nxY");
  mark_at(0, 7);
  ed.type(UPPER_REGION);
  EXPECT_EQ(EditorHarness::text_with_point(), "|A, B, 1\nxY");
  auto changed = replacements();
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed[0]->data[0], 'a');
  EXPECT_EQ(changed[0]->offset, 0);
  mark_at(2, 0);
  ed.type(LOWER_REGION);
  EXPECT_EQ(EditorHarness::text_with_point(), "|a, b, 1\nxy");
  changed = replacements();
  ASSERT_EQ(changed.size(), 4u);
  EXPECT_EQ(changed[0]->data[0], 'Y');
  EXPECT_EQ(changed[0]->line, 2);
  EXPECT_EQ(changed[0]->offset, 1);
  EXPECT_EQ(changed[2]->data[0], 'A');
}

// In C mode lines that start with # keep their place. The line holding the region's end at offset
// 0 is not touched, so "last" and "d" stay put. The numeric argument is a number of tabs, and
// undent stops when a line has none left: with 4, lines of 2, 5 and 3 tabs end up with 0, 1 and 0.
TEST_F(RegionKeys, IndentAndUndent) {
  EditorHarness::set_text("|#if X\nint a;\n\tb;\n#endif\nlast");
  curbp->modes |= MODE_CMODE;
  mark_at(4, 0);
  ed.type(INDENT_REGION);
  EXPECT_EQ(EditorHarness::buffer_text(), "#if X\n\tint a;\n\t\tb;\n#endif\nlast");
  EXPECT_EQ(curwp->point_line, line_no(4));
  curbp->modes &= ~MODE_CMODE;
  EditorHarness::set_text("|a\n\t\t\tb\n\tc\nd");
  mark_at(3, 0);
  ed.type(ESC + "2" + INDENT_REGION);
  EXPECT_EQ(EditorHarness::buffer_text(), "\t\ta\n\t\t\t\t\tb\n\t\t\tc\nd");
  mark_at(0, 0);
  ed.type(ESC + "4" + UNDENT_REGION);
  EXPECT_EQ(EditorHarness::buffer_text(), "a\n\tb\nc\nd");
  mark_at(0, 0);
  ed.type(UNDENT_REGION);
  EXPECT_EQ(EditorHarness::buffer_text(), "a\nb\nc\nd");
}

// The mode is set after the text and the mark are in place, so the refusal cannot come from a
// missing region.
TEST_F(RegionKeys, RefuseInViewMode) {
  EditorHarness::set_text("|ab\ncd");
  mark_at(1, 1);
  curbp->modes |= MODE_VIEW;
  for (const std::string& key : {KILL_REGION, UPPER_REGION, LOWER_REGION, INDENT_REGION, UNDENT_REGION}) {
    ed.type(key);
    EXPECT_EQ(ed.message(), "[Key illegal in VIEW mode]");
  }
  EXPECT_EQ(EditorHarness::buffer_text(), "ab\ncd");
}

struct NarrowCase {
  const char* name;
  int mark_line, mark_offset;  // the point is at offset 2 of line 1 (from 0)
  std::string kept;
};

void PrintTo(const NarrowCase& c, std::ostream* os) { *os << c.name; }

class Narrowing : public ::testing::TestWithParam<NarrowCase> {};

// Seven lines without a final line end; ring_text and whole_text put one after each line, hence
// the added "\n" in the comparisons.
const std::string kSeven = "line1\nline2\nline3\nline4\nline5\nline6\nline7";

TEST_P(Narrowing, KeepsTheWholeLinesBeforeTheRegionsEndLine) {
  const NarrowCase& c = GetParam();
  EditorHarness ed;
  bind_defaults();
  EditorHarness::set_text(kSeven);
  curwp->point_line = line_no(1);
  curwp->point_offset = 2;
  Window* other = text_test::other_screen_window();  // its point is on a line that goes
  other->point_line = line_no(6);
  mark_at(c.mark_line, c.mark_offset);
  ed.type(NARROW);
  EXPECT_EQ(ed.message(), "[Buffer is narrowed]");
  EXPECT_EQ(ring_text(), c.kept);
  EXPECT_EQ(whole_text(), kSeven + "\n");
  EXPECT_TRUE(ring_sound());
  // The other window goes to the first kept line even in ToTheEndOfTheBuffer, where its own line
  // stays.
  EXPECT_EQ(other->point_line, curbp->first());
  ed.type(ESC + ">");  // end-of-file stops at the narrowed end
  EXPECT_EQ(curwp->point_line, curbp->header);
  // The header's number is one more than the count of lines in the ring, so numbering restarts at
  // the narrowed top: three kept lines give 4.
  EXPECT_EQ(getlinenum(curbp, curbp->header), 1 + static_cast<int>(std::count(c.kept.begin(), c.kept.end(), '\n')));

  ed.type(WIDEN);
  EXPECT_EQ(ed.message(), "[Buffer is widened]");
  EXPECT_EQ(ring_text(), kSeven + "\n");
  EXPECT_EQ(curbp->narrow_top, nullptr);
  EXPECT_EQ(curbp->narrow_bottom, nullptr);
  EXPECT_TRUE(ring_sound());
  // The point at the narrowed end goes to the first line put back below.
  int below = std::min(c.mark_line, 1) + static_cast<int>(std::count(c.kept.begin(), c.kept.end(), '\n'));
  EXPECT_EQ(curwp->point_line, below < 7 ? line_no(below) : curbp->header);
  EXPECT_EQ(getlinenum(curbp, curbp->header), 8);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Narrowing,
    ::testing::Values(NarrowCase{"EndAtTheStartOfLine5", 4, 0, "line2\nline3\nline4\n"},
                      NarrowCase{"EndInTheMiddleOfLine5", 4, 3, "line2\nline3\nline4\n"},
                      NarrowCase{"MarkAboveThePoint", 0, 4, "line1\n"},
                      NarrowCase{"ToTheEndOfTheBuffer", 7, 0, "line2\nline3\nline4\nline5\nline6\nline7\n"},
                      NarrowCase{"JustOneLine", 2, 0, "line2\n"}),
    [](const auto& param) { return std::string(param.param.name); });

// Point and mark on one line hold no full line, and the refusal must leave the flag clear, which
// the refused widening then confirms.
TEST_F(RegionKeys, NarrowingRefusals) {
  EditorHarness::set_text("ab|cdef\nxyz");
  mark_at(0, 5);
  ed.type(NARROW);
  EXPECT_EQ(ed.message(), "%Must narrow at least 1 full line");
  EXPECT_EQ(curbp->flags & BUF_NARROWED, 0);
  ed.type(WIDEN);
  EXPECT_EQ(ed.message(), "%This buffer is not narrowed");
  mark_at(1, 0);
  ed.type(NARROW);
  mark_at(0, 1);
  ed.type(NARROW);
  EXPECT_EQ(ed.message(), "%This buffer is already narrowed");
  EXPECT_EQ(whole_text(), "abcdef\nxyz\n");
}

// Text typed at the narrowed end becomes a new last line there, and after widening it must stand
// between "mid" and "bottom", not after "bottom". The kill empties that line but leaves it in
// place, so the x goes onto it.
TEST_F(RegionKeys, EditsWhileNarrowedStayInPlaceWhenWidened) {
  EditorHarness::set_text("top\n|mid\nbottom");
  mark_at(2, 0);
  ed.type(NARROW + ESC + ">" + "new" + "\x01" + "\x0b");  // type a line, then kill it again
  ed.type("x" + ESC + "<" + "y");
  EXPECT_EQ(ring_text(), "ymid\nx\n");
  ed.type(WIDEN);
  EXPECT_EQ(ring_text(), "top\nymid\nx\nbottom\n");
  EXPECT_TRUE(ring_sound());
}

}  // namespace
