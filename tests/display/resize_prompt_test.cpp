// A resize while a prompt, a question or a key wait is open redraws its line whole: the
// prompt and the answer so far, and nothing of the line before.
#include <gtest/gtest.h>

#include <string>

#include "base/globals.h"
#include "support/editor_harness.h"

namespace {

TEST(ResizeWithAPromptOpen, TheLineIsDrawnAgainAsItWas) {
  const struct {
    const char* name;
    const char* keys;  // ^X= first leaves a long message behind the prompt
    const char* shown;
  } cases[] = {
      {"search", "\x18=\x13" "abc", "Search <META>: abc"},
      {"reverse search with a default", "\x13" "lo\x1b\x18=\x12" "x", "Reverse search [lo]<META>: x"},
      {"incremental search", "\x18=\x18s" "lo", "ISearch: <META>: lo"},
      {"named command", "\x18=\x1bxins", ": ins"},
      {"a question", "\x18=\x18k", "Kill buffer[main]:"},
      {"describe-key's wait", "\x18=\x18?", ": describe-key"},
  };
  for (const auto& c : cases) {
    for (int rows : {15, 40}) {
      EditorHarness ed;
      EditorHarness::set_text("hello world\nhello again\n");
      ed.type(c.keys);
      ASSERT_EQ(ed.message(), c.shown) << c.name;
      int row = ed.cursor_row(), col = ed.cursor_col();
      ed.resize(rows, 70);
      EXPECT_EQ(ed.message(), c.shown) << c.name << " at " << rows << " rows\n" << ed.rows_text();
      EXPECT_EQ(ed.cursor_row(), row == 23 ? rows - 1 : row) << c.name;
      EXPECT_EQ(ed.cursor_col(), col) << c.name;
      ed.type("\x07");  // the prompt ends, and with it what it changed (the pause of mouse motion)
    }
  }
}

TEST(ResizeWithAPromptOpen, TheAnswerGoesOnAfterIt) {
  EditorHarness ed;
  EditorHarness::set_text("one abcd two\n");
  ed.type("\x18=\x13" "ab");
  ed.resize(30, 60);
  ed.type("c");
  EXPECT_EQ(ed.message(), "Search <META>: abc");
  ed.resize(24, 80);
  ed.type("\x7f" "cd\x1b");
  EXPECT_EQ(EditorHarness::text_with_point(), "one abcd| two\n");
}

// Typed while the terminal is too small to show anything, the answer still shows once it
// grows again, the cursor after it; nothing reaches the tiny terminal meanwhile.
TEST(ResizeWithAPromptOpen, WhatWasTypedWhileTooSmallShowsAfterIt) {
  const struct {
    bool utf8;
    const char* letter;  // the answer's third character
  } cases[] = {{false, "c"}, {true, "\xc3\xa9"}};
  for (const auto& c : cases) {
    HarnessOptions options;
    options.utf8 = c.utf8;
    EditorHarness ed(options);
    std::string answer = std::string("ab") + c.letter;
    EditorHarness::set_text("one " + answer + " two\n");
    ed.type("\x13" "a");
    ed.resize(2, 20);
    ASSERT_EQ(ed.row(0).substr(0, 19), "[Terminal too small");
    ed.clear_sent();
    ed.type(std::string("b") + c.letter + "x\x7f");
    EXPECT_EQ(ed.sent_chars(), "") << answer;
    ed.resize(24, 80);
    EXPECT_EQ(ed.message(), "Search <META>: " + answer) << ed.rows_text();
    EXPECT_EQ(ed.cursor_row(), 23) << answer;
    EXPECT_EQ(ed.cursor_col(), 18) << answer;
    ed.type("\x1b");
    EXPECT_EQ(EditorHarness::text_with_point(), "one " + answer + "| two\n");
  }
}

// The kept message is the prompt as written, not the rest of a longer one before it.
TEST(ResizeWithAPromptOpen, TheKeptMessageIsThePrompt) {
  EditorHarness ed;
  ed.type("\x18=\x13");
  EXPECT_STREQ(lastmesg, "Search <META>: ");
  ed.type("\x07");
}

}  // namespace
