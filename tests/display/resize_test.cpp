// A new terminal size taken while the editor waits for a key: every screen is fitted as
// the screen-size commands fit it, and the terminal is redrawn with what was showing.
#include <gtest/gtest.h>

#include <string>

#include "base/globals.h"
#include "display_fixture.h"
#include "platform/terminal.h"
#include "support/editor_harness.h"
#include "support/invariants.h"
#include "text/buffer.h"
#include "text/window.h"
#include "windows/window_fixture.h"

namespace {

// The literal is in two pieces because a hex escape takes in every hex digit that follows, so
// "\x182" would be read as one escape.
const std::string SPLIT = "\x18" "2";  // ^X2

using display_test::numbered_lines;
using window_test::layout;

TEST(Resize, EveryWindowIsFittedAndTheScreenRedrawnAtEachSize) {
  EditorHarness ed;
  EditorHarness::set_text(numbered_lines(60, 1));
  ed.type(SPLIT + "\x18o");  // split, and go to the lower window
  ASSERT_EQ(layout(), "0:10 11:11*");

  const struct {
    int rows, cols;
    const char* layout;
  } sizes[] = {{40, 120, "0:10 11:27*"}, {10, 40, "0:2 3:5*"}, {24, 80, "0:2 3:19*"}};
  for (const auto& s : sizes) {
    ed.resize(s.rows, s.cols);
    SCOPED_TRACE(std::to_string(s.rows) + "x" + std::to_string(s.cols) + "\n" + ed.rows_text());
    EXPECT_EQ(term.last_row, s.rows - 1);
    EXPECT_EQ(term.ncol, s.cols);
    EXPECT_EQ(layout(), s.layout);
    EXPECT_TRUE(invariants::windows_tile());
    EXPECT_EQ(ed.row(0).substr(0, 7), "line 1 ");
    int mode_row = s.rows - 2;
    EXPECT_TRUE(ed.reverse_at(mode_row, 0)) << "the bottom mode line sits above the message line";
    EXPECT_NE(ed.row(mode_row).find("main"), std::string::npos);
    EXPECT_TRUE(ed.reverse_at(mode_row, s.cols - 1)) << "the mode line reaches the last column";
    EXPECT_EQ(ed.row(mode_row).back(), '=');
  }
  ed.type("x");
  EXPECT_EQ(EditorHarness::buffer_text().substr(0, 7), "xline 1") << "editing goes on";
}

TEST(Resize, AnOpenPromptIsShownAgainAndKeepsItsAnswer) {
  EditorHarness ed;
  // The answer is left unfinished, so the prompt is still open when the size changes; the ESC
  // typed later ends it.
  ed.type("\x1bxinsert-string\rabc");
  ed.resize(30, 100);
  EXPECT_EQ(ed.message(), "String to insert: abc");
  EXPECT_EQ(ed.cursor_row(), 29);
  ed.type("d\x1b");
  EXPECT_EQ(EditorHarness::buffer_text(), "abcd");
}

TEST(Resize, APopUpWaitingForItsKeyIsShownAgain) {
  for (int rows : {24, 6}) {  // one page, and the first of two
    SCOPED_TRACE(rows);
    HarnessOptions o;
    o.rows = rows;
    EditorHarness ed(o);
    ed.type("\x18\x02");  // list-buffers, as a pop-up waiting for a key
    const std::string more = rows == 6 ? "--- more ---" : "";
    ASSERT_EQ(ed.row(0).substr(0, 4), "ACTN") << ed.rows_text();
    // One row more changes the size but not the paging: 25 rows still hold the list on one page,
    // and 7 still need "--- more ---".
    ed.resize(rows + 1, 100);
    EXPECT_EQ(ed.row(0).substr(0, 4), "ACTN") << ed.rows_text();
    EXPECT_EQ(ed.message(), more);
    ed.resize(2, 100);
    ed.resize(rows + 1, 100);
    EXPECT_EQ(ed.row(0).substr(0, 4), "ACTN") << "also after a too-small phase\n" << ed.rows_text();
    ed.type("x");  // ends the pop-up and runs as the next command
    EXPECT_EQ(EditorHarness::buffer_text(), "x");
    EXPECT_EQ(ed.row(0).substr(0, 2), "x ") << ed.rows_text();
  }
}

TEST(Resize, APopUpLeftWaitingIsNotShownByTheNextEditor) {
  {
    EditorHarness ed;
    ed.type("\x18\x02");  // ends while the pop-up waits for its key
  }
  EditorHarness ed;
  ed.resize(20, 60);  // drew the old editor's freed page
  EXPECT_NE(ed.row(0).substr(0, 4), "ACTN") << ed.rows_text();
}

TEST(Resize, TooSmallKeepsTheLayoutAndLosesNothing) {
  EditorHarness ed;
  EditorHarness::set_text(numbered_lines(30, 1));
  ed.type(SPLIT);
  const std::string before = layout();
  // The first size has too few rows, the second too few columns.
  for (auto [rows, cols] : {std::pair{2, 80}, std::pair{24, 9}}) {
    ed.resize(rows, cols);
    // The notice is compared only as far as it fits, leaving out the last column: 8 characters at
    // 9 columns, all 20 at 80.
    EXPECT_EQ(ed.row(0).substr(0, std::min(cols - 1, 20)), std::string("[Terminal too small]").substr(0, std::min(cols - 1, 20)));
    ed.type("new ");  // typed blind: it still goes in
    EXPECT_EQ(layout(), before);
    ed.resize(24, 80);
    EXPECT_EQ(layout(), before) << "24x80 is the size the layout was made for";
  }
  EXPECT_EQ(EditorHarness::buffer_text().substr(0, 14), "new new line 1");
  EXPECT_EQ(ed.row(0).substr(0, 15), "new new line 1 ") << ed.rows_text();
  // Row 11 is the top of the lower window, which shows the same buffer.
  EXPECT_EQ(ed.row(11).substr(0, 15), "new new line 1 ") << ed.rows_text();
}

TEST(Resize, ScreensBehindTheFrontOneAreFittedToo) {
  EditorHarness ed;
  Screen* back = init_screen("BACK", curbp);
  ASSERT_NE(back, nullptr);
  ed.resize(12, 50);
  EXPECT_EQ(back->last_row, 11);
  EXPECT_EQ(back->ncol, 50);
  // Of 12 rows, the mode line and the message line take two, leaving 10.
  EXPECT_EQ(layout(back->window_head, back->cur_window), "0:10*");
  ed.resize(6, 30);
  EXPECT_EQ(layout(back->window_head, back->cur_window), "0:4*");
}

}  // namespace
