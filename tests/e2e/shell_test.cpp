// The real binary leaving the terminal to a child and taking it back, and losing its
// terminal with unsaved work.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "e2e/pty_session.h"
#include "support/scoped_fs.h"

namespace {

const std::string kKeypadOn = "\x1b[?1h\x1b=";  // xterm's keypad transmit

unsigned mode_of(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

PtyOptions editing_notes() {
  PtyOptions o;
  o.files = {{"notes.txt", "original\n"}};
  o.args = {"notes.txt"};
  return o;
}

TEST(Shell, ACommandGetsTheTerminalAndTheEditorTakesItBack) {
  PtySession s(editing_notes());
  ASSERT_TRUE(s.started()) << s.output();
  std::size_t before = s.output().size();
  // The child sees a terminal in cooked mode. (What it prints is computed, so that the
  // echo of the typed command cannot pass for it.)
  ASSERT_TRUE(s.type("\x18!echo cooked-$(stty -a | grep -c -- ' icanon') from-the-$((1+1))\r"));
  EXPECT_TRUE(s.wait_for_text("[End]")) << s.screen();
  EXPECT_NE(s.screen().find("cooked-1 from-the-2"), std::string::npos) << s.screen();
  EXPECT_FALSE(s.tty_cooked()) << "raw again while it waits for the key";
  EXPECT_NE(s.output().find(kKeypadOn, before), std::string::npos) << "keypad transmit on again";

  ASSERT_TRUE(s.type("x"));  // read, not run
  EXPECT_EQ(s.row(0).substr(0, 9), "original ") << s.screen();
  EXPECT_EQ(s.screen().find("from-the-2"), std::string::npos) << "the whole screen redrawn\n" << s.screen();
}

TEST(Shell, SuspendComesBackToAWholeScreen) {
  PtySession s(editing_notes());
  ASSERT_TRUE(s.started()) << s.output();
  // A process group without a parent shell is not stopped: the editor goes on at once.
  ASSERT_TRUE(s.type("\x18" "d"));
  EXPECT_EQ(s.row(0).substr(0, 9), "original ") << s.screen();
  EXPECT_NE(s.row(22).find("notes.txt"), std::string::npos) << s.screen();
  ASSERT_TRUE(s.type("y"));
  EXPECT_EQ(s.row(0).substr(0, 10), "yoriginal ") << s.screen();
}

// Each whole redraw clears the terminal first: a terminal that kept its size is drawn
// once after suspend-quill, not a second time for a size change that did not happen
// (its size differs from the one its description gives).
TEST(Shell, SuspendRedrawsAnUnchangedTerminalOnce) {
  PtyOptions o = editing_notes();
  o.rows = 30;
  o.cols = 100;
  PtySession s(o);
  ASSERT_TRUE(s.started()) << s.output();
  std::size_t before = s.output().size();
  ASSERT_TRUE(s.type("\x18" "d"));
  ASSERT_TRUE(s.type("y"));
  EXPECT_EQ(s.row(0).substr(0, 10), "yoriginal ") << s.screen();
  std::string after = s.output().substr(before);
  int clears = 0;
  for (std::size_t at = after.find("\x1b[2J"); at != std::string::npos; at = after.find("\x1b[2J", at + 1)) ++clears;
  EXPECT_EQ(clears, 1) << ::testing::PrintToString(after);
}

TEST(LostTerminal, ClosingTheTerminalKeepsTheChangedBuffer) {
  PtySession s(editing_notes());
  ASSERT_TRUE(s.started()) << s.output();
  ASSERT_TRUE(s.type("new "));
  ASSERT_TRUE(s.close_terminal());
  EXPECT_EQ(s.exit_status(), 1);
  EXPECT_EQ(slurp(s.dir() + "/notes.txt"), "original\n") << "the file is untouched";
  EXPECT_EQ(slurp(s.dir() + "/notes.txt.save"), "new original\n");
  EXPECT_EQ(mode_of(s.dir() + "/notes.txt.save"), 0600u);
}

TEST(LostTerminal, TerminateSignalSavesAndRestoresTheTerminal) {
  PtySession s(editing_notes());
  ASSERT_TRUE(s.started()) << s.output();
  ASSERT_TRUE(s.type("more "));
  s.send_signal(SIGTERM);
  ASSERT_TRUE(s.wait_exit());
  EXPECT_EQ(s.exit_status(), 1);
  EXPECT_TRUE(s.tty_cooked());
  EXPECT_NE(s.output().find("Saved buffer notes.txt in notes.txt.save"), std::string::npos) << s.output();
  EXPECT_EQ(slurp(s.dir() + "/notes.txt.save"), "more original\n");
}

TEST(LostTerminal, AReadErrorSavesABufferWithoutAFile) {
  PtyOptions o;
  o.separate_input = true;
  PtySession s(o);
  ASSERT_TRUE(s.started()) << s.output();
  ASSERT_TRUE(s.type("scratch"));
  s.hang_up_input();
  ASSERT_TRUE(s.wait_exit());
  EXPECT_EQ(s.exit_status(), 1);
  EXPECT_NE(s.output().find("** Horrible read error occured **"), std::string::npos) << s.output();
  EXPECT_EQ(slurp(s.dir() + "/main.save"), "scratch\n");
}

}  // namespace
