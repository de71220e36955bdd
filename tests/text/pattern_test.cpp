// The pattern compiler and matcher alone, on small line rings.
#include <gtest/gtest.h>

#include <string>

#include "base/chartab.h"
#include "text/charset.h"
#include "text/pattern.h"
#include "text/pattern_fixture.h"
#include "support/latin1_locale.h"

namespace {

using pattern_test::find;
using pattern_test::Scan;

// Each case pairs a pattern and a text with the answer expected from pattern_test::find, which
// compiles the pattern, lays the text out as a line ring, scans it once and describes the match as
// a string. Two tables of cases go through the same check, one reading text as single bytes and
// one reading it as UTF-8. Smaller tests look directly at the skip table, the compiled pattern and
// the poll that can stop a scan. The character mode is shared by the whole process, so the tests
// that switch it return to bytes and call initchars again when they finish.
struct MatchCase {
  const char* name;
  const char* pattern;
  std::string text;
  Scan scan;
  const char* expected;
};
// GoogleTest finds this overload through the namespace of MatchCase and prints the case's name
// when a check fails. Without it the parameter would be shown as a dump of its raw bytes.
void PrintTo(const MatchCase& c, std::ostream* os) { *os << c.name; }

// Most reverse cases pair this with .from = -1, which starts at the ring's header, the position
// after the last line, so that the whole text lies before the scan.
constexpr int REV = DIR_REVERSE;

// There is no SetUp here because the cases count on the byte mode being in force.
// HighBytesHaveNoCaseUnderC expects "none", for example, while the same pattern and text give
// "1+3" under Latin-1, so a locale left behind by another test would change the answer.
class Matching : public ::testing::TestWithParam<MatchCase> {};

TEST_P(Matching, FindsTheFirstMatch) {
  const MatchCase& c = GetParam();
  // The answer is a std::string, so comparing it with the expected C string compares contents. A
  // compile error comes back through the same string, which lets the cases for bad patterns share
  // this check.
  EXPECT_EQ(find(c.pattern, c.text, c.scan), c.expected);
}

// An answer is "start+length", and a line end counts as one character in both numbers. In
// ReverseAcrossLineEnd the second "abc" begins at index 8, so its c is at 10, and c, line end and
// d make "10+3"; the \r in the pattern stands for the line end. A reverse match must end at or
// before the start: in ReverseRepeatedLetters the "aab" at 5 would end at 8, beyond 7, so the one
// at 1 is the answer. Case names must stay unique within the table to tell failures apart.
INSTANTIATE_TEST_SUITE_P(
    Cases, Matching,
    ::testing::Values(
        // literal against MAGIC, and case
        MatchCase{"MagicDotIsAny", "a.b", "axb a.b", {}, "0+3"},
        MatchCase{"PlainDotIsADot", "a.b", "axb a.b", {.plain = true}, "4+3"},
        MatchCase{"FoldedFindsAnyCase", "abc", "xABC aBc abc", {.plain = true}, "1+3"},
        MatchCase{"ExactFindsOnlyItsCase", "abc", "xABC aBc abc", {.plain = true, .exact = true}, "9+3"},
        MatchCase{"FoldedClassTakesOtherCase", "[a-c]", "xB", {}, "1+1"},
        MatchCase{"ExactClassKeepsCase", "[a-c]", "xBb", {.exact = true}, "2+1"},
        MatchCase{"FoldedNegatedClassRefusesOtherCase", "[^a]", "Ab", {}, "1+1"},
        MatchCase{"HighBytesHaveNoCaseUnderC", "\xe9t\xe9", "x\xc9T\xc9", {}, "none"},
        // special characters taken literally where they are not special
        MatchCase{"CaretNotFirstIsLiteral", "a^b", "xa^b", {}, "1+3"},
        MatchCase{"DollarNotLastIsLiteral", "a$b", "a$b", {}, "0+3"},
        MatchCase{"StarFirstIsLiteral", "*a", "x*a", {}, "1+2"},
        MatchCase{"StarAfterClosureIsLiteral", "a**", "xaa*", {}, "1+3"},
        MatchCase{"ClosureTakesLastCharacterOnly", "ab*", "xabbbc", {}, "1+4"},
        MatchCase{"ClosureMayTakeNothing", "ab*", "a", {}, "0+1"},
        MatchCase{"StarAfterGroupIsLiteral", "\\(ab\\)*", "abab ab*", {}, "5+3 g1=ab"},
        MatchCase{"Plus", "ab+", "a ab", {}, "2+2"},
        MatchCase{"Optional", "ab?c", "ac abc", {}, "0+2"},
        MatchCase{"EscapedDotIsLiteral", "a\\.b", "axb a.b", {}, "4+3"},
        MatchCase{"FinalBackslashIsItself", "a\\", "a\\", {}, "0+2"},
        MatchCase{"EmptyMatch", "x*", "abc", {}, "0+0"},
        // classes
        MatchCase{"LeadingDashIsMember", "[-a]", "x-", {}, "1+1"},
        MatchCase{"LeadingDashClassHasA", "[-a]", "xa", {}, "1+1"},
        MatchCase{"TrailingDashIsMember", "[a-]", "x-", {}, "1+1"},
        MatchCase{"DownwardRangeIsThreeMembers", "[z-a]", "xm-", {}, "2+1"},
        MatchCase{"DownwardRangeHasZ", "[z-a]", "mz", {}, "1+1"},
        MatchCase{"EscapedBracketIsMember", "[\\]]", "x]", {}, "1+1"},
        MatchCase{"EmptyClass", "[]", "x", {}, "%%No characters in character class"},
        MatchCase{"EmptyNegatedClass", "[^]", "x", {}, "%%No characters in character class"},
        MatchCase{"UnendedClass", "[ab", "x", {}, "%%Character class not ended"},
        MatchCase{"ClassEndedByBackslash", "[ab\\", "x", {}, "%%Character class not ended"},
        // groups and words
        MatchCase{"TenthGroup", "\\(\\(\\(\\(\\(\\(\\(\\(\\(\\(a\\)\\)\\)\\)\\)\\)\\)\\)\\)\\)", "a", {}, "Too many groups"},
        MatchCase{"GroupNotEnded", "\\(a", "a", {}, "Group not ended"},
        MatchCase{"UnmatchedCloseIsLiteral", "a\\)", "a)", {}, "0+2"},
        MatchCase{"GroupsRecordTheirText", "\\(a*\\)b\\(c\\)", "xaabc", {}, "1+4 g1=aa g2=c"},
        MatchCase{"WholeWordOnly", "\\<the\\>", "there bathe the", {}, "12+3"},
        // line ends and the ends of the buffer
        MatchCase{"LiteralAcrossLineEnd", "c\rd", "abc\ndef", {.plain = true}, "2+3"},
        MatchCase{"MagicLiteralAcrossLineEnd", "c\rd.", "abc\ndef", {}, "2+4"},
        MatchCase{"AnyStopsAtLineEnd", ".*", "ab\ncd", {}, "0+2"},
        MatchCase{"NegatedClassTakesLineEnd", "b[^x]c", "ab\ncd", {}, "1+3"},
        MatchCase{"EndOfLine", "c$", "abc\nx", {}, "2+1"},
        MatchCase{"BeginningOfLine", "^ab", "xab\nab", {}, "4+2"},
        MatchCase{"EndOfLastLineIsNotTried", "$", "ab", {}, "none"},
        MatchCase{"EndOfTheTextWhenAskedFor", "$", "ab", {.text_end = true}, "2+0"},
        MatchCase{"EndOfTheTextEmptyClosure", "x*", "ab", {.from = 2, .text_end = true}, "2+0"},
        MatchCase{"EndOfTheTextNoMatch", "x", "ab", {.text_end = true}, "none"},
        MatchCase{"EmptyEolBeforeLineEnd", "$", "ab\ncd", {}, "2+0"},
        MatchCase{"ClosureStopsAtTheEnd", "[^x]*", "ab\ncd", {}, "0+5"},
        MatchCase{"ClosureStopsAtTheStart", "[^x]*", "ab\ncd", {.direction = REV, .from = -1}, "0+5"},
        // reverse scans: the match ends at or before the start
        MatchCase{"ReverseFindsTheLastOne", "ab", "ab ab", {.plain = true, .direction = REV, .from = -1}, "3+2"},
        MatchCase{"ReverseRepeatedLetters", "aab", "aaab aab", {.plain = true, .direction = REV, .from = 7}, "1+3"},
        MatchCase{"ForwardRepeatedLetters", "aab", "aaab", {.plain = true}, "1+3"},
        MatchCase{"CrByteInsideALine", "b\r", "ab\rc\nb", {.plain = true}, "1+2"},
        MatchCase{"ReverseCrByteInsideALine", "b\r", "b\nab\rc", {.plain = true, .direction = REV, .from = -1}, "3+2"},
        MatchCase{"ReverseAcrossLineEnd", "c\rd", "abc\ndef\nabc\ndef", {.plain = true, .direction = REV, .from = -1}, "10+3"},
        MatchCase{"ReverseGroups", "a\\(b*\\)c", "abc abbc", {.direction = REV, .from = -1}, "4+4 g1=bb"},
        MatchCase{"ReverseMatchEndsBeforeStart", "ab", "abab", {.plain = true, .direction = REV, .from = 3}, "0+2"},
        MatchCase{"ForwardFromMiddle", "ab", "abab", {.plain = true, .from = 1}, "2+2"},
        MatchCase{"ReverseFromFirstPositionFindsNothing", "a", "a", {.direction = REV, .from = 0}, "none"},
        // a single-byte locale reads UTF-8 text as bytes
        MatchCase{"DotIsOneByte", "a..b", "a\xc3\xa9" "b", {}, "0+4"},
        MatchCase{"NegatedClassTakesAByteOfACharacter", "[^\xc3\xa9]", "\xc3\xa9\xa9x", {}, "3+1"}));

// Under an ISO-8859-1 locale its letters fold like ASCII.
TEST(Latin1Matching, LettersFold) {
  // An empty name means that the locale could not be made on this machine, which skips the test
  // rather than failing it.
  const std::string& locale = latin1_test::latin1_locale();
  if (locale.empty()) GTEST_SKIP() << "localedef could not make a Latin-1 locale";
  ASSERT_TRUE(use_text_locale(locale.c_str()));
  // The tables are set up again after the locale changes, in the same order as in the other tests
  // that switch modes.
  initchars();
  // Byte C9 folds to E9 and T to t, so the three bytes after the x match. The exact scan below
  // refuses the same text, which shows that folding alone made the match.
  EXPECT_EQ(find("\xe9t\xe9", "x\xc9T\xc9", {}), "1+3");
  EXPECT_EQ(find("\xe9t\xe9", "x\xc9T\xc9", {.exact = true}), "none");
  // Later tests in this process expect bytes without a Latin-1 case mapping, so the mode is put
  // back before the test ends.
  set_utf8_text(false);
  initchars();
}

// Under UTF-8 the matcher reads characters: offsets and lengths stay in bytes.
class Utf8Matching : public ::testing::TestWithParam<MatchCase> {
 protected:
  // The mode must be set before find runs, since both the compiler and the matcher have to see the
  // same characters.
  void SetUp() override {
    set_utf8_text(true);
    // The request may not take effect, so the resulting mode is read back. A fatal failure here
    // keeps the test body from running, and the cases do not fail one by one with misleading
    // offsets.
    ASSERT_TRUE(utf8_text()) << "no C.UTF-8 locale";
  }
  // GoogleTest runs this even when SetUp fails fatally or a check in the body fails, so byte mode
  // returns in those cases too.
  void TearDown() override {
    set_utf8_text(false);
    initchars();
  }
};

// TEST_P ties a body to one fixture class, so the check is repeated here to run with this
// fixture's SetUp and TearDown.
TEST_P(Utf8Matching, FindsTheFirstMatch) {
  const MatchCase& c = GetParam();
  EXPECT_EQ(find(c.pattern, c.text, c.scan), c.expected);
}

// These are macros so that they join neighbouring string literals at compile time. The literal
// boundary also ends the hex escape: "\xa9" followed by "c" stays two characters, whereas "\xa9c"
// would be read as one escape too large for a char. The split literals in the table below are
// there for the same reason.
#define E_ACUTE "\xc3\xa9"     // é
#define E_ACUTE_UP "\xc3\x89"  // É
// A combining mark of two bytes that belongs to the character before it, so "e" with this mark is
// one character of three bytes.
#define COMBINING_ACUTE "\xcc\x81"

// Lengths show whether whole characters were taken. In FoldedAccented the match starts after the x
// and covers 2 + 1 + 2 bytes, giving "1+5". In StrayByteMatchesOnlyItself the byte A9 also occurs
// at index 1 as the second half of é, but only the lone one at 2 may match. In
// LiteralNeverEndsInsideACharacter the first e carries a mark, so matching it would cut a
// character; that character takes 3 bytes and the space 1, which leaves the e at 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8Matching,
    ::testing::Values(
        // characters, not bytes
        MatchCase{"DotTakesAWholeCharacter", "a.c", "a" E_ACUTE "c", {}, "0+4"},
        MatchCase{"DotTakesACharacterWithItsMark", "^.$", "e" COMBINING_ACUTE, {}, "0+3"},
        MatchCase{"DotTakesAFourByteCharacter", "x.y", "x\xf0\x9f\x98\x80y", {}, "0+6"},
        MatchCase{"ClosureTakesTheWholeLastCharacter", "a" E_ACUTE "*x", "a" E_ACUTE E_ACUTE "x", {}, "0+6"},
        MatchCase{"ClassHoldsCharacters", "[\xc3\xbc" E_ACUTE "]", "x\xc3\xbc", {}, "1+2"},
        MatchCase{"ClassRangeOfCodePoints", "[\xce\xb1-\xcf\x89]+", "x\xce\xb2\xce\xb3!", {}, "1+4"},
        MatchCase{"ClassRangeFromAsciiBeyond", "[z-" E_ACUTE "]", "x" E_ACUTE, {}, "1+2"},
        MatchCase{"NegatedClassExcludesWholeCharacters", "[^" E_ACUTE "]", E_ACUTE "x", {}, "2+1"},
        MatchCase{"NegatedClassTakesAWholeCharacter", "a[^x]b", "a\xe4\xb8\xad" "b", {}, "0+5"},
        MatchCase{"StrayByteMatchesOnlyItself", "\xa9", E_ACUTE "\xa9", {.plain = true}, "2+1"},
        MatchCase{"ReverseStrayByteMatchesOnlyItself", "\xa9", "\xa9" E_ACUTE, {.plain = true, .direction = REV, .from = -1}, "0+1"},
        MatchCase{"ExactStrayByteMatchesOnlyItself", "\xa9", E_ACUTE "\xa9", {.plain = true, .exact = true}, "2+1"},
        MatchCase{"ReverseFoldsAWholeCharacter", E_ACUTE, E_ACUTE " " E_ACUTE_UP, {.plain = true, .direction = REV, .from = -1}, "3+2"},
        MatchCase{"CaselessCharactersKeepTheSkipTable", "\xe4\xb8\xad" "a", "x\xe4\xb8\xad" "A", {.plain = true}, "1+4"},
        MatchCase{"StrayByteInAClass", "[\xa9]", E_ACUTE "\xa9", {}, "2+1"},
        MatchCase{"LiteralNeverEndsInsideACharacter", "e", "e" COMBINING_ACUTE " e", {.plain = true}, "4+1"},
        MatchCase{"ReverseLiteralNeverEndsInsideACharacter", "e", "ee" COMBINING_ACUTE, {.plain = true, .direction = REV, .from = -1}, "0+1"},
        MatchCase{"GroupsOfCharacters", "\\(" E_ACUTE "+\\)x", E_ACUTE E_ACUTE "x", {}, "0+5 g1=" E_ACUTE E_ACUTE},
        MatchCase{"ReverseNonAscii", E_ACUTE "t", E_ACUTE "t " E_ACUTE "t", {.plain = true, .direction = REV, .from = -1}, "4+3"},
        MatchCase{"ReverseMagicNonAscii", E_ACUTE ".", E_ACUTE "t " E_ACUTE "\xc3\xbc", {.direction = REV, .from = -1}, "4+4"},
        // case: a character folds as a whole
        MatchCase{"FoldedAccented", E_ACUTE "t" E_ACUTE, "x" E_ACUTE_UP "T" E_ACUTE_UP, {.plain = true}, "1+5"},
        MatchCase{"FoldedUmlautInAClass", "[\xc3\xbc]", "\xc3\x9c", {}, "0+2"},
        MatchCase{"FoldedGreek", "\xce\xb1\xce\xb2\xce\xb3", "\xce\x91\xce\x92\xce\x93", {.plain = true}, "0+6"},
        MatchCase{"FoldedCyrillic", "\xd0\x94\xd0\x9e\xd0\x9c", "\xd0\xb4\xd0\xbe\xd0\xbc", {}, "0+6"},
        MatchCase{"ExactKeepsCase", E_ACUTE, E_ACUTE_UP E_ACUTE, {.plain = true, .exact = true}, "2+2"},
        MatchCase{"SharpSIsNotSS", "\xc3\x9f", "SS \xc3\x9f", {.plain = true}, "3+2"},
        MatchCase{"SSIsNotSharpS", "ss", "\xc3\x9f", {.plain = true}, "none"},
        MatchCase{"DotlessIStaysApart", "i", "\xc4\xb1I", {.plain = true}, "2+1"},
        MatchCase{"FoldedAsciiStillFolds", "abc", "x\xc3\xa9" "ABC", {.plain = true}, "3+3"}));

