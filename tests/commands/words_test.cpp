// Words and paragraphs: motion, case, deletion, wrapping, filling, killing and counting,
// on the text of a real buffer.
#include "commands/words.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "base/globals.h"
#include "dispatch/macro/eval.h"
#include "support/case_name.h"
#include "support/editor_harness.h"
#include "text/killring.h"
#include "text/line.h"
#include "text/window.h"

namespace {

// Checks word and paragraph commands by comparing the buffer's text, with "|" standing for the
// point, before and after. The WordCase tables all run through one test body that calls the
// command directly with a count. The later tests mostly type keys instead, because kill ring
// entries, undo, prompts and wrapping depend on what the command loop does between commands. The
// commands read globals such as curbp, curwp, fillcol and the word list, so a test builds its
// EditorHarness first and sets these afterwards.
const std::string ESC = "\x1b";
const std::string CU = "\x15";  // ^U

// Gathers the bytes of the entry at kill_index, so a test sees what successive kills have built up
// there.
std::string killed() {
  std::string text;
  for_each_killed(kill_index, [&](int c) { text.push_back(static_cast<char>(c)); });
  return text;
}

// Rows are filled by position, so one that sets modes must also spell out status and fill, as the
// ViewModeRefuses rows do with FALSE, 72, MODE_VIEW.
struct WordCase {
  const char* name;
  std::string start;  // "|" marks the point
  CommandFunction command;
  int n;
  std::string expected;
  int status = TRUE;
  int fill = 72;
  int modes = 0;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in a failure
// instead of dumping the struct.
void PrintTo(const WordCase& c, std::ostream* os) { *os << c.name; }

class Words : public ::testing::TestWithParam<WordCase> {};

TEST_P(Words, ChangeTheTextAndPointAsDescribed) {
  const WordCase& c = GetParam();
  EditorHarness ed;
  EditorHarness::set_text(c.start);
  curbp->modes |= c.modes;
  fillcol = c.fill;
  // EXPECT rather than ASSERT, so the text is still compared after a wrong status; rows that
  // expect FALSE also pin where the point is left.
  EXPECT_EQ(c.command(TRUE, c.n), c.status);
  EXPECT_EQ(EditorHarness::text_with_point(), c.expected);
}

// A motion that runs out of words returns FALSE but still moves: forward it ends on the line past
// the last one, shown as "\n|", and backward it ends at the buffer's start. A negative count turns
// into the opposite motion.
INSTANTIATE_TEST_SUITE_P(
    Motion, Words,
    ::testing::Values(WordCase{"NextFromInsideAWord", "he|llo  world", forwword, 1, "hello  |world"},
                      WordCase{"NextAcrossALineEnd", "foo|\n  bar", forwword, 1, "foo\n  |bar"},
                      WordCase{"NextPastTheLastWordFails", "foo b|ar", forwword, 1, "foo bar\n|", FALSE},
                      WordCase{"NextNegativeGoesBack", "foo bar|", forwword, -1, "foo |bar"},
                      WordCase{"EndFromABlank", "foo | bar baz", endword, 1, "foo  bar| baz"},
                      WordCase{"EndFromInside", "f|oo bar", endword, 2, "foo bar|"},
                      WordCase{"PreviousFromInside", "foo ba|r", backword, 1, "foo |bar"},
                      WordCase{"PreviousTwoAcrossALine", "foo\nbar baz|", backword, 2, "foo\n|bar baz"},
                      WordCase{"PreviousIntoTheFirstWordFails", "fo|o bar", backword, 1, "|foo bar", FALSE},
                      WordCase{"PreviousNegativeGoesForward", "|foo bar", backword, -1, "foo |bar"}),
    CaseName());

// Case changes start at the point, not at the word's start: in "hE|LLO" the first L counts as the
// initial and the rest is lowered, giving "hELlo". A "-" separates words, so two words from "b-c
// d" are b and c.
INSTANTIATE_TEST_SUITE_P(
    Case, Words,
    ::testing::Values(WordCase{"CapitalizeOne", "|hELLO wORLD", capword, 1, "Hello| wORLD"},
                      WordCase{"CapitalizeTwo", "|hELLO wORLD x", capword, 2, "Hello World| x"},
                      WordCase{"CapitalizeFromInside", "hE|LLO", capword, 1, "hELlo|"},
                      WordCase{"UpperSkipsToTheNextWord", "a |b-c d", upperword, 2, "a B-C| d"},
                      WordCase{"LowerOne", "|ABC dEF", lowerword, 1, "abc| dEF"},
                      WordCase{"NoWordAheadFails", "abc |  ", upperword, 1, "abc   \n|", FALSE},
                      WordCase{"NegativeFails", "|abc", capword, -1, "|abc", FALSE},
                      WordCase{"ViewModeRefuses", "|abc", upperword, 1, "|abc", FALSE, 72, MODE_VIEW}),
    CaseName());

// Count 0 deletes through the end of the word and leaves the blanks after it; a positive count
// takes those too. At a line's end this includes the line break and the next line's indent, so
// "fo|o \n   next" becomes "fo|next".
INSTANTIATE_TEST_SUITE_P(
    DeleteNext, Words,
    ::testing::Values(WordCase{"ZeroKeepsTheBlanksAfter", "|  foo  bar", delfword, 0, "|  bar"},
                      WordCase{"OneTakesTheBlanksAfter", "|  foo  bar", delfword, 1, "|bar"},
                      WordCase{"TwoFromInsideAWord", "f|oo bar baz", delfword, 2, "f|baz"},
                      WordCase{"LastWordOfALineJoinsTheNextUnindented", "a fo|o \n   next", delfword, 1,
                               "a fo|next"},
                      WordCase{"LastWordOfTheBuffer", "a |foo", delfword, 1, "a |"},
                      WordCase{"NoWordAheadDeletesNothing", "a  |  ", delfword, 1, "a    \n|", FALSE},
                      WordCase{"NegativeFails", "|foo", delfword, -1, "|foo", FALSE}),
    CaseName());

// Blanks and line ends between the point and the word go with it. Unlike backword, which reports
// FALSE on running into the buffer's first word, deleting that word succeeds; unlike delfword, a
// count of 0 fails.
INSTANTIATE_TEST_SUITE_P(
    DeletePrevious, Words,
    ::testing::Values(WordCase{"AtTheEndOfAWord", "foo bar|", delbword, 1, "foo |"},
                      WordCase{"AfterBlanksTakesThem", "foo bar  |x", delbword, 1, "foo |x"},
                      WordCase{"TwoWords", "a foo bar|", delbword, 2, "a |"},
                      WordCase{"BackAcrossALineEnd", "foo\n  |x", delbword, 1, "|x"},
                      WordCase{"TheFirstWordOfTheBuffer", "foo|", delbword, 1, "|"},
                      WordCase{"ZeroFails", "foo|", delbword, 0, "foo|", FALSE},
                      WordCase{"AtTheStartFails", "|foo", delbword, 1, "|foo", FALSE}),
    CaseName());

// The line break replaces a single blank before the last word, so of two blanks one stays at the
// end of the upper line. With no blank to break at, the break goes after the word.
INSTANTIATE_TEST_SUITE_P(
    Wrap, Words,
    ::testing::Values(WordCase{"BreaksBeforeTheLastWord", "hello world|", wrapword, 1, "hello\nworld|"},
                      WordCase{"OnlyTheOneBlankGoes", "hello  world|", wrapword, 1, "hello \nworld|"},
                      WordCase{"AfterABlank", "hello |", wrapword, 1, "hello\n|"},
                      WordCase{"OneWordBreaksAfterIt", "helloworld|", wrapword, 1, "helloworld\n|"},
                      WordCase{"AtTheStartFails", "|", wrapword, 1, "|", FALSE}),
    CaseName());

// A line may be exactly as wide as the fill column: "aa bb cc dd ee ff gg" is 20 wide, so hh
// starts the next line. An indented line begins a new paragraph and is not joined to the one
// above. The NUL row passes its length, 8, because a std::string built from a plain literal would
// end at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Fill, Words,
    ::testing::Values(
        WordCase{"AtColumn20", "|aa bb\ncc dd ee\nff gg hh\nii jj kk ll", fillpara, 1,
                 "|aa bb cc dd ee ff gg\nhh ii jj kk ll", TRUE, 20},
        WordCase{"KeepsThePointOnItsCharacter", "aa bb\ncc\nd|d ee\nff", fillpara, 1, "aa bb cc d|d ee ff"},
        WordCase{"ALongWordStaysWholeOnItsOwnLine", "|aa " + std::string(30, 'x') + " bb", fillpara, 1,
                 "|aa\n" + std::string(30, 'x') + "\nbb", TRUE, 20},
        WordCase{"OnlyItsParagraph", "one\n\n|two\nthree\n\nfour", fillpara, 1, "one\n\n|two three\n\nfour"},
        WordCase{"FromItsLastCharacter", "aa\n|b\n\ncc\ndd", fillpara, 1, "aa |b\n\ncc\ndd"},
        WordCase{"ASingleCharacterAtTheBuffersStart", "|a\n\ncc\ndd", fillpara, 1, "|a\n\ncc\ndd"},
        WordCase{"ASingleCharacterAtTheBuffersStartBeforeAnIndent", "|a\nb\n  cc\ndd", fillpara, 1,
                 "|a b\n  cc\ndd"},
        WordCase{"ASingleCharacterLineAtTheBuffersStart", "|a\n  cc\ndd", fillpara, 1, "|a\n  cc\ndd"},
        WordCase{"FromTheEndOfItsLastLine", "aa\nbb.|\n\ncc\ndd", fillpara, 1, "aa bb.|\n\ncc\ndd"},
        WordCase{"BetweenParagraphsTheNext", "aa\nbb\n|\ncc\ndd", fillpara, 1, "aa\nbb\n\ncc dd\n|"},
        WordCase{"LeadingBlanksStay", "  a|b\ncd", fillpara, 1, "  a|b cd"},
        WordCase{"NulAndCrBytesStayBytes", std::string("|a\rb\nc\0d", 8), fillpara, 1,
                 std::string("|a\rb c\0d", 8)},
        WordCase{"AnEmptyBufferIsDone", "|", fillpara, 1, "|"},
        WordCase{"NoFillColumnFails", "|a\nb", fillpara, 1, "|a\nb", FALSE, 0},
        WordCase{"ViewModeRefuses", "|a\nb", fillpara, 1, "|a\nb", FALSE, 72, MODE_VIEW}),
    CaseName());

// The whole paragraph goes even when the point is inside it. Zero and negative counts both leave
// the text alone, but only the negative one reports FALSE.
INSTANTIATE_TEST_SUITE_P(
    KillParagraph, Words,
    ::testing::Values(WordCase{"TheParagraphAndTheBlankLineAfter", "o|ne\ntwo\n\nthree", killpara, 1, "|three"},
                      WordCase{"TwoParagraphs", "|aa\n\nbb\n\ncc", killpara, 2, "|cc"},
                      WordCase{"ZeroDoesNothing", "|a\n\nb", killpara, 0, "|a\n\nb"},
                      WordCase{"NegativeDoesNothing", "|a\n\nb", killpara, -1, "|a\n\nb", FALSE}),
    CaseName());

TEST(WordCharacters, SetByWcharsOnlyTheyMakeWords) {
  EditorHarness ed;
  EditorHarness::set_text("|ab1_cd ef");
  // With letters alone in the list, "1_" separates two words, so the motion stops at cd.
  setwlist("abcdefghijklmnopqrstuvwxyz");
  ASSERT_EQ(forwword(FALSE, 1), TRUE);
  EXPECT_EQ(EditorHarness::text_with_point(), "ab1_|cd ef");
  // After this call the digit and the underscore belong to words again, and the same motion passes
  // over "ab1_cd" to ef.
  setwlist("");
  EditorHarness::set_text("|ab1_cd ef");
  ASSERT_EQ(forwword(FALSE, 1), TRUE);
  EXPECT_EQ(EditorHarness::text_with_point(), "ab1_cd |ef");
}

TEST(DeleteWords, ByTheirKeysTwiceMakeOneKillRingEntry) {
  EditorHarness ed;
  EditorHarness::set_text("foo bar baz|");
  // Backward kills are put in front of the entry: "baz" first, then "bar " before it, so the text
  // reads in buffer order.
  ed.type(ESC + "\x08" + ESC + "\x08");  // M-^H twice
  EXPECT_EQ(EditorHarness::text_with_point(), "foo |");
  EXPECT_EQ(killed(), "bar baz");
  EditorHarness::set_text("|foo bar baz");
  // Forward kills are added at the end instead, "foo " and then "bar ". The ^A matters although
  // the point is already at the line's start: without it these kills would follow the earlier ones
  // directly.
  ed.type("\x01" + ESC + "d" + ESC + "d");  // after a motion a new entry starts
  EXPECT_EQ(EditorHarness::text_with_point(), "|baz");
  EXPECT_EQ(killed(), "foo bar ");
  ed.type("\x19");  // yank
  EXPECT_EQ(EditorHarness::text_with_point(), "foo bar |baz");
}

TEST(CaseWords, AreUndoneCharacterByCharacter) {
  EditorHarness ed;
  EditorHarness::set_text("|hELLO wORLD");
  ed.type(CU + "2" + ESC + "c");
  EXPECT_EQ(EditorHarness::buffer_text(), "Hello World");
  EXPECT_TRUE(curbp->flags & BUF_CHANGED);
  // One undo takes back both words, as they were changed by a single command.
  ed.type("\x1f");  // undo
  EXPECT_EQ(EditorHarness::buffer_text(), "hELLO wORLD");
}

TEST(WrapMode, TypingASpaceBeyondTheFillColumnWrapsTheLastWord) {
  EditorHarness ed;
  fillcol = 10;
  EditorHarness::set_text("hello world|");
  curbp->modes |= MODE_WRAP;
  // "hello world" is 11 wide, past column 10, so the wrap comes first and the space is then
  // inserted after the moved word.
  ed.type(" ");
  EXPECT_EQ(EditorHarness::text_with_point(), "hello\nworld |");
  // MODE_WRAP is not set again, so this part relies on it outlasting set_text. The text has no
  // blank, so the break falls after the word and " x" starts the new line.
  EditorHarness::set_text("helloworlds|");
  ed.type(" x");
  EXPECT_EQ(EditorHarness::text_with_point(), "helloworlds\n x|");
  EditorHarness::set_text("hello world|");
  ed.type("\r");  // a newline wraps too
  EXPECT_EQ(EditorHarness::text_with_point(), "hello\nworld\n|");
}

TEST(WrapMode, AProcedureOnTheHookReplacesWrapWord) {
  EditorHarness ed;
  fillcol = 10;
  EditorHarness::set_text("hello world|");
  curbp->modes |= MODE_WRAP;
  // Each \r answers one prompt: the command, the variable, then its value. With nop on the hook
  // nothing breaks the line, though it is past the fill column.
  ed.type(ESC + "x" + "set\r$wraphook\rnop\r");
  ed.type(" ");
  EXPECT_EQ(EditorHarness::text_with_point(), "hello world |");
}

TEST(FillParagraph, IsUndoneWhole) {
  EditorHarness ed;
  fillcol = 10;
  EditorHarness::set_text("|aa bb cc dd\nee\n\nff");
  ed.type(ESC + "q");
  // "aa bb cc" is 8 wide and adding " dd" would make 11, so dd moves down and joins ee.
  EXPECT_EQ(EditorHarness::buffer_text(), "aa bb cc\ndd ee\n\nff");
  ed.type("\x1f");
  EXPECT_EQ(EditorHarness::buffer_text(), "aa bb cc dd\nee\n\nff");
}

TEST(FillParagraph, WithoutAFillColumnSaysSo) {
  EditorHarness ed;
  fillcol = 0;
  EditorHarness::set_text("|a\nb");
  ed.type(ESC + "q");
  EXPECT_EQ(ed.message(), "No fill column set");
}

TEST(FillParagraph, ResetsASidewaysScroll) {
  EditorHarness ed;
  EditorHarness::set_text("|a\nb");
  curwp->first_col = 5;
  // fillcol is not set here, so the harness must start with a nonzero one; at 0 fillpara would
  // return FALSE.
  ASSERT_EQ(fillpara(FALSE, 1), TRUE);
  EXPECT_EQ(curwp->first_col, 0);
}

TEST(KillParagraph, ThenYankRestoresTheParagraphAndItsBlankLine) {
  EditorHarness ed;
  EditorHarness::set_text("one\nt|wo\n\nthree\n\nfour");
  ed.type(ESC + "\x17");  // M-^W
  EXPECT_EQ(EditorHarness::text_with_point(), "|three\n\nfour");
  ed.type("\x19");
  EXPECT_EQ(EditorHarness::text_with_point(), "one\ntwo\n\n|three\n\nfour");
  EditorHarness::set_text("|aa\n\nbb\n\ncc");
  // Both kills of the counted command land in one entry, which is why a single yank is enough.
  ed.type(CU + "2" + ESC + "\x17" + "\x19");  // both paragraphs of one count come back
  EXPECT_EQ(EditorHarness::text_with_point(), "aa\n\nbb\n\n|cc");
}

TEST(CountWords, ReportsWordsCharactersLinesAndTheAverage) {
  EditorHarness ed;
  EditorHarness::set_text("|one two\nthree\nfour");
  // The mark is at the start of "four", so the region is "one two\n" and "three\n", 8 + 6 = 14
  // characters with line ends counted. The mark's line counts as the third although none of its
  // text is inside. 14 / 3 is cut to 4.66, not rounded.
  curwp->mark_line[0] = curbp->first()->next->next;
  curwp->mark_offset[0] = 0;
  ed.type(ESC + "\x03");  // M-^C
  EXPECT_EQ(ed.message(), "Words 3 Chars 14 Lines 3 Avg chars/word 4.66");
  // With no words the average is reported as 0.00 rather than divided by zero.
  EditorHarness::set_text("|  ,;");
  curwp->mark_line[0] = curbp->first();
  curwp->mark_offset[0] = 4;
  ed.type(ESC + "\x03");
  EXPECT_EQ(ed.message(), "Words 0 Chars 4 Lines 1 Avg chars/word 0.00");
  curwp->mark_line[0] = nullptr;
  ed.type(ESC + "\x03");
  EXPECT_EQ(ed.message(), "No mark set in this window");
}

TEST(CountWords, UsesItsOwnWordTest) {
  EditorHarness ed;
  setwlist("a");
  EditorHarness::set_text("|ab_cd 12");
  // The header is the line past the last one, so the final line end is counted: 8 + 1 = 9
  // characters on 2 lines. The words are ab, cd and 12 whatever setwlist says.
  curwp->mark_line[0] = curbp->header;
  curwp->mark_offset[0] = 0;
  ASSERT_EQ(wordcount(FALSE, 1), TRUE);
  EXPECT_EQ(ed.message(), "Words 3 Chars 9 Lines 2 Avg chars/word 3.00");
}

TEST(Reform, BreaksAtTheLastBlankThatFits) {
  fillcol = 5;
  // The result holds offsets to break at: "ab cd" fills all 5 columns, so the break is at the
  // blank at offset 5, and the remaining "ef" adds no entry.
  EXPECT_EQ(reform("ab cd ef"), (std::vector<std::size_t>{5}));
  EXPECT_EQ(reform("abcdefgh ij"), (std::vector<std::size_t>{8}));
  EXPECT_EQ(reform("ab\tc"), (std::vector<std::size_t>{2}));  // the tab reaches column 8
  // No harness is built in this test, so the global is put back by hand.
  fillcol = 72;
}

}  // namespace
