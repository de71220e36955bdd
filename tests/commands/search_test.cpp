// search-forward, search-reverse and the hunt commands through the real command loop:
// the modes, counts, the point rules of $searchpnt, and what a match leaves behind.
#include <gtest/gtest.h>

#include <string>

#include "base/globals.h"
#include "commands/search.h"
#include "dispatch/macro/cmdline.h"
#include "support/editor_harness.h"
#include "text/line.h"
#include "text/window.h"

namespace {

// Types search commands into an EditorHarness and checks where the point lands and what state the
// search leaves. The table cases run through one parameterized test; the separate tests look at
// prompts, match groups, marks 10 and 11, highlighting and the search variables. The pattern
// outlives the command that set it, so the hunt commands and an empty reply depend on an earlier
// search or a set $search.
const std::string ESC = "\x1b";
// CR_ is ^R, the reverse search key, not a carriage return.
const std::string CS = "\x13", CR_ = "\x12", CU = "\x15";
const std::string HUNT = ESC + "xhunt-forward\r";
const std::string HUNT_BACK = ESC + "xhunt-backward\r";
const std::string EXEC = ESC + "\x18";  // execute-command-line

struct SearchCase {
  const char* name;
  std::string start;  // text with "|" at the point
  int modes;
  std::string keys;
  std::string expected;
  // A null here skips the message check, so a case that cares only about the point need not name
  // one.
  const char* message = nullptr;  // null: not checked
  int searchpnt = 0;
};
void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }

class Searching : public ::testing::TestWithParam<SearchCase> {};

TEST_P(Searching, MovesThePoint) {
  const SearchCase& c = GetParam();
  EditorHarness ed;
  EditorHarness::set_text(c.start);
  curbp->modes |= c.modes;
  // Assigned for each case, zero included, so that no value carries over from the case before. It
  // goes straight to the global, past the check that set $searchpnt makes.
  searchtype = c.searchpnt;
  ed.type(c.keys);
  EXPECT_EQ(EditorHarness::text_with_point(), c.expected);
  if (c.message != nullptr) {
    EXPECT_EQ(ed.message(), c.message);
  }
}

std::string A(int n) { return std::string(static_cast<std::size_t>(n), 'a'); }

constexpr int MAGIC = MODE_MAGIC;
constexpr int EXACT = MODE_EXACT;

