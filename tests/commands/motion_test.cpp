// Motion and marks through the real command loop, and the column rules.
#include <gtest/gtest.h>

#include <string>

#include "commands/motion.h"
#include "base/bounded.h"
#include "base/globals.h"
#include "support/editor_harness.h"
#include "text/line.h"
#include "text/window.h"

namespace {

const std::string ESC = "\x1b";
// ^U reads the digits after it, with an optional minus, as the argument of the next command: ^U 5
// ^F goes forward five characters.
const std::string CU = "\x15";  // ^U
const std::string CF = "\x06", CB = "\x02", CN = "\x0e", CP = "\x10", CA = "\x01", CE = "\x05";
const std::string CV = "\x16", CZ = "\x1a";
const std::string CTLX = "\x18";

// In expected, a "|" after a final line end stands for the end of the buffer, the position past
// the last line: "abc\n|" comes from a buffer whose only line is abc.
struct MotionCase {
  const char* name;
  std::string start;  // text with "|" at the point; empty for a buffer without lines
  std::string keys;
  std::string expected;
  const char* message = nullptr;  // the message line afterwards; null: not checked
};
void PrintTo(const MotionCase& c, std::ostream* os) { *os << c.name; }


class Motion : public ::testing::TestWithParam<MotionCase> {};

// Leaves the buffer without lines: only the end-of-buffer position.
void make_empty() {
  while (curbp->first() != curbp->header) lfree(curbp->first());
  // With the lines freed, the header is the one line left, so the window's top and point must both
  // refer to it before the next redraw or command.
  curwp->point_line = curwp->top_line = curbp->header;
  curwp->point_offset = 0;
}

TEST_P(Motion, MovesThePoint) {
  EditorHarness ed;
  if (GetParam().start.empty())
    make_empty();
  else
    EditorHarness::set_text(GetParam().start);
  ed.type(GetParam().keys);
  EXPECT_EQ(EditorHarness::text_with_point(), GetParam().expected);
  if (GetParam().message != nullptr) {
    EXPECT_EQ(ed.message(), GetParam().message);
  }
}

// A count too large goes as far as it can: from "a|bc", five forward passes b, c and the line end
// and stops at the end of the buffer. A line end takes one step like a character, so ^U -5 ^B from
// "|abc\nd" ends after the d. The argument's sign turns the direction round.
INSTANTIATE_TEST_SUITE_P(
    Characters, Motion,
    ::testing::Values(
        MotionCase{"BackAtTheStartFails", "|abc", CB, "|abc", ""},
        MotionCase{"ForwardFivePastTheEnd", "a|bc", CU + "5" + CF, "abc\n|"},
        MotionCase{"ForwardAtTheEndFails", "a|bc", ESC + ">" + CF, "abc\n|", ""},
        MotionCase{"ForwardOverALineEnd", "ab|\ncd", CF, "ab\n|cd"},
        MotionCase{"BackOverALineStart", "ab\n|cd", CB, "ab|\ncd"},
        MotionCase{"NegativeForwardGoesBack", "abc|", CU + "-2" + CF, "a|bc"},
        MotionCase{"NegativeBackGoesForward", "|abc\nd", CU + "-5" + CB, "abc\nd|"},
        MotionCase{"BackFromTheEndOfBuffer", "ab", ESC + ">" + CB, "ab|"},
        MotionCase{"BeginningOfLine", "ab\ncd|e", CA, "ab\n|cde"},
        MotionCase{"EndOfLine", "ab\n|cde\nf", CE, "ab\ncde|\nf"},
        MotionCase{"BeginningOfFile", "ab\ncd|e", ESC + "<", "|ab\ncde"},
        MotionCase{"EndOfFile", "a|b\ncde", ESC + ">", "ab\ncde\n|"},
        MotionCase{"EmptyBufferEnds", "", ESC + ">" + ESC + "<", "|"}),
    [](const auto& p) { return std::string(p.param.name); });

// A run of line moves aims at the column where it began, and the point stops before a character
// that would pass it. From column 10, the line "\tabcdef" gives 8 after the tab, 9 after a and 10
// after b; from column 7 the tab would reach 8, so the point stays before it. In
// FailedMoveDropsTheGoal the first ^P carries goal 4 to "xy|", the second fails and forgets it,
// and ^N starts afresh from column 2.
INSTANTIATE_TEST_SUITE_P(
    Lines, Motion,
    ::testing::Values(
        MotionCase{"NextKeepsTheColumn", "ab|cd\nwxyz", CN, "abcd\nwx|yz"},
        MotionCase{"NextOnTheLastLineReachesTheEnd", "ab\ncd|", CN, "ab\ncd\n|"},
        MotionCase{"NextAtTheEndFails", "ab|", CN + CN, "ab\n|", ""},
        MotionCase{"PreviousOnTheFirstLineFails", "ab|c\nd", CP, "ab|c\nd", ""},
        MotionCase{"PreviousPastTheTopStopsOnTheFirstLine", "abc\nd\nef|", CU + "9" + CP, "ab|c\nd\nef"},
        MotionCase{"NextPastTheBottomStopsAtTheEnd", "a|bc\nd", CU + "9" + CN, "abc\nd\n|"},
        MotionCase{"NegativeNextGoesUp", "abc\nd\ne|f", CU + "-2" + CN, "a|bc\nd\nef"},
        MotionCase{"GoalThroughATab", "0123456789|x\n\tabcdef", CN, "0123456789x\n\tab|cdef"},
        MotionCase{"GoalBelowTheTabStop", "0123456|7\n\t", CN, "01234567\n|\t"},
        MotionCase{"GoalAtTheTabStop", "01234567|8\n\t", CN, "012345678\n\t|"},
        MotionCase{"GoalSurvivesAShortLine", "0123456789|x\nab\n0123456789xyz", CN + CN,
                   "0123456789x\nab\n0123456789|xyz"},
        MotionCase{"FailedMoveDropsTheGoal", "xy\nabcd|", CP + CP + CN, "xy\nab|cd"},
        MotionCase{"ControlCharacterIsTwoColumns", "abc|d\n\x01xyz", CN, "abcd\n\x01x|yz"},
        MotionCase{"FunctionKeysMoveToo", "ab|c\nxyz", ESC + "[B" + ESC + "[C", "abc\nxyz|"}),
    [](const auto& p) { return std::string(p.param.name); });

const std::string THREE = "alpha\n beta\ngamma";

// Going forward ends after the last character of a paragraph, and going back ends on the first
// character after the indentation. An indented line opens a paragraph, so in THREE the second step
// passes both beta and gamma. ManyAtTheEndStop relies on the loop ending once there is no further
// paragraph, whatever the count.
INSTANTIATE_TEST_SUITE_P(
    Paragraphs, Motion,
    ::testing::Values(
        MotionCase{"NextStopsBeforeAnIndentedLine", "|" + THREE, ESC + "n", "alpha|\n beta\ngamma"},
        MotionCase{"PreviousStopsOnTheIndentedLine", "alpha\n beta\n|gamma", ESC + "p", "alpha\n |beta\ngamma"},
        MotionCase{"NextTwice", "|" + THREE, CU + "2" + ESC + "n", "alpha\n beta\ngamma|"},
        MotionCase{"NegativeNextGoesBack", "alpha\n beta\n|gamma", CU + "-1" + ESC + "n", "alpha\n |beta\ngamma"},
        MotionCase{"BlankLinesSeparate", "|one\ntwo\n\n\nthree", ESC + "n" + ESC + "n", "one\ntwo\n\n\nthree|"},
        MotionCase{"PreviousFromTheEnd", "one two\n\nthree\nfour\n|", ESC + "p", "one two\n\n|three\nfour\n"},
        MotionCase{"NextFromTheEnd", "one\n\ntwo\n|", ESC + "n", "one\n\ntwo|\n"},
        MotionCase{"PreviousAtTheTopStays", "|one", ESC + "p", "|one"},
        MotionCase{"ManyAtTheEndStop", "one\n\ntwo|", CU + "999999999" + ESC + "n", "one\n\ntwo|"},
        MotionCase{"EmptyBuffer", "", ESC + "n" + ESC + "p", "|"}),
    [](const auto& p) { return std::string(p.param.name); });

INSTANTIATE_TEST_SUITE_P(
    GotoLine, Motion,
    ::testing::Values(
        MotionCase{"Prompted", "|a\nb\nc", ESC + "g3\r", "a\nb\n|c"},
        MotionCase{"Argument", "|a\nb\nc", CU + "2" + ESC + "g", "a\n|b\nc"},
        MotionCase{"Zero", "a\nb|", ESC + "g0\r", "a\nb|", "[Line numbers start at 1]"},
        MotionCase{"Negative", "a\nb|", ESC + "g-4\r", "a\nb|", "[Line numbers start at 1]"},
        MotionCase{"NegativeArgument", "a\nb|", CU + "-4" + ESC + "g", "a\nb|", "[Line numbers start at 1]"},
        MotionCase{"BlanksAndSign", "|a\nb\nc", ESC + "g \t+2\r", "a\n|b\nc"},
        MotionCase{"DigitsThenText", "|a\nb\nc", ESC + "g3rd\r", "|a\nb\nc", "[Not a number]"},
        MotionCase{"BeyondTheLastLine", "|a\nb", ESC + "g99\r", "a\nb\n|"},
        MotionCase{"EmptyBuffer", "", ESC + "g1\r", "|", ""},
        MotionCase{"ColumnZeroAfterOtherCommands", "ab|cd\nxy\nabcd", ESC + "g3\r", "abcd\nxy\n|abcd"},
        MotionCase{"OldGoalRightAfterALineMove", "ab|cd\nxy\nabcd", CN + ESC + "g3\r", "abcd\nxy\nab|cd"},
        MotionCase{"Aborted", "a|b", ESC + "g\x07", "a|b", "[Aborted]"},
        MotionCase{"EmptyAnswer", "a|b", ESC + "g\r", "a|b", "[Aborted]"}),
    [](const auto& p) { return std::string(p.param.name); });

// Mark numbers wrap at 16, so 18 sets mark 2 and 16 sets mark 0, but negative numbers are refused
// rather than wrapped. Exchanging leaves the old point in the mark, which is why a second exchange
// returns to "de|". Going to a mark doesn't change it, so GotoKeepsTheMark can go there twice.
INSTANTIATE_TEST_SUITE_P(
    Marks, Motion,
    ::testing::Values(
        MotionCase{"SetReportsMarkZero", "a|bc", ESC + " ", "a|bc", "[Mark 0 set]"},
        MotionCase{"SetWithFullStop", "a|bc", ESC + ".", "a|bc", "[Mark 0 set]"},
        MotionCase{"SetWraps", "a|bc", CU + "18" + ESC + " ", "a|bc", "[Mark 2 set]"},
        MotionCase{"SetAndExchange", "a|bc\nde", ESC + " " + CN + CE + CTLX + "\x18", "a|bc\nde"},
        MotionCase{"ExchangeTwice", "a|bc\nde", ESC + " " + CN + CE + CTLX + "\x18" + CTLX + "\x18", "abc\nde|"},
        MotionCase{"GotoKeepsTheMark", "a|bc\nde", CU + "3" + ESC + " " + ESC + ">" + CU + "3" + ESC + "\x07" +
                                                    ESC + ">" + CU + "3" + ESC + "\x07", "a|bc\nde"},
        MotionCase{"GotoUnset", "a|bc", CU + "3" + ESC + "\x07", "a|bc", "No mark 3 in this window"},
        MotionCase{"ExchangeUnset", "a|bc", CTLX + "\x18", "a|bc", "No mark 0 in this window"},
        MotionCase{"RemoveReports", "a|bc", ESC + " " + CTLX + " ", "a|bc", "[Mark 0 removed]"},
        MotionCase{"RemoveUnsetIsFine", "a|bc", CU + "5" + CTLX + " ", "a|bc", "[Mark 5 removed]"},
        MotionCase{"RemoveThenExchangeFails", "a|bc", CU + "4" + ESC + " " + CU + "4" + CTLX + " " + ESC + ">" +
                                                      CU + "4" + CTLX + "\x18", "abc\n|", "No mark 4 in this window"},
        MotionCase{"MarksAreSeparate", "a|bc", CU + "1" + ESC + " " + ESC + ">" + CTLX + "\x18", "abc\n|",
                   "No mark 0 in this window"},
        MotionCase{"SixteenIsZero", "a|bc", CU + "16" + ESC + " " + ESC + ">" + CTLX + "\x18", "a|bc"},
        MotionCase{"NegativeIsRefused", "a|bc", CU + "-1" + ESC + " ", "a|bc", "No mark -1 in this window"},
        MotionCase{"NegativeGotoIsRefused", "a|bc", ESC + " " + ESC + ">" + CU + "-16" + ESC + "\x07", "abc\n|",
                   "No mark -16 in this window"}),
    [](const auto& p) { return std::string(p.param.name); });

// CF_LINEMOVE in lastflag tells the next line move to keep curgoal. A failed ^P must leave it
// clear, so that ^N takes its goal from the point's own column, 2 here.
TEST(LineMotion, FailedPreviousLineLeavesNoLineMoveFlag) {
  EditorHarness ed;
  EditorHarness::set_text("ab|c\nd");
  ed.type(CP);
  EXPECT_EQ(lastflag & CF_LINEMOVE, 0);
  ed.type(CN);
  EXPECT_NE(lastflag & CF_LINEMOVE, 0);
  EXPECT_EQ(curgoal, 2);
}

TEST(LineMotion, ZeroArgumentOnlyReturnsToTheGoal) {
  EditorHarness ed;
  EditorHarness::set_text("ab|cdef\nxyzuvw");
  ed.type(CN);
  curwp->point_offset = 0;  // moved behind the loop's back: the goal is still 2
  // Typing the argument doesn't interrupt the run of line moves, so the goal survives it; with no
  // line to move, the command just puts the point back at column 2.
  ed.type(CU + "0" + CN);
  EXPECT_EQ(EditorHarness::text_with_point(), "abcdef\nxy|zuvw");
}

// A line that begins with a character from fmtlead belongs to no paragraph. Going forward stops at
// the end of two, before .sp, and going back stops at three, after it.
TEST(Paragraphs, FormatterLinesEndParagraphs) {
  EditorHarness ed;
  copy_field(fmtlead, ".");
  EditorHarness::set_text("|one\ntwo\n.sp\nthree\nfour");
  ed.type(ESC + "n");
  EXPECT_EQ(EditorHarness::text_with_point(), "one\ntwo|\n.sp\nthree\nfour");
  EditorHarness::set_text("one\ntwo\n.sp\nthree\nfo|ur");
  ed.type(ESC + "p");
  EXPECT_EQ(EditorHarness::text_with_point(), "one\ntwo\n.sp\n|three\nfour");
}

// The setting replaces the usual lead characters instead of adding to them: with "#" alone, the
// indented line no longer opens a paragraph and the step runs on to the end of two.
TEST(Paragraphs, LeadCharactersAreSettings) {
  EditorHarness ed;
  copy_field(paralead, "#");
  EditorHarness::set_text("|one\n two\n#three");
  ed.type(ESC + "n");
  EXPECT_EQ(EditorHarness::text_with_point(), "one\n two|\n#three");
}

// A buffer of `count` lines "L1" ... and the number of the window's top line.
std::string numbered(int count) {
  std::string text = "|";
  for (int i = 1; i <= count; ++i) text += "L" + std::to_string(i) + (i < count ? "\n" : "");
  return text;
}
// Line numbers count from 1, and the header gives one more than the number of lines, 101 in the
// hundred-line buffer used below.
int top_number() { return getlinenum(curbp, curwp->top_line); }
int point_number() { return getlinenum(curbp, curwp->point_line); }

class Pages : public ::testing::Test {
 protected:
  // 22 rows: 20 text rows, the mode line and the message line.
  static HarnessOptions rows22() {
    HarnessOptions o;
    o.rows = 22;
    return o;
  }
  EditorHarness ed{rows22()};
  void SetUp() override {
    EditorHarness::set_text(numbered(100));
    ed.type(CA);  // one redraw settles the framing set_text asked for
    ASSERT_EQ(curwp->text_rows, 20);
  }
};

TEST_F(Pages, NextPageKeepsTheOverlap) {
  ed.type(CV);
  EXPECT_EQ(top_number(), 19);
  EXPECT_EQ(point_number(), 19);
  EXPECT_EQ(curwp->point_offset, 0);
}

// An overlap of 25 leaves nothing of 20 rows, so the page falls back to one line, from 1 to 2.
// With overlap 2 and the mode line off, a page is 20 - 2 + 1 = 19 lines, from 2 to 21. An argument
// replaces the page length and its sign turns the direction: 21 + 3 = 24, then 24 - 4 = 20.
TEST_F(Pages, PageLengthRules) {
  overlap = 25;  // more than the window: one line
  ed.type(CV);
  EXPECT_EQ(top_number(), 2);
  overlap = 2;
  modeflag = FALSE;  // no mode line: one more
  ed.type(CV);
  EXPECT_EQ(top_number(), 21);
  modeflag = TRUE;
  ed.type(CU + "3" + CV);  // an argument counts lines
  EXPECT_EQ(top_number(), 24);
  ed.type(CU + "-4" + CV);
  EXPECT_EQ(top_number(), 20);
}

TEST_F(Pages, PreviousPageStopsAtTheFirstLine) {
  ed.type(CU + "50" + CV);
  ASSERT_EQ(top_number(), 51);
  ed.type(CZ);
  EXPECT_EQ(top_number(), 33);
  ed.type(ESC + "v" + ESC + "v");
  EXPECT_EQ(top_number(), 1);
  EXPECT_EQ(point_number(), 1);
  ed.type(CU + "-2" + CZ);
  EXPECT_EQ(top_number(), 3);
}

TEST_F(Pages, NextPageStopsAtTheEnd) {
  ed.type(CU + "500" + CV);
  EXPECT_EQ(curwp->top_line, curbp->header);
  EXPECT_EQ(curwp->point_line, curbp->header);
  ed.type(CZ);
  EXPECT_EQ(top_number(), 101 - 18);
}

// char_width gives the column after the character, not its width, because a tab's width depends on
// where it starts: with a tab size of 4, a tab at column 3 ends at 4. With a size of 0 or less a
// tab takes two columns like other control characters. With disphigh on, a high character takes
// two more columns than its low seven bits would: 0xE9 takes 3, and 0x89, whose low bits are a
// control character, takes 4.
TEST(Columns, CharacterWidthRule) {
  const struct {
    int c, col, tab, high, after;
  } cases[] = {
      {'a', 0, 8, FALSE, 1},   {'\t', 0, 8, FALSE, 8},  {'\t', 7, 8, FALSE, 8},  {'\t', 8, 8, FALSE, 16},
      {'\t', 3, 4, FALSE, 4},  {'\t', 3, 0, FALSE, 5},  {0x01, 5, 8, FALSE, 7},  {0x7F, 0, 8, FALSE, 2},
      {0x00, 0, 8, FALSE, 2},  {0xE9, 0, 8, FALSE, 1},  {0xE9, 0, 8, TRUE, 3},   {0x89, 0, 8, TRUE, 4},
      {0xFF, 0, 8, TRUE, 4},   {0xA0, 0, 8, TRUE, 3},   {0x9F, 2, 8, TRUE, 6},   {'\t', 0, -1, FALSE, 2},
  };
  for (const auto& k : cases) {
    tabsize = k.tab;
    disphigh = k.high;
    EXPECT_EQ(char_width(k.c, k.col), k.after) << k.c << " at " << k.col << " tab " << k.tab;
  }
  // No harness is built in this test, so the two global settings are put back by hand for the
  // tests that follow.
  tabsize = 8;
  disphigh = FALSE;
}

TEST(Columns, PointColumnsAndLineNumbers) {
  EditorHarness ed;
  EditorHarness::set_text("one\n  \tab\x01|c\nthree");
  Line* lp = curwp->point_line;
  // The two blanks reach column 2, the tab 8, a and b 10, and the control character, two columns
  // wide, 12. The TRUE form stops at the end of the leading blanks, and findcol with an offset
  // past the line's end gives the column of the end, 13.
  EXPECT_EQ(getccol(FALSE), 12);
  EXPECT_EQ(getccol(TRUE), 8);  // the indentation
  EXPECT_EQ(findcol(lp, 0), 0);
  EXPECT_EQ(findcol(lp, 3), 8);
  EXPECT_EQ(findcol(lp, 999), 13);
  EXPECT_EQ(getlinenum(curbp, lp), 2);
  EXPECT_EQ(getlinenum(curbp, curbp->first()), 1);
  EXPECT_EQ(getlinenum(curbp, curbp->header), 4);

  disphigh = TRUE;
  EditorHarness::set_text("\xe9|x");
  EXPECT_EQ(getccol(FALSE), 3);
  curgoal = 1;
  EXPECT_EQ(getgoal(curwp->point_line), 1);  // the goal walk counts the high character as one
  disphigh = FALSE;
}

// In "a\tbc" the columns after the characters are 1, 8, 9 and 10. Column 2 falls inside the tab,
// so the point lands after it at offset 2, just as for column 8. Column 11 is beyond the line: the
// result is FALSE, and the point is still moved, to the line's end.
TEST(Columns, SetColumnLandsAfterTheCharacterThatReachesIt) {
  EditorHarness ed;
  EditorHarness::set_text("|a\tbc");
  const struct {
    int col, offset, status;
  } cases[] = {{0, 0, TRUE}, {1, 1, TRUE}, {2, 2, TRUE}, {8, 2, TRUE}, {9, 3, TRUE}, {10, 4, TRUE}, {11, 4, FALSE}};
  for (const auto& k : cases) {
    EXPECT_EQ(setccol(k.col), k.status) << k.col;
    EXPECT_EQ(curwp->point_offset, k.offset) << k.col;
  }
}

TEST(Columns, WordCharacters) {
  EditorHarness ed;
  for (int c : {'a', 'Z', '0', '9', '_'}) EXPECT_TRUE(isinword(c)) << c;
  for (int c : {' ', '-', '.', '\0', '\t'}) EXPECT_FALSE(isinword(c)) << c;
  // With wlflag on, wordlist alone decides and the built-in letters, digits and underscore no
  // longer count, so a stops being a word character. Both globals are put back before the inword
  // checks, which need the built-in rule.
  wlflag = TRUE;
  wordlist['-'] = 1;
  EXPECT_TRUE(isinword('-'));
  EXPECT_FALSE(isinword('a'));
  wlflag = FALSE;
  wordlist['-'] = 0;

  EditorHarness::set_text("a|b\n");
  EXPECT_TRUE(inword());
  gotoeol(FALSE, 1);
  EXPECT_FALSE(inword());  // a line end is never in a word
  gotoeob(FALSE, 1);
  EXPECT_FALSE(inword());
}

}  // namespace
