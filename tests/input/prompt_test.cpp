// Keyboard prompts typed through the real readers: the line editor behind every text
// prompt (reached through goto-line, M-G) and the yes-or-no question.
#include <gtest/gtest.h>

#include <string>

#include "base/globals.h"
#include "support/editor_harness.h"

namespace {

// Types raw key bytes into an EditorHarness, then reads the screen rows, the message line or the
// buffer. The echo cases stop inside the prompt to see how the unfinished answer is drawn. The
// answer cases finish it and judge the result by where goto-line leaves the point. The last group
// answers the question that exit-quill asks over a changed buffer. GOTO and TEN_LINES are shared
// setup: the first opens the prompt, the second is a text with its point marker in front, which
// must be cut off wherever the bare text is wanted.
const std::string ESC = "\x1b";
const std::string GOTO = ESC + "g";  // goto-line: prompts "Line to GOTO: "
const std::string PROMPT = "Line to GOTO: ";
const std::string TEN_LINES = "|1\n2\n3\n4\n5\n6\n7\n8\n9\n10";

// The buffer TEN_LINES with the point at the start of `line` (1-based).
std::string at_line(int line) {
  std::string text = TEN_LINES.substr(1);
  std::size_t pos = 0;
  for (int i = 1; i < line; ++i) pos = text.find('\n', pos) + 1;
  return text.insert(pos, "|");
}

struct EchoCase {
  const char* name;
  std::string keys;   // typed after the prompt appeared
  std::string shown;  // the answer as the message line then shows it
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of its
// type; a failing case is then reported by name.
void PrintTo(const EchoCase& c, std::ostream* os) { *os << c.name; }


class PromptEcho : public ::testing::TestWithParam<EchoCase> {};

TEST_P(PromptEcho, ShowsTheAnswerInVisibleForm) {
  EditorHarness ed;
  ed.type(GOTO);
  ASSERT_EQ(ed.message(), "Line to GOTO:");
  ed.type(GetParam().keys);
  std::string expected = PROMPT + GetParam().shown;
  // Read from the raw row, since message() compares equal without the prompt's trailing blank. One
  // column past the answer is compared too: after "12" and a delete the row must show "1 ", with
  // the old 2 wiped.
  EXPECT_EQ(ed.row(23).substr(0, expected.size() + 1), expected + " ");
  // The prompt is 14 columns wide, so the answer "12" leaves the cursor at column 16.
  EXPECT_EQ(ed.cursor_col(), static_cast<int>(expected.size()));
}

// \x11 makes the next key part of the answer. Erasing takes back one character but all of its
// columns: in CtrlUErasesEverything 1, <NL>, ^A and 2 fill 1 + 4 + 2 + 1 = 8. Literals are split
// before a digit because a hex escape would otherwise swallow it.
INSTANTIATE_TEST_SUITE_P(
    Keys, PromptEcho,
    ::testing::Values(
        EchoCase{"Plain", "12", "12"},
        EchoCase{"QuotedAbortIsACharacter", "\x11\x07", "^G"},
        EchoCase{"QuotedEnterIsNL", "\x11\r", "<NL>"},
        EchoCase{"BackspaceErasesAControlCharacterAsTwo", "1\x11\x07\x08", "1"},
        EchoCase{"DeleteErasesNLAsFour", "1\x11\r\x7f", "1"},
        EchoCase{"BackspaceErasesOne", "12\x7f", "1"},
        EchoCase{"BackspaceOnEmptyDoesNothing", "\x7f\x08" "3", "3"},
        EchoCase{"CtrlUErasesEverything", "1\x11\r\x11\x01" "2\x15", ""},
        EchoCase{"QuotedCtrlUIsACharacter", "\x11\x15", "^U"},
        EchoCase{"QuotedFunctionKeyInsertsItsText", "\x11" + ESC + "[A", "FNP"},
        EchoCase{"UnquotedFunctionKeyIsIgnored", "1" + ESC + "[A" "2", "12"},
        EchoCase{"HighCharacterAsItIs", "\xe9", "\xe9"}),
    [](const auto& p) { return std::string(p.param.name); });

struct AnswerCase {
  const char* name;
  std::string answer;  // typed at the prompt, then Enter unless it ends the prompt itself
  std::string expected;
  std::string message;
};
void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }


class PromptAnswer : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(PromptAnswer, ReachesGotoLine) {
  EditorHarness ed;
  EditorHarness::set_text(TEN_LINES);
  ed.type(GOTO + GetParam().answer);
  EXPECT_EQ(EditorHarness::text_with_point(), GetParam().expected);
  EXPECT_EQ(ed.message(), GetParam().message);
}

const std::string zeros126(126, '0');

INSTANTIATE_TEST_SUITE_P(
    Keys, PromptAnswer,
    ::testing::Values(
        AnswerCase{"Number", "3\r", at_line(3), ""},
        AnswerCase{"CtrlUThenRetype", "12\x15" "4\r", at_line(4), ""},
        AnswerCase{"EditedAnswer", "27\x7f\r", at_line(2), ""},
        AnswerCase{"EmptyAnswerAborts", "\r", at_line(1), "[Aborted]"},
        AnswerCase{"ErasedAnswerAborts", "5\x08\r", at_line(1), "[Aborted]"},
        AnswerCase{"AbortKey", "5\x07", at_line(1), "[Aborted]"},
        AnswerCase{"EscapeAborts", "5" + ESC, at_line(1), "[Aborted]"},
        AnswerCase{"QuotedEscapeIsACharacter", "5\x11" + ESC + "\r", at_line(1), "[Not a number]"},
        // ^K gives an empty answer with TRUE, which is no number.
        AnswerCase{"CtrlKIsAnEmptyAnswer", "5\x0b", at_line(1), "[Not a number]"},
        AnswerCase{"QuotedAbortThenEnter", "\x11\x07\r", at_line(1), "[Not a number]"},
        AnswerCase{"Letters", "abc\r", at_line(1), "[Not a number]"},
        AnswerCase{"DigitsThenLetters", "4x\r", at_line(1), "[Not a number]"},
        AnswerCase{"SignAlone", "-\r", at_line(1), "[Not a number]"},
        AnswerCase{"BlanksAroundAndASign", " +4 \r", at_line(4), ""},
        AnswerCase{"LineZero", "0\r", at_line(1), "[Line numbers start at 1]"},
        AnswerCase{"NegativeLine", "-3\r", at_line(1), "[Line numbers start at 1]"},
        AnswerCase{"PastTheEndGoesToTheEnd", "99\r", TEN_LINES.substr(1) + "\n|", ""},
        // The answer holds at most 127 characters: the 128th and later are dropped.
        AnswerCase{"Answer128KeepsThe127th", zeros126 + "57\r", at_line(5), ""},
        AnswerCase{"Answer128DropsThe128th", zeros126 + "05\r", at_line(1), "[Line numbers start at 1]"},
        AnswerCase{"Answer256", std::string(255, '0') + "5\r", at_line(1), "[Line numbers start at 1]"},
        AnswerCase{"Answer127", zeros126 + "6\r", at_line(6), ""}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(Prompt, AbortRingsTheBellOnce) {
  EditorHarness ed;
  ed.type(GOTO + "\x07");
  // This is the total since the harness started, so a second bell on the way out of the prompt
  // would show.
  EXPECT_EQ(ed.bells(), 1);
  EXPECT_EQ(ed.message(), "[Aborted]");
}

TEST(Prompt, EnterErasesTheMessageLine) {
  EditorHarness ed;
  EditorHarness::set_text(TEN_LINES);
  ed.type(GOTO + "2");
  // Shows that there is something to erase; without it the empty line below would prove little.
  ASSERT_EQ(ed.message(), PROMPT + "2");
  ed.type("\r");
  EXPECT_EQ(ed.message(), "");
}

TEST(Prompt, WithoutInputEchoTheAnswerIsStoredUnseen) {
  EditorHarness ed;
  EditorHarness::set_text(TEN_LINES);
  ed.type(GOTO);
  disinp = FALSE;  // the editor waits inside the prompt
  ed.type("39\x7f");
  EXPECT_EQ(ed.message(), "Line to GOTO:");
  ed.type("\r");
  EXPECT_EQ(EditorHarness::text_with_point(), at_line(3));
}

TEST(Prompt, LongAnswerStaysOffTheLastColumn) {
  HarnessOptions small;
  small.rows = 10;
  small.cols = 20;
  EditorHarness ed(small);
  ed.type(GOTO + std::string(30, '1'));
  // The last of the ten rows holds the prompt. Its 14 columns and five of the thirty digits fill
  // columns 0 to 18, and column 19 stays blank.
  std::string shown = ed.row(9);
  EXPECT_EQ(shown.back(), ' ') << shown;
  EXPECT_EQ(shown.substr(0, 19), PROMPT + "11111");
}

struct YesNoCase {
  const char* name;
  std::string answer;
  bool exits;
};
void PrintTo(const YesNoCase& c, std::ostream* os) { *os << c.name; }


class YesNo : public ::testing::TestWithParam<YesNoCase> {};

TEST_P(YesNo, OnlyYesLeaves) {
  EditorHarness ed;
  ed.type("a\x18\x03");  // a change, then exit-quill asks
  ASSERT_EQ(ed.message(), "Modified buffers exist. Leave anyway [y/n]?");
  ed.type(GetParam().answer);
  EXPECT_EQ(ed.exited(), GetParam().exits);
}

// MetaY and ControlY carry the letter y with a modifier, and must not count as a plain yes.
INSTANTIATE_TEST_SUITE_P(Keys, YesNo,
                         ::testing::Values(YesNoCase{"LowerY", "y", true}, YesNoCase{"UpperY", "Y", true},
                                           YesNoCase{"N", "N", false}, YesNoCase{"Other", "q", false},
                                           YesNoCase{"MetaY", ESC + "y", false},
                                           YesNoCase{"ControlY", "\x19", false},
                                           YesNoCase{"Abort", "\x07", false}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