// With a count, each further match must start beyond the point: in "aaaa" the first "aa" ends at
// offset 2 and the "aa" right there is not taken, so a count of two fails unless another line has
// one. A searchpnt of 0 leaves the point at the far end of the match in the scan direction, 1 at
// its start and 2 at its end. A \r in a pattern stands for a line end. The refused pattern of 1025
// faces 1100 "a", so one cut to 1024 would match and move the point.
INSTANTIATE_TEST_SUITE_P(
    Cases, Searching,
    ::testing::Values(
        SearchCase{"PlainDotIsLiteral", "|axb a.b", 0, CS + "a.b" + ESC, "axb a.b|"},
        SearchCase{"MagicDotIsAny", "|axb a.b", MAGIC, CS + "a.b" + ESC, "axb| a.b"},
        SearchCase{"MagicWithoutSpecialsIsPlain", "|xABC", MAGIC, CS + "abc" + ESC, "xABC|"},
        SearchCase{"FoldedFindsOtherCase", "|ABC aBc abc", 0, CS + "abc" + ESC, "ABC| aBc abc"},
        SearchCase{"ExactFindsItsCase", "|ABC aBc abc", EXACT, CS + "abc" + ESC, "ABC aBc abc|"},
        SearchCase{"NotFoundLeavesThePoint", "a|bc", 0, CS + "zz" + ESC, "a|bc", "Not found"},
        SearchCase{"CountTwoNeedsAFreshStart", "|aaaa", 0, CU + "2" + CS + "aa" + ESC, "aa|aa", "Not found"},
        SearchCase{"CountTwoAcrossLines", "|aaaa\naa", 0, CU + "2" + CS + "aa" + ESC, "aaaa\naa|"},
        SearchCase{"CountZeroIsOne", "|ab ab", 0, ESC + "0" + CS + "ab" + ESC, "ab| ab"},
        SearchCase{"NegativeCountSearchesBack", "ab ab|", 0, ESC + "-1" + CS + "ab" + ESC, "ab |ab"},
        SearchCase{"ReverseLandsAtTheStart", "ab ab|", 0, CR_ + "ab" + ESC, "ab |ab"},
        SearchCase{"ReverseAcrossLines", "ab\ncd|", 0, CR_ + "b\rc" + ESC, "a|b\ncd"},
        SearchCase{"FromTheEndOfTheBuffer", "abc\n|", 0, CS + "abc" + ESC, "abc\n|", "Not found"},
        SearchCase{"EmptyReplyRepeatsThePattern", "|ab ab", 0, CS + "ab" + ESC + CS + ESC, "ab ab|"},
        SearchCase{"HuntRepeats", "|ab ab", 0, CS + "ab" + ESC + HUNT, "ab ab|"},
        SearchCase{"HuntBackward", "ab ab ab|", 0, CS + "ab" + ESC + HUNT_BACK + HUNT_BACK, "ab |ab ab"},
        SearchCase{"PointAtStartHuntFindsTheNext", "|x ab ab", 0, CS + "ab" + ESC + HUNT, "x ab |ab", nullptr, 1},
        SearchCase{"PointAfterEndReverse", "ab ab ab|", 0, CR_ + "ab" + ESC + HUNT_BACK, "ab ab| ab", nullptr, 2},
        SearchCase{"NoPatternSet", "|ab", 0, HUNT, "|ab", "No pattern set"},
        SearchCase{"EmptyClassIsAnError", "|ab", MAGIC, CS + "[]" + ESC, "|ab", "%No characters in character class"},
        SearchCase{"GroupNotEnded", "|ab", MAGIC, CS + "\\(a" + ESC, "|ab", "Group not ended"},
        SearchCase{"WordsOnly", "|there bathe the", MAGIC, CS + "\\<the\\>" + ESC, "there bathe the|"},
        SearchCase{"MatchSpansALineEnd", "|ab\ncd", MAGIC, CS + "b[^x]c" + ESC, "ab\nc|d"},
        // A pattern is never cut: 127 "a" are not found in 126 "a" and an X.
        SearchCase{"LongPatternIsWhole", "|" + A(126) + "X\n" + A(127), 0, CS + A(127) + ESC, A(126) + "X\n" + A(127) + "|"},
        SearchCase{"PatternOfTheLongestLength", "|b\n" + A(1024), MAGIC, CS + A(1023) + "." + ESC, "b\n" + A(1024) + "|"},
        SearchCase{"LongerPatternIsRefused", "|" + A(1100), 0, CS + A(1025) + ESC, "|" + A(1100), "[Pattern too long]"}));

TEST(SearchPrompt, ShowsThePreviousPatternAndTheTerminator) {
  EditorHarness ed;
  EditorHarness::set_text("abc");
  // The last ^S leaves its prompt open, so message() reads the prompt itself.
  ed.type(CS + "abc" + ESC + CS);
  EXPECT_EQ(ed.message(), "Search [abc]<META>:");
  // The empty reply closes the forward prompt, so the ^R that follows is a command and not part of
  // a reply. Both directions offer the same stored pattern.
  ed.type(ESC);
  ed.type(CR_);
  EXPECT_EQ(ed.message(), "Reverse search [abc]<META>:");
}

