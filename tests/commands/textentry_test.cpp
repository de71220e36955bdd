// Text entry and layout: line breaks, indentation, tabs, transposition, deletions and the
// tab and trim region commands, on the text of a real buffer.
#include "commands/textentry.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "base/globals.h"
#include "dispatch/bindings.h"
#include "support/editor_harness.h"
#include "text/killring.h"
#include "text/undo.h"
#include "text/window.h"

namespace {

const std::string ESC = "\x1b";
const std::string CU = "\x15";  // ^U

// Binds a key for the test: the command is not in the default table yet, or the test
// wants to reach it through the real command loop (prompts, the kill flag).
void bind(int code, CommandFunction fn) { EditorHarness::bind(code, fn); }

// Collects the text of the kill ring entry at kill_index, one byte per callback call. A killed
// line end arrives as a carriage return, so "abc" plus its line end reads back as "abc\r" and not
// "abc\n".
std::string killed() {
  std::string text;
  for_each_killed(kill_index, [&](int c) { text.push_back(static_cast<char>(c)); });
  return text;
}

// The header line stands for the position after the last line, so the point belongs to no line of
// text. text_with_point shows this as a point after a final line break: the text "ab" gives
// "ab\n|".
void point_to_end_of_buffer() {
  curwp->point_line = curbp->header;
  curwp->point_offset = 0;
}

// Sets mark 0 of the current window. The line counts from 0 at the first line of the buffer.
// Neither argument is checked against the text, so the caller must name a position that exists.
void set_mark_at(int line, int offset) {
  Line* lp = curbp->first();
  while (line-- > 0) lp = lp->next;
  curwp->mark_line[0] = lp;
  curwp->mark_offset[0] = offset;
}

// One row of the tables below. The rows are filled in by position and the fields from status on
// have defaults, so a row that needs a late field such as at_end must spell out those before it. A
// new field therefore belongs at the end.
struct EntryCase {
  const char* name;
  std::string start;  // "|" marks the point
  CommandFunction command;
  // The two arguments of a command: f tells whether the user gave a count and n is its value.
  // FALSE with 1 is the plain key, and some commands treat that differently from TRUE with 1.
  int f, n;
  std::string expected;
  int status = TRUE;
  int modes = 0;
  int hardtab = 8;
  int softtab = 0;
  bool at_end = false;  // the point starts at the end of the buffer
};

// Failures name the case instead of dumping its bytes.
void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.name; }

// The fixture holds no state. Each case builds its own editor in the test body.
class Entry : public ::testing::TestWithParam<EntryCase> {};

// Checks the result and the text with its point together, so a row that expects FALSE also proves
// where a refused command leaves both.
TEST_P(Entry, ChangesTheTextAsDescribed) {
  const EntryCase& c = GetParam();
  EditorHarness ed;
  EditorHarness::set_text(c.start);
  // This replaces whatever point the text gave, so rows with at_end carry no "|" in their start.
  if (c.at_end) point_to_end_of_buffer();
  curbp->modes |= c.modes;
  // The tab sizes are globals. Both are set for every row, so none depends on what an earlier one
  // left behind.
  tabsize = c.hardtab;
  stabsize = c.softtab;
  EXPECT_EQ(c.command(c.f, c.n), c.status);
  EXPECT_EQ(EditorHarness::text_with_point(), c.expected);
}

