// Screens on a booted editor: the commands are called from the test thread with their
// answers queued, or typed through execute-named-command where the redraw matters.
#include "windows/screens.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "base/globals.h"
#include "commands/buffercmds.h"
#include "display/display.h"
#include "files/file_fixture.h"
#include "files/filecmds.h"
#include "dispatch/macro/eval.h"
#include "platform/terminal.h"
#include "support/editor_harness.h"
#include "support/invariants.h"
#include "text/buffer.h"
#include "windows/wincmds.h"
#include "windows/window_fixture.h"

namespace {

using file_test::answer;
using invariants::windows_tile;

// "B MAIN C": the screen names from the front.
std::string screen_order() {
  // The list runs from the front screen to the last, so comparing this one string checks both
  // which screens exist and their order.
  std::string text;
  for (Screen* sp = first_screen; sp != nullptr; sp = sp->next) text += (text.empty() ? "" : " ") + std::string(sp->name);
  return text;
}

// Counts along the screen's own window_head rather than wheadp, so a screen that is not in front
// can be counted too.
int window_count_of(const Screen* sp) {
  int count = 0;
  for (const Window* wp = sp->window_head; wp != nullptr; wp = wp->next) ++count;
  return count;
}

// Lines of a buffer joined by '\n'.
std::string text_of(const Buffer* bp) {
  std::string text;
  // The header line closes the list and holds no text, so reaching it ends the walk; a buffer
  // without lines gives "".
  for (const Line* lp = bp->first(); lp != bp->header; lp = lp->next) {
    if (lp != bp->first()) text += '\n';
    // The length goes along with the pointer, so the copy does not depend on a terminating zero.
    text.append(lp->text(), static_cast<std::size_t>(lp->length()));
  }
  return text;
}

std::string scrname() { return gtenv("scrname"); }

// Sets $scrname by the two steps of an assignment, lookup and then store. The -1 marks a failed
// lookup, apart from the TRUE and FALSE the tests expect from svar.
int set_scrname(const char* value) {
  VariableRef ref;
  if (findvar("$scrname", &ref, NVSIZE + 1, SCOPE_GLOBAL) != TRUE) return -1;
  return svar(&ref, value);
}

// Calls a command as if typed without a numeric argument. The answers must be queued first,
// because the command asks for them while it runs on this same thread.
int run(int (*command)(int, int), std::string_view answers) {
  answer(answers);
  return command(FALSE, 1);
}

class Screens : public ::testing::Test {
 protected:
  void SetUp() override {
    EditorHarness::set_text("one\ntwo\n|three\nfour");
    update(TRUE);
  }
  window_test::TermGeometry geometry_;
  EditorHarness ed;
};

TEST_F(Screens, FindScreenCreatesAtTheEndAndBringsItToTheFront) {
  Line* point = curwp->point_line;
  // An offset inside the line, so that a new window starting at the head of the line or of the
  // buffer would not pass the checks below.
  curwp->point_offset = 2;
  Buffer* main_buffer = curbp;
  // init_screen leaves MAIN in front, so the order is MAIN OTHER before find_screen runs.
  ASSERT_EQ(init_screen("OTHER", curbp) != nullptr, true);
  ASSERT_EQ(run(find_screen, "NEW\r"), TRUE);
  EXPECT_EQ(screen_order(), "NEW MAIN OTHER");
  EXPECT_EQ(lastmesg, std::string("[Switched to screen NEW]"));
  EXPECT_EQ(wheadp, first_screen->window_head);
  EXPECT_EQ(wheadp->next, nullptr);
  EXPECT_EQ(curwp->top_row, 0);
  // Row last_row is the message line and the row above it the mode line: with last_row 23, rows 0
  // to 21 make 22 text rows.
  EXPECT_EQ(curwp->text_rows, term.last_row - 1);
  EXPECT_EQ(curbp, main_buffer);
  EXPECT_EQ(curwp->point_line, point);
  EXPECT_EQ(curwp->point_offset, 2);
  EXPECT_TRUE(windows_tile());

  // An existing name is brought forward, not made again.
  ASSERT_EQ(run(find_screen, "OTHER\r"), TRUE);
  // OTHER leaves its place at the end of "NEW MAIN OTHER", and the two screens it passes keep
  // their order.
  EXPECT_EQ(screen_order(), "OTHER NEW MAIN");
  EXPECT_EQ(lastmesg, std::string("[Switched to screen OTHER]"));
}

TEST_F(Screens, FindScreenPassesOnAnEmptyOrAbortedAnswer) {
  EXPECT_EQ(run(find_screen, "\r"), FALSE);
  // The X before ^G shows that an abort also drops a name already begun: no screen X is made.
  EXPECT_EQ(run(find_screen, "X\x07"), ABORT);
  EXPECT_EQ(screen_order(), "MAIN");
}

TEST_F(Screens, CycleBringsTheLastScreenToTheFront) {
  EXPECT_EQ(cycle_screens(FALSE, 1), TRUE);  // one screen: nothing changes
  EXPECT_EQ(screen_order(), "MAIN");
  init_screen("B", curbp);
  init_screen("C", curbp);
  // The whole order turns by one place per call: MAIN B C becomes C MAIN B, then B C MAIN.
  ASSERT_EQ(cycle_screens(FALSE, 1), TRUE);
  EXPECT_EQ(screen_order(), "C MAIN B");
  EXPECT_EQ(lastmesg, std::string("[Switched to screen C]"));
  ASSERT_EQ(cycle_screens(FALSE, 1), TRUE);
  EXPECT_EQ(screen_order(), "B C MAIN");
}

TEST_F(Screens, EachScreenKeepsItsWindowsCurrentWindowAndGeometry) {
  // Made before the changes below, so this screen has the full 24 by 80 geometry that is expected
  // when it comes to the front.
  Screen* other = init_screen("OTHER", curbp);
  ASSERT_EQ(splitwind(FALSE, 1), TRUE);
  ASSERT_EQ(nextwind(FALSE, 1), TRUE);
  // The size has to shrink before the origin can move: 15 of 24 rows leave row origins 0 to 9, and
  // 60 of 80 columns leave column origins 0 to 20.
  ASSERT_EQ(newsize(TRUE, 15), TRUE);
  ASSERT_EQ(newwidth(TRUE, 60), TRUE);
  ASSERT_EQ(new_row_org(TRUE, 3), TRUE);
  ASSERT_EQ(new_col_org(TRUE, 7), TRUE);
  Window* lower = curwp;
  Screen* main_screen = first_screen;

  ASSERT_EQ(select_screen(other, TRUE), TRUE);
  EXPECT_EQ(window_count_of(first_screen), 1);
  EXPECT_EQ(term.last_row, 23);
  EXPECT_EQ(term.ncol, 80);
  EXPECT_EQ(term.row_org, 0);
  EXPECT_EQ(term.col_org, 0);
  EXPECT_TRUE(windows_tile());
  // The origin commands now range over this screen's size.
  EXPECT_EQ(new_row_org(TRUE, 1), FALSE);
  EXPECT_EQ(lastmesg, std::string("%Row origin out of range"));

  ASSERT_EQ(select_screen(main_screen, FALSE), TRUE);
  EXPECT_EQ(window_count_of(first_screen), 2);
  // The very same Window object is current again, so a switch keeps a screen's windows instead of
  // building them anew.
  EXPECT_EQ(curwp, lower);
  EXPECT_EQ(wheadp->next, lower);
  EXPECT_EQ(term.last_row, 14);
  EXPECT_EQ(term.ncol, 60);
  EXPECT_EQ(term.row_org, 3);
  EXPECT_EQ(term.col_org, 7);
  EXPECT_TRUE(windows_tile());
  EXPECT_EQ(select_screen(nullptr, TRUE), FALSE);
}

TEST_F(Screens, DeleteScreenRefusesAndSavesThePointOfItsLastView) {
  EXPECT_EQ(run(delete_screen, "NONE\r"), FALSE);
  EXPECT_EQ(lastmesg, std::string("[No such screen]"));
  EXPECT_EQ(run(delete_screen, "MAIN\r"), FALSE);
  EXPECT_EQ(lastmesg, std::string("%Can't delete current screen"));

  Buffer* notes = bfind("notes", TRUE, 0);
  addline(notes, "alpha");
  addline(notes, "beta");
  Screen* sp = init_screen("NOTES", notes);
  // The position is written straight into the background screen's window, because this screen is
  // never brought to the front.
  sp->window_head->point_line = notes->first()->next;
  sp->window_head->point_offset = 3;
  ASSERT_EQ(notes->window_count, 1);
  ASSERT_EQ(run(delete_screen, "NOTES\r"), TRUE);
  EXPECT_EQ(screen_order(), "MAIN");
  EXPECT_EQ(notes->window_count, 0);
  // With its last window gone the buffer itself has to remember the position, so the window's line
  // and offset move into dot_line and dot_offset.
  EXPECT_EQ(notes->dot_line, notes->first()->next);
  EXPECT_EQ(notes->dot_offset, 3);
  EXPECT_TRUE(invariants::buffers_sound());
}

TEST_F(Screens, RenameScreenRefusesANameInUse) {
  init_screen("OTHER", curbp);
  // The screen's own present name counts as in use as well, so renaming MAIN to MAIN is refused.
  EXPECT_EQ(run(rename_screen, "MAIN\r"), FALSE);
  EXPECT_EQ(lastmesg, std::string("[Screen name already in use]"));
  EXPECT_EQ(run(rename_screen, "OTHER\r"), FALSE);
  ASSERT_EQ(run(rename_screen, "FIRST\r"), TRUE);
  EXPECT_EQ(screen_order(), "FIRST OTHER");
  EXPECT_EQ(scrname(), "FIRST");
}

TEST_F(Screens, TheListNamesEveryWindowsBufferAndWrapsLongLines) {
  Buffer* notes = bfind("notes", TRUE, 0);
  ASSERT_EQ(splitwind(FALSE, 1), TRUE);
  ASSERT_EQ(splitwind(FALSE, 1), TRUE);
  ASSERT_EQ(nextwind(FALSE, 1), TRUE);
  swbuffer(notes);
  // Thirty characters, so that two names fit on a line and a third does not: 15 + 30 + 1 + 30 is
  // 76 columns, and one more name would need 107 of the 80.
  std::string x(30, 'x');
  Screen* sp = init_screen("A-SCREEN-NAME-LONGER-THAN-15", bfind(x.c_str(), TRUE, 0));
  ASSERT_EQ(select_screen(sp, FALSE), TRUE);
  ASSERT_EQ(splitwind(FALSE, 1), TRUE);
  ASSERT_EQ(splitwind(FALSE, 1), TRUE);
  ASSERT_EQ(screenlist(), TRUE);
  // Each window adds its buffer's name, repeats included. A name cut at 15 characters fills its
  // column, so the first buffer follows without a blank; a continued line starts with 15 blanks.
  EXPECT_EQ(text_of(slistp),
            "Screen         Buffers\n"
            "------         -------\n"
            "A-SCREEN-NAME-L" + x + " " + x + "\n"
            "               " + x + "\n"
            "MAIN           main notes main");
}

// Under UTF-8 the name column is cut and padded by the columns a name is shown in: a
// name is never cut inside a character, and the buffers stay in their column.
TEST(ScreensUtf8, TheListCutsAndPadsNamesByColumns) {
  HarnessOptions options;
  options.utf8 = true;
  EditorHarness ed(options);
  const std::string han = "\xE4\xB8\xAD";  // two columns
  init_screen(("\xC3\xA9" + han + han + "x").c_str(), curbp);            // 6 columns
  init_screen((han + han + han + han + han + han + han + han).c_str(), curbp);  // 16 columns
  ASSERT_EQ(screenlist(), TRUE);
  // The 6-column name gets 9 blanks to reach column 15. Of the 16-column name seven characters
  // stay, 14 columns, since the eighth would end past 15; one blank fills the rest.
  EXPECT_EQ(text_of(slistp),
            "Screen         Buffers\n"
            "------         -------\n"
            "MAIN           main\n"
            "\xC3\xA9" + han + han + "x" + std::string(9, ' ') + "main\n" +
            han + han + han + han + han + han + han + " main");
}

TEST_F(Screens, ListScreensShowsTheListInAWindow) {
  // With pop-ups off the list goes into a window, which is what the count of 2 below shows.
  popflag = FALSE;
  ASSERT_EQ(list_screens(FALSE, 1), TRUE);
  EXPECT_EQ(gettwnum(), 2);
  // MAIN is listed with one buffer although it has two windows by now: the text is made before the
  // window that shows it.
  EXPECT_EQ(text_of(slistp), "Screen         Buffers\n------         -------\nMAIN           main");
  EXPECT_TRUE(slistp->modes & MODE_VIEW);
}

TEST_F(Screens, ScrnameSelectsByNameAndRefusesAnUnknownOne) {
  init_screen("OTHER", curbp);
  EXPECT_EQ(scrname(), "MAIN");
  EXPECT_EQ(set_scrname("OTHER"), TRUE);
  EXPECT_EQ(scrname(), "OTHER");
  EXPECT_EQ(lastmesg, std::string("[Switched to screen OTHER]"));
  // Unlike find_screen, an assignment to $scrname makes no screen for an unknown name, so the
  // order below is unchanged.
  EXPECT_EQ(set_scrname("NONE"), FALSE);
  EXPECT_EQ(screen_order(), "OTHER MAIN");
}

TEST_F(Screens, NewscreenGivesEachNewFileAScreenNamedAfterItsBuffer) {
  std::string a = temp_file("screens_a.txt", "alpha\n");
  std::string b = temp_file("screens_b.txt", "beta\n");
  newscreenflag = TRUE;
  answer(a + "\r");
  ASSERT_EQ(filefind(FALSE, 1), TRUE);
  answer(b + "\r");
  ASSERT_EQ(filefind(FALSE, 1), TRUE);
  EXPECT_EQ(screen_order(), "screens_b.txt screens_a.txt MAIN");
  EXPECT_EQ(std::string(curbp->name), "screens_b.txt");
  EXPECT_EQ(EditorHarness::buffer_text(), "beta");
  // The message of the file read is still there, so the switch to the new screen did not write
  // over it.
  EXPECT_EQ(lastmesg, std::string("[Read 1 line]"));  // not announced
  EXPECT_EQ(window_count_of(first_screen), 1);
  EXPECT_TRUE(windows_tile());
  EXPECT_TRUE(invariants::buffers_sound());

  // A file already in a buffer stays on the front screen.
  answer(a + "\r");
  // The file's buffer is also on the second screen, yet that screen is not brought forward and no
  // third one is made.
  ASSERT_EQ(filefind(FALSE, 1), TRUE);
  EXPECT_EQ(screen_order(), "screens_b.txt screens_a.txt MAIN");
}

// Typed, so that the command loop redraws between the switches.
TEST_F(Screens, OnlyASwitchToAnotherSizeClearsTheTerminal) {
  ed.type("\x1bxfind-screen\rSAME\r");
  ed.type("\x1bxfind-screen\rMAIN\r");
  // Both screens have been drawn once by now; forgetting the output so far makes the count below
  // cover the next switch alone.
  ed.clear_sent();
  ed.type("\x1bxfind-screen\rSAME\r");
  EXPECT_EQ(ed.sent_erase_pages(), 0);
  EXPECT_EQ(ed.message(), "[Switched to screen SAME]");

  ed.type("\x1bxchange-screen-size\r");  // no argument: the whole terminal, a no-op here
  // The literal is split because "\x1b12" would be read as one long hex escape. Escape 12 is the
  // numeric argument, so SAME becomes 12 rows high while MAIN keeps 24.
  ed.type("\x1b" "12\x1bxchange-screen-size\r");
  ed.clear_sent();
  ed.type("\x1bxfind-screen\rMAIN\r");
  EXPECT_GT(ed.sent_erase_pages(), 0);
  // MAIN is drawn in its own size again: the cursor on the line "three", row 2, and the mode line
  // on row 22, just above the message line.
  EXPECT_EQ(ed.cursor_row(), 2);
  EXPECT_NE(ed.row(22).find("main"), std::string::npos) << ed.rows_text();
}

}  // namespace
