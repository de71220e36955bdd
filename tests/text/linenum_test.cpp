// Line numbers counted from a remembered line: after each kind of ring change next to or
// away from that line, every line still gets its true number, and every number its line.
#include "text/linenum.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "commands/motion.h"
#include "base/globals.h"
#include "text/memory.h"
#include "text_fixture.h"

using namespace text_test;

namespace {

struct RingChange {
  const char* name;
  int remembered;  // line (from 0) whose number is known before the change
  int point;       // line (from 0) of the point; -1: the end of the buffer
  int offset;      // -1: the end of the line
  std::function<void()> change;
};

void PrintTo(const RingChange& c, std::ostream* os) { *os << c.name; }

class LineNumbers : public ::testing::TestWithParam<RingChange> {};

TEST_P(LineNumbers, StayTrueAfterTheChange) {
  const RingChange& c = GetParam();
  EditorHarness ed;
  EditorHarness::set_text("l1\nl2\nl3\nl4\nl5\nl6\nl7\n");  // the last line is empty
  ASSERT_EQ(line_number(curbp, line_no(c.remembered)), c.remembered + 1);
  curwp->point_line = c.point < 0 ? curbp->header : line_no(c.point);
  curwp->point_offset = c.offset < 0 ? curwp->point_line->length() : c.offset;
  undoflag = FALSE;  // undo records would look up the point's line and move what is known
  c.change();
  undoflag = TRUE;

  // Each lookup starts from what the change left behind.
  Line* known = curbp->numbered_line;
  int known_at = curbp->numbered_at;
  auto restore = [&] {
    curbp->numbered_line = known;
    curbp->numbered_at = known_at;
  };
  int n = 1;
  for (Line* lp = curbp->first();; lp = lp->next, ++n) {
    restore();
    EXPECT_EQ(line_number(curbp, lp), n) << "line " << n;
    restore();
    EXPECT_EQ(line_at(curbp, n), lp) << "line " << n;
    if (lp == curbp->header) break;
  }
  restore();
  EXPECT_EQ(line_at(curbp, n + 5), curbp->header);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, LineNumbers,
    ::testing::Values(
        RingChange{"SplitTheRememberedLine", 3, 3, 1, [] { lnewline(); }},
        RingChange{"SplitTheLineAfterIt", 3, 4, 0, [] { lnewline(); }},
        RingChange{"SplitAFarLine", 5, 1, 1, [] { lnewline(); }},
        RingChange{"JoinItWithTheNext", 3, 3, -1, [] { ldelnewline(); }},
        RingChange{"JoinThePreviousWithIt", 3, 2, -1, [] { ldelnewline(); }},
        RingChange{"JoinJustAboveIt", 4, 2, -1, [] { ldelnewline(); }},
        RingChange{"JoinAboveItFarAway", 5, 0, -1, [] { ldelnewline(); }},
        RingChange{"JoinIntoANewBlock", 3, 3, -1,
                   [] {
                     linsert(40, 'x');  // no room left for the next line's text
                     ldelnewline();
                   }},
        RingChange{"GrowTheRememberedLine", 2, 2, 1, [] { linsert(100, 'y'); }},
        RingChange{"RemoveTheEmptyLastLine", 7, 7, 0, [] { ldelete(1, FALSE); }},
        RingChange{"FreeTheRememberedLine", 3, 3, 0, [] { lfree(line_no(3)); }},
        RingChange{"TypeAtTheEnd", 7, -1, 0,
                   [] {
                     lfree(line_no(7));
                     linsert(3, 'z');
                   }},
        RingChange{"AppendAfterTheLastLine", 6, 0, 0, [] { addline(curbp, "tail"); }},
        RingChange{"DeleteManyLines", 1, 1, 1, [] { ldelete(12, FALSE); }},
        RingChange{"ReplaceTheText", 4, 0, 0, [] { EditorHarness::set_text("a\nb\nc"); }}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(LineNumbers, HeaderAndForeignLines) {
  EditorHarness ed;
  EditorHarness::set_text("a\nb\nc");
  EXPECT_EQ(getlinenum(curbp, curbp->header), 4);
  Line* foreign = lalloc(0);  // in no ring
  EXPECT_EQ(getlinenum(curbp, foreign), 4);
  EXPECT_NE(curbp->numbered_line, foreign);
  release(foreign);
  EXPECT_EQ(getlinenum(curbp, line_no(1)), 2);
  text_test::make_empty();
  EXPECT_EQ(getlinenum(curbp, curbp->header), 1);
  EXPECT_EQ(line_at(curbp, 3), curbp->header);
}

}  // namespace
