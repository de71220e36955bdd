// The mouse of a real terminal: the editor asks the terminal for SGR mouse reports, and
// libvterm sends them as an xterm would.
#include <gtest/gtest.h>
#include <vterm.h>

#include <string>

#include "e2e/pty_session.h"

namespace {

// Button numbers as libvterm takes them; the wheel directions count as buttons 4 and 5.
constexpr int LEFT = 1, MIDDLE = 2, RIGHT = 3, WHEEL_UP = 4, WHEEL_DOWN = 5;
constexpr bool DOWN = true, UP = false;

// Lines count from 0, so before any scrolling "line N" stands on screen row N and the expected
// rows can be read off directly. A quillrc that is not empty is written to HOME and runs at
// startup.
PtyOptions numbered(const std::string& quillrc = "") {
  std::string text;
  for (int i = 0; i < 100; ++i) text += "line " + std::to_string(i) + "\n";
  PtyOptions o;
  o.files = {{"lines.txt", text}};
  if (!quillrc.empty()) o.files.push_back({".quillrc", quillrc});
  o.args = {"lines.txt"};
  return o;
}

std::string start_of(const PtySession& s, int row, size_t n) { return s.row(row).substr(0, n); }

// "set $name value" through execute-command-line.
std::string setting(const std::string& line) { return "\x1b\x18" + line + "\r"; }

// libvterm (0.1.4) keeps reporting after it is told to stop, so the turning off is
// checked in what the editor sent.
bool sent_after(const PtySession& s, const std::string& first, const std::string& then) {
  // The search starts at the last occurrence of first, so an earlier on/off pair cannot satisfy
  // it: after exit, the latest "?1000h" itself must be followed by "?1000l".
  size_t at = s.output().rfind(first);
  return at != std::string::npos && s.output().find(then, at) != std::string::npos;
}

TEST(Mouse, ReportingIsOnWhileEditingAndOffAfterExit) {
  PtySession s(numbered());
  ASSERT_TRUE(s.started()) << s.output();
  // Mode 1000 reports button presses and releases, 1006 selects the SGR encoding and 1002 adds
  // motion while a button is held. The two checks together fix the order 1000, 1006, 1002.
  EXPECT_TRUE(sent_after(s, "\x1b[?1000h", "\x1b[?1006h"));
  EXPECT_TRUE(sent_after(s, "\x1b[?1006h", "\x1b[?1002h"));
  s.type("\x18\x03");
  ASSERT_TRUE(s.wait_exit());
  EXPECT_TRUE(sent_after(s, "\x1b[?1000h", "\x1b[?1000l"));
  EXPECT_TRUE(sent_after(s, "\x1b[?1000h", "\x1b[?1006l"));
}

TEST(Mouse, MsflagTurnsReportingOffAndOnAtOnce) {
  PtySession s(numbered());
  ASSERT_TRUE(s.started()) << s.output();
  ASSERT_TRUE(s.type(setting("set $msflag FALSE")));
  // The command is echoed as it is typed, so its text in the output marks the place after which
  // the mode change must come.
  EXPECT_TRUE(sent_after(s, "set $msflag FALSE", "\x1b[?1000l"));
  ASSERT_TRUE(s.type(setting("set $msflag TRUE")));
  EXPECT_TRUE(sent_after(s, "set $msflag TRUE", "\x1b[?1000h"));
  ASSERT_TRUE(s.mouse(5, 3, LEFT, DOWN));
  EXPECT_EQ(s.cursor_row(), 5);
  EXPECT_EQ(s.cursor_col(), 3);
}

TEST(Mouse, ALeftClickPlacesThePoint) {
  PtySession s(numbered());
  ASSERT_TRUE(s.started()) << s.output();
  ASSERT_TRUE(s.mouse(4, 2, LEFT, DOWN));
  ASSERT_TRUE(s.mouse(4, 2, LEFT, UP));
  EXPECT_EQ(s.cursor_row(), 4);
  EXPECT_EQ(s.cursor_col(), 2);
  ASSERT_TRUE(s.type("X"));
  EXPECT_EQ(start_of(s, 4, 7), "liXne 4") << s.screen();
}

TEST(Mouse, ALeftDragScrollsTheTextWithThePointer) {
  PtySession s(numbered());
  ASSERT_TRUE(s.started()) << s.output();
  ASSERT_TRUE(s.mouse(8, 1, LEFT, DOWN));
  ASSERT_TRUE(s.mouse(5, 1));  // motion with the button held
  ASSERT_TRUE(s.mouse(5, 1, LEFT, UP));
  EXPECT_EQ(start_of(s, 0, 7), "line 3 ") << s.screen();
}

TEST(Mouse, ARightDragHighlightsAndCopiesTheRegion) {
  PtySession s(numbered());
  ASSERT_TRUE(s.started()) << s.output();
  ASSERT_TRUE(s.mouse(1, 0, RIGHT, DOWN));
  ASSERT_TRUE(s.mouse(2, 4));
  // Column 3 of row 1 lies inside the region, which runs from (1, 0) to (2, 4); column 5 of row 2
  // lies past its end.
  EXPECT_TRUE(s.reverse_at(1, 3)) << s.screen();
  EXPECT_FALSE(s.reverse_at(2, 5));
  ASSERT_TRUE(s.mouse(2, 4, RIGHT, UP));
  EXPECT_TRUE(s.wait_for_text("[region copied]")) << s.screen();
  ASSERT_TRUE(s.type("\x1b<\x19"));  // to the top, yank
  EXPECT_EQ(start_of(s, 0, 7), "line 1\x20") << s.screen();
  EXPECT_EQ(start_of(s, 1, 10), "lineline 0") << s.screen();
}

TEST(Mouse, TheWheelScrollsTheWindowUnderThePointer) {
  PtySession s(numbered());
  ASSERT_TRUE(s.started()) << s.output();
  ASSERT_TRUE(s.mouse(10, 10, WHEEL_DOWN, DOWN));
  // One wheel step scrolls 3 lines: the top goes from 0 to 3 to 6, and one step up brings it back
  // to 3.
  EXPECT_EQ(start_of(s, 0, 7), "line 3 ") << s.screen();
  ASSERT_TRUE(s.mouse(10, 10, WHEEL_DOWN, DOWN));
  EXPECT_EQ(start_of(s, 0, 7), "line 6 ") << s.screen();
  ASSERT_TRUE(s.mouse(10, 10, WHEEL_UP, DOWN));
  EXPECT_EQ(start_of(s, 0, 7), "line 3 ") << s.screen();
}

TEST(Mouse, TheMiddleButtonIsAKeyOfItsOwn) {
  // Press and release are separate keys, MSc and MSd. Binding just the press lets the test tell
  // them apart.
  PtySession s(numbered("bind-to-key end-of-file MSc\n"));
  ASSERT_TRUE(s.started()) << s.output();
  ASSERT_TRUE(s.mouse(3, 3, MIDDLE, DOWN));
  EXPECT_TRUE(s.wait_for_text("line 99")) << s.screen();
  ASSERT_TRUE(s.mouse(3, 3, MIDDLE, UP));
  EXPECT_TRUE(s.wait_for_text("[Key not bound]")) << s.screen();  // MSd has no binding
}

TEST(Mouse, MmoveChoosesWhichMotionIsReported) {
  PtySession s(numbered());
  ASSERT_TRUE(s.started()) << s.output();
  // By default motion counts only while a button is held, so the terminal reports nothing and
  // mouse() returns false without waiting.
  EXPECT_FALSE(s.mouse(6, 6)) << "motion without a button";
  ASSERT_TRUE(s.type(setting("set $mmove 2")));
  // The position must differ from the last one, since libvterm reports no motion for a pointer
  // that stays in its cell.
  EXPECT_TRUE(s.mouse(9, 9)) << "all motion";
  ASSERT_TRUE(s.type(setting("set $mmove 0")));
  EXPECT_TRUE(sent_after(s, "set $mmove 0", "\x1b[?1003l\x1b[?1002l"));
}

TEST(Mouse, ControlWithAClickIsAKeyOfItsOwn) {
  PtySession s(numbered());
  ASSERT_TRUE(s.started()) << s.output();
  ASSERT_TRUE(s.mouse(4, 4, LEFT, DOWN, VTERM_MOD_CTRL));
  EXPECT_TRUE(s.wait_for_text("[Key not bound]")) << s.screen();  // MS^a
  // The point is still on the first line: the click with Control did not also act as a plain
  // click.
  EXPECT_EQ(s.cursor_row(), 0);
}

}  // namespace
