// Command lines: tokens, numeric arguments, evaluated arguments answering the prompts of
// the commands they run, and execute-command-line.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "commands/motion.h"
#include "display/message.h"
#include "dispatch/macro/eval.h"
#include "dispatch/macro/namedcmd.h"
#include "dispatch/macro/macro_fixture.h"

using namespace macro_test;

namespace {

struct TokenCase {
  const char* name;
  const char* source;
  // The room handed to token, terminator included: a size of 4 keeps "abc" of "abcdef".
  int size;
  const char* token;
  const char* rest;  // what is left after the token
};

class Tokens : public ::testing::TestWithParam<TokenCase> {};

TEST_P(Tokens, SplitAsTheLanguageSays) {
  const TokenCase& c = GetParam();
  char tok[NTOKEN];
  // Filling the buffer with X makes the comparison fail if token forgets to write the terminator.
  std::memset(tok, 'X', sizeof tok);
  const char* rest = token(c.source, tok, c.size);
  EXPECT_STREQ(tok, c.token);
  EXPECT_STREQ(rest, c.rest);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Tokens,
    ::testing::Values(
        TokenCase{"Blanks", " \t next-line 3", NTOKEN, "next-line", "3"},
        TokenCase{"LastToken", "word", NTOKEN, "word", ""},
        TokenCase{"Empty", "   ", NTOKEN, "", ""},
        // The opening quote stays; the closing one ends the token and is dropped.
        TokenCase{"Quoted", "\"hello world\" more", NTOKEN, "\"hello world", " more"},
        TokenCase{"QuoteInsideWord", "x\"a b\"y z", NTOKEN, "x\"a b", "y z"},
        TokenCase{"UnclosedQuote", "\"a b", NTOKEN, "\"a b", ""},
        TokenCase{"EscapedSpace", "a~ b c", NTOKEN, "a b", "c"},
        TokenCase{"Escapes", "~b~e~f~l~n~r~t~~~x", NTOKEN, "\b\x1b\f\n\r\r\t~x", ""},
        TokenCase{"EscapedQuoteOpensNothing", "~\"q r", NTOKEN, "\"q", "r"},
        TokenCase{"EscapedQuoteInsideQuotes", "\"a~\"b\" c", NTOKEN, "\"a\"b", " c"},
        TokenCase{"TrailingTilde", "ab~", NTOKEN, "ab", ""},
        // Characters beyond the room are consumed, not stored.
        TokenCase{"CutToSize", "abcdef ghi", 4, "abc", "ghi"},
        TokenCase{"HighBytes", "\x80\xff~\xfe z", NTOKEN, "\x80\xff\xfe", "z"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// With size 0 not even the terminator is written, but the token is still consumed, so the result
// points at "d".
TEST(Tokens, NoRoomStoresNothing) {
  char tok[2] = {'X', 'X'};
  EXPECT_STREQ(token("abc d", tok, 0), "d");
  EXPECT_EQ(tok[0], 'X');
}

class CommandLine : public MacroTest {
 protected:
  void SetUp() override {
    MacroTest::SetUp();
    EditorHarness::set_text("one\ntwo\nthree\nfour\nfive\nsix");
  }
  static int point_line() { return getlinenum(curbp, curwp->point_line); }
};

TEST_F(CommandLine, LeadingNumberIsTheArgument) {
  command("3 next-line");
  EXPECT_EQ(point_line(), 4);
  command("next-line");
  EXPECT_EQ(point_line(), 5);
}

// A command line answers the number prompt with its token, held to the same rule.
TEST_F(CommandLine, GotoLineTakesOnlyANumber) {
  const struct {
    const char* line;
    int status, at;
    const char* message;
  } cases[] = {
      {"goto-line 4", TRUE, 4, ""},
      {"goto-line \"abc\"", FALSE, 1, "[Not a number]"},
      {"goto-line 0", FALSE, 1, "[Line numbers start at 1]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    mlerase();
    curwp->point_line = curbp->first();
    EXPECT_EQ(docmd(c.line), c.status);
    EXPECT_EQ(point_line(), c.at);
    EXPECT_EQ(ed.message(), c.message);
  }
}

TEST_F(CommandLine, ArgumentGivenFlagReachesTheCommand) {
  // exit-quill with an argument ends at once with that status.
  command("3 exit-quill");
  ASSERT_TRUE(ed.exited());
  EXPECT_EQ(ed.exit_status(), 3);
}

// Only a leading digit makes a token a number. "-3" is therefore looked up as a command, and the
// next-line behind it never runs.
TEST_F(CommandLine, MinusWordIsACommandName) {
  command("-3 next-line");
  EXPECT_EQ(ed.message(), "[No such function]");
  EXPECT_EQ(point_line(), 1);
}

// Both starting values are tried, because with one alone an untouched cmdstatus could not be told
// from one that was set to that same value.
TEST_F(CommandLine, NoSuchFunctionLeavesStatusAlone) {
  cmdstatus = FALSE;
  EXPECT_EQ(docmd("no-such-thing"), FALSE);
  EXPECT_EQ(cmdstatus, FALSE);
  cmdstatus = TRUE;
  EXPECT_EQ(docmd("no-such-thing"), FALSE);
  EXPECT_EQ(cmdstatus, TRUE);
}

TEST_F(CommandLine, VariableAsArgumentOrAsCommand) {
  ASSERT_EQ(docmd("set %count 4"), TRUE);
  command("%count next-line");
  EXPECT_EQ(point_line(), 5);

  // A value that is a plain word is the command; the token after it is left over.
  ASSERT_EQ(docmd("set %count next-line"), TRUE);
  command("beginning-of-file");
  command("%count next-line");
  EXPECT_EQ(point_line(), 2);
}

TEST_F(CommandLine, ProcedureRunsArgumentTimes) {
  text_buffer("[down]", {"next-line"});
  ASSERT_EQ(docmd("set %none 0"), TRUE);
  // &sub 0 1 gives -1. A count of zero or below runs the procedure no times and still succeeds,
  // whether it is written out or comes from a variable.
  ASSERT_EQ(docmd("set %neg &sub 0 1"), TRUE);
  for (const char* line : {"0 down", "%none down", "%neg down"}) {
    EXPECT_EQ(docmd(line), TRUE) << line;
    EXPECT_EQ(point_line(), 1) << line;
  }
  EXPECT_EQ(docmd("2 down"), TRUE);
  EXPECT_EQ(point_line(), 3);
  // The first failing run ends the repetition.
  EXPECT_EQ(docmd("9 down"), FALSE);
  // The header is the position behind the last line. The point stops there because the text runs
  // out before nine runs are done.
  EXPECT_EQ(curwp->point_line, curbp->header);
}

TEST_F(CommandLine, DirectiveOrLabelCannotBeRun) {
  for (const char* line : {"!if TRUE", "*label", "1 !if", "2 *x"}) EXPECT_EQ(docmd(line), FALSE) << line;
  EXPECT_EQ(point_line(), 1);
}

// A raised level skips the line before its command is looked up, which is why even an unknown name
// gives TRUE here.
TEST_F(CommandLine, SkippedWhileExecutionLevelIsRaised) {
  execlevel = 1;
  EXPECT_EQ(docmd("next-line"), TRUE);
  EXPECT_EQ(docmd("no-such-thing"), TRUE);
  execlevel = 0;
  EXPECT_EQ(point_line(), 1);
}

TEST_F(CommandLine, StatusReadsFalseAfterAFailure) {
  command("previous-line");
  EXPECT_EQ(cmdstatus, FALSE);
  EXPECT_STREQ(getval("$status"), "FALSE");
  command("next-line");
  EXPECT_STREQ(getval("$status"), "TRUE");
}

TEST_F(CommandLine, StringArgumentsAnswerPrompts) {
  EditorHarness::set_text("|");
  // The prompt takes a single token as its answer. The quotes keep the two words together, and the
  // token after them is not inserted.
  command("insert-string \"hello world\" ignored");
  EXPECT_EQ(EditorHarness::text_with_point(), "hello world|");
  // Escapes are resolved while the token is read: ~t becomes a tab and ~~ a single tilde, added
  // behind the text already there.
  command("insert-string a~tb~~");
  EXPECT_EQ(EditorHarness::buffer_text(), "hello worlda\tb~");
}

// The first kill takes "ab" and the second the line end. If running a command line broke the
// sequence, the yank would bring back only the newline.
TEST_F(CommandLine, ConsecutiveLinesCombineAsKeystrokesDo) {
  EditorHarness::set_text("|ab\ncd");
  // The second kill appends to the first, so the yank brings back both.
  EXPECT_EQ(run({"kill-to-end-of-line", "kill-to-end-of-line", "yank"}), TRUE);
  EXPECT_EQ(EditorHarness::text_with_point(), "ab\n|cd");
}

TEST_F(CommandLine, StateIsPutBackAfterALine) {
  execstr = "outer rest";
  const char* saved = execstr;
  EXPECT_EQ(docmd("next-line"), TRUE);
  // The pointer itself is compared, not the text: the caller must go on reading at the exact place
  // in its own line where it stopped.
  EXPECT_EQ(execstr, saved);
  EXPECT_EQ(clexec, FALSE);
}

TEST_F(CommandLine, KeyArgumentIsAKeyText) {
  // The key is spelled out as the characters ^, X and Q on the command line, while the next step
  // sends the real keys to prove that the binding works.
  command("bind-to-key next-line ^XQ");
  ed.type(CTLX_Q);
  EXPECT_EQ(point_line(), 2);
}

TEST_F(CommandLine, NameArgumentTakenWithoutCompletion) {
  text_buffer("macro", {"next-line", "next-line"});
  command("execute-buffer macro");
  EXPECT_EQ(point_line(), 3);
  // A prefix is no name when no completion is done.
  command("execute-buffer mac");
  EXPECT_EQ(point_line(), 3);
}

// Only the command's name comes from the line. insert-string then prompts at the keyboard, and ESC
// ends the typed text.
TEST_F(CommandLine, NamedCommandAsksAtTheKeyboard) {
  EditorHarness::set_text("|");
  command("execute-named-command insert-string");
  ed.type("typed" + ESC);
  EXPECT_EQ(EditorHarness::buffer_text(), "typed");
  EXPECT_EQ(clexec, FALSE);

  command("execute-named-command no-such-thing");
  EXPECT_EQ(ed.message(), "[No such function]");
  EXPECT_EQ(docmd("execute-named-command *label"), FALSE);
}

TEST_F(CommandLine, YesNoQuestionStillReadsTheKeyboard) {
  EditorHarness::set_text("x|");
  // The changed flag is what makes exit-quill ask before it leaves.
  curbp->flags |= BUF_CHANGED;
  // The token "y" after the command does not answer the question.
  command("exit-quill y");
  EXPECT_FALSE(ed.exited());
  ed.type("y");
  EXPECT_TRUE(ed.exited());
}

TEST_F(CommandLine, ExecuteCommandLinePrompt) {
  // The key is sent alone so that the ":" prompt can be seen before the line is typed.
  ed.type(EXEC_LINE);
  EXPECT_EQ(ed.message(), ":");
  ed.type("2 next-line\r");
  EXPECT_EQ(point_line(), 3);
  // An empty answer runs nothing.
  ed.type(EXEC_LINE + "\r");
  EXPECT_EQ(point_line(), 3);
}

TEST_F(CommandLine, OverlongLineIsCutNotOverrun) {
  std::string line = "insert-string " + std::string(300, 'z');
  EditorHarness::set_text("|");
  EXPECT_EQ(docmd(line.c_str()), TRUE);
  // One place of the NTOKEN is needed for the terminator; the remaining z characters are consumed
  // and dropped.
  EXPECT_EQ(EditorHarness::buffer_text(), std::string(NTOKEN - 1, 'z'));
}

}  // namespace
