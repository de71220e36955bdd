// Incremental search through the real command loop: growing matches, search keys inside
// the search, taking characters back by replay, and how the search ends.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "base/globals.h"
#include "commands/isearch.h"
#include "platform/mousemode.h"
#include "platform/terminal.h"
#include "support/editor_harness.h"
#include "support/scoped_fs.h"
#include "text/line.h"

namespace {

const std::string ESC = "\x1b";
// Both commands are typed as ^X and a letter. The same two keys also work inside a running search,
// where they set its direction instead of adding to the pattern.
const std::string ISEARCH = "\x18s", RISEARCH = "\x18r";
// Inside a search ^S and ^R look for the next match forward or backward, ^G aborts, ^Q quotes the
// next key and DEL takes the last one back. ^F has no meaning there, so it ends the search and
// then runs as the command it is.
const std::string CS = "\x13", CR_ = "\x12", CG = "\x07", CQ = "\x11", CF = "\x06", DEL = "\x7f";

// The texts in start and expected carry a "|" at the point. A forward match leaves the point after
// it, a backward match leaves it before.
struct ISearchCase {
  const char* name;
  std::string start;
  int modes;
  std::string keys;
  std::string expected;
  const char* message;  // null: not checked
  const char* pattern = nullptr;  // pat afterwards; null: not checked
};
// GoogleTest finds this by argument-dependent lookup and prints the name in failures, which keeps
// the control characters in keys out of the log.
void PrintTo(const ISearchCase& c, std::ostream* os) { *os << c.name; }

class ISearching : public ::testing::TestWithParam<ISearchCase> {};

TEST_P(ISearching, MovesThePoint) {
  const ISearchCase& c = GetParam();
  EditorHarness ed;
  EditorHarness::set_text(c.start);
  curbp->modes |= c.modes;
  std::snprintf(pat, NPAT, "%s", "ab");  // the previous search's pattern
  ed.type(c.keys);
  EXPECT_EQ(EditorHarness::text_with_point(), c.expected);
  // Many cases stop typing while the search still runs, when the message line holds its prompt;
  // those leave message null and check the point alone.
  if (c.message != nullptr) {
    EXPECT_EQ(ed.message(), c.message);
  }
  if (c.pattern != nullptr) {
    EXPECT_STREQ(pat, c.pattern);
  }
}

// Taking back works by running the remaining keys again from the start. In
// TakingBackReplaysSearchKeys, a stops at "a|b ab abc", ^S at "ab a|b abc" and b at "ab ab| abc";
// DEL drops the b, and replaying a and ^S gives "ab a|b abc" with the pattern a. A quoted
// character and its ^Q count as one step, so a single DEL removes both.
INSTANTIATE_TEST_SUITE_P(
    Cases, ISearching,
    ::testing::Values(
        ISearchCase{"GrowsAndJumps", "|xab abc", 0, ISEARCH + "a", "xa|b abc", nullptr},
        ISearchCase{"ExtendsInPlace", "|xab abc", 0, ISEARCH + "ab", "xab| abc", nullptr},
        ISearchCase{"JumpsToTheNextWholeMatch", "|xab abc", 0, ISEARCH + "abc", "xab abc|", nullptr, "abc"},
        ISearchCase{"TerminatorEndsAtTheMatch", "|xab abc", 0, ISEARCH + "ab" + ESC, "xab| abc", "", "ab"},
        ISearchCase{"SearchKeyFirstTakesThePreviousPattern", "|x ab ab", 0, ISEARCH + CS + CS, "x ab ab|", nullptr},
        ISearchCase{"ReverseKeySwitchesDirection", "|ab ab ab", 0, ISEARCH + "ab" + CS + CS + CR_, "ab ab |ab", nullptr},
        ISearchCase{"ReverseSearch", "ab ab ab|", 0, RISEARCH + "ab", "ab ab |ab", nullptr},
        ISearchCase{"TakingBackReplays", "|ab abc", 0, ISEARCH + "abc" + DEL, "ab| abc", nullptr, "ab"},
        ISearchCase{"TakingBackReplaysSearchKeys", "|ab ab abc", 0, ISEARCH + "a" + CS + "b" + DEL, "ab a|b abc", nullptr,
                    "a"},
        ISearchCase{"TakingBackWithNothingTypedEnds", "a|b", 0, ISEARCH + DEL, "a|b", ""},
        ISearchCase{"QuotedCharacterIsSearched", "|a\x13z", 0, ISEARCH + CQ + CS, "a\x13|z", nullptr, "\x13"},
        ISearchCase{"TakingBackAQuotedCharacterDropsBothKeys", "|xa\x13", 0, ISEARCH + "a" + CQ + CS + DEL + ESC,
                    "xa|\x13", "", "a"},
        ISearchCase{"TakingBackKeepsAQuotedTerminator", "|x\x1b" "ab", 0, ISEARCH + CQ + ESC + "a" + DEL, "x\x1b|ab",
                    nullptr, "\x1b"},
        ISearchCase{"AbortGoesBack", "a|b ab", 0, ISEARCH + "ab" + CG, "a|b ab", "[search failed]"},
        ISearchCase{"CommandKeyEndsAndRuns", "|xab abc", 0, ISEARCH + "ab" + CF, "xab |abc", ""},
        ISearchCase{"FoldsCaseWithoutExact", "|x ABC", 0, ISEARCH + "abc", "x ABC|", nullptr},
        ISearchCase{"ExactKeepsCase", "|x ABC abc", MODE_EXACT, ISEARCH + "abc", "x ABC abc|", nullptr},
        ISearchCase{"IgnoresMagic", "|axb a.b", MODE_MAGIC, ISEARCH + "a.b", "axb a.b|", nullptr},
        ISearchCase{"FailingStaysAtTheLastMatch", "|ab ab", 0, ISEARCH + "abz", "ab| ab", nullptr}));

TEST(ISearch, FailingRingsForEachFurtherCharacter) {
  EditorHarness ed;
  EditorHarness::set_text("|ab");
  ed.type(ISEARCH + "az");
  // The z has already failed and rung, so the count is taken after it; q must add exactly one
  // bell. The prompt still takes the q in, although the pattern can't match.
  int bells = ed.bells();
  ed.type("q");
  EXPECT_EQ(ed.bells(), bells + 1);
  EXPECT_EQ(ed.message(), "Failing I-Search: <META>: azq");
  ed.type(ESC);
}

// The prompt says when the pattern stops matching, and again when it matches anew.
TEST(ISearch, APatternThatFailsIsShownSoUntilItMatchesAgain) {
  struct Step {
    std::string keys;
    const char* message;
  };
  const Step steps[] = {
      {ISEARCH + "ab", "ISearch: <META>: ab"},
      {"c", "Failing I-Search: <META>: abc"},
      {DEL, "ISearch: <META>: ab"},  // taken back: the pattern matches again
      {"z", "Failing I-Search: <META>: abz"},
      {RISEARCH, "Failing I-Search: <META>: abz"},
  };
  EditorHarness ed;
  EditorHarness::set_text("|ab ab");
  for (const Step& step : steps) {
    ed.type(step.keys);
    EXPECT_EQ(ed.message(), step.message) << "after " << step.keys;
  }
  // Aborting moves the point back but leaves the pattern in pat, which is why the next prompt
  // shows abz as the previous one.
  ed.type(CG);
  EditorHarness::set_text("ab x|");  // searching backward finds it again
  ed.type(ISEARCH + "ab");  // the pattern in brackets is the one searched before
  EXPECT_EQ(ed.message(), "Failing I-Search: [abz]<META>: ab");
  // The new direction searches at once with the pattern already typed: ab lies before the point,
  // so the failure clears without another character.
  ed.type(RISEARCH);
  EXPECT_EQ(ed.message(), "ISearch: [abz]<META>: ab");
  EXPECT_EQ(EditorHarness::text_with_point(), "|ab x");
  ed.type(ESC);
}

TEST(ISearch, TooLongPatternRestoresThePrevious) {
  EditorHarness ed;
  // The text holds more than NPAT letters, so every shorter pattern matches and the search can
  // fail on the pattern's length alone.
  EditorHarness::set_text("|" + std::string(NPAT + 5, 'a'));
  std::snprintf(pat, NPAT, "%s", "old");
  ed.type(ISEARCH + std::string(NPAT, 'a'));
  EXPECT_STREQ(pat, "old");
  EXPECT_EQ(ed.message(), "[search failed]");
}

TEST(ISearch, PastedTextIsTakenAsQuotedKeys) {
  EditorHarness ed;
  EditorHarness::set_text("|x a\x13" "b");
  EXPECT_EQ(isearch_paste("ab", 2), FALSE);  // no search runs
  ed.type(ISEARCH);
  // The pasted ^S has to become part of the pattern. Taken as a key, it would search again for a,
  // and the b typed next would not land after "a^S".
  EXPECT_EQ(isearch_paste("a\x13", 2), TRUE);
  ed.type("b");
  EXPECT_EQ(EditorHarness::text_with_point(), "x a\x13" "b|");
  ed.type(DEL);  // the b goes: the pasted text is replayed
  EXPECT_STREQ(pat, "a\x13");
  ed.type(ESC);
}

// The key that ends the search is read once: recorded once, and played back once, in its
// place, as the command after the search.
TEST(ISearchMacro, TheCommandKeyEndingTheSearchIsRecordedAndPlayedOnce) {
  EditorHarness ed;
  EditorHarness::set_text("|abc abc abc");
  ed.type("\x18(" + ISEARCH + "b" + CF + "\x18)");
  EXPECT_EQ(EditorHarness::text_with_point(), "abc| abc abc");
  // The literal is split because e is a hexadecimal digit and would otherwise be read as part of
  // the escape.
  ed.type("\x18" "e");
  EXPECT_EQ(EditorHarness::text_with_point(), "abc abc| abc");
  ed.type("z");
  EXPECT_EQ(EditorHarness::text_with_point(), "abc abcz| abc");
}

}  // namespace

