// A terminal that grows smaller keeps every window that can keep one text row and its
// mode line, sharing the rows in proportion; only windows that cannot fit go, never the
// current one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/display_fixture.h"
#include "support/editor_harness.h"
#include "support/invariants.h"
#include "windows/window_fixture.h"

namespace {

using window_test::layout;

struct Step {
  int rows;
  const char* layout;
};

void walk(EditorHarness& ed, const std::vector<Step>& steps) {
  for (const Step& step : steps) {
    ed.resize(step.rows, 80);
    SCOPED_TRACE(std::to_string(step.rows) + " rows\n" + ed.rows_text());
    EXPECT_EQ(layout(), step.layout);
    EXPECT_TRUE(invariants::windows_tile());
  }
}

TEST(ShrinkingTerminal, KeepsTheWindowsThatFit) {
  const struct {
    const char* name;
    const char* keys;  // at 30 rows
    const char* start;
    std::vector<Step> steps;
  } cases[] = {
      {"two windows", "\x18" "2", "0:13* 14:14", {{15, "0:6* 7:6"}, {6, "0:2* 3:1"}, {30, "0:2* 3:25"}}},
      {"two, the lower current", "\x18" "2\x18o", "0:13 14:14*", {{15, "0:6 7:6*"}, {6, "0:2 3:1*"}, {30, "0:2 3:25*"}}},
      {"three windows", "\x18" "2\x18" "2", "0:6* 7:6 14:14",
       {{15, "0:3* 4:2 7:6"}, {6, "0:2* 3:1"}, {30, "0:2* 3:25"}}},
      // The middle window goes first: the lowest that is not current.
      {"three, the lowest current", "\x18" "2\x18" "2\x18p", "0:6 7:6 14:14*",
       {{15, "0:3 4:2 7:6*"}, {6, "0:1 2:2*"}, {30, "0:1 2:26*"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HarnessOptions tall;
    tall.rows = 30;
    EditorHarness ed(tall);
    EditorHarness::set_text(display_test::numbered_lines(100, 1));
    ed.type(c.keys);
    ASSERT_EQ(layout(), c.start);
    walk(ed, c.steps);
    ed.type("x");
    EXPECT_EQ(EditorHarness::buffer_text().substr(0, 2), "xl") << "editing goes on in the current window";
  }
}

}  // namespace

// Too few rows for two windows: the upper one goes for the current lower one, and leaves
// nothing behind that the end of the editor would free again.
TEST(ShrinkingTerminal, TheUpperWindowGivesWayToTheCurrentLowerOne) {
  {
    EditorHarness ed;
    ed.type("\x18" "2\x18p");
    ed.resize(4, 98);
    EXPECT_EQ(layout(), "0:2*");
    EXPECT_TRUE(invariants::buffers_sound());
    EXPECT_TRUE(invariants::windows_tile());
  }
  SUCCEED() << "and the editor ended cleanly";
}
