// Token kinds and values, the value conventions, user variables in their frames, and
// the set, global, local and display commands.
#include "dispatch/macro/eval.h"

#include <gtest/gtest.h>

#include <string>

#include "base/globals.h"
#include "dispatch/macro/values_fixture.h"
#include "text/buffer.h"
#include "windows/wincmds.h"

namespace {

using values_test::ValuesTest;

// A digit in front is enough for a number, so "7up" is one, while "-5" counts as a word.
// Evaluating a word gives its own text, so "-5" still works as a value.
TEST(TokenKind, IsDecidedByTheFirstCharacter) {
  struct {
    const char* token;
    int kind;
  } cases[] = {
      {"", TOKEN_EMPTY},         {"@name", TOKEN_ARGUMENT}, {"#buf", TOKEN_BUFFER},
      {"%var", TOKEN_VARIABLE},  {"$fillcol", TOKEN_ENVIRONMENT}, {"&add", TOKEN_FUNCTION},
      {"!if", TOKEN_DIRECTIVE},  {"*label", TOKEN_LABEL},   {"7up", TOKEN_NUMBER},
      {"\"text", TOKEN_STRING},  {"-5", TOKEN_WORD},        {"word", TOKEN_WORD},
      {"\xE9t\xE9", TOKEN_WORD},
  };
  for (const auto& c : cases) EXPECT_EQ(gettyp(c.token), c.kind) << c.token;
}

// A leading capital T or F decides at once, whatever follows: "Tx" is true and "Fnord" false.
// Other text is read as a number and is true when that is not zero, so "yes" and "false" both read
// as 0.
TEST(TruthValues, ReadAndWrite) {
  struct {
    const char* text;
    int value;
  } cases[] = {
      {"TRUE", TRUE}, {"FALSE", FALSE}, {"Fnord", FALSE}, {"Tx", TRUE}, {"false", FALSE},
      {"yes", FALSE}, {"1", TRUE},      {"0", FALSE},     {"-3", TRUE}, {"", FALSE},
  };
  for (const auto& c : cases) EXPECT_EQ(stol(c.text), c.value) << c.text;
  EXPECT_STREQ(ltos(TRUE), "TRUE");
  EXPECT_STREQ(ltos(-7), "TRUE");
  EXPECT_STREQ(ltos(FALSE), "FALSE");
  EXPECT_STREQ(fixnull(nullptr), "");
}

// Two results without a value are told apart: directives and labels give "<null>", while a
// variable that was never set and an unknown environment name give "ERROR".
TEST_F(ValuesTest, TokensEvaluateByKind) {
  struct {
    const char* text;
    const char* value;
  } cases[] = {
      {"", ""},
      {"\"quoted text\"", "quoted text"},
      {"-5", "-5"},
      {"42", "42"},
      {"word", "word"},
      {"!if", "<null>"},
      {"*label", "<null>"},
      {"%never", "ERROR"},
      {"$nosuch", "ERROR"},
      {"$fillcol", "72"},
  };
  for (const auto& c : cases) EXPECT_EQ(eval(c.text), c.value) << c.text;
}

TEST_F(ValuesTest, SetCreatesAGlobalThatALocalHidesUntilItsProcedureReturns) {
  ASSERT_EQ(set("%x 5"), TRUE);
  EXPECT_EQ(eval("%x"), "5");

  Buffer* proc = values_test::text_buffer("[p]", {});
  // The first argument is the room for locals, here one. The local %x starts out empty and hides
  // the global 5; setting it to 6 changes only the local, and uv_pop uncovers the 5 again.
  ASSERT_EQ(uv_push(1, proc), TRUE);
  EXPECT_EQ(run_command(local_var, "%x"), TRUE);
  EXPECT_EQ(eval("%x"), "");
  EXPECT_EQ(set("%x 6"), TRUE);
  EXPECT_EQ(eval("%x"), "6");
  uv_pop();

  EXPECT_EQ(eval("%x"), "5");
}

TEST_F(ValuesTest, AProcedureSeesTheLocalsOfItsCallers) {
  Buffer* outer = values_test::text_buffer("[outer]", {});
  Buffer* inner = values_test::text_buffer("[inner]", {});
  ASSERT_EQ(uv_push(1, outer), TRUE);
  ASSERT_EQ(run_command(local_var, "%depth"), TRUE);
  ASSERT_EQ(set("%depth 1"), TRUE);
  // The inner frame has no room of its own, so the lookup goes on to the outer frame and finds
  // %depth there. The new value 2 therefore survives the first uv_pop and goes with the second.
  ASSERT_EQ(uv_push(0, inner), TRUE);
  EXPECT_EQ(eval("%depth"), "1");
  EXPECT_EQ(set("%depth 2"), TRUE);  // found outwards: the caller's local changes
  // A frame without room cannot take a new local.
  EXPECT_EQ(run_command(local_var, "%more"), FALSE);
  uv_pop();
  EXPECT_EQ(eval("%depth"), "2");
  uv_pop();
  EXPECT_EQ(eval("%depth"), "ERROR");
}

TEST_F(ValuesTest, ANumericArgumentIsTheValueWithoutAPrompt) {
  // The literal is split because a hex escape takes in every hex digit that follows it: "\x157"
  // would be one character instead of two.
  ed.type("\x15" "7" + values_test::CTLX_A + "%x\r");
  EXPECT_EQ(eval("%x"), "7");
  EXPECT_EQ(ed.message(), "");
}

TEST_F(ValuesTest, SetAsksForTheNameAndTheValue) {
  // The keys are sent in pieces so that each prompt can be checked while it waits for its answer.
  ed.type(values_test::CTLX_A);
  EXPECT_EQ(ed.message(), "Variable to set:");
  ed.type("%greeting\r");
  EXPECT_EQ(ed.message(), "Value:");
  ed.type("hello there\r");
  EXPECT_EQ(eval("%greeting"), "hello there");

  // An empty answer assigns the empty string.
  ed.type(values_test::CTLX_A + "%greeting\r\r");
  EXPECT_EQ(eval("%greeting"), "");
}

// The name is entered in its frame before the value is asked for. After the abort eval gives the
// same "ERROR" as for an unknown name, so only findvar can show that the entry exists.
TEST_F(ValuesTest, AnAbortedValueLeavesTheNewVariableWithoutValue) {
  ed.type(values_test::CTLX_A + "%pending\r\x07");
  EXPECT_EQ(eval("%pending"), "ERROR");
  VariableRef ref;
  EXPECT_EQ(findvar("%pending", &ref, NVSIZE + 2, SCOPE_LOOKUP), TRUE);
}

// A word without a prefix, an unknown environment name and a function are refused alike, and the
// message repeats the name with its prefix.
TEST_F(ValuesTest, NamesThatAreNoVariablesAreRefused) {
  for (const char* name : {"plain", "$nosuchvar", "&add"}) {
    EXPECT_EQ(set(std::string(name) + " 3"), FALSE) << name;
    EXPECT_EQ(lastmesg, std::string("%No such variable as '") + name + "'");
  }
  EXPECT_EQ(run_command(dispvar, "%undefined"), FALSE);
  EXPECT_EQ(lastmesg, std::string("%No such variable as '%undefined'"));
  EXPECT_EQ(run_command(global_var, "nopercent"), FALSE);
}

TEST_F(ValuesTest, AssigningTheErrorValueFails) {
  // "ERROR" is the value that stands for failure, so it cannot be stored as an ordinary one.
  EXPECT_EQ(set("%e ERROR"), FALSE);
  EXPECT_EQ(eval("%e"), "ERROR");
  EXPECT_EQ(set("%e &su 1 2"), FALSE);  // a failed function gives the error value
}

TEST_F(ValuesTest, NamesAreCutToTheirFields) {
  // The name token holds 16 characters with its "%": 15 remain for the name.
  ASSERT_EQ(set("%abcdefghijklmnopqrstuvwxyz 1"), TRUE);
  // The 26 letters are cut after the fifteenth, "o", so the shortened name finds the variable.
  EXPECT_EQ(eval("%abcdefghijklmno"), "1");
  EXPECT_EQ(set("%Abc 2"), TRUE);  // case matters
  EXPECT_EQ(eval("%abc"), "ERROR");
  EXPECT_EQ(eval("%Abc"), "2");
}

TEST_F(ValuesTest, TheGlobalFrameHoldsFiveHundredAndTwelve) {
  // The names %v0 to %v511 fill the frame. %onemore would need a new entry and fails, while %v511
  // is found and changed in place.
  for (int i = 0; i < GLOBAL_VARIABLES; ++i) ASSERT_EQ(set("%v" + std::to_string(i) + " x"), TRUE) << i;
  EXPECT_EQ(set("%onemore 1"), FALSE);
  EXPECT_EQ(lastmesg, std::string("%No such variable as '%onemore'"));
  EXPECT_EQ(set("%v511 y"), TRUE);  // existing ones still change
  EXPECT_EQ(eval("%v511"), "y");
}

TEST_F(ValuesTest, GlobalAndLocalDeclareWithTheEmptyValue) {
  ASSERT_EQ(set("%g old"), TRUE);
  // Declaring a global that already exists resets it: the value "old" is replaced by the empty
  // string.
  EXPECT_EQ(run_command(global_var, "%g"), TRUE);
  EXPECT_EQ(eval("%g"), "");
  // Outside any procedure the innermost frame is the global one.
  EXPECT_EQ(run_command(local_var, "%l"), TRUE);
  EXPECT_EQ(eval("%l"), "");
  VariableRef ref;
  ASSERT_EQ(findvar("%l", &ref, NVSIZE + 2, SCOPE_LOOKUP), TRUE);
  EXPECT_EQ(ref.frame, uv_global);
}

TEST_F(ValuesTest, GlobalInsideAProcedureCreatesInTheGlobalFrame) {
  // The frame has room for two variables, yet global passes it by. %kept outlives uv_pop, which a
  // local would not.
  ASSERT_EQ(uv_push(2, values_test::text_buffer("[p]", {})), TRUE);
  EXPECT_EQ(run_command(global_var, "%kept"), TRUE);
  EXPECT_EQ(set("%kept yes"), TRUE);
  uv_pop();
  EXPECT_EQ(eval("%kept"), "yes");
}

TEST_F(ValuesTest, IndirectNamesAVariableByAnotherOnesValue) {
  ASSERT_EQ(set("%name \"%target\""), TRUE);
  // The name to set is the value of %name, so 9 is stored in %target and %name keeps its own text.
  EXPECT_EQ(set("&ind %name 9"), TRUE);
  EXPECT_EQ(eval("%target"), "9");
  EXPECT_EQ(eval("&ind %name"), "9");
  // A chain: %outer names %name, which names %target.
  ASSERT_EQ(set("%outer \"%name\""), TRUE);
  // The inner call reads %outer, gets "%name" and gives that variable's value, "%target". The
  // outer call then names %target, which receives 10.
  EXPECT_EQ(set("&ind &ind %outer 10"), TRUE);
  EXPECT_EQ(eval("%target"), "10");
  // Indirection to an environment variable.
  ASSERT_EQ(set("%which \"$fillcol\""), TRUE);
  EXPECT_EQ(set("&indirect %which 60"), TRUE);
  // The editor's own setting is read here, which shows that the assignment went through the
  // environment variable and did not create a user variable.
  EXPECT_EQ(fillcol, 60);
  // Running out of tokens names nothing.
  EXPECT_EQ(set("&ind"), FALSE);
}

TEST_F(ValuesTest, DisplayShowsNameAndValue) {
  ASSERT_EQ(set("%x 5"), TRUE);
  EXPECT_EQ(run_command(dispvar, "%x"), TRUE);
  EXPECT_EQ(ed.message(), "%x = 5");
  EXPECT_EQ(run_command(dispvar, "$fillcol"), TRUE);
  EXPECT_EQ(ed.message(), "$fillcol = 72");
  // Without a name on a command line the command prompts for one.
  ed.type(values_test::CTLX_G);
  EXPECT_EQ(ed.message(), "Variable to display:");
  ed.type("$version\r");
  EXPECT_EQ(ed.message(), "$version = 4.00");
}

TEST_F(ValuesTest, TheDebuggerShowsEachAssignmentAndCanAbort) {
  // With macbug set, an assignment shows its text and waits for a key. The space below lets the
  // command go on, and ^G aborts it.
  macbug = TRUE;
  ed.type(values_test::CTLX_A + "%x\r5\r");
  EXPECT_EQ(ed.message(), "(((%x <- 5)))");
  ed.type(" ");
  EXPECT_EQ(eval("%x"), "5");
  EXPECT_EQ(cmdstatus, TRUE);

  ed.type(values_test::CTLX_A + "%x\r6\r");
  ed.type("\x07");
  EXPECT_EQ(ed.message(), "[Macro aborted]");
  EXPECT_EQ(eval("%x"), "6");  // the assignment was made before the stop

  // %track is never shown.
  ed.type(values_test::CTLX_A + "%track\r1\r");
  EXPECT_EQ(eval("%track"), "1");
  macbug = FALSE;
}

TEST_F(ValuesTest, BufferTokensReadLineByLineToTheEnd) {
  Buffer* bp = values_test::text_buffer("data", {"one", "two and more"});
  // This buffer is in no window, so its own dot is the reading position. Each read takes the text
  // from there to the line's end and moves to the start of the next line; at the header it gives
  // "<END>" without moving.
  bp->dot_line = bp->first();
  bp->dot_offset = 0;
  EXPECT_EQ(eval("#data"), "one");
  EXPECT_EQ(eval("#data"), "two and more");
  EXPECT_EQ(eval("#data"), "<END>");
  EXPECT_EQ(eval("#data"), "<END>");
  // Positioned in the last line, the rest of it, then the end.
  bp->dot_line = bp->last();
  // Offset 4 skips "two ", so the read starts in the middle of the line.
  bp->dot_offset = 4;
  EXPECT_EQ(eval("#data"), "and more");
  EXPECT_EQ(eval("#data"), "<END>");
  EXPECT_EQ(eval("#nosuchbuffer"), "<null>");
  // The buffer name is itself evaluated.
  ASSERT_EQ(set("%b data"), TRUE);
  bp->dot_line = bp->first();
  EXPECT_EQ(eval("#%b"), "one");
}

TEST_F(ValuesTest, ReadingTheShownBufferFollowsTheWindowPoint) {
  // The point is at the end of "beta", so the first read gives an empty string, which is not the
  // end mark, and moves the point to "gamma".
  ed.set_text("alpha\nbeta|\ngamma");
  EXPECT_EQ(eval("#main"), "");  // from the point to the end of the line
  EXPECT_EQ(ed.text_with_point(), "alpha\nbeta\n|gamma");
  EXPECT_EQ(eval("#main"), "gamma");
  EXPECT_EQ(eval("#main"), "<END>");
}

TEST_F(ValuesTest, ReadingABufferShownInAnotherWindowMovesThatWindow) {
  Buffer* main = curbp;
  Buffer* other = values_test::text_buffer("other", {"first", "second"});
  ASSERT_EQ(splitwind(FALSE, 1), TRUE);
  // Show "other" in the window that is not current.
  Window* wp = curwp == wheadp ? curwp->next : wheadp;
  // The window gives up its old buffer before it takes the new one. Its point is then set by hand
  // to the start of "other".
  detach_window(wp);
  attach_window(wp, other);
  wp->point_line = other->first();
  wp->point_offset = 0;
  EXPECT_EQ(eval("#other"), "first");
  // One read has moved that window from the first line to the second, which is the last.
  EXPECT_EQ(wp->point_line, other->last());
  EXPECT_EQ(curwp->buffer, main);
  EXPECT_EQ(curwp->point_line->next->next, main->header) << "the current window keeps its point";
}

TEST_F(ValuesTest, ArgumentTokensPromptAndReadTheKeyboard) {
  // No keys are supplied, so the evaluation is still waiting at its prompt and has no result yet.
  // The next keys finish it.
  EXPECT_EQ(eval_typed("@\"Your name? \"", ""), "<not run>");
  EXPECT_EQ(ed.message(), "Your name?");
  ed.type("Ann\r");
  EXPECT_EQ(values_test::typed_result, "Ann");

  // ^G at the prompt gives no value rather than an empty answer.
  EXPECT_EQ(eval_typed("@prompt", "\x07"), "<null>");
}

}  // namespace
