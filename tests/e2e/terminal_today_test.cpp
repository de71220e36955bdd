// The terminal of today on a real terminal emulator: resizing, bracketed paste,
// scrolling with the terminal, and the information options.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "e2e/pty_session.h"
#include "e2e/terminfo.h"
#include "support/scoped_fs.h"

namespace {

// Kept apart from the key that follows because a hex escape takes every hex digit after it: CX +
// "2" and CX + "d" would be one wrong character each as "\x182" and "\x18d". The split literals
// such as "\x15" "12" below exist for the same reason.
const std::string CX = "\x18";
const std::string PASTE_ON = "\x1b[?2004h";
const std::string PASTE_OFF = "\x1b[?2004l";

std::string numbered(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "line " + std::to_string(i) + std::string(i % 9, '.') + "\n";
  return text;
}

// Looks at columns 0 to cols - 1 only. A mode line wider than cols passes too, so a test that
// cares about the width checks the next cell itself.
bool mode_line_at(const PtySession& s, int row, int cols) {
  for (int c = 0; c < cols; ++c)
    if (!s.reverse_at(row, c)) return false;
  return true;
}

TEST(TerminalToday, ResizingWithTwoWindowsAndAPromptOpenRedrawsEachTime) {
  PtyOptions o;
  o.args = {"notes.txt"};
  o.files = {{"notes.txt", numbered(80)}};
  PtySession s(o);
  ASSERT_TRUE(s.started()) << s.output();
  ASSERT_TRUE(s.type(CX + "2"));
  // The split keeps "a" and "b", both hex digits, out of the escape for Ctrl-F.
  ASSERT_TRUE(s.type(CX + "\x06" "ab"));  // find-file, with "ab" typed
  const std::string prompt = "Find file[notes.txt]: ab";
  ASSERT_EQ(s.row(23).substr(0, prompt.size()), prompt) << s.screen();

  // The last row holds the prompt and the lowest mode line is just above it, at rows - 2: 38 of
  // 40, 8 of 10, 22 of 24. With 40 rows the upper window's mode line, at row 10, is checked as
  // well.
  const struct {
    int rows, cols;
    std::vector<int> mode_rows;
  } sizes[] = {{40, 120, {10, 38}}, {10, 40, {8}}, {24, 80, {22}}};
  for (const auto& size : sizes) {
    ASSERT_TRUE(s.resize(size.rows, size.cols)) << s.screen();
    SCOPED_TRACE(std::to_string(size.rows) + "x" + std::to_string(size.cols) + "\n" + s.screen());
    EXPECT_EQ(s.row(0).substr(0, 8), "line 1. ");
    for (int r : size.mode_rows) {
      EXPECT_TRUE(mode_line_at(s, r, size.cols)) << "mode line at row " << r;
      EXPECT_NE(s.row(r).find("notes.txt"), std::string::npos);
    }
    EXPECT_EQ(s.row(size.rows - 1).substr(0, prompt.size()), prompt);
    EXPECT_EQ(s.cursor_row(), size.rows - 1);
    // The prompt is 24 characters long, so the cursor belongs in column 24, right after "ab". That
    // fits even the 40-column size, so the prompt never has to be shortened.
    EXPECT_EQ(s.cursor_col(), static_cast<int>(prompt.size()));
  }
  ASSERT_TRUE(s.type("\x07"));  // abort the prompt
  EXPECT_FALSE(s.exited());
}

TEST(TerminalToday, ASizeOfTwoRowsAndBackLosesNothing) {
  PtyOptions o;
  o.args = {"notes.txt"};
  o.files = {{"notes.txt", "first\n"}};
  PtySession s(o);
  ASSERT_TRUE(s.started()) << s.output();
  ASSERT_TRUE(s.resize(2, 80));
  EXPECT_TRUE(s.wait_for_text("[Terminal too small]")) << s.screen();
  // Nothing of this can be checked on a two-row screen. The keys must still reach the buffer,
  // which the redraw at 24 rows and then the saved file prove.
  ASSERT_TRUE(s.type("typed blind "));
  ASSERT_TRUE(s.resize(24, 80));
  // The 18th character is the blank after "first", which shows that nothing else is left on the
  // row.
  EXPECT_EQ(s.row(0).substr(0, 18), "typed blind first ") << s.screen();
  EXPECT_TRUE(mode_line_at(s, 22, 80)) << s.screen();
  ASSERT_TRUE(s.type(CX + "\x13"));  // save
  EXPECT_EQ(slurp(s.dir() + "/notes.txt"), "typed blind first\n");
}

// Coming back from suspend-quill keeps the screen's own size and width when the
// terminal's did not change, and the terminal's size when it did.
TEST(TerminalToday, SuspendKeepsAScreenSizeUnlessTheTerminalChanged) {
  PtyOptions o;
  o.args = {"notes.txt"};
  o.files = {{"notes.txt", numbered(80)}};
  PtySession s(o);
  ASSERT_TRUE(s.started()) << s.output();
  // Ctrl-U and a number give each named command its argument: 12 rows, then 40 columns. The mode
  // line of a 12-row screen is at row 10, as 12 - 2.
  ASSERT_TRUE(s.type("\x15" "12\x1bxchange-screen-size\r" "\x15" "40\x1bxchange-screen-width\r"));
  ASSERT_TRUE(mode_line_at(s, 10, 40)) << s.screen();
  // A process group without a parent shell is not stopped: the editor goes on at once.
  ASSERT_TRUE(s.type(CX + "d"));
  EXPECT_TRUE(mode_line_at(s, 10, 40)) << s.screen();
  // Column 40 is the first one outside the narrowed screen. Without this check a mode line redrawn
  // over all 80 columns would pass the line above.
  EXPECT_FALSE(s.reverse_at(10, 40)) << s.screen();
  // Row 12 is the first below the 12-row screen and has to stay blank, or the editor went back to
  // the terminal's full height.
  EXPECT_EQ(s.row(12).substr(0, 8), "        ") << s.screen();

  ASSERT_TRUE(s.resize(30, 100));
  ASSERT_TRUE(s.type(CX + "d"));
  EXPECT_TRUE(mode_line_at(s, 28, 100)) << s.screen();

  // Too small to start in, but the editor is running: it waits for the terminal to grow.
  ASSERT_TRUE(s.resize(3, 80));
  // The result is not asserted here or at the resize below; the text that each wait looks for
  // decides whether the step worked.
  s.type(CX + "d");
  ASSERT_TRUE(s.wait_for_text("[Terminal too small]")) << s.output();
  ASSERT_FALSE(s.exited());
  s.resize(24, 80);
  ASSERT_TRUE(s.wait_for_text("File: notes.txt")) << s.screen();
  EXPECT_TRUE(mode_line_at(s, 22, 80)) << s.screen();
}

TEST(TerminalToday, APasteGoesInWholeAndPasteModeIsOnOnlyWhileEditing) {
  PtyOptions o;
  o.args = {"code.c"};
  PtySession s(o);
  ASSERT_TRUE(s.started()) << s.output();
  EXPECT_NE(s.output().find(PASTE_ON), std::string::npos) << "turned on at open";
  // The pasted Ctrl-X Ctrl-C are the same bytes that end the editor further down. Inside the paste
  // they must land in the file as text.
  std::string text = "int f() {\n\treturn 1; \x18\x03\n}\n";
  // Makes the paste nearly 9,000 bytes long, hence the longer timeout when it is sent.
  for (int i = 0; i < 1000; ++i) text += "  x" + std::to_string(i) + " {\n";
  text += "last";
  // ESC [200~ and ESC [201~ are the marks a terminal puts around a bracketed paste. Everything
  // goes out in one call, so one idle marker is awaited for the whole of it.
  ASSERT_TRUE(s.type("\x1b[200~" + text + "\x1b[201~", 10000));
  ASSERT_TRUE(s.type(CX + "\x13"));
  // The paste ends in "last" without a newline, and the saved file has one more. EXPECT_TRUE on a
  // comparison keeps a failure from printing both long texts.
  EXPECT_TRUE(slurp(s.dir() + "/code.c") == text + "\n") << "the file differs from the paste";
  s.type(CX + "\x03");
  ASSERT_TRUE(s.wait_exit()) << s.screen();
  EXPECT_NE(s.output().rfind(PASTE_OFF), std::string::npos) << "turned off at close";
}

TEST(TerminalToday, HelpAndVersionNeedNoTerminal) {
  const struct {
    const char* arg;
    const char* shown;
  } cases[] = {{"--help", "Usage: quill [options] [file ...]"}, {"--version", "LoomWriter 4.00"}};
  for (const auto& c : cases) {
    PtyOptions o;
    o.term = "";
    o.args = {c.arg};
    PtySession s(o);
    // These runs end without editing, so the test waits for the exit and does not ask for
    // started().
    ASSERT_TRUE(s.wait_exit()) << c.arg << s.output();
    EXPECT_EQ(s.exit_status(), 0) << c.arg;
    EXPECT_NE(s.output().find(c.shown), std::string::npos) << s.output();
    EXPECT_EQ(s.output().find("\x1b"), std::string::npos) << "nothing of a terminal is sent";
  }
  PtyOptions help;
  help.term = "";
  help.args = {"--help"};
  PtySession usage(help);
  usage.wait_exit();
  // The newline and two blanks tie each option to the start of a usage line; a mention inside some
  // other description does not count.
  for (const char* option : {"-c", "-e", "-g", "-i", "-k", "-p", "-r", "-s", "-v", "+", "@"})
    EXPECT_NE(usage.output().find(std::string("\n  ") + option), std::string::npos) << option;
}

TEST(TerminalToday, UnknownOptionsAreRefusedBeforeTheTerminalIsOpened) {
  for (const char* arg : {"-z", "--bogus", "--HELP", "-"}) {
    PtyOptions o;
    // The file name comes first, so an option is refused even after a valid argument.
    o.args = {"notes.txt", arg};
    PtySession s(o);
    ASSERT_TRUE(s.wait_exit()) << arg << s.screen();
    EXPECT_EQ(s.exit_status(), 2) << arg;
    // The program's newline reads back as "\r\n" because the output passes through a terminal.
    // Where stdout is a file, as in NoTerminalGetsOnlyTheMessage, it stays "\n".
    EXPECT_NE(s.output().find(std::string("quill: unknown option ") + arg + "\r\nUsage: quill [options] [file ...]"),
              std::string::npos)
        << s.output();
    EXPECT_EQ(s.output().find("\x1b"), std::string::npos) << "nothing of a terminal is sent";
  }
}

// An option whose value would be the next argument, given last, is refused the same way.
TEST(TerminalToday, AnOptionWithoutItsValueIsRefused) {
  for (const char* arg : {"-R", "-i$fillcol"}) {
    PtyOptions o;
    o.args = {"notes.txt", arg};
    PtySession s(o);
    ASSERT_TRUE(s.wait_exit()) << arg << s.screen();
    EXPECT_EQ(s.exit_status(), 2) << arg;
    EXPECT_NE(s.output().find(std::string("quill: option ") + arg + " needs a value\r\nUsage:"), std::string::npos)
        << s.output();
  }
  // "-R" in last place is refused above, so a start here shows that -i%flag took it as its value.
  PtyOptions value;  // "-R" as the value of -i is no option
  value.args = {"-i%flag", "-R"};
  PtySession s(value);
  EXPECT_TRUE(s.started()) << s.output();
}

// With standard input or output no terminal, the error is the only output.
TEST(TerminalToday, NoTerminalGetsOnlyTheMessage) {
  TempDir dir("noterm");
  const std::string out = dir.path() + "/out";
  for (const char* input : {" </dev/null", ""}) {  // the second: stdout is a file, stdin this test's
    // Run through the shell rather than PtySession, which would supply the very terminal that has
    // to be absent. ">" empties the file on each run, so the first message cannot pass for the
    // second.
    std::string command = std::string("TERM=xterm-256color ") + QUILL_BINARY + " notes.txt" + input + " >" + out;
    int status = std::system(command.c_str());
    EXPECT_EQ(slurp(out), "Cannot open terminal\n") << input;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << input;
  }
}

// The alternate screen is entered at the start and left at the end, and left around a
// shell command, whose output shows on the normal screen; a description without ti/te
// gets neither.
class AlternateScreen : public ::testing::Test {
 protected:
  // In a terminfo source "name@" cancels a capability, and it has to stand before the use= that
  // would otherwise bring it in. The compiled directory is shared by the suite's tests and removed
  // after the last.
  static void SetUpTestSuite() { dir_ = compile_terminfo("qt-noalt|xterm without an alternate screen,\n\tsmcup@, rmcup@, use=xterm-256color,\n"); }
  static void TearDownTestSuite() { remove_terminfo(dir_); }
  static std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
  static inline std::string dir_;
};

TEST_F(AlternateScreen, OnWhileEditingAndOffAroundAChild) {
  const std::string ON = "\x1b[?1049h", OFF = "\x1b[?1049l";
  for (bool has_it : {true, false}) {
    SCOPED_TRACE(has_it ? "xterm-256color" : "qt-noalt");
    PtyOptions o;
    o.term = has_it ? "xterm-256color" : "qt-noalt";
    o.terminfo = dir_;
    o.args = {"notes.txt"};
    o.files = {{"notes.txt", "original\n"}};
    PtySession s(o);
    ASSERT_TRUE(s.started()) << s.output();
    // With the capability the counts run: ON 1 at the start, OFF 1 at "[End]", ON 2 after the key
    // is read, OFF 2 at the exit. Without it they all stay 0.
    EXPECT_EQ(count(s.output(), ON), has_it ? 1u : 0u);
    ASSERT_TRUE(s.type(CX + "!echo from-the-$((1+1))\r"));
    ASSERT_TRUE(s.wait_for_text("[End]")) << s.screen();
    EXPECT_NE(s.screen().find("from-the-2"), std::string::npos) << "the output on the normal screen\n" << s.screen();
    EXPECT_EQ(count(s.output(), OFF), has_it ? 1u : 0u);
    ASSERT_TRUE(s.type("x"));
    EXPECT_EQ(s.row(0).substr(0, 9), "original ") << s.screen();
    EXPECT_EQ(count(s.output(), ON), has_it ? 2u : 0u);
    s.type(CX + "\x03");
    ASSERT_TRUE(s.wait_exit()) << s.screen();
    EXPECT_EQ(count(s.output(), OFF), has_it ? 2u : 0u);
    if (has_it) {
      EXPECT_GT(s.output().rfind(OFF), s.output().rfind(ON)) << "left at the end";
    }
  }
}

// The same walk of scrolls on a terminal that can scroll and on one that cannot.
class Scrolling : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // qt-noscroll loses the scroll region, the scroll commands and line insertion and deletion, so
    // it can only redraw. qt-lines keeps insertion and deletion, which leaves that as its one way
    // to scroll.
    dir_ = compile_terminfo(
        "qt-noscroll|xterm that cannot scroll a region,\n"
        "\tcsr@, ind@, ri@, indn@, rin@, il1@, dl1@, il@, dl@, use=xterm-256color,\n"
        "qt-lines|xterm that scrolls by inserting and deleting lines,\n"
        "\tcsr@, ind@, ri@, indn@, rin@, use=xterm-256color,\n");
  }
  static void TearDownTestSuite() { remove_terminfo(dir_); }

  struct Walk {
    std::vector<std::string> screens;
    std::string output;
  };
  // Runs the same keys in a new session and keeps the screen after each step, with the cursor
  // position appended so that comparing two strings compares both. It returns a value, so the
  // ASSERT macros, which need a void function, cannot be used in it.
  static Walk walk(const std::string& term) {
    PtyOptions o;
    o.term = term;
    o.terminfo = dir_;
    o.args = {"notes.txt"};
    o.files = {{"notes.txt", numbered(200)}};
    PtySession s(o);
    Walk w;
    // Moves by one line, by four and by larger steps in both directions, first in one window and
    // then, after the split, in each of two.
    const std::vector<std::string> steps = {CX + "\x0e", "\x15" "4" + CX + "\x0e", CX + "\x10", "\x16",
                                            "\x1a",      CX + "2",                  CX + "o" + CX + "\x0e",
                                            "\x16",      CX + "p" + CX + "\x10"};
    for (const std::string& keys : steps) {
      s.type(keys);
      w.screens.push_back(s.screen() + "cursor " + std::to_string(s.cursor_row()) + "," +
                          std::to_string(s.cursor_col()));
    }
    w.output = s.output();
    return w;
  }
  static std::string dir_;
};
std::string Scrolling::dir_;

