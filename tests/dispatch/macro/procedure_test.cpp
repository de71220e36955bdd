// Procedures and command files: directives, loops, labels, parameters, storing
// procedures, the error reports, the debugger and the startup files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "commands/buffercmds.h"
#include "commands/motion.h"
#include "dispatch/macro/eval.h"
#include "dispatch/macro/macro_fixture.h"
#include "text/memory.h"

using namespace macro_test;

namespace {

using Lines = std::vector<std::string>;

// Each test starts on an empty buffer; the "|" in the text given to set_text marks where the
// cursor goes. Tests call run() from the test side, or type keys when the prompts, the count or
// the acknowledging key matter.
class Procedure : public MacroTest {
 protected:
  void SetUp() override {
    MacroTest::SetUp();
    EditorHarness::set_text("|");
  }
  // Runs the lines as [t] and returns the text they left in the current buffer.
  std::string text_after(const Lines& lines, int expected_status = TRUE) {
    // The status is compared as well as the text, so a run that inserts the right text but fails
    // is still caught. execlevel is a global and has to be back at 0, or the next run would start
    // from a leftover level.
    EXPECT_EQ(run(lines), expected_status);
    EXPECT_EQ(execlevel, 0);
    return EditorHarness::buffer_text();
  }
};

// One row of the table below. The name becomes part of the test's name, so it must be unique and
// made of letters and digits.
struct FlowCase {
  const char* name;
  Lines lines;
  const char* text;  // what the lines insert
};

class Flow : public Procedure, public ::testing::WithParamInterface<FlowCase> {};

// text_after expects TRUE by default, so the rows whose condition cannot be evaluated must end the
// run quietly, as a success, not as an error.
TEST_P(Flow, InsertsWhatTheDirectivesLetThrough) { EXPECT_EQ(text_after(GetParam().lines), GetParam().text); }

// Some rows traced. BreakInsideIf: %i is 1 and 2 for the two x's, and at 3 the !break comes before
// the insertion, giving "xx" and then ".". BreakLeavesOnlyTheInnerLoop: the outer loop passes
// twice, each pass adding "y" and "z". SecondElseToggles: a is let through, the first !else turns
// b off, the second turns c on again. ArgumentAfterTheWholeWord: the FALSE glued to !if belongs to
// the directive's word, so TRUE is the condition.
INSTANTIATE_TEST_SUITE_P(
    Directives, Flow,
    ::testing::Values(
        FlowCase{"CountingLoop",
                 {"set %i 0", "!while &les %i 3", "  insert-string x", "  set %i &add %i 1", "!endwhile", "insert-string ."},
                 "xxx."},
        FlowCase{"FalseWhileSkipsNestedBlocks",
                 {"!while FALSE", "  !while TRUE", "    insert-string a", "  !endwhile", "  !if TRUE", "    insert-string b",
                  "  !endif", "  insert-string c", "!endwhile", "insert-string done"},
                 "done"},
        FlowCase{"BreakInsideIf",
                 {"set %i 0", "!while TRUE", "  set %i &add %i 1", "  !if &equ %i 3", "    !break", "  !endif",
                  "  insert-string x", "!endwhile", "insert-string ."},
                 "xx."},
        FlowCase{"BreakLeavesOnlyTheInnerLoop",
                 {"set %i 0", "!while &les %i 2", "  set %i &add %i 1", "  !while TRUE", "    insert-string y", "    !break",
                  "  !endwhile", "  insert-string z", "!endwhile"},
                 "yzyz"},
        FlowCase{"ElseAfterTrue", {"!if TRUE", "insert-string a", "!else", "insert-string b", "!endif"}, "a"},
        FlowCase{"ElseAfterFalse", {"!if FALSE", "insert-string a", "!else", "insert-string b", "!endif"}, "b"},
        FlowCase{"SecondElseToggles",
                 {"!if TRUE", "insert-string a", "!else", "insert-string b", "!else", "insert-string c", "!endif"}, "ac"},
        FlowCase{"TrueIfInsideSkippedRegion",
                 {"!if FALSE", "  !if TRUE", "    insert-string a", "  !else", "    insert-string b", "  !endif",
                  "  insert-string c", "!endif", "insert-string d"},
                 "d"},
        // The name matches by its first letters; the argument follows the whole word.
        FlowCase{"IfooIsIf", {"!ifoo FALSE", "insert-string a", "!endif", "insert-string b"}, "b"},
        FlowCase{"ArgumentAfterTheWholeWord", {"!ifFALSE TRUE", "insert-string a", "!endif"}, "a"},
        FlowCase{"GotoLabelByPrefix",
                 {"!goto loop", "insert-string a", "*loop2", "insert-string b"}, "b"},
        FlowCase{"GotoBackwards",
                 {"set %i 0", "*again", "insert-string x", "set %i &add %i 1", "!if &les %i 3", "!goto again", "!endif"},
                 "xxx"},
        FlowCase{"GotoIgnoredWhenSkipping", {"!if FALSE", "!goto nowhere", "!endif", "insert-string a"}, "a"},
        FlowCase{"CommentsBlanksAndLabels", {"; a comment", "", "   ", "*label", "  ;indented", "insert-string a"}, "a"},
        FlowCase{"ForceIgnoresFailure", {"!force previous-line", "insert-string a"}, "a"},
        FlowCase{"ReturnEndsTheRun", {"insert-string a", "!return", "insert-string b"}, "a"},
        FlowCase{"ConditionThatCannotBeEvaluatedEnds", {"insert-string a", "!if *label", "insert-string b"}, "a"},
        FlowCase{"WhileConditionThatCannotBeEvaluatedEnds",
                 {"insert-string a", "!while !x", "insert-string b", "!endwhile"}, "a"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// The value is checked twice, in the global rval and through the variable $rval that macros read.
// The second run must overwrite "hello world" with an empty string, and the insertion after the
// first !return must never happen.
TEST_F(Procedure, ReturnValue) {
  EXPECT_EQ(run({"!return \"hello world\"", "insert-string x"}), TRUE);
  EXPECT_STREQ(rval, "hello world");
  EXPECT_STREQ(getval("$rval"), "hello world");
  // Without an argument the value is empty.
  EXPECT_EQ(run({"!return"}), TRUE);
  EXPECT_STREQ(rval, "");
  EXPECT_EQ(EditorHarness::buffer_text(), "");
}

TEST_F(Procedure, EmptyBufferSucceeds) { EXPECT_EQ(run({}), TRUE); }

// Two parameters are declared and three arguments given: %who is Bob, %how is the quoted "!", and
// "extra" is dropped without an error. With the brackets inserted around the call this gives
// "[Bob!]".
TEST_F(Procedure, ProcedureStoredAndRunWithParameters) {
  ASSERT_EQ(run({"store-procedure greet %who %how", "insert-string %who", "insert-string %how", "!endm",
                 "insert-string [", "greet Bob \"!\" extra", "insert-string ]"}),
            TRUE);
  EXPECT_EQ(EditorHarness::buffer_text(), "[Bob!]");
  // FALSE asks bfind not to create the buffer, so a null result would mean that store-procedure
  // made none.
  Buffer* bp = bfind("[greet]", FALSE, 0);
  ASSERT_NE(bp, nullptr);
  EXPECT_TRUE(bp->flags & BUF_INVISIBLE);
  EXPECT_EQ(bp->param_count, 2);
  // The stored text is the body alone: neither the store-procedure line nor !endm goes into the
  // buffer.
  EXPECT_EQ(text_of(bp), "insert-string %who\ninsert-string %how\n");
  // Parameters are local to the run.
  EXPECT_STREQ(getval("%who"), "ERROR");
}

// Started from a key, the procedure has no calling line to take arguments from, so it asks for
// them. type() returns while the prompt waits, which lets the test look at the prompt before it
// answers.
TEST_F(Procedure, ParametersFromArgumentPrompts) {
  ASSERT_EQ(run({"store-procedure greet %who", "insert-string %who", "!endm"}), TRUE);
  bind_procedure(CTLX_Q_CODE, bfind("[greet]", FALSE, 0));
  ed.type(CTLX_Q);
  EXPECT_EQ(ed.message(), "Argument:");
  ed.type("Ann\r");
  EXPECT_EQ(EditorHarness::buffer_text(), "Ann");
}

// The first definition has two parameters and the second none, so a count or name list left from
// the old one would show. The stored line also loses its leading blanks: "  two" becomes "two".
TEST_F(Procedure, StoringReplacesTheOldDefinition) {
  ASSERT_EQ(run({"store-procedure p %a %b", "one", "!endm", "store-procedure p", "  two", "!endm"}), TRUE);
  Buffer* bp = bfind("[p]", FALSE, 0);
  ASSERT_NE(bp, nullptr);
  EXPECT_EQ(bp->param_count, 0);
  EXPECT_EQ(bp->param_names, nullptr);
  EXPECT_EQ(text_of(bp), "two\n");
}

// There is no !endm here, so the end of the run has to end the storing. If mstore stayed set, the
// next run's line would be stored instead of executed and "b" would not appear.
TEST_F(Procedure, StoringEndsWithItsText) {
  ASSERT_EQ(run({"store-procedure p", "insert-string a"}), TRUE);
  EXPECT_EQ(mstore, FALSE);
  EXPECT_EQ(run({"insert-string b"}), TRUE);
  EXPECT_EQ(EditorHarness::buffer_text(), "b");
}

// Called directly, with no procedure running that could supply the body's lines.
TEST_F(Procedure, StoreProcedureTypedInteractivelyIsRefused) { EXPECT_EQ(storeproc(FALSE, 1), FALSE); }

TEST_F(Procedure, ParameterThatIsNoVariableNameIsRefused) {
  EXPECT_EQ(run({"store-procedure p nopercent"}), FALSE);
  // The kept message starts with a newline, which ed.message() does not show; comparisons with
  // lastmesg must include it.
  EXPECT_EQ(lastmesg_text(), "\n%Macro Failed in < [t]> at line 1");
}

// The end of a run already clears the storing state, so the test sets mstore and bstore by hand to
// imitate a definition in progress. If bstore were not cleared, it would go on pointing at the
// deleted buffer.
TEST_F(Procedure, DeletingAProcedureDuringItsDefinitionStopsStoring) {
  ASSERT_EQ(run({"store-procedure p"}), TRUE);
  mstore = TRUE;
  bstore = bfind("[p]", FALSE, 0);
  ASSERT_EQ(zotbuf(bstore), TRUE);
  EXPECT_EQ(mstore, FALSE);
  EXPECT_EQ(bstore, nullptr);
}

// The first line rewrites the very buffer being executed. The run must carry on with the lines it
// started with, inserting "a" and "b", while the buffer already holds the new body, which is not
// executed.
TEST_F(Procedure, ProcedureThatRedefinesItselfKeepsRunning) {
  Buffer* bp = text_buffer("[self]", {"store-procedure self", "insert-string gone", "!endm", "insert-string a", "insert-string b"});
  EXPECT_EQ(dobuf(bp), TRUE);
  EXPECT_EQ(EditorHarness::buffer_text(), "ab");
  EXPECT_EQ(text_of(bp), "insert-string gone\n");
}

// The one line of [deep] calls [deep] again, so the test ends only if the nesting is limited.
// exec_count back at 0 shows that each nested level was undone on the way out.
TEST_F(Procedure, RecursionWithoutEndFails) {
  Buffer* bp = text_buffer("[deep]", {"deep"});
  EXPECT_EQ(dobuf(bp), FALSE);
  EXPECT_EQ(bp->exec_count, 0);
  EXPECT_EQ(execlevel, 0);
}

// ESC and 3 give the count. The name is typed without brackets, and "x" finds the buffer [x].
TEST_F(Procedure, ExecuteProcedureRunsNTimes) {
  text_buffer("[x]", {"insert-string x"});
  ed.type(ESC + "3" + EXEC_PROC + "x\r");
  EXPECT_EQ(EditorHarness::buffer_text(), "xxx");
  ed.type(EXEC_PROC + "nothing\r");
  EXPECT_EQ(ed.message(), "No such procedure");
}

TEST_F(Procedure, KeyBoundProcedureRunsNTimesAndStopsAtAFailure) {
  EditorHarness::set_text("a\nb\nc|");
  bind_procedure(CTLX_Q_CODE, text_buffer("[up]", {"previous-line"}));
  ed.type(ESC + "5" + CTLX_Q);
  EXPECT_EQ(getlinenum(curbp, curwp->point_line), 1);
  ed.type("k");  // the key that acknowledges the failure
  ed.type(ESC + "0" + CTLX_Q);
  EXPECT_FALSE(exec_error);
}

// The error messages of the interpreter: where they point and what they say.
struct ErrorCase {
  // The message is written without the leading newline that lastmesg holds; the test adds it.
  const char* name;
  Lines lines;
  const char* message;
};

class Errors : public Procedure, public ::testing::WithParamInterface<ErrorCase> {};

// The run comes from the test side and no key is typed after it, so the failure is not
// acknowledged and exec_error must still be set.
TEST_P(Errors, ReportNameAndLine) {
  EXPECT_EQ(run(GetParam().lines), FALSE);
  EXPECT_EQ(lastmesg_text(), std::string("\n") + GetParam().message);
  EXPECT_TRUE(exec_error);
  EXPECT_EQ(execlevel, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, Errors,
    ::testing::Values(
        ErrorCase{"BreakOutsideLoop", {"insert-string a", "!break"}, "%!BREAK outside of any !WHILE loop in < [t]> at line 2"},
        ErrorCase{"EndwhileAlone", {"!endwhile"}, "%!ENDWHILE with no preceding !WHILE in < [t]> at line 1"},
        ErrorCase{"WhileUnmatched", {"!while TRUE", "!while TRUE", "!endwhile"},
                  "%!WHILE with no matching !ENDWHILE in < [t]> at line 1"},
        ErrorCase{"UnknownDirective", {"", "!bogus"}, "%Unknown Directive in < [t]> at line 2"},
        ErrorCase{"NoSuchLabel", {"!goto nowhere"}, "%No such label in < [t]> at line 1"},
        ErrorCase{"IndentedLabelIsNotFound", {"!goto x", "  *x"}, "%No such label in < [t]> at line 1"},
        ErrorCase{"MacroFailed", {"insert-string a", "previous-line"}, "%Macro Failed in < [t]> at line 2"},
        // The scan passes over a stored body; skipped at run time, its !break has no record.
        ErrorCase{"InternalWhileLoopError",
                  {"!if FALSE", "store-procedure p", "!endif", "!while TRUE", "!break", "!endwhile", "!endm"},
                  "%Internal While loop error in < [t]> at line 5"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(Procedure, NothingRunsWhenTheLoopsDoNotBalance) {
  EXPECT_EQ(run({"insert-string a", "!endwhile"}), FALSE);
  EXPECT_EQ(EditorHarness::buffer_text(), "");
}

// Both percent signs must survive. If the name were treated as a format string, "%%" would come
// out as a single "%".
TEST_F(Procedure, PercentInTheBufferNameShownAsItIs) {
  Buffer* bp = text_buffer("[a%%b]", {"!bogus"});
  EXPECT_EQ(dobuf(bp), FALSE);
  EXPECT_EQ(lastmesg_text(), "\n%Unknown Directive in < [a%%b]> at line 1");
}

TEST_F(Procedure, FailureShownUntilAKeyIsPressed) {
  bind_procedure(CTLX_Q_CODE, text_buffer("[fail]", {"insert-string a", "previous-line"}));
  ed.type(CTLX_Q);
  EXPECT_NE(ed.sent_chars().find("%Macro Failed in < [fail]> at line 2"), std::string::npos);
  EXPECT_EQ(ed.message(), "%Macro Failed in < [fail]> at line 2");
  ed.type("z");  // acknowledges; not inserted
  EXPECT_EQ(EditorHarness::buffer_text(), "a");
  EXPECT_EQ(ed.message(), "");
}

// While a keyboard macro is recorded too; the abort key ends the recording as well.
TEST_F(Procedure, AbortKeyStopsALongLoopWhileAMacroIsRecorded) {
  // The loop is long enough for the abort key, typed ahead, to be found while it is still running.
  bind_procedure(CTLX_Q_CODE, text_buffer("[long]", {"set %i 0", "!while &les %i 200000", "  set %i &add %i 1", "!endwhile"}));
  ed.type("\x18(" + CTLX_Q + "\x07");
  EXPECT_NE(ed.sent_chars().find("[Macro aborted] in < [long]>"), std::string::npos);
  EXPECT_EQ(kbdmode, KBD_STOP);
  // The recording holds ^X, q and the abort key: three keys, with the abort key at index 2.
  ASSERT_EQ(kbdend - kbdm, 3);
  EXPECT_EQ(kbdm[2], '\x07');

  // Another key typed meanwhile waits for the loop's end and is recorded once.
  ed.type("\x07");  // past the failure message
  // Here the keys are ^X, q and z. The interpreter meets z while it looks for an abort, and the
  // editor reads it again afterwards; a count of 4 would mean that it was recorded both times.
  ed.type("\x18(" + CTLX_Q + "z");
  EXPECT_EQ(EditorHarness::buffer_text(), "z");
  EXPECT_EQ(kbdend - kbdm, 3);
}

// Each round lets one more allocation succeed before the failures begin, so the failure point
// moves through the whole run. The lines are chosen to reach each message: the loop for the while
// scan, store-procedure for storing, and the call of p for the locals.
TEST_F(Procedure, EveryExhaustedAllocationIsReported) {
  const Lines lines = {"!while FALSE", "!endwhile", "store-procedure p", "insert-string x", "!endm", "p"};
  const std::vector<std::string> expected = {"%Out of Memory during macro execution", "%Out of memory during while scan",
                                             "%Out of memory allocating locals", "Out of memory while storing macro"};
  std::vector<bool> seen(expected.size(), false);
  Buffer* bp = text_buffer("[t]", lines);
  for (long after = 0; after < 40; ++after) {
    // No key acknowledges the failures here, so the error flag and the old message are cleared by
    // hand before each round.
    exec_error = FALSE;
    lastmesg[0] = '\0';
    inject_alloc_failures(100000, after);
    int status = dobuf(bp);
    inject_alloc_failures(0);
    EXPECT_EQ(bp->exec_count, 0);
    // Once the failure point lies beyond the last allocation, the run succeeds and there is no
    // message to look for.
    if (status == TRUE) continue;
    // Position 1 is just after the leading newline, so the message has to begin with the expected
    // text.
    for (std::size_t i = 0; i < expected.size(); ++i)
      if (lastmesg_text().find(expected[i] + " in < [t]>") == 1) seen[i] = true;
  }
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_TRUE(seen[i]) << expected[i];
  // With failures switched off the same buffer must run again, which shows that the failed rounds
  // left nothing broken behind.
  EXPECT_EQ(dobuf(bp), TRUE);
}

TEST_F(Procedure, AbortKeyStopsARunawayLoop) {
  // Each pass calls [spin] again, and !force ignores the failure when the nesting gets too deep,
  // so the loop never ends by itself. The abort must therefore get through !force and through
  // every nested level.
  bind_procedure(CTLX_Q_CODE, text_buffer("[spin]", {"!while TRUE", "!force run spin", "!endwhile"}));
  ed.type(CTLX_Q + "\x07");
  EXPECT_NE(ed.sent_chars().find("[Macro aborted] in < [spin]>"), std::string::npos);
  ed.type("k");
  EXPECT_EQ(bfind("[spin]", FALSE, 0)->exec_count, 0);
}

// A command file: executed in a buffer of its own, left in VIEW mode when it fails.
class CommandFile : public Procedure {};

TEST_F(CommandFile, FailingFileStaysWithItsLineMarked) {
  dir.file("fail.cmd", joined({"; first", "beginning-of-file", "previous-line", "insert-string never"}));
  ed.type(EXEC_FILE + "fail\r");
  EXPECT_NE(ed.sent_chars().find("%Macro Failed in < fail.cmd> at line 3"), std::string::npos);
  ed.type("k");
  Buffer* bp = bfind("fail.cmd", FALSE, 0);
  ASSERT_NE(bp, nullptr);
  EXPECT_EQ(bp->modes, MODE_VIEW);
  EXPECT_EQ(getlinenum(bp, bp->dot_line), 3);
  EXPECT_EQ(bp->dot_offset, 0);
  EXPECT_EQ(EditorHarness::buffer_text(), "");
}

// A file that ran well has nothing to show, so its buffer must be gone afterwards.
TEST_F(CommandFile, SuccessfulFileLeavesNoBuffer) {
  dir.file("ok.cmd", joined({"insert-string fine"}));
  ed.type(EXEC_FILE + "ok.cmd\r");
  EXPECT_EQ(EditorHarness::buffer_text(), "fine");
  EXPECT_EQ(bfind("ok.cmd", FALSE, 0), nullptr);
}

TEST_F(CommandFile, MissingFile) {
  ed.type(EXEC_FILE + "absent\r");
  EXPECT_EQ(ed.message(), "%No such file as absent.cmd");
  // Not reported while a command line runs.
  lastmesg[0] = '\0';
  EXPECT_EQ(docmd("execute-file absent"), FALSE);
  EXPECT_EQ(lastmesg_text(), "");
}

TEST_F(CommandFile, FoundInHome) {
  dir.file("mylib.cmd", joined({"insert-string home"}));
  // Leaving the directory that holds the file makes sure that it is found through HOME and not
  // through the current directory.
  ASSERT_EQ(chdir("/"), 0);
  EXPECT_EQ(docmd("source mylib"), TRUE);
  EXPECT_EQ(EditorHarness::buffer_text(), "home");
}

// The debugger: a trace line before each line, answered by a key.
class Debugger : public Procedure {
 protected:
  void SetUp() override {
    Procedure::SetUp();
    bind_procedure(CTLX_Q_CODE, text_buffer("[dbg]", {"insert-string a", "insert-string b", "insert-string c"}));
    // Set last, so that the first run a test starts already stops before its first line.
    macbug = TRUE;
  }
};

// The trace comes before its line is executed, so "a" appears only after the space. "?" lists the
// keys without executing anything, and ESC switches debugging off and lets the remaining lines
// run.
TEST_F(Debugger, SpaceStepsAndMetaStopsDebugging) {
  ed.type(CTLX_Q);
  EXPECT_EQ(ed.message(), "<<<[dbg]:insert-string a>>>");
  ed.type(" ");
  EXPECT_EQ(ed.message(), "<<<[dbg]:insert-string b>>>");
  EXPECT_EQ(EditorHarness::buffer_text(), "a");
  ed.type("?");
  EXPECT_EQ(ed.message(), "(e)val exp, (c/x)ommand, (t)rack exp, (^G)abort, <SP>exec, <META> stop debug");
  ed.type(ESC);
  EXPECT_EQ(EditorHarness::buffer_text(), "abc");
  EXPECT_EQ(macbug, FALSE);
}

TEST_F(Debugger, AbortKeyAbortsTheRun) {
  ed.type(CTLX_Q + " \x07");
  EXPECT_NE(ed.sent_chars().find("[Macro aborted] in < [dbg]> at line 2"), std::string::npos);
  ed.type("k");
  EXPECT_EQ(EditorHarness::buffer_text(), "a");
}

TEST_F(Debugger, OtherKeyBeepsAndAsksAgain) {
  ed.type(CTLX_Q);
  // Bells are compared with the count taken before the key, so earlier ones do not matter.
  int bells = ed.bells();
  ed.type("w");
  EXPECT_EQ(ed.bells(), bells + 1);
  EXPECT_EQ(ed.message(), "<<<[dbg]:insert-string a>>>");
  EXPECT_EQ(EditorHarness::buffer_text(), "");
  ed.type(ESC);
}

TEST_F(Debugger, StepOverRunsANestedProcedureUndebugged) {
  text_buffer("[inner]", {"insert-string 1", "insert-string 2"});
  // Refills the buffer that the key is already bound to, so no new binding is needed.
  text_buffer("[dbg]", {"inner", "insert-string b"});
  ed.type(CTLX_Q);
  // Both lines of [inner] run without a trace of their own, and the next stop is back in [dbg].
  // Debugging must then still be on, so the test switches it off itself.
  ed.type("s");
  EXPECT_EQ(EditorHarness::buffer_text(), "12");
  EXPECT_EQ(ed.message(), "<<<[dbg]:insert-string b>>>");
  ed.type(" ");
  EXPECT_EQ(macbug, TRUE);
  macbug = FALSE;
}

TEST_F(Debugger, EvaluateAnExpression) {
  ed.type(CTLX_Q + "e");
  EXPECT_EQ(ed.message(), "Exp:");
  ed.type("&add 1 2\r");
  EXPECT_EQ(ed.message(), " = [3]");
  // The result stays until a key is pressed. Then the same line is offered again, since evaluating
  // an expression does not execute it.
  ed.type("k");
  EXPECT_EQ(ed.message(), "<<<[dbg]:insert-string a>>>");
  ed.type(ESC);
}

TEST_F(Debugger, TrackAnExpression) {
  macbug = FALSE;  // set shows its assignments while debugging
  ASSERT_EQ(docmd("set %n 7"), TRUE);
  macbug = TRUE;
  ed.type(CTLX_Q + "t");
  EXPECT_EQ(ed.message(), "Exp:");
  ed.type("%n\r");
  ed.type(" ");
  // The tracked value, 7, is put in front of the buffer name in the next trace.
  EXPECT_EQ(ed.message(), "<<<[=7][dbg]:insert-string b>>>");
  ed.type(ESC);
}

// The typed command runs at once, before the waiting line, so "z" comes first. The debugger then
// offers the same line again, and ESC lets all three run, giving "zabc".
TEST_F(Debugger, CommandFromTheKeyboard) {
  ed.type(CTLX_Q + "c");
  ed.type("insert-string z\r");
  EXPECT_EQ(EditorHarness::buffer_text(), "z");
  EXPECT_EQ(ed.message(), "<<<[dbg]:insert-string a>>>");
  ed.type(ESC);
  EXPECT_EQ(EditorHarness::buffer_text(), "zabc");
}

}  // namespace
