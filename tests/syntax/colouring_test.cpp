// Syntax colours as the editor shows them: files read with their language, the settings
// and the command that change the colours, and the screen kept right while typing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/globals.h"
#include "display/display_fixture.h"
#include "dispatch/macro/cmdline.h"
#include "platform/terminal.h"
#include "support/editor_harness.h"
#include "syntax/captures.h"
#include "syntax/highlight.h"
#include "text/window.h"

using namespace display_test;

namespace {

constexpr int WINDOW_FORE = 7;

TEST(Grammars, EveryBuiltInQueryLoads) {
  const char* failure = "";
  EXPECT_TRUE(syntax_queries_load(&failure)) << failure;
}

// A terminal with colours; the settings start afresh with each editor.
class Colouring : public ::testing::Test {
 protected:
  void SetUp() override { colorexist = true; }
  void TearDown() override { colorexist = false; }
  // The editor on a file of that name and text.
  std::unique_ptr<EditorHarness> open(const std::string& name, const std::string& text) {
    auto ed = std::make_unique<EditorHarness>(HarnessOptions{.args = {temp_file(name, text)}});
    redraw(*ed);
    return ed;
  }
};

struct Shown {
  int row, col;
  const char* capture;  // nullptr: the window's own colour
};

struct FileCase {
  const char* file;
  const char* text;
  std::vector<Shown> cells;
};

TEST_F(Colouring, KeywordsStringsCommentsAndTypesOfEachLanguage) {
  const FileCase cases[] = {
      {"main.c", "/* c */\nint main(void) {\n  return \"s\";\n}\n",
       {{0, 0, "comment"}, {0, 6, "comment"}, {1, 0, "type"}, {1, 4, nullptr}, {2, 2, "keyword"}, {2, 9, "string"},
        {2, 12, nullptr}}},
      {"setup", "#!/bin/sh\nif true; then echo \"hi\"; fi # c\n",
       {{1, 0, "keyword"}, {1, 19, "string"}, {1, 30, "comment"}}},
      {"tool.py", "def f(x):\n    return 'x'  # c\n", {{0, 0, "keyword"}, {1, 4, "keyword"}, {1, 11, "string"}, {1, 16, "comment"}}},
  };
  for (const FileCase& c : cases) {
    auto ed = open(c.file, c.text);
    for (const Shown& s : c.cells) {
      int want = s.capture != nullptr ? capture_colour(s.capture) : WINDOW_FORE;
      EXPECT_EQ(ed->fore_at(s.row, s.col), want) << c.file << " row " << s.row << " col " << s.col << "\n" << ed->rows_text();
    }
  }
}

TEST_F(Colouring, NothingChangesOnATerminalWithoutColours) {
  colorexist = false;
  auto ed = open("main.c", "int main(void) { return 0; }\n");
  for (int col = 0; col < 28; ++col) EXPECT_EQ(ed->fore_at(0, col), WINDOW_FORE) << col;
}

// What is sent for a whole screen: with colouring turned off it is what a buffer without
// a language is sent.
std::string full_redraw(EditorHarness& ed) {
  ed.clear_sent();
  sgarbf = TRUE;
  redraw(ed);
  return ed.sent_chars() + "/" + std::to_string(ed.sent_moves()) + "/" + std::to_string(ed.sent_erase_eols());
}

TEST_F(Colouring, TurnedOffTheScreenIsSentAsWithoutALanguage) {
  auto ed = open("main.c", "#include <x.h>\nint main(void) {\n  return \"s\"; /* c */\n}\n");
  ASSERT_EQ(ed->fore_at(1, 0), capture_colour("type"));
  ASSERT_EQ(docmd("set $syncolor FALSE"), TRUE);
  std::string off = full_redraw(*ed);
  EXPECT_EQ(ed->fore_at(1, 0), WINDOW_FORE);
  ASSERT_EQ(docmd("set $syntax \"\""), TRUE);
  ASSERT_EQ(docmd("set $syncolor TRUE"), TRUE);
  EXPECT_EQ(full_redraw(*ed), off);
}

// The foreground changes a full screen costs beyond the same screen uncoloured.
int colour_changes(EditorHarness& ed) {
  auto count = [&ed] {
    ed.clear_sent();
    sgarbf = TRUE;
    redraw(ed);
    return ed.sent_fore_changes();
  };
  int coloured = count();
  EXPECT_EQ(docmd("set $syncolor FALSE"), TRUE);
  int plain = count();
  EXPECT_EQ(docmd("set $syncolor TRUE"), TRUE);
  return coloured - plain;
}

TEST_F(Colouring, AColourIsKeptAcrossRowsAndChangedWithoutGoingBackBetween) {
  struct Case {
    const char* text;
    int changes;
  } cases[] = {
      {"/* one\n   two\n   three */\n", 2},  // set once, back once at the end
      {"int x;\n", 2},                          // the type, then the window's colour for "x;"
      {"/* a */ int\n", 3},                     // comment to type directly, then back
      {"/* a\n */\nint x;\n", 3},              // the comment runs into the next row's type
      // Blanks show no foreground: they keep the colour set before them, so a run of
      // keywords and the indentation in front of it cost one change.
      {"  const  struct\ts *p;\n", 3},
      {"/* a */  /* b */\n", 2},
  };
  for (const Case& c : cases) {
    auto ed = open("main.c", c.text);
    EXPECT_EQ(colour_changes(*ed), c.changes) << c.text;
  }
}

// A row whose only change is the colour of its blanks looks the same: it is not sent.
TEST_F(Colouring, BlanksRecolouredAloneAreNotRewritten) {
  auto ed = open("main.c", "x\n   \n*/\n");
  ed->clear_sent();
  ed->type("/*");
  EXPECT_EQ(ed->fore_at(2, 0), capture_colour("comment"));  // the row that does change
  EXPECT_EQ(ed->sent_chars().find("  "), std::string::npos) << ed->sent_chars();
}

// Reversed blanks show their foreground as the background: the region, a match and the
// current match keep their cells' exact colours, blanks or not.
TEST_F(Colouring, ReversedBlanksKeepTheirExactColours) {
  auto ed = open("main.c", "int   x; /*   */\n");
  curwp->mark_line[10] = curwp->mark_line[11] = curbp->first();
  curwp->mark_offset[10] = 3;
  curwp->mark_offset[11] = 14;
  redraw(*ed);
  for (int col : {3, 4, 5, 8, 11, 12, 13}) {
    EXPECT_TRUE(ed->reverse_at(0, col)) << col;
    int want = col >= 9 ? capture_colour("comment") : WINDOW_FORE;
    EXPECT_EQ(ed->fore_at(0, col), want) << "column " << col << "\n" << ed->rows_text();
  }
  curwp->mark_line[11] = nullptr;
  ASSERT_EQ(docmd("set $sterm ^M"), TRUE);
  ASSERT_EQ(docmd("beginning-of-file"), TRUE);
  ed->type("\x13" "  \r");
  for (int col : {3, 4}) {
    EXPECT_TRUE(ed->reverse_at(0, col)) << col;
    EXPECT_EQ(ed->fore_at(0, col), 3) << "the current match, column " << col;  // yellow
  }
  for (int col : {11, 12}) {
    EXPECT_TRUE(ed->reverse_at(0, col)) << col;
    EXPECT_EQ(ed->fore_at(0, col), WINDOW_FORE) << "a match in the comment, column " << col;
  }
}

TEST_F(Colouring, TypingAndDeletingACommentsOpeningRecoloursTheLinesItSpans) {
  auto ed = open("main.c", "int a;\nint b; */\nint c;\n");
  ed->type("/*");
  for (int row : {0, 1}) EXPECT_EQ(ed->fore_at(row, 4), capture_colour("comment")) << row;
  EXPECT_EQ(ed->fore_at(2, 0), capture_colour("type"));
  ed->type("\b\b");
  EXPECT_EQ(ed->fore_at(0, 0), capture_colour("type"));
  EXPECT_EQ(ed->fore_at(2, 0), capture_colour("type"));
}

TEST_F(Colouring, TheLanguageVariable) {
  auto ed = open("notes.txt", "int x;\n");
  EXPECT_EQ(ed->fore_at(0, 0), WINDOW_FORE);
  ASSERT_EQ(docmd("set $syntax c"), TRUE);
  redraw(*ed);
  EXPECT_EQ(ed->fore_at(0, 0), capture_colour("type"));
  EXPECT_STREQ(buffer_language(curbp), "c");
  EXPECT_EQ(docmd("set $syntax cobol"), FALSE);
  EXPECT_EQ(ed->message(), "%No such language");
  EXPECT_STREQ(buffer_language(curbp), "c");
}

TEST_F(Colouring, SetSyntaxColorChangesACaptureAndRefusesAnUnknownColour) {
  auto ed = open("main.c", "int x;\n");
  ASSERT_EQ(docmd("set-syntax-color type red"), TRUE);
  redraw(*ed);
  EXPECT_EQ(ed->fore_at(0, 0), 1);
  ASSERT_EQ(docmd("set-syntax-color type none"), TRUE);
  redraw(*ed);
  EXPECT_EQ(ed->fore_at(0, 0), WINDOW_FORE);
  EXPECT_EQ(docmd("set-syntax-color type mauve"), FALSE);
  EXPECT_EQ(ed->message(), "%No such color");
}

TEST_F(Colouring, ABufferOverTheSizeLimitIsNotParsed) {
  auto ed = open("main.c", "int x;\n");
  ASSERT_EQ(docmd("set $synlimit 4"), TRUE);
  redraw(*ed);
  EXPECT_EQ(ed->fore_at(0, 0), WINDOW_FORE);
  ASSERT_EQ(docmd("set $synlimit 100"), TRUE);
  redraw(*ed);
  EXPECT_EQ(ed->fore_at(0, 0), capture_colour("type"));
}

// The size is counted only until it is past the limit: a text cut below it afterwards
// is counted again and coloured.
TEST_F(Colouring, ABufferCutBelowTheSizeLimitIsParsed) {
  std::string comments;
  for (int i = 0; i < 10; ++i) comments += "//\n";
  auto ed = open("main.c", "int x;\n" + comments);
  ASSERT_EQ(docmd("set $synlimit 12"), TRUE);
  redraw(*ed);
  EXPECT_EQ(ed->fore_at(0, 0), WINDOW_FORE);
  ASSERT_EQ(docmd("goto-line 2"), TRUE);
  ASSERT_EQ(docmd("set-mark"), TRUE);
  ASSERT_EQ(docmd("end-of-file"), TRUE);
  ASSERT_EQ(docmd("kill-region"), TRUE);
  redraw(*ed);
  EXPECT_EQ(ed->fore_at(0, 0), capture_colour("type"));
}

}  // namespace
