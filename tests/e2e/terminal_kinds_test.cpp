// Start-up against terminals of every kind: failures end with their message and status
// 1; weak but sufficient terminals still edit correctly.
#include <gtest/gtest.h>

#include <string>

#include "e2e/pty_session.h"
#include "e2e/terminfo.h"

namespace {

// Runs the editor in pseudo-terminal sessions under terminal descriptions cut down from
// xterm-256color. The entries are compiled once for the suite into a directory that the tests
// share, and on() builds session options that point to it. Each test then starts a PtySession and
// judges it by screen rows, raw output and exit status. In an entry, a name followed by "@"
// cancels that capability, and it must stand before use=, because the first mention of a
// capability wins.
constexpr const char* kEntries =
    "qt-noel|xterm without erase to end of line,\n\tel@, use=xterm-256color,\n"
    "qt-noso|xterm without standout,\n\tsmso@, rmso@, use=xterm-256color,\n"
    "qt-nocl|xterm without clear,\n\tclear@, use=xterm-256color,\n"
    "qt-weak|xterm with cursor motion but neither clear nor up,\n\tclear@, cuu1@, use=xterm-256color,\n"
    "qt-4x3|xterm of 4 lines by 3 columns,\n\tlines#4, cols#3, use=xterm-256color,\n"
    "qt-3lines|xterm of 3 lines,\n\tlines#3, use=xterm-256color,\n";

class TerminalKinds : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { dir_ = compile_terminfo(kEntries); }
  static void TearDownTestSuite() { remove_terminfo(dir_); }
  // A fatal failure here keeps the test body from running, so when tic fails each test ends with
  // this message rather than with a confusing start-up error.
  void SetUp() override { ASSERT_FALSE(dir_.empty()) << "tic could not compile the test entries"; }

  // The window size is set to the entry's own, since the terminal's size wins.
  static PtyOptions on(const std::string& term, int rows = 24, int cols = 80) {
    PtyOptions o;
    o.term = term;
    o.terminfo = dir_;
    o.rows = rows;
    o.cols = cols;
    return o;
  }
  static std::string dir_;
};
std::string TerminalKinds::dir_;

struct FailureCase {
  const char* name;
  PtyOptions options;
  const char* message;
};

TEST_F(TerminalKinds, StartUpFailuresPrintTheirMessageAndExitOne) {
  // These options don't go through on(), since they need no compiled entry; narrow keeps the
  // default terminal type and changes only the window width.
  PtyOptions no_term;
  no_term.term = "";
  PtyOptions unknown;
  unknown.term = "nosuchterm";
  PtyOptions narrow;
  narrow.cols = 2;
  const FailureCase cases[] = {
      {"TERM unset", no_term, "Environment variable TERM not defined!"},
      {"unknown type", unknown, "Unknown terminal type nosuchterm!"},
      {"three lines", on("qt-3lines", 3, 80), "Screen size is too small!"},
      {"two columns", narrow, "Screen size is too small!"},
      {"no clear and no up", on("qt-weak"), "This terminal doesn't have enough power to run loomWriter!"},
  };
  for (const FailureCase& c : cases) {
    PtySession s(c.options);
    // The exit is awaited first, so that the output and the status below are final.
    ASSERT_TRUE(s.wait_exit()) << c.name << "\n" << s.screen();
    EXPECT_FALSE(s.started()) << c.name;
    EXPECT_EQ(s.exit_status(), 1) << c.name;
    // The tty turns the newline into CR LF.
    EXPECT_NE(s.output().find(std::string(c.message) + "\r\n"), std::string::npos) << c.name << ": " << s.output();
  }
}

TEST_F(TerminalKinds, SmallestTerminalOpens) {
  PtySession s(on("qt-4x3", 4, 3));
  ASSERT_TRUE(s.started()) << s.output();
  // One window of two rows, then its mode line, cut with "$" in the last column.
  EXPECT_EQ(s.row(2), "==$") << s.screen();
  // Nothing was changed, so C-x C-c leaves without asking.
  s.type("\x18\x03");
  ASSERT_TRUE(s.wait_exit());
  EXPECT_EQ(s.exit_status(), 0);
}

TEST_F(TerminalKinds, WithoutClearButWithCursorUpOpens) {
  PtySession s(on("qt-nocl"));
  ASSERT_TRUE(s.started()) << s.output();
  s.type("hi");
  // The blank after "hi" is part of the check: cells must come out empty without a clear
  // capability.
  EXPECT_EQ(s.row(0).substr(0, 3), "hi ") << s.screen();
  EXPECT_EQ(s.row(22).substr(0, 4), "=*==") << s.screen();
}

TEST_F(TerminalKinds, WithoutEraseToEndOfLineRowsStayRight) {
  // Long lines, then short ones: paging puts the short ones over the long ones.
  std::string text;
  for (int i = 1; i <= 20; ++i) text += std::string(60, 'x') + "\n";
  for (int i = 21; i <= 60; ++i) text += "short " + std::to_string(i) + "\n";
  PtyOptions o = on("qt-noel");
  o.files = {{"mixed.txt", text}};
  o.args = {"mixed.txt"};
  PtySession s(o);
  ASSERT_TRUE(s.started()) << s.output();
  ASSERT_TRUE(s.type("\x16"));  // next-page: the top line becomes line 21
  for (int r = 0; r < 22; ++r) {
    std::string want = "short " + std::to_string(21 + r);
    // The full width is compared: "short 21" takes 8 columns, and an x left over in columns 8 to
    // 59 would fail.
    ASSERT_EQ(s.row(r), want + std::string(80 - want.size(), ' ')) << s.screen();
  }
  EXPECT_EQ(s.output().find("\x1b[K"), std::string::npos) << "the terminal has no erase to end of line";

  // The x changes the buffer, so C-x C-c now asks before leaving; "n" below keeps the editor
  // running, and the prompt has to go.
  ASSERT_TRUE(s.type("x\x18\x03"));
  EXPECT_NE(s.row(23).find("Modified buffers exist"), std::string::npos) << s.screen();
  ASSERT_TRUE(s.type("n"));
  EXPECT_EQ(s.row(23), std::string(80, ' ')) << "the prompt is blanked with spaces\n" << s.screen();
}

TEST_F(TerminalKinds, WithoutStandoutTheModeLineIsPlain) {
  PtySession s(on("qt-noso"));
  ASSERT_TRUE(s.started()) << s.output();
  const std::string mode = s.row(22);
  EXPECT_EQ(mode.substr(0, 21), "==== LoomWriter 4.00 ") << s.screen();
  EXPECT_EQ(mode.back(), '=');
  for (int c = 0; c < 80; ++c) ASSERT_FALSE(s.reverse_at(22, c)) << "column " << c;
}

}  // namespace
