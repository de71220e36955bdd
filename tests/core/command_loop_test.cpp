// The command loop: numeric arguments, self-insertion and exit, typed through the real
// key readers.
#include <gtest/gtest.h>

#include "commands/motion.h"
#include "base/globals.h"
#include "dispatch/bindings.h"
#include "support/editor_harness.h"

namespace {

// Feeds key strings to a fresh editor and checks what a user would notice: the text and point, the
// message line, the bell and the exit status. A single type() call need not complete a command: a
// half-gathered argument or an open question waits for the next call, and several tests look at
// the message in between. Modes and bindings are set on the globals after the harness is built and
// before the keys are typed.
const std::string ESC = "\x1b";
const std::string CU = "\x15";  // ^U

struct ArgumentCase {
  const char* name;
  std::string keys;
  std::string expected;  // the buffer after the keys, starting empty
};

class NumericArgument : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(NumericArgument, InsertsTheCountGathered) {
  EditorHarness ed;
  ed.type(GetParam().keys);
  EXPECT_EQ(EditorHarness::buffer_text(), GetParam().expected) << ed.rows_text();
}

// Each further ^U multiplies by 4, so ^U ^U gives 16 and ^U 5 ^U gives 20. After Meta digits,
// however, ^U starts afresh at 4 and the 2 is dropped. A minus counts as a sign only before the
// digits; after "5" it is the key to insert five times. Negative and zero counts insert nothing.
INSTANTIATE_TEST_SUITE_P(
    Keys, NumericArgument,
    ::testing::Values(
        ArgumentCase{"UniversalAlone", CU + "x", "xxxx"},
        ArgumentCase{"UniversalTwice", CU + CU + "x", std::string(16, 'x')},
        ArgumentCase{"DigitThenUniversal", CU + "5" + CU + "x", std::string(20, 'x')},
        ArgumentCase{"TwoDigits", CU + "12x", std::string(12, 'x')},
        ArgumentCase{"MinusAloneIsMinusOne", CU + "-x", ""},
        ArgumentCase{"MinusThree", CU + "-3x", ""},
        ArgumentCase{"MinusAfterDigitIsTheCommandKey", CU + "5-", "-----"},
        ArgumentCase{"MetaDigits", ESC + "12x", std::string(12, 'x')},
        ArgumentCase{"MetaMinusThree", ESC + "-3x", ""},
        ArgumentCase{"MetaMinusAloneIsZero", ESC + "-x", ""},
        ArgumentCase{"MetaSecondMinusRunsWithZero", ESC + "--", ""},
        ArgumentCase{"UniversalEndsMetaDigits", ESC + "2" + CU + "x", "xxxx"},
        ArgumentCase{"ZeroInsertsNothing", CU + "0x", ""},
        ArgumentCase{"MinusTheLargestMagnitudeWrapsWithoutOverflow", CU + "-2147483648x", ""}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(NumericArgument, MessagesShowTheArgumentBeingGathered) {
  EditorHarness ed;
  ed.type(CU + "-");
  EXPECT_EQ(ed.message(), "Arg: -1");
  // The 1 shown for a lone minus is only a default, so the digit replaces it: -4, not -14.
  ed.type("4");
  EXPECT_EQ(ed.message(), "Arg: -4");
  // Without the abort the next keys would still belong to the open argument.
  ed.type(std::string("\x07"));  // abort-command
  ed.type(ESC + "-");
  EXPECT_EQ(ed.message(), "Arg:");
}

TEST(NumericArgument, BoundMetaDigitRunsItsBinding) {
  EditorHarness ed;
  EditorHarness::set_text("|one\ntwo");
  // A binding takes precedence over reading the digit as an argument, so x is inserted once, on
  // the new line past the end.
  EditorHarness::bind(KEY_META | '1', gotoeob);
  ed.type(ESC + "1x");
  EXPECT_EQ(EditorHarness::text_with_point(), "one\ntwo\nx|");
}

TEST(SelfInsertion, ControlKeysWithoutBindingRingTheBell) {
  EditorHarness ed;
  ed.type("\x18q");  // ^X Q is bound to nothing
  EXPECT_EQ(ed.message(), "[Key not bound]");
  EXPECT_EQ(ed.bells(), 1);
  EXPECT_EQ(EditorHarness::buffer_text(), "");
}

// Both "n" and "P" after ESC find their Meta binding, so letter case makes no difference.
TEST(SelfInsertion, MetaLetterIsUpperCased) {
  EditorHarness ed;
  EditorHarness::set_text("|alpha beta\n\ngamma");
  ed.type(ESC + "n");  // M-N, next-paragraph
  EXPECT_EQ(EditorHarness::text_with_point(), "alpha beta|\n\ngamma");
  ed.type(ESC + "P");  // M-P, previous-paragraph
  EXPECT_EQ(EditorHarness::text_with_point(), "|alpha beta\n\ngamma");
}

struct OverwriteCase {
  const char* name;
  int mode;
  std::string start;
  std::string keys;
  std::string expected;
};

class Overwrite : public ::testing::TestWithParam<OverwriteCase> {};

TEST_P(Overwrite, ReplacesOrInsertsByTheTabRule) {
  EditorHarness ed;
  EditorHarness::set_text(GetParam().start);
  curbp->modes |= GetParam().mode;
  ed.type(GetParam().keys);
  EXPECT_EQ(EditorHarness::text_with_point(), GetParam().expected);
}

// Columns count from 0 with tab stops every 8. In MODE_OVER a tab at column 3 still has room, so x
// is inserted and z stays at column 8; at column 7 the tab is one column wide and is replaced.
// MODE_REP replaces it anywhere. A count of 3 with two characters left replaces both and appends
// the third.
INSTANTIATE_TEST_SUITE_P(
    Modes, Overwrite,
    ::testing::Values(
        OverwriteCase{"OverReplacesACharacter", MODE_OVER, "a|bc", "x", "ax|c"},
        OverwriteCase{"OverShrinksATabAtColumn3", MODE_OVER, "abc|\tz", "x", "abcx|\tz"},
        OverwriteCase{"OverReplacesATabAtColumn7", MODE_OVER, "abcdefg|\tz", "x", "abcdefgx|z"},
        OverwriteCase{"RepReplacesTabs", MODE_REP, "abc|\tz", "x", "abcx|z"},
        OverwriteCase{"RepThreeTwoBeforeTheEnd", MODE_REP, "ab|cd", CU + "3x", "abxxx|"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(Exit, ChangedBufferAsksFirst) {
  EditorHarness ed;
  ed.type("a\x18\x03");
  EXPECT_EQ(ed.message(), "Modified buffers exist. Leave anyway [y/n]?");
  // Answering no also clears the question from the message line.
  ed.type("n");
  EXPECT_FALSE(ed.exited());
  EXPECT_EQ(ed.message(), "");
  ed.type("\x18\x03y");
  EXPECT_TRUE(ed.exited());
  EXPECT_EQ(ed.exit_status(), 0);
}

TEST(Exit, ArgumentIsTheExitStatusWithoutAQuestion) {
  EditorHarness ed;
  // The typed "a" leaves the buffer changed, so without the argument this exit would ask first.
  ed.type("a" + CU + "3\x18\x03");
  EXPECT_TRUE(ed.exited());
  EXPECT_EQ(ed.exit_status(), 3);
}

}  // namespace
