// Editing a new file on an xterm, and leaving the editor.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "e2e/pty_session.h"

namespace {

// The bytes with every cursor address (ESC [ row ; col H) replaced by "#".
std::string moves_marked(const std::string& bytes) {
  std::string out;
  for (size_t i = 0; i < bytes.size();) {
    // Two bytes past ESC [, where the row and column digits begin. The compare matches just when
    // both bytes exist, so j never starts beyond the end of the input. "ESC [ 1 ; 4 H c" becomes
    // "#c".
    size_t j = i + 2;
    if (bytes.compare(i, 2, "\x1b[") == 0) {
      while (j < bytes.size() && (std::isdigit(static_cast<unsigned char>(bytes[j])) || bytes[j] == ';')) ++j;
      if (j < bytes.size() && bytes[j] == 'H') {
        out += '#';
        i = j + 1;
        continue;
      }
    }
    // Any other sequence is copied from its ESC on, byte by byte, so an unexpected attribute or
    // erase stays visible in the result.
    out += bytes[i++];
  }
  return out;
}

PtyOptions new_notes() {
  PtyOptions o;
  o.args = {"notes.txt"};
  return o;
}

TEST(Editing, NewFileScreen) {
  PtySession s(new_notes());
  ASSERT_TRUE(s.started()) << s.output();
  EXPECT_EQ(s.row(23).substr(0, 11), "[New file] ") << s.screen();

  // head is 56 characters long, so 24 more "=" fill the 80 columns.
  const std::string head = "==== LoomWriter 4.00 () == notes.txt == File: notes.txt ";
  EXPECT_EQ(s.row(22), head + std::string(80 - head.size(), '=')) << s.screen();
  for (int c = 0; c < 80; ++c) ASSERT_TRUE(s.reverse_at(22, c)) << "mode line column " << c;
  EXPECT_FALSE(s.reverse_at(0, 0));
  EXPECT_EQ(s.cursor_row(), 0);
  EXPECT_EQ(s.cursor_col(), 0);

  ASSERT_TRUE(s.type("a"));
  EXPECT_EQ(s.row(0).substr(0, 2), "a ") << s.screen();
  EXPECT_EQ(s.cursor_col(), 1);
  EXPECT_EQ(s.row(22).substr(0, 5), "=*== ") << "changed\n" << s.screen();
  EXPECT_EQ(s.row(23), std::string(80, ' ')) << "the message went with the key\n" << s.screen();
}

TEST(Editing, TypingAtTheEndOfALineSendsLittle) {
  PtySession s(new_notes());
  ASSERT_TRUE(s.started()) << s.output();
  // These keys take the "[New file]" message away and put the changed mark in the mode line, so
  // the frame for "c" has neither to redraw.
  ASSERT_TRUE(s.type("ab"));
  ASSERT_TRUE(s.type("c"));
  // The character, and at most one cursor address before or after it.
  std::string frame = moves_marked(s.last_frame());
  EXPECT_TRUE(frame == "c" || frame == "#c" || frame == "c#") << "sent: " << s.last_frame();
  EXPECT_EQ(s.row(0).substr(0, 4), "abc ");
  EXPECT_EQ(s.cursor_col(), 3);
}

TEST(Editing, LeavingWithChangesAsksAndExitsWithTheArgument) {
  PtySession s(new_notes());
  ASSERT_TRUE(s.started()) << s.output();
  ASSERT_TRUE(s.type("x"));
  ASSERT_TRUE(s.type("\x18\x03"));
  EXPECT_EQ(s.row(23).substr(0, 44), "Modified buffers exist. Leave anyway [y/n]? ") << s.screen();
  ASSERT_TRUE(s.type("n"));
  EXPECT_FALSE(s.exited());
  EXPECT_EQ(s.row(0).substr(0, 2), "x ");

  // The literal is split because "\x153" would read the 3 as one more hex digit. The result of
  // type() is not asserted: the editor exits instead of becoming idle again, and wait_exit()
  // checks that.
  s.type("\x15" "3\x18\x03");  // ^U 3 ^X^C: no question with an argument
  ASSERT_TRUE(s.wait_exit()) << s.screen();
  EXPECT_EQ(s.exit_status(), 3);
  EXPECT_NE(s.output().rfind("\x1b[?1l\x1b>"), std::string::npos) << "keypad transmit turned off";
  EXPECT_TRUE(s.tty_cooked()) << "the terminal is back in cooked mode";
}

TEST(Editing, InputThatClosesEndsTheEditor) {
  PtyOptions o;
  o.separate_input = true;
  PtySession s(o);
  ASSERT_TRUE(s.started()) << s.output();
  // Just the input terminal closes. The output terminal stays open, so the error message can still
  // be read.
  s.hang_up_input();
  ASSERT_TRUE(s.wait_exit());
  EXPECT_EQ(s.exit_status(), 1);
  EXPECT_NE(s.output().find("** Horrible read error occured **"), std::string::npos) << s.output();
}

}  // namespace