TEST(SkipTable, ShiftsFoldCaseAndJumpRepeats) {
  // make_delta folds case through the character tables, so they must be ready before it is called
  // directly; the other tests get this from find.
  initchars();
  JumpTable t;
  make_delta(t, "abca");
  // The index of the last character, one less than the pattern's length of 4.
  EXPECT_EQ(t.last_index, 3);
  // A shift is the distance from a character's last occurrence to the end of the pattern: a is
  // itself last, so 3 - 3 = 0, b gives 3 - 1 = 2 and c gives 3 - 2 = 1. Both cases of a letter
  // hold the same value.
  EXPECT_EQ(t.shift['a'], 0);
  EXPECT_EQ(t.shift['A'], 0);
  EXPECT_EQ(t.shift['b'], 2);
  EXPECT_EQ(t.shift['C'], 1);
  // A character that is absent from the pattern shifts by the full length, 4.
  EXPECT_EQ(t.shift['z'], 4);
  EXPECT_EQ(t.jump, 3 + 3);  // the a at 0 gave the last character a shift of 3
}

TEST(Compiling, SpecialCharactersMakeThePatternMagical) {
  // One object serves all four compilations, so each of them must replace what the previous one
  // left.
  CompiledPattern p;
  const char* error = nullptr;
  ASSERT_TRUE(compile_pattern("abc", p, &error));
  EXPECT_FALSE(p.magical);
  // A pattern without special characters starts with a skip-table cell, the same kind of search
  // that the plain mode of find uses.
  EXPECT_EQ(p.forward[0].kind, PAT_JUMPTABLE);
  ASSERT_TRUE(compile_pattern("ab*", p, &error));
  EXPECT_TRUE(p.magical);
  ASSERT_TRUE(compile_pattern("a\\bc", p, &error));  // an escape is magical
  EXPECT_TRUE(p.magical);
  // The flag was true after the previous pattern, so this also checks that compiling resets it.
  ASSERT_TRUE(compile_pattern("*a", p, &error));  // a literal star is not
  EXPECT_FALSE(p.magical);
}

