// The keys of an xterm arrive as the key codes their commands are bound to.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "e2e/pty_session.h"

namespace {

// A thousand numbered lines let a test tell from the text of a row alone which part of the file
// the window shows after a jump.
PtyOptions big_file() {
  std::string text;
  for (int i = 1; i <= 1000; ++i) text += "line " + std::to_string(i) + "\n";
  PtyOptions o;
  o.files = {{"big.txt", text}};
  o.args = {"big.txt"};
  return o;
}

// Rows are compared over all 80 columns, so leftover text to the right fails the test too. The
// text must not be longer than 80: the subtraction is unsigned and would wrap.
std::string padded(const std::string& s) { return s + std::string(80 - s.size(), ' '); }

struct KeyStep {
  const char* name;
  const char* keys;  // as xterm sends them in keypad transmit mode
  int row, col;      // cursor afterwards
  int text_row;
  const char* text;  // the whole of text_row
};

TEST(Keys, CursorAndPageKeysMove) {
  PtySession s(big_file());
  ASSERT_TRUE(s.started()) << s.output();
  const KeyStep steps[] = {
      {"Down: next-line", "\x1bOB", 1, 0, 1, "line 2"},
      {"Right: forward-character", "\x1bOC", 1, 1, 1, "line 2"},
      {"Left: backward-character", "\x1bOD", 1, 0, 1, "line 2"},
      {"Up: previous-line", "\x1bOA", 0, 0, 0, "line 1"},
      // 22 text rows less an overlap of 2.
      {"PageDown: next-page", "\x1b[6~", 0, 0, 0, "line 21"},
      {"PageUp: previous-page", "\x1b[5~", 0, 0, 0, "line 1"},
      {"Home: beginning-of-file", "\x1bOB\x1bOB\x1bOH", 0, 0, 0, "line 1"},
  };
  for (const KeyStep& k : steps) {
    ASSERT_TRUE(s.type(k.keys)) << k.name;
    EXPECT_EQ(s.cursor_row(), k.row) << k.name << "\n" << s.screen();
    EXPECT_EQ(s.cursor_col(), k.col) << k.name;
    EXPECT_EQ(s.row(k.text_row), padded(k.text)) << k.name << "\n" << s.screen();
  }

  // End: end-of-file, past the last line.
  ASSERT_TRUE(s.type("\x1bOF"));
  int r = s.cursor_row();
  ASSERT_GT(r, 0) << s.screen();
  EXPECT_EQ(s.row(r - 1), padded("line 1000")) << s.screen();
  EXPECT_EQ(s.cursor_col(), 0);
}

TEST(Keys, LoneEscapeIsMetaAfterTheSequenceWait) {
  PtySession s(big_file());
  ASSERT_TRUE(s.started()) << s.output();
  auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(s.type("\x1b"));
  auto waited = std::chrono::steady_clock::now() - start;
  // type() returns only when the editor reports itself idle again, so the time measured around it
  // includes the wait for the rest of a sequence.
  EXPECT_GE(waited, std::chrono::milliseconds(45)) << "ESC begins the key sequences: it waits $escwait for more";
  ASSERT_TRUE(s.type(">"));  // M-> end-of-file
  int r = s.cursor_row();
  ASSERT_GT(r, 0) << s.screen();
  EXPECT_EQ(s.row(r - 1), padded("line 1000")) << s.screen();

  ASSERT_TRUE(s.type("\x1b<"));  // M-< typed quickly: no sequence starts ESC <
  EXPECT_EQ(s.cursor_row(), 0);
  EXPECT_EQ(s.row(0), padded("line 1")) << s.screen();
}

TEST(Keys, TheSequenceWaitIsASetting) {
  PtyOptions o = big_file();
  // The setting goes in front of the file name already in args. The limit below is 390, which
  // leaves 10 ms of slack under the 400 set here.
  o.args.insert(o.args.begin(), {"-i$escwait", "400"});
  PtySession s(o);
  ASSERT_TRUE(s.started()) << s.output();
  auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(s.type("\x1b"));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(390));
  ASSERT_TRUE(s.type(">"));  // still the meta prefix: M-> end-of-file
  EXPECT_GT(s.cursor_row(), 0) << s.screen();
}

TEST(Keys, UnknownSequenceIsOneUnboundKey) {
  PtySession s(big_file());
  ASSERT_TRUE(s.started()) << s.output();
  ASSERT_TRUE(s.type("\x1b[9~"));
  // last_frame() holds only what was written between the last two idle markers, so the bell found
  // there belongs to this key.
  EXPECT_NE(s.last_frame().find('\a'), std::string::npos) << "the bell for the unbound key";
  EXPECT_TRUE(s.wait_for_text("[Key not bound]")) << s.screen();
  EXPECT_EQ(s.row(0), padded("line 1")) << "nothing of it typed\n" << s.screen();
  EXPECT_EQ(s.cursor_col(), 0);
}

}  // namespace