namespace {

TEST(ISearchPaste, ExtendsThePatternWithThePastesFirstLine) {
  EditorHarness ed;
  EditorHarness::set_text("|one t\\wo two three");
  ed.type(ISEARCH + "\x1b[200~two\nignored\x1b[201~" + ESC);
  EXPECT_EQ(EditorHarness::text_with_point(), "one t\\wo two| three") << "pasted characters are quoted";
  EXPECT_STREQ(pat, "two");
  // The search goes on from the end of two. DEL cuts th to t, the paste adds hr, and the pattern
  // thr matches at the start of three.
  ed.type(ISEARCH + "th" + DEL + "\x1b[200~hr\x1b[201~" + ESC);
  EXPECT_EQ(EditorHarness::text_with_point(), "one t\\wo two thr|ee") << "taking back replays around the paste";
}

TEST(ISearchMouse, MotionReportsPauseWhileTheSearchRuns) {
  // The lambda put into tty_write captures nothing, so the bytes go to a static string, which it
  // can name without a capture.
  static std::string sent;
  sent.clear();
  EditorHarness ed;
  EditorHarness::set_text("|abc");
  auto saved_write = tty_write;
  tty_write = [](const char* bytes, long count) {
    sent.append(bytes, static_cast<size_t>(count));
    return count;
  };
  ScopedEnv xterm("TERM", "xterm");
  mouse_open();
  // What mouse_open wrote is dropped here, so that during holds just the bytes sent while the
  // search runs.
  sent.clear();
  ed.type(ISEARCH + "b");
  std::string during = sent;
  ed.type(ESC);
  mouse_close();
  tty_write = saved_write;
  // In xterm's protocol ?1002l turns button-motion reports off and ?1002h turns them on. The last
  // check starts at during.size(), so that only bytes sent once ESC was typed can satisfy it.
  EXPECT_NE(during.find("\x1b[?1002l"), std::string::npos) << during;
  EXPECT_EQ(during.find("\x1b[?1002h"), std::string::npos);
  EXPECT_NE(sent.find("\x1b[?1002h", during.size()), std::string::npos) << "motion reports resume after the search";
}

}  // namespace