TEST(Scanning, APollThatAsksStopsAPathologicalPattern) {
  std::string pattern;
  // Twelve closures compete for one run of 3000 letters and the final b never occurs, so each way
  // of dividing the run among them fails. There are far too many divisions to try them all, and
  // only the poll can end the scan in reasonable time.
  for (int i = 0; i < 12; ++i) pattern += "a*";
  pattern += "b";
  pattern_test::Ring ring(std::string(3000, 'a') + "\n");
  CompiledPattern p;
  const char* error = nullptr;
  ASSERT_TRUE(compile_pattern(pattern.c_str(), p, &error));
  // Static storage lets the lambda below count without capturing anything. The value outlives the
  // test body, so it is set to zero separately for runs that repeat the test.
  static int polls;
  polls = 0;
  // The poll answers true on its third call, so the scan has to carry on after the first two.
  MatchRules rules{ring.header(), false, pattern_test::ascii_word, [] { return ++polls == 3; }};
  MatchResult m;
  // ABORT is distinct from FALSE, so a caller can tell an interrupted scan from a text without a
  // match.
  EXPECT_EQ(scan_pattern(p.forward, DIR_FORWARD, ring.at(0), rules, m), ABORT);
  // Exactly three calls mean that the scan stopped at the first true answer and did not poll again
  // while unwinding or try a later starting place.
  EXPECT_EQ(polls, 3);
}

}  // namespace