TEST(SearchMatch, KeepsTheTextGroupsAndMarksAndIsHighlighted) {
  EditorHarness ed;
  EditorHarness::set_text("|zz x\nxaab yy");
  curbp->modes |= MODE_MAGIC;
  // The "x" ending the first line has no "b" after it, so the match is "xaab" at offsets 0 to 4 of
  // the second line, with "aa" as group 1.
  ed.type(CS + "x\\(a*\\)b" + ESC);
  EXPECT_STREQ(group_text(0), "xaab");
  EXPECT_STREQ(group_text(1), "aa");
  // A group the pattern does not have reads as an empty string, not as null.
  EXPECT_STREQ(group_text(2), "");
  EXPECT_EQ(curwp->mark_line[10], curbp->first()->next);
  EXPECT_EQ(curwp->mark_offset[10], 0);
  EXPECT_EQ(curwp->mark_offset[11], 4);
  // Joins the whole match "xaab" and group 1 "aa", which gives "xaabaa".
  ed.type(EXEC + "write-message &cat $match &group 1\r");
  EXPECT_EQ(ed.message(), "xaabaa");
  // The match is shown in reverse video on the second row.
  EXPECT_TRUE(ed.reverse_at(1, 0));
  EXPECT_TRUE(ed.reverse_at(1, 3));
  // Column 4 is the blank after the match, so the highlight stops exactly at its end.
  EXPECT_FALSE(ed.reverse_at(1, 4));
}

TEST(SearchMatch, ReverseMarksRunInTheScanDirection) {
  EditorHarness ed;
  EditorHarness::set_text("ab cd ab|");
  ed.type(CR_ + "cd" + ESC);
  // "cd" covers offsets 3 to 5. Mark 10 holds the end the scan met first and mark 11 the other, so
  // code using the pair can't assume that mark 10 comes first in the text. Group 0 still reads
  // forward.
  EXPECT_EQ(curwp->mark_offset[10], 5);  // where the backward match began
  EXPECT_EQ(curwp->mark_offset[11], 3);
  EXPECT_STREQ(group_text(0), "cd");
}

TEST(SearchVariables, SearchAndSearchpntAreCheckedOnAssignment) {
  EditorHarness ed;
  EditorHarness::set_text("|one two");
  ed.type(EXEC + "set $search two\r" + HUNT);
  EXPECT_EQ(EditorHarness::text_with_point(), "one two|");
  ed.type(EXEC + "set $searchpnt 5\r");
  // The value 5 is refused and the old setting stays.
  EXPECT_EQ(searchtype, 0);
  // A pattern set while MAGIC is off is compiled when it is next used in MAGIC mode.
  curbp->modes |= MODE_MAGIC;
  // ESC < returns to the top first, because the last hunt left the point at the end of the text.
  // "o.e" occurs nowhere literally, so stopping after "one" shows that the dot matched as magic.
  ed.type(EXEC + "set $search o.e\r" + ESC + "<" + HUNT);
  EXPECT_EQ(EditorHarness::text_with_point(), "one| two");
}

// A command line and $search take patterns as long as the prompt does, and refuse longer
// ones in the same words, keeping the pattern they had.
TEST(SearchVariables, LongPatternsFromCommandLinesAndSearch) {
  EditorHarness ed;
  EditorHarness::set_text("|x\n" + A(1024));
  EXPECT_EQ(docmd(("search-forward \"" + A(1024) + "\"").c_str()), TRUE);
  EXPECT_EQ(std::string(pat), A(1024));
  // FALSE alone could also mean that nothing was found, so the message is checked as well.
  EXPECT_EQ(docmd(("search-forward \"" + A(1025) + "\"").c_str()), FALSE);
  EXPECT_EQ(ed.message(), "[Pattern too long]");
  EXPECT_EQ(docmd(("set $search \"" + A(1025) + "\"").c_str()), FALSE);
  EXPECT_EQ(ed.message(), "[Pattern too long]");
  EXPECT_EQ(docmd(("set $replace \"" + A(1025) + "\"").c_str()), FALSE);
  // Still the first pattern after three refusals, one of them for $replace.
  EXPECT_EQ(std::string(pat), A(1024));
  // Exactly 1024 characters again, but starting with "b", so the check below can't pass on the
  // pattern left from before.
  EXPECT_EQ(docmd(("set $search \"b" + A(1023) + "\"").c_str()), TRUE);
  EXPECT_EQ(std::string(pat), "b" + A(1023));
}

}  // namespace
