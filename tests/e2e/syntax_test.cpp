// Code in colour on a real terminal: a C file, a shell script and a Python file show their
// keywords, strings, comments and types in the default colours, read from the cells.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/pty_session.h"

namespace {

// The terminal's colours: its own for the window, and the defaults of the captures.
constexpr int OWN = -1, RED = 1, GREEN = 2, BLUE = 4, MAGENTA = 5, CYAN = 6;
constexpr int KEYWORD = MAGENTA, STRING = GREEN, COMMENT = CYAN, TYPE = BLUE, NUMBER = RED;

struct Cell {
  int row, col, fore;
};

struct FileCase {
  const char* name;
  const char* text;
  std::vector<Cell> cells;
};

TEST(Syntax, EachLanguageShowsItsDefaultColours) {
  const FileCase cases[] = {
      {"main.c", "/* sum */\nint main(void) {\n  return \"s\"[0] + 42;\n}\n",
       {{0, 0, COMMENT}, {0, 8, COMMENT}, {1, 0, TYPE}, {1, 2, TYPE}, {1, 4, OWN}, {1, 9, TYPE}, {2, 2, KEYWORD},
        {2, 9, STRING}, {2, 11, STRING}, {2, 12, OWN}, {2, 19, NUMBER}}},
      {"build", "#!/bin/sh\n# build it\nif [ -n \"$1\" ]; then exit 1; fi\n",
       {{1, 0, COMMENT}, {1, 9, COMMENT}, {2, 0, KEYWORD}, {2, 8, STRING}, {2, 16, KEYWORD}, {2, 30, KEYWORD}}},
      {"tool.py", "class T:\n    def f(self): return 'x'  # note\n",
       {{0, 0, KEYWORD}, {1, 4, KEYWORD}, {1, 17, KEYWORD}, {1, 24, STRING}, {1, 29, COMMENT}, {1, 34, COMMENT}}},
  };
  for (const FileCase& c : cases) {
    PtyOptions o;
    o.files = {{c.name, c.text}};
    o.args = {c.name};
    PtySession s(o);
    ASSERT_TRUE(s.started()) << s.output();
    for (const Cell& cell : c.cells)
      EXPECT_EQ(s.fore_at(cell.row, cell.col), cell.fore)
          << c.name << " row " << cell.row << " col " << cell.col << "\n" << s.screen();
  }
}

TEST(Syntax, ATerminalWithoutColoursShowsTheTextAsEver) {
  PtyOptions o;
  o.term = "vt100";
  o.files = {{"main.c", "int main(void) { return 0; }\n"}};
  o.args = {"main.c"};
  PtySession s(o);
  ASSERT_TRUE(s.started()) << s.output();
  ASSERT_EQ(s.row(0).substr(0, 8), "int main") << s.screen();
  for (int col = 0; col < 28; ++col) EXPECT_EQ(s.fore_at(0, col), OWN) << col;
  EXPECT_EQ(s.output().find("\x1b[3"), std::string::npos);  // no colour was ever sent
}

// A comment over several rows is sent in its colour once; what is written after a row,
// such as a message, is in the terminal's own colour again.
TEST(Syntax, AColourHeldAcrossRowsEndsBeforeTheMessageLine) {
  PtyOptions o;
  o.files = {{"main.c", "/* one\n   two\n   three */\nint x;\n"}};
  o.args = {"main.c"};
  PtySession s(o);
  ASSERT_TRUE(s.started()) << s.output();
  for (int row : {0, 1, 2}) EXPECT_EQ(s.fore_at(row, 3), COMMENT) << row << "\n" << s.screen();
  EXPECT_EQ(s.fore_at(3, 0), TYPE);
  ASSERT_TRUE(s.type("\x0e\x05 x"));  // the end of "two", in the comment
  ASSERT_TRUE(s.type("y"));            // now that row alone is written
  ASSERT_TRUE(s.type("\x1b "));
  ASSERT_TRUE(s.wait_for_text("[Mark 0 set]")) << s.screen();
  int last = o.rows - 1;
  EXPECT_EQ(s.row(last).substr(0, 12), "[Mark 0 set]");
  for (int col = 0; col < 12; ++col) EXPECT_EQ(s.fore_at(last, col), OWN) << col << "\n" << s.screen();
  EXPECT_EQ(s.output().find("\x1b[39;49m"), std::string::npos) << "the foreground alone goes back";
}

}  // namespace
