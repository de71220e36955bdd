// The matches of a search shown on the screen: every one in reverse video, the current one
// in a colour of its own, until the next command; incremental search shows them as the
// pattern grows.
#include <gtest/gtest.h>

#include <string>

#include "display_fixture.h"
#include "dispatch/macro/cmdline.h"
#include "dispatch/macro/procedure.h"
#include "support/scoped_fs.h"
#include "text/window.h"
#include "platform/terminal.h"

using namespace display_test;

namespace {

constexpr int CURRENT_FORE = 3, WINDOW_FORE = 7;
const char* const TEXT = "|a foo b foo\nfoo";

class SearchMatches : public ::testing::Test {
 protected:
  void SetUp() override { colorexist = true; }
  void TearDown() override { colorexist = false; }
  // Which cells of a row are reversed: "x" reversed, "." not.
  static std::string reversed(const EditorHarness& ed, int row, int cols) {
    std::string out;
    for (int c = 0; c < cols; ++c) out += ed.reverse_at(row, c) ? 'x' : '.';
    return out;
  }
};

TEST_F(SearchMatches, AfterASearchEveryMatchOnScreenUntilTheNextCommand) {
  EditorHarness ed;
  EditorHarness::set_text(TEXT);
  ASSERT_EQ(docmd("set $sterm ^M"), TRUE);
  ed.type("\x13" "foo\r");
  EXPECT_EQ(reversed(ed, 0, 13), "..xxx...xxx..") << ed.rows_text();
  EXPECT_EQ(reversed(ed, 1, 4), "xxx.");
  EXPECT_EQ(ed.fore_at(0, 2), CURRENT_FORE);  // the match found stands out
  EXPECT_EQ(ed.fore_at(0, 8), WINDOW_FORE);
  ed.type("\x06");  // forward-character: the matches go; the last one stays the highlighted region
  EXPECT_EQ(reversed(ed, 0, 13), "..xxx........");
  EXPECT_EQ(reversed(ed, 1, 4), "....");
  EXPECT_EQ(ed.fore_at(0, 2), WINDOW_FORE);
}

TEST_F(SearchMatches, OnATerminalWithoutColoursTheyAreReversedAlike) {
  colorexist = false;
  EditorHarness ed;
  EditorHarness::set_text(TEXT);
  ASSERT_EQ(docmd("set $sterm ^M"), TRUE);
  ed.type("\x13" "foo\r");
  EXPECT_EQ(reversed(ed, 0, 13), "..xxx...xxx..");
  EXPECT_EQ(ed.fore_at(0, 2), WINDOW_FORE);
}

TEST_F(SearchMatches, IncrementalSearchShowsTheMatchesOfThePatternSoFarAndNoneAfterIt) {
  EditorHarness ed;
  EditorHarness::set_text(TEXT);
  ed.type("\x18S" "f");
  EXPECT_EQ(reversed(ed, 0, 13), "..x.....x....") << ed.rows_text();
  EXPECT_EQ(reversed(ed, 1, 4), "x...");
  ed.type("oo");
  EXPECT_EQ(reversed(ed, 0, 13), "..xxx...xxx..");
  ed.type("\x1b");  // the search ends: only the highlighted region of its last scan stays
  EXPECT_EQ(reversed(ed, 0, 13).substr(5), "........");
  EXPECT_EQ(reversed(ed, 1, 4), "....");
}

}  // namespace

// A procedure that searches and then deletes the window within one key: the matches'
// window is gone when the next command clears them, and nothing may touch it.
TEST_F(SearchMatches, AWindowDeletedAfterTheSearchIsNotTouched) {
  ScopedDir dir;
  std::string file = dir.file("close.cmd",
                              "store-procedure find-and-close\n  search-forward foo\n  delete-window\n!endm\n"
                              "macro-to-key find-and-close ^XQ\n");
  EditorHarness ed;
  EditorHarness::set_text(TEXT);
  ASSERT_EQ(dofile(file.c_str()), TRUE);
  ASSERT_EQ(docmd("split-current-window"), TRUE);
  ed.type("\x18q");
  EXPECT_EQ(wheadp->next, nullptr) << ed.rows_text();
  ed.type("\x06");  // the next command clears the matches of the window that went
  EXPECT_EQ(reversed(ed, 1, 4), "....") << ed.rows_text();
}