TEST_F(Scrolling, ATerminalWithoutScrollingShowsTheSameScreens) {
  ASSERT_FALSE(dir_.empty());
  Walk region = walk("xterm-256color");
  Walk lines = walk("qt-lines");
  Walk plain = walk("qt-noscroll");
  ASSERT_EQ(region.screens.size(), plain.screens.size());
  for (size_t i = 0; i < plain.screens.size(); ++i) {
    // The terminal that cannot scroll is the reference: its rows are drawn afresh, so a difference
    // points to a wrong scroll in one of the others.
    EXPECT_EQ(region.screens[i], plain.screens[i]) << "step " << i;
    EXPECT_EQ(lines.screens[i], plain.screens[i]) << "step " << i;
  }
  // Rows count from 1 in this sequence: 22 text rows of 24, leaving out the mode line and the
  // message line.
  EXPECT_NE(region.output.find("\x1b[1;22r"), std::string::npos) << "a scroll region";
  EXPECT_NE(lines.output.find("\x1b[M"), std::string::npos) << "a line deleted";
  EXPECT_EQ(plain.output.find("\x1b[M"), std::string::npos);
  // Equal screens alone would not show that scrolling was used for a gain; fewer bytes sent does.
  EXPECT_LT(region.output.size(), plain.output.size());
}