// In C mode only a single break at the end of a line indents. Three breaks are plain and keep the
// blanks before the point. After a brace the trailing blanks go, the indentation is copied and one
// tab is added. With soft tabs of 4 that tab fills up from column 2 to column 4, which makes four
// spaces in all. In the middle of a line the blanks before the point go too, but nothing is
// indented. Empty lines are passed over when looking upward for the indentation to copy.
INSTANTIATE_TEST_SUITE_P(
    Newline, Entry,
    ::testing::Values(
        EntryCase{"ThreeInCmodeArePlainBreaks", "  x {  |y", newline, TRUE, 3, "  x {  \n\n\n|y", TRUE, MODE_CMODE},
        EntryCase{"AtEndOfBufferInCmodeIsPlain", "  ab", newline, FALSE, 1, "  ab\n\n|", TRUE, MODE_CMODE, 8, 0, true},
        EntryCase{"ZeroInsertsNothing", "a|b", newline, TRUE, 0, "a|b"},
        EntryCase{"NegativeFails", "a|b", newline, TRUE, -1, "a|b", FALSE},
        EntryCase{"ViewModeRefuses", "a|b", newline, FALSE, 1, "a|b", FALSE, MODE_VIEW},
        EntryCase{"CmodeAfterBraceIndentsOneTabMore", "  if {   |", newline, FALSE, 1, "  if {\n  \t|", TRUE,
                  MODE_CMODE},
        EntryCase{"CmodeAfterBraceWithSoftTabs", "  if {|", newline, FALSE, 1, "  if {\n    |", TRUE, MODE_CMODE, 8,
                  4},
        EntryCase{"CmodeMidLineOnlySplits", "  ab  |cd", newline, FALSE, 1, "  ab\n|cd", TRUE, MODE_CMODE},
        EntryCase{"CmodeIndentFromTheLineItself", "  y|", newline, FALSE, 1, "  y\n  |", TRUE, MODE_CMODE},
        EntryCase{"CmodeIndentSkipsEmptyLines", "\t x\n\n\n|", newline, FALSE, 1, "\t x\n\n\n\n\t |", TRUE,
                  MODE_CMODE}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// The indentation is measured in columns and rebuilt from hard tabs and spaces. Ten columns with a
// tab size of 4 become two tabs and two spaces. The whole leading run counts even if the point is
// inside it: " |  x" measures 3, and these three spaces go in front of the two that move down.
// With a tab size of 0 a tab ends the measuring, so " \t x" counts as one column.
INSTANTIATE_TEST_SUITE_P(
    NewlineAndIndent, Entry,
    ::testing::Values(
        EntryCase{"TabAndThreeSpacesTabsize8", "\t   abc|", indent, FALSE, 1, "\t   abc\n\t   |"},
        EntryCase{"TenSpacesTabsize4", "          x|", indent, FALSE, 1, "          x\n\t\t  |", TRUE, 0, 4},
        EntryCase{"MeasuresTheWholeLeadingRun", " |  x", indent, FALSE, 1, " \n   |  x"},
        EntryCase{"IgnoresSoftTabs", "         x|", indent, FALSE, 1, "         x\n\t |", TRUE, 0, 8, 4},
        EntryCase{"TabsizeZeroSpacesOnly", "   x|", indent, FALSE, 1, "   x\n   |", TRUE, 0, 0},
        EntryCase{"TabsizeZeroTabEndsTheWalk", " \t x|", indent, FALSE, 1, " \t x\n |", TRUE, 0, 0},
        EntryCase{"RepeatsN", "  x|", indent, TRUE, 2, "  x\n  \n  |"},
        EntryCase{"NegativeFails", "  x|", indent, TRUE, -2, "  x|", FALSE}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// The breaks go in after the point, which stays where it was. That is the difference from newline.
INSTANTIATE_TEST_SUITE_P(
    OpenLine, Entry,
    ::testing::Values(EntryCase{"TwoBreaksAfterThePoint", "ab|cd", openline, TRUE, 2, "ab|\n\ncd"},
                      EntryCase{"ZeroDoesNothing", "ab|cd", openline, TRUE, 0, "ab|cd"},
                      EntryCase{"NegativeFails", "ab|cd", openline, TRUE, -1, "ab|cd", FALSE}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// Inside a line the point keeps its offset while the characters on both sides of it change places.
// At the end of a line there is none to the right, so the two before the point are swapped. The
// last row gives explicit lengths because a string built from the bare literal would end at the
// NUL.
INSTANTIATE_TEST_SUITE_P(
    Transpose, Entry,
    ::testing::Values(EntryCase{"AtEndOfLineSwapsTheTwoBefore", "xab|", twiddle, FALSE, 1, "xba|"},
                      EntryCase{"InsideSwapsAroundThePoint", "a|bc", twiddle, FALSE, 1, "b|ac"},
                      EntryCase{"AtOffsetZeroFails", "|ab", twiddle, FALSE, 1, "|ab", FALSE},
                      EntryCase{"OneCharacterAtEndFails", "a|", twiddle, FALSE, 1, "a|", FALSE},
                      EntryCase{"BytesAboveAsciiAndNul", std::string("\xe9\0|", 3), twiddle, FALSE, 1,
                                std::string("\0\xe9|", 3)}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// A negative count turns each command into the other one. A line end counts as one character, so
// two forward from "ab|\ncd" take the line end and the "c". When backdel has too few characters
// before it, the point has already moved to the start of the buffer, but nothing is deleted and
// the result is FALSE.
INSTANTIATE_TEST_SUITE_P(
    DeleteCharacters, Entry,
    ::testing::Values(EntryCase{"ForwardOne", "ab|cd", forwdel, FALSE, 1, "ab|d"},
                      EntryCase{"ForwardAcrossLineEnd", "ab|\ncd", forwdel, TRUE, 2, "ab|d"},
                      EntryCase{"ForwardNegativeGoesBack", "ab|cd", forwdel, TRUE, -1, "a|cd"},
                      EntryCase{"BackwardTwo", "ab|cd", backdel, TRUE, 2, "|cd"},
                      EntryCase{"BackwardAcrossLineEnd", "ab\n|cd", backdel, FALSE, 1, "ab|cd"},
                      EntryCase{"BackwardPastStartMovesButKeeps", "ab|cd", backdel, TRUE, 3, "|abcd", FALSE},
                      EntryCase{"BackwardNegativeGoesForward", "ab|cd", backdel, TRUE, -2, "ab|"},
                      EntryCase{"ViewModeRefuses", "ab|cd", backdel, FALSE, 1, "ab|cd", FALSE, MODE_VIEW}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// Without an argument the rest of the line goes, or the line end if the point is already there. A
// positive count takes whole line ends: 2 from "a|bc\nde\nfg" removes "bc", "de" and both ends. A
// negative count reaches back to the start of an earlier line, so -1 removes "ab", its end and
// "cd". If the buffer has too few lines, both text and point stay as they were, unlike in backdel.
INSTANTIATE_TEST_SUITE_P(
    KillToEndOfLine, Entry,
    ::testing::Values(EntryCase{"RestOfTheLine", "a|bc\nd", killtext, FALSE, 1, "a|\nd"},
                      EntryCase{"LineEndWhenAtTheEnd", "abc|\nd", killtext, FALSE, 1, "abc|d"},
                      EntryCase{"ZeroKillsBackToLineStart", "ab|cd", killtext, TRUE, 0, "|cd"},
                      EntryCase{"TwoLinesWithTheirEnds", "a|bc\nde\nfg", killtext, TRUE, 2, "a|fg"},
                      EntryCase{"MinusOneTakesTheLineAbove", "ab\ncd|ef", killtext, TRUE, -1, "|ef"},
                      EntryCase{"PastTheEndDeletesNothing", "a|b\nc", killtext, TRUE, 3, "a|b\nc", FALSE},
                      EntryCase{"PastTheStartDeletesNothing", "a\nb|c", killtext, TRUE, -2, "a\nb|c", FALSE},
                      EntryCase{"AtEndOfBufferFails", "ab", killtext, TRUE, 1, "ab\n|", FALSE, 0, 8, 0, true}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// The line under the point decides how much goes. From a line with text all the blank lines below
// it are removed, while from within a blank run one is left. After a removal the point is at the
// start of what follows the run. If there is nothing to remove it stays, and the command still
// returns TRUE.
INSTANTIATE_TEST_SUITE_P(
    DeleteBlankLines, Entry,
    ::testing::Values(EntryCase{"BelowANonEmptyLineAllGo", "a|\n\n\n\nb", deblank, FALSE, 1, "a\n|b"},
                      EntryCase{"InsideARunOfFourOneStays", "a\n\n\n|\n\nb", deblank, FALSE, 1, "a\n\n|b"},
                      EntryCase{"OnTheLastOfARunOneStays", "a\n\n|\nb", deblank, FALSE, 1, "a\n\n|b"},
                      EntryCase{"NoBlankLinesBelow", "a|\nb", deblank, FALSE, 1, "a|\nb"},
                      EntryCase{"RunUpToTheEndOfTheBuffer", "a|\n\n", deblank, FALSE, 1, "a\n|"},
                      EntryCase{"AtTheEndOfTheBuffer", "a\nb", deblank, FALSE, 1, "a\nb\n|", TRUE, 0, 8, 0, true},
                      EntryCase{"RunAtTheTopOfTheBuffer", "\n|\n\na", deblank, FALSE, 1, "\n|a"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// Each tab is widened to the next stop, counted from its own column: with a tab size of 4,
// "ab\tc\t" gets two spaces and then three. After each line the point goes to the start of the
// next one, so a single line leaves it below. A count of -2 does the current line and the one
// above and ends there. A count beyond the last line stops at the end of the buffer and succeeds.
// A start without "|" has the point at its beginning.
INSTANTIATE_TEST_SUITE_P(
    Detab, Entry,
    ::testing::Values(EntryCase{"TabAtOffsetThreeIsFiveSpaces", "abc\tx|", detab, TRUE, 1, "abc     x\n|"},
                      EntryCase{"TwoTabsInARow", "\t\tx", detab, TRUE, 1, "                x\n|"},
                      EntryCase{"Tabsize4", "ab\tc\t", detab, TRUE, 1, "ab  c   \n|", TRUE, 0, 4},
                      EntryCase{"NegativeCountWorksUpward", "a\tb\nc\td|", detab, TRUE, -2, "|a       b\nc       d"},
                      EntryCase{"CountPastTheEnd", "\ta\n\tb", detab, TRUE, 5, "        a\n        b\n|"},
                      EntryCase{"TabsizeZeroRefuses", "a\tb", detab, TRUE, 1, "|a\tb", FALSE, 0, 0},
                      EntryCase{"ViewModeRefuses", "a\tb", detab, TRUE, 1, "|a\tb", FALSE, MODE_VIEW}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// A run of blanks becomes a tab only if it reaches a tab stop, is wider than one column and has
// text after it. In "a       b" seven spaces lead from column 1 to 8 and become one tab, while the
// single space in "abcdefg x" also ends at 8 but stays. A tab inside a run is measured with it: "
// \t x" reaches column 8 and then has one space left over.
INSTANTIATE_TEST_SUITE_P(
    Entab, Entry,
    ::testing::Values(EntryCase{"EightSpacesThenX", "        x", entab, TRUE, 1, "\tx\n|"},
                      EntryCase{"EightSpacesAloneStay", "        ", entab, TRUE, 1, "        \n|"},
                      EntryCase{"RunUpToATabStop", "a       b", entab, TRUE, 1, "a\tb\n|"},
                      EntryCase{"OneSpaceBeforeAStopStays", "abcdefg x", entab, TRUE, 1, "abcdefg x\n|"},
                      EntryCase{"TabsInsideARunAreMerged", " \t x", entab, TRUE, 1, "\t x\n|"},
                      EntryCase{"TwoStops", "                x", entab, TRUE, 1, "\t\tx\n|"},
                      EntryCase{"Tabsize4", "ab  c   d", entab, TRUE, 1, "ab\tc\td\n|", TRUE, 0, 4},
                      EntryCase{"TwoLines", "        a\n        b", entab, TRUE, 2, "\ta\n\tb\n|"},
                      EntryCase{"TabsizeZeroRefuses", "        x", entab, TRUE, 1, "|        x", FALSE, 0, 0}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// Blanks are cut from the end of each line, but never to the left of the column where the point
// started. From column 2 a line of five spaces keeps two, and "c  " keeps one space after its "c".
INSTANTIATE_TEST_SUITE_P(
    Trim, Entry,
    ::testing::Values(EntryCase{"BlanksAfterThePoint", "|ab \t ", trim, TRUE, 1, "ab\n|"},
                      EntryCase{"NotBeforeThePoint", "ab  |  ", trim, TRUE, 1, "ab  \n|"},
                      EntryCase{"LaterLinesKeepTheGoalColumn", "ab|  \n     \nc  ", trim, TRUE, 3,
                                "ab\n  \nc \n|"},
                      EntryCase{"Upward", "a    \nb  |  ", trim, TRUE, -2, "a  |\nb  "}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// The steps build on one another, because each insertion uses the soft tab size set before it and
// starts at the column the last one reached.
TEST(HandleTab, ArgumentsSetTheSoftTabSizeAndOneInserts) {
  EditorHarness ed;
  EditorHarness::set_text("abcde|");
  // A positive count other than 1 only stores the size. The text must not change.
  EXPECT_EQ(tab(TRUE, 4), TRUE);
  EXPECT_EQ(stabsize, 4);
  EXPECT_EQ(EditorHarness::text_with_point(), "abcde|");
  EXPECT_EQ(tab(FALSE, 1), TRUE);  // column 5 to the next multiple of 4
  EXPECT_EQ(EditorHarness::text_with_point(), "abcde   |");
  EXPECT_EQ(tab(TRUE, 1), TRUE);  // an argument of 1 inserts too
  EXPECT_EQ(EditorHarness::text_with_point(), "abcde       |");
  // Zero turns soft tabs off, so the next plain tab puts a real tab character into the text.
  EXPECT_EQ(tab(TRUE, 0), TRUE);
  EXPECT_EQ(stabsize, 0);
  EXPECT_EQ(tab(FALSE, 1), TRUE);
  EXPECT_EQ(EditorHarness::text_with_point(), "abcde       \t|");
  // A negative count fails and leaves the stored size alone.
  EXPECT_EQ(tab(TRUE, -3), FALSE);
  EXPECT_EQ(stabsize, 0);
}

TEST(Transpose, WritesAReplacementRecordForEachCharacter) {
  EditorHarness ed;
  EditorHarness::set_text("x\nab|");
  ASSERT_EQ(twiddle(FALSE, 1), TRUE);
  // The head of the list is the latest record, so the records are read in the reverse of the order
  // in which they were written.
  const UndoRecord* newer = curbp->undo_list;
  ASSERT_NE(newer, nullptr);
  const UndoRecord* older = newer->next;
  ASSERT_NE(older, nullptr);
  EXPECT_EQ(older->kind, UNDO_REPC);
  // Undo records number the lines from 1, so the second line is 2, while offsets start at 0.
  EXPECT_EQ(older->line, 2);
  EXPECT_EQ(older->offset, 0);
  // A record keeps the character that was replaced, not the new one: "ab" became "ba", and offset
  // 0 remembers the "a".
  EXPECT_EQ(older->data[0], 'a');
  EXPECT_EQ(newer->kind, UNDO_REPC);
  EXPECT_EQ(newer->offset, 1);
  EXPECT_EQ(newer->data[0], 'b');
  EXPECT_TRUE(curbp->flags & BUF_CHANGED);
}

TEST(KillToEndOfLine, TwiceInARowMakeOneKillRingEntry) {
  EditorHarness ed;
  bind(KEY_CTRL | 'K', killtext);
  EditorHarness::set_text("|abc\ndef");
  // The keys must pass through the command loop, since that is where two kills in a row are
  // recognised. The first takes "abc" and the second its line end.
  ed.type("\x0b\x0b");
  EXPECT_EQ(EditorHarness::text_with_point(), "|def");
  EXPECT_EQ(killed(), "abc\r");
  ed.type("\x06\x0b");  // forward-character in between starts a new entry
  EXPECT_EQ(EditorHarness::text_with_point(), "d|");
  EXPECT_EQ(killed(), "ef");
}

// Killing backward must still store "abc" and not the letters in the order they were passed over.
TEST(KillToEndOfLine, ZeroKeepsTheTextInReadingOrder) {
  EditorHarness ed;
  EditorHarness::set_text("abc|d");
  ASSERT_EQ(killtext(TRUE, 0), TRUE);
  EXPECT_EQ(killed(), "abc");
  EXPECT_EQ(curbp->undo_list->next->kind, UNDO_CPOS);  // written before the deletion
}

TEST(DeleteCharacters, AnArgumentSavesToTheKillRingAndAppends) {
  EditorHarness ed;
  bind(KEY_CTRL | 'D', forwdel);
  bind(KEY_CTRL | 'H', backdel);
  EditorHarness::set_text("ab|cdef");
  // The first command takes "cd" after the point and the second "ab" before it. Both have an
  // argument, so both save, and the second joins the entry of the first.
  ed.type(CU + "2\x04" + CU + "2\x08");
  EXPECT_EQ(EditorHarness::text_with_point(), "|ef");
  EXPECT_EQ(killed(), "cdab");  // moved back first, then deleted forward: appended
  ed.type("\x04");  // without an argument nothing is saved
  EXPECT_EQ(EditorHarness::text_with_point(), "|f");
  EXPECT_EQ(killed(), "cdab");
}

TEST(QuoteCharacter, InsertsControlAndFunctionKeysLiterally) {
  EditorHarness ed;
  bind(KEY_CTRL | 'Q', quote);
  EditorHarness::set_text("|");
  // A quoted ^M goes in as the character itself, three times, and does not break the line.
  ed.type(CU + "3\x11\x0d");
  EXPECT_EQ(EditorHarness::buffer_text(), "\r\r\r");
  EditorHarness::set_text("|");
  ed.type("\x11\x1b[A");  // the up-arrow key inserts its key name
  EXPECT_EQ(EditorHarness::text_with_point(), "FNP|");
  EditorHarness::set_text("|");
  // A bare minus sign makes the argument negative, and then the quoted key is read but not
  // inserted.
  ed.type(CU + "-\x11x");
  EXPECT_EQ(EditorHarness::text_with_point(), "|");
}

TEST(Newline, BeyondTheFillColumnRunsTheWrapHookFirst) {
  EditorHarness ed;
  // The lambda captures nothing, so what it records has to be in static variables. They outlive
  // the test body, which is why the counter is reset by hand.
  static int wrap_runs;
  static int column_seen;
  wrap_runs = 0;
  wraphook = KeyBinding{0, BIND_COMMAND, {[](int, int) {
                          ++wrap_runs;
                          column_seen = curwp->point_offset;
                          return TRUE;
                        }}};
  EditorHarness::set_text(std::string(25, 'w') + "|");
  curbp->modes |= MODE_WRAP;
  fillcol = 20;
  ASSERT_EQ(newline(FALSE, 1), TRUE);
  EXPECT_EQ(wrap_runs, 1);
  EXPECT_EQ(column_seen, 25);  // before the line break
  EXPECT_EQ(EditorHarness::text_with_point(), std::string(25, 'w') + "\n|");
  EditorHarness::set_text(std::string(20, 'w') + "|");  // at the fill column: no wrap
  ASSERT_EQ(newline(FALSE, 1), TRUE);
  EXPECT_EQ(wrap_runs, 1);
}

TEST(RegionCommands, UseTheLinesOfTheRegion) {
  EditorHarness ed;
  EditorHarness::set_text("\ta\n\tb|\n\tc");
  // The mark is behind the tab of its line, yet that tab is converted: the region only selects
  // lines, and those are processed whole.
  set_mark_at(0, 1);
  ASSERT_EQ(detab(FALSE, 1), TRUE);
  EXPECT_EQ(EditorHarness::text_with_point(), "        a\n        b\n|\tc");
}

// With no region there are no lines to process, but the two commands differ in where they leave
// the point: detab at the start of the line, trim where it was.
TEST(RegionCommands, WithoutAMarkReportTheErrorAndProcessNothing) {
  EditorHarness ed;
  EditorHarness::set_text("x\ty\tz|");
  EXPECT_EQ(detab(FALSE, 1), TRUE);
  EXPECT_EQ(EditorHarness::text_with_point(), "|x\ty\tz");
  EXPECT_EQ(ed.message(), "No mark set in this window");
  EditorHarness::set_text("ab  |  ");
  EXPECT_EQ(trim(FALSE, 1), TRUE);
  EXPECT_EQ(EditorHarness::text_with_point(), "ab  |  ");
  EXPECT_TRUE(curbp->flags & BUF_CHANGED);
}

TEST(RegionCommands, TrimKeepsMarksInsideTheLineAndWritesNoUndo) {
  EditorHarness ed;
  EditorHarness::set_text("|ab    ");
  set_mark_at(0, 6);
  ASSERT_EQ(trim(TRUE, 1), TRUE);
  EXPECT_EQ(EditorHarness::buffer_text(), "ab");
  // The mark was at offset 6, past the new end of the line, and is pulled back to the new length
  // of 2.
  EXPECT_EQ(curwp->mark_offset[0], 2);
  EXPECT_EQ(curbp->undo_list, nullptr);
}

TEST(InsertString, RepeatsByTheAbsoluteArgument) {
  EditorHarness ed;
  bind(KEY_CTLX | '9', istring);
  EditorHarness::set_text("a|b");
  // The literal is split before the 9 because a hexadecimal escape would otherwise take the digit
  // in. The prompt is still open when this call returns, so its text can be checked before the
  // answer is typed.
  ed.type(CU + "-2\x18" "9");
  EXPECT_EQ(ed.message(), "String to insert:");
  ed.type("xy\x0dz" + ESC);  // a typed ^M is a line break in the string
  EXPECT_EQ(EditorHarness::text_with_point(), "axy\nzxy\nz|b");
}

TEST(InsertString, AbortedPromptChangesNothing) {
  EditorHarness ed;
  bind(KEY_CTLX | '9', istring);
  EditorHarness::set_text("a|b");
  // ^G leaves the prompt, and the "xy" typed so far is thrown away.
  ed.type("\x18" "9xy\x07");
  EXPECT_EQ(EditorHarness::text_with_point(), "a|b");
  EXPECT_EQ(ed.message(), "[Aborted]");
}

TEST(OverwriteString, ReplacesTheTextUnderThePoint) {
  EditorHarness ed;
  bind(KEY_CTLX | '8', ovstring);
  EditorHarness::set_text("|abcdef");
  // The count repeats the whole string, so "XY" typed twice covers the four characters "abcd".
  ed.type(CU + "2\x18" "8");
  EXPECT_EQ(ed.message(), "String to overwrite:");
  ed.type("XY" + ESC);
  EXPECT_EQ(EditorHarness::text_with_point(), "XYXY|ef");
}

}  // namespace
