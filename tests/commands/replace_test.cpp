// replace-string and query-replace-string through the real command loop: counts, the
// compiled replacement, the query answers and undo.
#include <gtest/gtest.h>

#include <string>

#include "base/globals.h"
#include "platform/keyinput.h"
#include "support/editor_harness.h"
#include "text/line.h"

namespace {

// This byte starts a command key and also ends a reply at the replace prompts, so the helpers
// below use it in both roles.
const std::string ESC = "\x1b";
const std::string REPLACE = ESC + "r";
const std::string QUERY = ESC + "\x12";
const std::string UNDO = "\x1f";  // ^_

// Both replies end with ESC and not with a carriage return, so that a pattern can hold "\r" as
// text. AcrossLineEnds relies on this to match the end of a line.
std::string replace_keys(const std::string& from, const std::string& to) { return REPLACE + from + ESC + to + ESC; }
// Leaves the command waiting at its first match. The caller appends the answers, and a case that
// appends too few ends with the prompt still open and on the message line.
std::string query_keys(const std::string& from, const std::string& to) { return QUERY + from + ESC + to + ESC; }

// One run of keys over one text. In start and expected "|" marks the point. The modes are added to
// those the buffer already has, and the message is compared in each case.
struct ReplaceCase {
  const char* name;
  std::string start;
  int modes;
  std::string keys;
  std::string expected;
  const char* message;
};
// GoogleTest finds this by the argument's type and prints the name, where it would otherwise dump
// the bytes of the struct when a case fails.
void PrintTo(const ReplaceCase& c, std::ostream* os) { *os << c.name; }

class Replacing : public ::testing::TestWithParam<ReplaceCase> {};

// The harness has to exist before the text is set, since set_text and text_with_point are static
// and work on the editor's global state.
TEST_P(Replacing, ChangesTheText) {
  const ReplaceCase& c = GetParam();
  EditorHarness ed;
  EditorHarness::set_text(c.start);
  curbp->modes |= c.modes;
  ed.type(c.keys);
  EXPECT_EQ(EditorHarness::text_with_point(), c.expected);
  EXPECT_EQ(ed.message(), c.message);
}

constexpr int MAGIC = MODE_MAGIC;

INSTANTIATE_TEST_SUITE_P(
    Cases, Replacing,
    ::testing::Values(
        ReplaceCase{"All", "|cat cat cat", 0, replace_keys("cat", "dog"), "dog dog dog|", "3 substitutions"},
        ReplaceCase{"Counted", "|cat cat cat", 0, ESC + "2" + replace_keys("cat", "dog"), "dog dog| cat",
                    "2 substitutions"},
        ReplaceCase{"CountZero", "|cat", 0, ESC + "0" + replace_keys("cat", "dog"), "|cat", "0 substitutions"},
        ReplaceCase{"OnlyAfterThePoint", "cat |cat", 0, replace_keys("cat", "dog"), "cat dog|", "1 substitutions"},
        ReplaceCase{"WholeMatch", "|aab", MAGIC, replace_keys("\\(a*\\)b", "<&>"), "<aab>|", "1 substitutions"},
        ReplaceCase{"Group", "|aab", MAGIC, replace_keys("\\(a*\\)b", "<\\1>"), "<aa>|", "1 substitutions"},
        ReplaceCase{"EscapedAmpersand", "|aab", MAGIC, replace_keys("a*b", "\\&"), "&|", "1 substitutions"},
        ReplaceCase{"AmpersandOutsideMagic", "|ab", 0, replace_keys("ab", "<&>"), "<&>|", "1 substitutions"},
        // Empty matches are replaced as sed replaces them: the scan moves on by a character
        // after each, and an empty match where a replacement ended is none.
        ReplaceCase{"EmptyMatches", "|ab\nc", MAGIC, replace_keys("x*", "-"), "-a-b-\n-c-|", "5 substitutions"},
        ReplaceCase{"EmptyMatchAfterAReplacement", "|xab", MAGIC, replace_keys("x*", "-"), "-a-b-|", "3 substitutions"},
        ReplaceCase{"LeadingBlanksOfEveryLine", "|  a\nb\n  c", MAGIC, replace_keys("^ *", ""), "a\nb\nc|", "3 substitutions"},
        ReplaceCase{"WordStarts", "|ab cd", MAGIC, replace_keys("\\<", "{"), "{ab {c|d", "2 substitutions"},
        ReplaceCase{"QueryEmptyMatches", "|ab", MAGIC, query_keys("x*", "-") + "nyy", "a-b-|", "2 substitutions"},
        ReplaceCase{"InsertedTextIsNotScanned", "|a a", 0, replace_keys("a", "aa"), "aa aa|", "2 substitutions"},
        ReplaceCase{"EmptyReplacementDeletes", "|a-b-c", 0, replace_keys("-", ""), "ab|c", "2 substitutions"},
        ReplaceCase{"AcrossLineEnds", "|a\nb\nc", 0, replace_keys("\r", "+"), "a+b+|c", "2 substitutions"},
        ReplaceCase{"QueryNoThenYes", "|cat cat", 0, query_keys("cat", "dog") + "ny", "cat dog|", "1 substitutions"},
        ReplaceCase{"QueryUndoOffersAgain", "|cat cat cat", 0, query_keys("cat", "dog") + "nyu",
                    "cat |cat cat", "Replace 'cat' with 'dog'?"},
        // The restored text is offered with its own text and groups, not the next match's.
        ReplaceCase{"QueryUndoOffersTheRestoredMatchItself", "|1 22 333", MAGIC, query_keys("[0-9]+", "<&>") + "yu",
                    "|1 22 333", "Replace '1' with '<1>'?"},
        ReplaceCase{"QueryUndoThenYesReplacesTheRestoredMatch", "|1 22 333", MAGIC,
                    query_keys("[0-9]+", "<&>") + "yuy", "<1> |22 333", "Replace '22' with '<22>'?"},
        ReplaceCase{"QueryRest", "|a a a a", 0, query_keys("a", "b") + "n!", "a b b b|", "3 substitutions"},
        ReplaceCase{"QueryLast", "|a a a", 0, query_keys("a", "b") + "l", "b| a a", "1 substitutions"},
        ReplaceCase{"QueryAbortStaysAtTheMatch", "|a a a", 0, query_keys("a", "b") + "y\x07", "b |a a", "Aborted!"},
        ReplaceCase{"QueryAbortBackGoesToTheOrigin", "x |y\na a a", 0, query_keys("a", "b") + "yy.", "x |y\nb b a",
                    "Aborted!"},
        ReplaceCase{"QueryAbortBackAfterChangingTheOriginLine", "x\ny |a a", 0, query_keys("a", "bb") + "y.",
                    "x\n|y bb a", "Aborted!"},
        ReplaceCase{"QueryHelp", "|a", 0, query_keys("a", "b") + "?",
                    "|a", "(Y)es, (N)o, (!)Do rest, (U)ndo last, (^G)Abort, (.)Abort back, (?)Help:"},
        ReplaceCase{"ViewModeRefuses", "|a", MODE_VIEW, REPLACE, "|a", "[Key illegal in VIEW mode]"}));

TEST(QueryReplace, UndoAnswerWithNothingToUndoRingsAndAsksAgain) {
  EditorHarness ed;
  EditorHarness::set_text("|cat cat cat");
  // "n" passes the first cat, "y" replaces the second, and "u" puts it back and offers it again.
  // That uses up the only replacement there was to undo.
  ed.type(query_keys("cat", "dog") + "n" + "y" + "u");
  // The count is taken here so that the check sees just the bell of the second "u", whatever rang
  // before.
  int bells = ed.bells();
  ed.type("u");
  EXPECT_EQ(ed.bells(), bells + 1);
  EXPECT_EQ(ed.message(), "Replace 'cat' with 'dog'?");
  ed.type("yn");  // the undone match replaced again, the last one left
  // Answering "n" at the last match leaves the point one character past its start, which is where
  // the scan for another match went on.
  EXPECT_EQ(EditorHarness::text_with_point(), "cat dog c|at");
  EXPECT_EQ(ed.message(), "1 substitutions");
}

// A key with flags (a cursor key, a mouse report) arrives as several values: none of
// them may be taken as an answer.
TEST(QueryReplace, ACursorKeyOrAMouseClickIsNoAnswer) {
  EditorHarness ed;
  EditorHarness::set_text("|a a a");
  // No answer follows, so the prompt is still open when the next keys come.
  ed.type(query_keys("a", "b"));
  ed.type("\x1b[B");  // the down arrow
  EXPECT_EQ(EditorHarness::text_with_point(), "|a a a");
  // The help line is what a key that is no answer brings up, so it shows that the arrow was read
  // as one unknown key.
  EXPECT_EQ(ed.message(), "(Y)es, (N)o, (!)Do rest, (U)ndo last, (^G)Abort, (.)Abort back, (?)Help:");
  ASSERT_EQ(add_mouse_reports(), TRUE);
  // Had the column got through as an answer, "!" would have replaced all three a's, and the text
  // check below would show it.
  ed.type("\x1b[<0;34;2M\x1b[<0;34;2m");  // a click in column 33 counted from 0, which is "!"
  EXPECT_EQ(EditorHarness::text_with_point(), "|a a a");
  ed.type("\x07");
  // This message can come only from a query still open, so neither the arrow nor the click ended
  // it.
  EXPECT_EQ(ed.message(), "Aborted!");
}

// The match is text, not a C string: a NUL byte in it is kept by & and by u.
TEST(ReplaceNul, AMatchHoldingANulByteIsInsertedAndRestoredWhole) {
  using namespace std::string_literals;
  EditorHarness ed;
  EditorHarness::set_text("|a\0b"s);
  curbp->modes |= MODE_MAGIC;
  ed.type(replace_keys("a.b", "<&>"));
  EXPECT_EQ(EditorHarness::buffer_text(), "<a\0b>"s);
  EditorHarness::set_text("|a\0b a\0b"s);
  ed.type(query_keys("a.b", "x") + "yu");
  EXPECT_EQ(EditorHarness::text_with_point(), "|a\0b a\0b"s);
}

// Empty matches everywhere in a long buffer: the abort key stops the replacement.
TEST(ReplaceEmpty, TheAbortKeyStopsALongReplacement) {
  EditorHarness ed;
  std::string text = "|";
  for (int i = 0; i < 100000; ++i) text += "ab\n";
  EditorHarness::set_text(text);
  curbp->modes |= MODE_MAGIC;
  ed.type(replace_keys("x*", "-") + "\x07");
  EXPECT_EQ(ed.message(), "[Aborted]");
  EXPECT_NE(EditorHarness::buffer_text().substr(0, 6), "ab\nab\n");  // it had begun
  EXPECT_EQ(EditorHarness::buffer_text().substr(EditorHarness::buffer_text().size() - 6), "ab\nab\n");  // not ended
}

TEST(ReplaceUndo, OneUndoReversesAWholeReplaceString) {
  EditorHarness ed;
  // The literal is split because "c" and "a" are hex digits and would be taken into the \x01
  // escape. In the expected text below "t" follows, which is no hex digit.
  EditorHarness::set_text("|one cat\ntwo cat cat\n\x01" "cat");
  ed.type(replace_keys("cat", "tiger"));
  EXPECT_EQ(EditorHarness::buffer_text(), "one tiger\ntwo tiger tiger\n\x01tiger");
  // Four replacements on three lines go back with this single key.
  ed.type(UNDO);
  EXPECT_EQ(EditorHarness::buffer_text(), "one cat\ntwo cat cat\n\x01" "cat");
}

TEST(ReplaceUndo, AfterQueryReplaceEachUndoReversesOneNewestFirst) {
  EditorHarness ed;
  EditorHarness::set_text("|a1 a2 a3");
  // The third "y" uses up the last match and ends the command, so the undo keys that follow reach
  // the command loop and not the prompt. The replacement is longer than the match, so each one
  // shifts the rest of the line and an undo has to allow for that.
  ed.type(query_keys("a", "bb") + "yyy");
  EXPECT_EQ(EditorHarness::buffer_text(), "bb1 bb2 bb3");
  ed.type(UNDO);
  EXPECT_EQ(EditorHarness::buffer_text(), "bb1 bb2 a3");
  ed.type(UNDO);
  EXPECT_EQ(EditorHarness::buffer_text(), "bb1 a2 a3");
  ed.type(UNDO);
  EXPECT_EQ(EditorHarness::buffer_text(), "a1 a2 a3");
}

TEST(ReplaceVariables, ReplaceIsTheReplacementText) {
  EditorHarness ed;
  EditorHarness::set_text("|ab");
  ed.type(replace_keys("a", "x"));
  EXPECT_STREQ(rpat, "x");
  // An empty reply keeps the previous replacement.
  EditorHarness::set_text("|ab");
  ed.type(replace_keys("b", ""));
  // The "b" became the "x" kept from the first command. Had the empty reply counted as a
  // replacement, the result would be "a".
  EXPECT_EQ(EditorHarness::buffer_text(), "ax");
}

}  // namespace

namespace {

TEST(ReplaceAbort, TheAbortKeyStopsALongScanAndKeepsTheReplacementsMade) {
  EditorHarness ed;
  // Each "a*" may match nothing, so the lone "b" on the first line is a match. The 2000 a's have
  // no "b" after them, so the matcher has to try the many ways of sharing them out among nine
  // stars.
  EditorHarness::set_text("|b\n" + std::string(2000, 'a'));
  curbp->modes |= MODE_MAGIC;
  // The first match is at once; the line of a's would keep the scan busy for ages.
  ed.type(replace_keys("a*a*a*a*a*a*a*a*a*b", "B") + "\x07");
  EXPECT_EQ(EditorHarness::buffer_text().substr(0, 4), "B\naa");
  EXPECT_EQ(ed.message(), "[Aborted]");
}

}  // namespace
