// C mode as typed through the command loop (braces, "#", the fence display) and
// goto-matching-fence.
#include "commands/cmode.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "base/globals.h"
#include "platform/terminal.h"
#include "support/case_name.h"
#include "support/editor_harness.h"
#include "text/line.h"
#include "text/window.h"

namespace {

const std::string ESC = "\x1b";
// Typed before digits, this gives the next key a count, as in two braces for "2}".
const std::string CU = "\x15";  // ^U
const std::string GOTO_FENCE = ESC + "\x06";  // M-^F

// Unlike a replacement, modes is added to whatever modes the buffer already has; hardtab becomes
// the global tab size for the case.
struct TypingCase {
  const char* name;
  std::string start;  // "|" marks the point
  std::string keys;
  std::string expected;
  int hardtab = 8;
  int modes = MODE_CMODE;
};

void PrintTo(const TypingCase& c, std::ostream* os) { *os << c.name; }

class CmodeTyping : public ::testing::TestWithParam<TypingCase> {};

TEST_P(CmodeTyping, LaysOutTheTypedCharacter) {
  const TypingCase& c = GetParam();
  EditorHarness ed;
  EditorHarness::set_text(c.start);
  curbp->modes |= c.modes;
  // This must be set before the keys are typed, because the brace layout depends on it: an indent
  // of 12 becomes one tab and four spaces at size 8, but twelve spaces at size 0.
  tabsize = c.hardtab;
  ed.type(c.keys);
  EXPECT_EQ(EditorHarness::text_with_point(), c.expected);
}

// A brace typed after nothing but blanks has those blanks rebuilt to line up with its opening
// brace, skipping nested pairs. Text before it, or the lack of a match, leaves the blanks as they
// are.
INSTANTIATE_TEST_SUITE_P(
    ClosingBrace, CmodeTyping,
    ::testing::Values(
        TypingCase{"AlignsWithATabAndSpaces", "            {\n\t\t|", "}", "            {\n\t    }|"},
        TypingCase{"AlignsWithSpacesAloneWithoutATabSize", "            {\n|", "}",
                   "            {\n            }|", 0},
        TypingCase{"SpacesWhereNoWholeTabFits", "        {\n  |", "}", "        {\n        }|"},
        TypingCase{"SkipsNestedPairs", "{\n  {\n  }\n    |", "}", "{\n  {\n  }\n}|"},
        TypingCase{"FirstOnItsLine", "    x\n{\n    |", "}", "    x\n{\n}|"},
        TypingCase{"FirstInTheBuffer", "{\n    |", "}", "{\n}|"},
        TypingCase{"AfterTextGoesInPlainly", "  {\n  x|", "}", "  {\n  x}|"},
        TypingCase{"UnmatchedGoesInWhereItIs", "x\n    |", "}", "x\n    }|"},
        TypingCase{"WithACount", "  {\n\t|", CU + "2}", "  {\n  }}|"},
        TypingCase{"OverwritingToo", "  {\n\t|x", "}", "  {\n  }|", 8, MODE_CMODE | MODE_OVER},
        TypingCase{"OutsideCmodePlain", "  {\n\t|", "}", "  {\n\t}|", 8, 0}),
    CaseName());

// After blanks alone, "#" removes them and goes in once even with a count of 3. After text it is
// an ordinary character.
INSTANTIATE_TEST_SUITE_P(
    Pound, CmodeTyping,
    ::testing::Values(TypingCase{"AfterBlanksToColumnZero", "x\n  \t |", "#", "x\n#|"},
                      TypingCase{"OnceWhateverTheCount", "    |", CU + "3#", "#|"},
                      TypingCase{"AfterTextInPlace", "  x|", "#", "  x#|"},
                      TypingCase{"OutsideCmodePlain", "    |", "#", "    #|", 8, 0}),
    CaseName());

// The point ends up in front of the matching fence, in either direction and across lines, and does
// not move when there is no match.
INSTANTIATE_TEST_SUITE_P(
    GotoMatchingFence, CmodeTyping,
    ::testing::Values(TypingCase{"ForwardOverANestedPair", "|(a (b) c) d", GOTO_FENCE, "(a (b) c|) d"},
                      TypingCase{"BackwardToTheFirstCharacter", "(a (b) c|)", GOTO_FENCE, "|(a (b) c)"},
                      TypingCase{"BracesAcrossLines", "|{\n  [x]\n}", GOTO_FENCE, "{\n  [x]\n|}"},
                      TypingCase{"BracketsToTheLastCharacter", "|[\nx]", GOTO_FENCE, "[\nx|]"},
                      TypingCase{"OnALetterStays", "a|bc", GOTO_FENCE, "a|bc"},
                      TypingCase{"WithoutAMatchStays", "x |(a (b)", GOTO_FENCE, "x |(a (b)"}),
    CaseName());

TEST(GotoMatchingFence, RingsTheBellAndFailsWithoutAMatch) {
  EditorHarness ed;
  // The four texts cover a letter, an opening fence without a partner, a closing one without a
  // partner, and the end of the buffer.
  for (const char* text : {"a|bc", "|(ab", "ab|]", "ab|"}) {
    EditorHarness::set_text(text);
    // The harness counts bells from its start, so each text is judged by the increase.
    int bells = ed.bells();
    EXPECT_EQ(getfence(FALSE, 1), FALSE) << text;
    EXPECT_EQ(ed.bells(), bells + 1) << text;
    EXPECT_EQ(EditorHarness::text_with_point(), text);
  }
  EditorHarness::set_text("|(ab)");
  EXPECT_EQ(getfence(FALSE, 1), TRUE);
  // Moving the point has to leave a move request on the window for the display to act on.
  EXPECT_EQ(curwp->update_flags & WIN_MOVE, WIN_MOVE);
}

// Where the cursor was sent while the editor ran, recorded behind the test terminal.
std::vector<std::pair<int, int>> cursor_moves;
// The replacement is a plain function pointer and cannot capture anything, so the real move
// function and the record are kept at namespace scope.
void (*terminal_move)(int, int);

// Each call must be paired with putting terminal_move back into term.op_move. A second call
// without that would save the recorder as its own target, and the next move would recurse without
// end.
void record_moves() {
  cursor_moves.clear();
  terminal_move = term.op_move;
  term.op_move = [](int row, int col) {
    cursor_moves.emplace_back(row, col);
    terminal_move(row, col);
  };
}

// Rows and columns count from 0, so (1, 2) is the third column of the second row.
bool cursor_visited(int row, int col) {
  for (const auto& [r, c] : cursor_moves)
    if (r == row && c == col) return true;
  return false;
}

// Under UTF-8 the fence scans step over whole characters, never stopping inside one, and
// the fence display rests the cursor by display columns.
TEST(GotoMatchingFence, StepsOverWholeCharactersUnderUtf8) {
  HarnessOptions options;
  options.utf8 = true;
  EditorHarness ed(options);
  // The literal is split before "e" because that letter is a hex digit and would otherwise be read
  // as part of the \x80 escape.
  const std::string inside = "\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80" "e\xCC\x81";  // é 中 😀 e+mark
  EditorHarness::set_text("|(" + inside + ")");
  ed.type(GOTO_FENCE);
  EXPECT_EQ(EditorHarness::text_with_point(), "(" + inside + "|)");
  ed.type(GOTO_FENCE);
  EXPECT_EQ(EditorHarness::text_with_point(), "|(" + inside + ")");
  EditorHarness::set_text("x\n  (" + inside + "|");
  curbp->modes |= MODE_CMODE;
  record_moves();
  ed.type(")");
  EXPECT_TRUE(cursor_visited(1, 2));
  EXPECT_EQ(EditorHarness::text_with_point(), "x\n  (" + inside + ")|");
  // The terms are the two blanks, the opening fence, the four characters at 1, 2, 2 and 1 columns,
  // and the closing fence: column 10, well below the byte count.
  EXPECT_EQ(ed.cursor_col(), 2 + 1 + 1 + 2 + 2 + 1 + 1);
  term.op_move = terminal_move;
}

TEST(FenceDisplay, RestsTheCursorOnTheVisibleOpeningFence) {
  EditorHarness ed;
  EditorHarness::set_text("x\n  (ab|");
  curbp->modes |= MODE_CMODE;
  // This key gets the text drawn before recording starts, so the recorded moves belong to the
  // closing fence.
  ed.type("c");
  record_moves();
  ed.type(")");
  EXPECT_TRUE(cursor_visited(1, 2));
  EXPECT_EQ(EditorHarness::text_with_point(), "x\n  (abc)|");
  EXPECT_EQ(ed.cursor_row(), 1);
  EXPECT_EQ(ed.cursor_col(), 7);
  term.op_move = terminal_move;
}

TEST(FenceDisplay, EndsWhenTheNextKeyIsTyped) {
  EditorHarness ed;
  EditorHarness::set_text("(ab|");
  curbp->modes |= MODE_CMODE;
  // With this pause the test finishes only if the waiting "c" cuts the display short. The short
  // value is put back below because term is shared with other tests.
  term.fence_pause = 2000000000;  // far longer than anyone waits
  ed.type(")c");
  EXPECT_EQ(EditorHarness::text_with_point(), "(ab)c|");
  term.fence_pause = 10;
}

TEST(FenceDisplay, ShowsNothingForAFenceScrolledOutOfView) {
  EditorHarness ed;
  std::string text = "  (\n";
  for (int i = 0; i < 60; ++i) text += "line\n";
  EditorHarness::set_text(text + "ab|");
  curbp->modes |= MODE_CMODE;
  ed.type("c");  // the window follows the point to the end
  // The case means something only if the window has scrolled away from the first line, which holds
  // the opening fence.
  ASSERT_NE(curwp->top_line, curbp->first());
  record_moves();
  ed.type(")");
  // The hidden fence is in column 2, so a move to that column above the cursor's row would mean it
  // had been shown. Moves on the cursor's own row are allowed.
  for (const auto& [r, c] : cursor_moves) EXPECT_FALSE(c == 2 && r < ed.cursor_row()) << r << "," << c;
  EXPECT_EQ(EditorHarness::text_with_point(), text + "abc)|");
  term.op_move = terminal_move;
}

TEST(FenceDisplay, IsNotCalledOutsideCmode) {
  EditorHarness ed;
  EditorHarness::set_text("(ab|");
  ed.type("c");
  record_moves();
  ed.type(")");
  // The opening fence is at row 0, column 0, where the fence display would have rested the cursor.
  EXPECT_FALSE(cursor_visited(0, 0));
  term.op_move = terminal_move;
}

}  // namespace
