// Scrolling with the terminal: a terminal that can scroll a region shows exactly the
// screens of one that cannot, while the rows that stay are not written again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/globals.h"
#include "display/display.h"
#include "support/editor_harness.h"

namespace {

const std::string CX = "\x18";

std::string numbered(int count) {
  std::string text;
  // Lines unlike their neighbours, so that a row written over another costs its length.
  for (int i = 1; i <= count; ++i)
    text += (i > 1 ? "\n" : "") + std::string(i * 7 % 23, ' ') + std::to_string(i) + std::string(i * 11 % 37, 'a' + i % 26);
  return text;
}

// Lines of non-ASCII characters that differ only in which character they repeat.
std::string characters(int count) {
  const char* const shapes[] = {"\u00e9", "\u00fc", "\u0436", "\u03bb", "\u4e2d"};
  std::string text;
  for (int i = 1; i <= count; ++i) {
    if (i > 1) text += "\n";
    for (int k = 0; k < 10; ++k) text += shapes[i % 5];
  }
  return text;
}

struct Step {
  const char* name;
  std::string keys;
};

// Every step of the walk below: scrolls of one line and of a page in both directions,
// in the upper and the lower of two windows, with colours and a highlighted region.
const std::vector<Step>& walk() {
  static const std::vector<Step> steps = {
      {"one line down", CX + "\x0e"},
      {"three lines down", "\x15" "3" + CX + "\x0e"},
      {"one line up", CX + "\x10"},
      {"page down", "\x16"},
      {"page up", "\x1a"},
      {"past the bottom, smooth", "\x1b" "x" "set\r$sscroll\rTRUE\r" + std::string(25, '\x0e')},
      {"split", CX + "2"},
      {"lower window down", CX + "o" + CX + "\x0e"},
      {"lower window page", "\x16"},
      {"colours", "\x1b" "x" "set\r$cwcolor\r4\r" + CX + "\x0e"},
      {"mark and move", "\x1b" " " + std::string(3, '\x0e') + CX + "\x0e"},
      {"upper window", CX + "p" + CX + "\x0e" "\x16"},
  };
  return steps;
}

// The screen after each step, with reverse video and colours marked, and the bytes sent.
struct WalkRun {
  std::vector<std::string> screens;
  std::vector<size_t> sent;
  int scrolls = 0;
};

std::string screen_of(const EditorHarness& ed, int rows, int cols) {
  std::string all;
  for (int r = 0; r < rows; ++r) {
    all += ed.row(r) + "|";
    for (int c = 0; c < cols; ++c)
      all += ed.reverse_at(r, c) ? 'R' : static_cast<char>('0' + ed.fore_at(r, c) * 8 + ed.back_at(r, c) % 8);
    all += "\n";
  }
  return all + "cursor " + std::to_string(ed.cursor_row()) + "," + std::to_string(ed.cursor_col());
}

WalkRun run_walk(bool scroll, bool utf8 = false) {
  HarnessOptions o;
  o.scroll = scroll;
  o.utf8 = utf8;
  EditorHarness ed(o);
  EditorHarness::set_text("|" + (utf8 ? characters(200) : numbered(200)));
  ed.type("\x0c");  // a first full drawing
  WalkRun run;
  for (const Step& s : walk()) {
    ed.clear_sent();
    ed.type(s.keys);
    run.screens.push_back(screen_of(ed, o.rows, o.cols));
    run.sent.push_back(ed.sent_chars().size());
    run.scrolls += ed.sent_scrolls();
  }
  return run;
}

TEST(Scroll, TheSameScreensWithAndWithoutTheTerminalScrolling) {
  WalkRun plain = run_walk(false);
  WalkRun scrolled = run_walk(true);
  EXPECT_EQ(plain.scrolls, 0);
  EXPECT_GT(scrolled.scrolls, 5);
  for (size_t i = 0; i < walk().size(); ++i)
    EXPECT_EQ(scrolled.screens[i], plain.screens[i]) << "after " << walk()[i].name;
  // One line down writes one row instead of the whole window.
  EXPECT_LT(scrolled.sent[0], 80u) << plain.sent[0];
  EXPECT_GT(plain.sent[0], 500u);
}

TEST(Scroll, RowsOfWideAndAccentedCharactersScrollAsTheyAreShown) {
  WalkRun plain = run_walk(false, true);
  WalkRun scrolled = run_walk(true, true);
  EXPECT_GT(scrolled.scrolls, 0);
  for (size_t i = 0; i < walk().size(); ++i)
    EXPECT_EQ(scrolled.screens[i], plain.screens[i]) << "after " << walk()[i].name;
}

}  // namespace