// A window scrolled again keeps the region of its last scroll; a cleared screen (here
// after a resize) sets it anew, and the way out gives the shell the whole terminal with
// the cursor on its last row.
TEST(ScrollRegion, SetOnceForTheSameWindowAndResetOnTheWayOut) {
  const std::string window_region = "\x1b[1;22r", whole = "\x1b[1;24r";
  PtyOptions o;
  o.args = {"notes.txt"};
  o.files = {{"notes.txt", numbered(200)}};
  PtySession s(o);
  ASSERT_TRUE(s.started()) << s.output();
  ASSERT_TRUE(s.type(CX + "\x0e"));
  EXPECT_NE(s.last_frame().find(window_region), std::string::npos) << "the first scroll sets it";
  ASSERT_TRUE(s.type(CX + "\x0e"));
  // A region sequence ends in "r", and the next escape sequence would follow it directly, so this
  // pattern finds a region of whatever size.
  EXPECT_EQ(s.last_frame().find("r\x1b"), std::string::npos) << "the second sends none";
  EXPECT_EQ(s.last_frame().find(whole), std::string::npos);
  EXPECT_EQ(s.row(0).substr(0, 7), "line 3.") << s.screen();
  EXPECT_EQ(s.row(21).substr(0, 8), "line 24.") << s.screen();

  ASSERT_TRUE(s.resize(20, 80));
  ASSERT_TRUE(s.type(CX + "\x0e"));
  EXPECT_NE(s.last_frame().find("\x1b[1;18r"), std::string::npos) << "set again after the clear";
  EXPECT_EQ(s.row(17).substr(0, 8), "line 21.") << s.screen();

  // The editor is expected to end on these keys, so no time is spent on an idle marker; wait_exit
  // does the waiting.
  s.type(CX + "\x03", 0);
  ASSERT_TRUE(s.wait_exit());
  const std::string& out = s.output();
  std::size_t reset = out.rfind("\x1b[1;20r");
  ASSERT_NE(reset, std::string::npos) << "the whole terminal again";
  EXPECT_GT(reset, out.rfind("\x1b[1;18r"));
  // Both sequences are 7 bytes long, so this compares what directly follows the reset. The order
  // matters: setting a region moves the cursor to the top left, so it has to be placed afterwards.
  EXPECT_EQ(out.compare(reset + 7, 7, "\x1b[20;1H"), 0) << "the cursor on the last row";
}

}  // namespace
