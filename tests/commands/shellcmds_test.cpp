// The shell commands: one command with its "[End]", a command's output in a buffer, a
// buffer passed through a command, the terminal handed over and taken back, the private
// directory that never touches the user's files, and restricted mode.
#include "commands/shellcmds.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "base/bounded.h"
#include "base/globals.h"
#include "commands/regioncmds.h"
#include "files/crypt.h"
#include "files/filecmds.h"
#include "files/file_fixture.h"
#include "files/recover.h"
#include "dispatch/macro/cmdline.h"
#include "platform/hangup.h"
#include "platform/keyinput.h"
#include "platform/subprocess.h"
#include "platform/terminal.h"
#include "support/editor_harness.h"
#include "support/invariants.h"
#include "support/scoped_fs.h"
#include "text/buffer.h"
#include "windows/wincmds.h"

using namespace file_test;
namespace fs = std::filesystem;

namespace {

// What happened to the terminal and the children, in order.
std::string events;

// The keypad and terminal functions here only write down that they were called, so that a test can
// compare the whole order as one string.
void keypad_on() { events += "keypad-on "; }
void keypad_off() { events += "keypad-off "; }
// The comma expression adds the event and then returns 0, which tells the caller that the terminal
// was handed over.
int release() { return events += "cooked ", 0; }
int reclaim() { return events += "raw ", 0; }
// Notes the call and then really runs the command, so the tests see true output and exit statuses.
int run(const char* command) {
  events += "run ";
  return run_with_shell(command);
}
// Takes the place of the real stop, which would suspend the test program itself.
void stop() { events += "stop "; }

// Gives each test an empty current directory, an empty $TMPDIR and an editor whose terminal calls
// are recorded. Members are destroyed in reverse order, so the editor goes first, while both
// directories and the variable are still there.
class Shell : public ::testing::Test {
 protected:
  ScopedDir cwd;                  // the user's directory
  ScopedDir tmp_base;             // $TMPDIR: its own, to see what is left in it
  ScopedEnv tmpdir{"TMPDIR", tmp_base.path()};
  EditorHarness ed;

  // The members are complete before this body runs, so the recording functions replace whatever
  // the harness installed. Its own start and end would otherwise add to the events.
  Shell() {
    fs::current_path(cwd.path());
    events.clear();
    child_ops = ChildOps{run, stop, release, reclaim};
    term.op_keypad_on = keypad_on;
    term.op_keypad_off = keypad_off;
  }

  int window_count() const { return gettwnum(); }
  // The names left in the private area, joined by spaces. An empty string means that a command
  // cleaned up after itself.
  std::string left_in_tmp() const { return entries(tmp_base.path()); }
};

TEST_F(Shell, ShellCommandShowsEndAndConsumesTheKey) {
  EditorHarness::set_text("text");
  answer("exit 3\rx");
  EXPECT_EQ(spawn(FALSE, 1), FALSE);
  EXPECT_EQ(ed.message(), "[Command failed: status 3]") << "after [End] took its key";
  EXPECT_FALSE(typahead()) << "the key was read";
  EXPECT_EQ(EditorHarness::buffer_text(), "text") << "and not run";
  EXPECT_EQ(events, "keypad-off cooked run keypad-on raw ");

  answer("true\r\x18");
  EXPECT_EQ(execprg(FALSE, 1), TRUE);
}

// Through the command loop, whose redraw of the whole screen follows the command: the
// failure is still there to read once the editor's screen is back.
TEST_F(Shell, TheFailureOutlivesTheRedrawAfterTheCommand) {
  EditorHarness::set_text("text");
  ed.type("\x18!exit 3\rx");
  EXPECT_EQ(ed.message(), "[Command failed: status 3]") << ed.rows_text();
  EXPECT_EQ(ed.row(0).substr(0, 4), "text") << "the editor's screen is drawn again";
}

TEST_F(Shell, TheKeyAtEndIsConsumedWholeEvenAnExtendedOne) {
  EditorHarness::set_text("abc|");
  ed.type("\x18!true\r");
  ASSERT_EQ(ed.message(), "[End]");
  // A literal "\0" would convert to an empty string, so the length is given. If only the first of
  // the three values were consumed, the other two would run as keys.
  ed.type(std::string(1, '\0'));  // ^@ reaches the reader as a group of three
  EXPECT_EQ(EditorHarness::text_with_point(), "abc|");
}

TEST_F(Shell, AfterAChildTheWholeScreenIsRedrawn) {
  ed.type("\x18!true\r");
  EXPECT_EQ(ed.message(), "[End]");
  // Forgets what was sent up to the "[End]", so that an erased page counted below belongs to the
  // redraw after the key.
  ed.clear_sent();
  ed.type("q");
  EXPECT_GE(ed.sent_erase_pages(), 1);
  EXPECT_EQ(EditorHarness::buffer_text(), "");
}

// The wait takes one whole key: a paste rings the bell and leaves it waiting, and the
// rest of a mouse report is not run as keys after it.
TEST_F(Shell, TheEndWaitIgnoresAPasteAndTakesAMouseReportWhole) {
  ed.type("\x18!true\r");
  ASSERT_EQ(ed.message(), "[End]");
  // A bracketed paste, which arrives as one event with its text inside.
  ed.type("\x1b[200~pasted\x1b[201~");
  EXPECT_EQ(ed.bells(), 1);
  EXPECT_EQ(ed.message(), "[End]") << "still waiting";
  ed.type("q");
  // Neither the pasted text nor the "q" that ended the wait got into the buffer.
  EXPECT_EQ(EditorHarness::buffer_text(), "");

  ASSERT_EQ(add_mouse_reports(), TRUE);
  EditorHarness::set_text("|ab\ncd");
  ed.type("\x18!true\r");
  ASSERT_EQ(ed.message(), "[End]");
  // The press ends the wait, and the release reaches the command loop after it. Neither may move
  // the point to the second row, where the click was.
  ed.type("\x1b[<0;2;2M");
  ed.type("\x1b[<0;2;2m");
  EXPECT_EQ(EditorHarness::text_with_point(), "|ab\ncd") << "the press was consumed, not run";
}

// A ^C or ^\ typed while the child has the terminal (cooked, its signal keys on) reaches
// the editor too, before the shell ignores them and after: the editor goes on, and the
// signals are its own again once the terminal is back.
TEST_F(Shell, InterruptAndQuitWhileTheTerminalIsAwayAreDropped) {
  auto typed_signal_keys = [] {
    raise(SIGINT);
    raise(SIGQUIT);
    return 0;
  };
  child_ops.tty_release = typed_signal_keys;
  child_ops.tty_reclaim = typed_signal_keys;
  child_ops.run = [](const char*) { return 0; };
  EXPECT_EQ(docmd("shell-command \"true\""), TRUE);
  for (int sig : {SIGINT, SIGQUIT}) {
    struct sigaction now {};
    sigaction(sig, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL) << sig;
  }
}

// A shell with a process group of its own is sent the terminal's resizes instead of
// the editor: the size is taken when the terminal comes back.
TEST_F(Shell, AResizeWhileAChildHadTheTerminalIsTaken) {
  // The lambda below captures nothing, so it can stand where a plain function does. It reaches the
  // harness through this static pointer.
  static EditorHarness* harness;
  harness = &ed;
  child_ops.run = [](const char*) {
    harness->resize_unseen(30, 100);
    return 0;
  };
  // Split because "c" is a hex digit and would otherwise become part of the escape.
  ed.type("\x18" "c");  // i-shell
  // Rows count from 0, so 30 rows end at 29. The last row is for messages and the one above it is
  // the mode line, which leaves 28 rows of text, 0 to 27. The "====" on row 28 is that mode line
  // at its new place.
  EXPECT_EQ(term.last_row, 29);
  EXPECT_EQ(term.ncol, 100);
  EXPECT_EQ(wheadp->text_rows, 28);
  EXPECT_EQ(ed.row(28).substr(0, 4), "====") << ed.rows_text();
}

TEST_F(Shell, FromACommandLineThereIsNoWait) {
  // No key is supplied for a wait. The exit status still comes back as the result.
  EXPECT_EQ(docmd("shell-command \"exit 3\""), FALSE);
  EXPECT_EQ(docmd("shell-command \"true\""), TRUE);
  EXPECT_EQ(events, "keypad-off cooked run keypad-on raw keypad-off cooked run keypad-on raw ");
}

TEST_F(Shell, AnEmptyOrAbortedCommandRunsNothing) {
  struct Case {
    const char* name;
    CommandFunction fn;
  } cases[] = {{"shell-command", spawn}, {"pipe-command", pipecmd}, {"filter-buffer", filter}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty reply gives FALSE and the abort key gives ABORT, so a macro can tell the two apart.
    answer("\r");
    EXPECT_EQ(c.fn(FALSE, 1), FALSE);
    answer("\x07");
    EXPECT_EQ(c.fn(FALSE, 1), ABORT);
  }
  // Checked after all six calls: none of them even gave up the terminal.
  EXPECT_EQ(events, "");
}

TEST_F(Shell, PipeCommandWithNoOutputGivesAnEmptyViewBuffer) {
  answer("true\r");
  ASSERT_EQ(pipecmd(FALSE, 1), TRUE);
  EXPECT_STREQ(curbp->name, "command");
  EXPECT_STREQ(curbp->file_name, "") << "neither the private path nor a file of the user's";
  EXPECT_TRUE(curbp->modes & MODE_VIEW);
  EXPECT_EQ(EditorHarness::buffer_text(), "");
  EXPECT_EQ(window_count(), 2);
  EXPECT_EQ(entries(cwd.path()), "");
  EXPECT_EQ(left_in_tmp(), "");
}

// Out of VIEW mode and changed, the output is saved only where the user says, and a file
// of the user's named "command" is replaced only when the user agrees.
TEST_F(Shell, ThePipeCommandBufferIsNeverSavedOverAUsersFileUnasked) {
  std::string mine = cwd.file("command", "my own command file\n");
  ed.type("\x18@echo output\r");
  ASSERT_STREQ(curbp->name, "command");
  ed.type("\x1bx" "delete-mode\rview\r" "x\x18\x13");
  EXPECT_EQ(ed.message(), "No file name");
  ed.type("\x18\x17" "command\r");
  EXPECT_EQ(ed.message(), "File exists; overwrite (y/n)?");
  ed.type("n");
  EXPECT_EQ(slurp(mine), "my own command file\n");
}

TEST_F(Shell, ASecondPipeCommandReplacesTheFirstBuffer) {
  answer("printf 'one\\ntwo\\n'\r");
  ASSERT_EQ(pipecmd(FALSE, 1), TRUE);
  EXPECT_EQ(EditorHarness::buffer_text(), "one\ntwo");

  answer("echo second\r");
  ASSERT_EQ(pipecmd(FALSE, 1), TRUE);
  EXPECT_STREQ(curbp->name, "command");
  EXPECT_EQ(EditorHarness::buffer_text(), "second");
  EXPECT_EQ(window_count(), 2);
  // Counts by the start of the name, so a second buffer kept under a varied name such as
  // "command2" would be found too.
  int named = 0;
  for (Buffer* bp = bheadp; bp != nullptr; bp = bp->next) named += std::string(bp->name).starts_with("command");
  EXPECT_EQ(named, 1);
  EXPECT_EQ(left_in_tmp(), "");
}

TEST_F(Shell, ASecondPipeCommandReplacesTheFirstBufferShownOnAnotherScreen) {
  answer("echo first\r");
  ASSERT_EQ(pipecmd(FALSE, 1), TRUE);
  // The new screen has a window on the same buffer, so the buffer is in use even where the user
  // does not see it.
  ed.type("\x1bxfind-screen\rOTHER\r");  // OTHER shows "command" too
  ed.type("\x1bxcycle-screens\r");
  // The second command has to run with the other screen hidden, or the test would not reach the
  // case it is about.
  ASSERT_STREQ(first_screen->name, "MAIN");

  answer("echo second\r");
  ASSERT_EQ(pipecmd(FALSE, 1), TRUE) << ed.message();
  EXPECT_EQ(EditorHarness::buffer_text(), "second");
  // No window, shown or hidden, may still refer to the replaced buffer or to its lines. The check
  // is made again with OTHER in front, as switching puts that screen's windows to use.
  EXPECT_TRUE(invariants::buffers_sound());
  EXPECT_TRUE(invariants::windows_tile());
  ed.type("\x1bxcycle-screens\r");
  EXPECT_STREQ(first_screen->name, "OTHER");
  EXPECT_TRUE(invariants::buffers_sound());
  EXPECT_TRUE(invariants::windows_tile());
}

// The output of a command is plain text: a global CRYPT mode neither asks for a key nor
// deciphers it.
TEST_F(Shell, PipeCommandOutputIsNotDecipheredUnderAGlobalCryptMode) {
  gmode |= MODE_CRYPT;
  ed.type("\x18@echo Hello, world\r");
  EXPECT_STREQ(curbp->name, "command") << ed.message();
  EXPECT_EQ(EditorHarness::buffer_text(), "Hello, world");
  EXPECT_FALSE(curbp->modes & MODE_CRYPT);
  // The output buffer went without the mode, but the user's global setting has to survive the
  // command.
  EXPECT_TRUE(gmode & MODE_CRYPT);
}

TEST_F(Shell, AFailingPipeCommandReadsNothing) {
  // The command writes a line before it fails, so there is output that could be read. The exit
  // status decides, and neither a buffer nor a window is made.
  answer("echo partial; exit 1\r");
  EXPECT_EQ(pipecmd(FALSE, 1), FALSE);
  EXPECT_EQ(bfind("command", FALSE, 0), nullptr);
  EXPECT_EQ(window_count(), 1);
  EXPECT_EQ(left_in_tmp(), "");
}

TEST_F(Shell, FilterBufferKeepsTheFileNameAndMarksTheBufferChanged) {
  EditorHarness::set_text("pear\napple\nfig");
  copy_field(curbp->file_name, "fruit.txt");
  answer("sort\r");
  ASSERT_EQ(filter(FALSE, 1), TRUE);
  EXPECT_EQ(EditorHarness::buffer_text(), "apple\nfig\npear");
  EXPECT_STREQ(curbp->file_name, "fruit.txt");
  // The text now differs from the user's file, so the buffer must count as changed although it was
  // just read in from a file.
  EXPECT_TRUE(curbp->flags & BUF_CHANGED);
  EXPECT_EQ(left_in_tmp(), "");
}

TEST_F(Shell, FilterBufferIsUndoneByOneUndo) {
  // The length is given because of the NUL byte: 20 counts it and the "x" after it. The text also
  // has a carriage return, an empty line and a byte that is no ASCII, and all of them must come
  // back.
  const std::string before("pear\r\n\napple \xFF\nfig\0x", 20);
  EditorHarness::set_text(before);
  // The "x" typed first is an undo step of its own. It shows that the first undo takes back the
  // filter and nothing more.
  ed.type("x\x18#sort\r");
  // The empty line sorts first, so a leading newline proves that the filter ran before anything is
  // undone.
  ASSERT_EQ(EditorHarness::buffer_text().substr(0, 1), "\n") << ed.message();
  ed.type("\x1f");  // undo
  EXPECT_EQ(EditorHarness::buffer_text(), "x" + before);
  ed.type("\x1f");
  EXPECT_EQ(EditorHarness::buffer_text(), before);
}

TEST_F(Shell, FilterOnANarrowedBufferKeepsTheHiddenLines) {
  EditorHarness::set_text("top\n|pear\napple\nbottom");
  // The mark goes to the start of "bottom", two lines below the point, so the region is exactly
  // the lines "pear" and "apple".
  curwp->mark_line[0] = curwp->point_line->next->next;
  curwp->mark_offset[0] = 0;
  ASSERT_EQ(narrow(FALSE, 1), TRUE);
  answer("sort\r");
  ASSERT_EQ(filter(FALSE, 1), TRUE);
  EXPECT_EQ(EditorHarness::buffer_text(), "apple\npear");
  ASSERT_EQ(widen(FALSE, 1), TRUE);
  // The sorted lines are back between the hidden ones: only the visible part went through the
  // command.
  EXPECT_EQ(EditorHarness::buffer_text(), "top\napple\npear\nbottom");
}

TEST_F(Shell, FilterOnACryptBufferPassesTheTextItself) {
  EditorHarness::set_text("pear\napple\nfig");
  curbp->modes |= MODE_CRYPT;
  // With a key stored the buffer could be enciphered when written. Lines in the right order show
  // that sort was given plain text.
  store_key(curbp, "key");
  answer("sort\r");
  ASSERT_EQ(filter(FALSE, 1), TRUE);
  EXPECT_EQ(EditorHarness::buffer_text(), "apple\nfig\npear");
  EXPECT_TRUE(curbp->modes & MODE_CRYPT);
}

TEST_F(Shell, FilterOnAChangedBufferAsksNothing) {
  EditorHarness::set_text("pear\napple");
  ed.type("x\x18#sort\r");
  // An empty message line means that no question about losing the changes is open.
  EXPECT_EQ(ed.message(), "");
  EXPECT_EQ(EditorHarness::buffer_text(), "apple\nxpear");
  EXPECT_TRUE(curbp->flags & BUF_CHANGED);
}

// The terminal closed while the child runs: the work is saved then and there.
int run_and_lose_terminal(const char* command) {
  // Saves before the command starts, at a moment when the filter has already set up its private
  // files.
  save_changed_buffers();
  return run_with_shell(command);
}

TEST_F(Shell, WorkSavedWhileAFilterRunsGoesBesideTheBuffersFile) {
  EditorHarness::set_text("b\na");
  copy_field(curbp->file_name, cwd.path() + "/fruit.txt");
  curbp->flags |= BUF_CHANGED;
  child_ops.run = run_and_lose_terminal;
  answer("sort\r");
  // Saving reports on the standard error output, which is captured here to keep it out of the
  // test's own output.
  testing::internal::CaptureStderr();
  ASSERT_EQ(filter(FALSE, 1), TRUE);
  testing::internal::GetCapturedStderr();
  // The saved file takes its name from the user's file and not from a private one, and holds the
  // text from before the filter, with a newline after the last line.
  EXPECT_EQ(slurp(cwd.path() + "/fruit.txt.save"), "b\na\n");
}

TEST_F(Shell, AFailingFilterLeavesTheBufferAlone) {
  EditorHarness::set_text("pear\napple");
  copy_field(curbp->file_name, "fruit.txt");
  answer("sort; exit 2\r");
  EXPECT_EQ(filter(FALSE, 1), FALSE);
  EXPECT_EQ(ed.message(), "[Command failed: status 2]");
  EXPECT_EQ(EditorHarness::buffer_text(), "pear\napple");
  EXPECT_STREQ(curbp->file_name, "fruit.txt");
  EXPECT_FALSE(curbp->flags & BUF_CHANGED);
  EXPECT_EQ(left_in_tmp(), "");
}

// The whole line gets the redirections: every command of a pipeline or a list, and a
// trailing comment does not swallow them.
TEST_F(Shell, FilterBufferPassesTheTextThroughTheWholeCommandLine) {
  struct Case {
    const char* command;
    const char* expected;
  } cases[] = {{"sort | uniq -c", "      1 apple\n      2 pear"},
               {"grep -v apple; echo end", "pear\npear\nend"},
               {"sort -r # newest first", "pear\npear\napple"},
               {"cat; cat", "pear\napple\npear"}};  // the second finds the end of the file, not the terminal
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    EditorHarness::set_text("pear\napple\npear");
    answer(std::string(c.command) + "\r");
    ASSERT_EQ(filter(FALSE, 1), TRUE) << ed.message();
    EXPECT_EQ(EditorHarness::buffer_text(), c.expected);
  }
}

// A filter works on the text's lines, each ended by LF, whatever form the file has on
// disk; the buffer keeps its form, so the save writes the filtered text as the file was.
TEST_F(Shell, FilterSeesLfLinesAndTheBufferKeepsItsFilesLineEnds) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* command;
    const char* text;
    std::string saved;
  } cases[] = {
      {"CR LF", "pear\r\napple\r\n", "sed 's/$/;/'", "pear;\napple;", "pear;\r\napple;\r\n"},
      {"CR LF, no final line end", "pear\r\napple", "wc -l", "2", "2"},
      {"LF, no final line end", "pear\napple", "sort", "apple\npear", "apple\npear"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = temp_file("form/f.txt", c.bytes);
    ASSERT_EQ(readin(path.c_str(), FALSE), TRUE);
    answer(std::string(c.command) + "\r");
    ASSERT_EQ(filter(FALSE, 1), TRUE) << ed.message();
    EXPECT_EQ(EditorHarness::buffer_text(), c.text);
    ASSERT_EQ(filesave(FALSE, 1), TRUE) << ed.message();
    EXPECT_EQ(slurp(path), c.saved);
  }
}

TEST_F(Shell, AFilterIgnoresTheGlobalLineTerminator) {
  EditorHarness::set_text("pear\napple");
  copy_field(lterm, ";");
  answer("sort\r");
  int status = filter(FALSE, 1);
  lterm[0] = '\0';
  ASSERT_EQ(status, TRUE) << ed.message();
  EXPECT_EQ(EditorHarness::buffer_text(), "apple\npear");
}

TEST_F(Shell, PipeCommandShowsTheOutputOfTheWholeCommandLine) {
  answer("echo one; echo two\r");
  ASSERT_EQ(pipecmd(FALSE, 1), TRUE);
  EXPECT_EQ(EditorHarness::buffer_text(), "one\ntwo");
}

TEST_F(Shell, ACommandThatFailsSaysWithWhatStatus) {
  struct Case {
    const char* name;
    CommandFunction fn;
    const char* command;
    int status;
  } cases[] = {{"shell-command", spawn, "exit 3", 3},
               {"shell-command", spawn, "no-such-command-anywhere", 127},
               {"shell-command", spawn, "kill -9 $$", 128 + 9},
               {"pipe-command", pipecmd, "echo partial; exit 4", 4},
               {"pipe-command", pipecmd, "no-such-command-anywhere", 127},
               {"filter-buffer", filter, "grep -v x; exit 3", 3},
               {"filter-buffer", filter, "no-such-command-anywhere", 127}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + ": " + c.command);
    EditorHarness::set_text("keep\nx");
    testing::internal::CaptureStderr();  // the shell's own complaint
    EXPECT_EQ(docmd((std::string(c.name) + " \"" + c.command + "\"").c_str()), FALSE);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(ed.message(), "[Command failed: status " + std::to_string(c.status) + "]");
    EXPECT_EQ(EditorHarness::buffer_text(), "keep\nx");
    EXPECT_FALSE(curbp->flags & BUF_CHANGED);
  }
  EXPECT_EQ(bfind("command", FALSE, 0), nullptr);
  EXPECT_EQ(left_in_tmp(), "");
}

TEST_F(Shell, FilterRefusesAViewBufferWithoutRunningAnything) {
  EditorHarness::set_text("text");
  curbp->modes |= MODE_VIEW;
  // No answer was supplied: the refusal has to come before the prompt for a command.
  EXPECT_EQ(filter(FALSE, 1), FALSE);
  EXPECT_EQ(ed.message(), "[Key illegal in VIEW mode]");
  EXPECT_EQ(events, "");
}

TEST_F(Shell, TheUsersFilesOfTheSameNamesStayAsTheyWere) {
  // The length of 7 keeps the NUL byte and what follows it. A file read and written back as C
  // strings or as lines would not survive unchanged.
  const std::string kept[][2] = {{"command", std::string("mine\0\xFF\n", 7)},
                                 {"fltinp", "input of my own\n"},
                                 {"fltout", "no newline"}};
  for (const auto& [name, text] : kept) cwd.file(name, text);
  answer("echo piped\r");
  ASSERT_EQ(pipecmd(FALSE, 1), TRUE);
  EXPECT_EQ(EditorHarness::buffer_text(), "piped");
  // Goes back to the window with the ordinary buffer, since the output buffer is in VIEW mode and
  // a filter refuses it.
  nextwind(FALSE, 1);
  EditorHarness::set_text("b\na");
  answer("sort\r");
  ASSERT_EQ(filter(FALSE, 1), TRUE);
  EXPECT_EQ(EditorHarness::buffer_text(), "a\nb");
  for (const auto& [name, text] : kept) EXPECT_EQ(slurp(cwd.path() + "/" + name), text) << name;
  EXPECT_EQ(entries(cwd.path()), "command fltinp fltout");
  EXPECT_EQ(left_in_tmp(), "");
}

TEST_F(Shell, ThePrivatePathIsQuotedForTheShell) {
  // The quote, the spaces, the dollar sign and the backquotes each mean something to a shell. If
  // the path were put into the command unquoted, the output would go elsewhere or the command
  // would fail.
  std::string odd = tmp_base.dir("it's $HOME `x`");
  // Covers the fixture's $TMPDIR until the end of this test, so the private directory is made
  // inside the odd one.
  ScopedEnv quoted("TMPDIR", odd);
  answer("echo fine\r");
  ASSERT_EQ(pipecmd(FALSE, 1), TRUE);
  EXPECT_EQ(EditorHarness::buffer_text(), "fine");
  EXPECT_EQ(entries(odd), "");
  nextwind(FALSE, 1);
  EditorHarness::set_text("2\n1");
  answer("sort\r");
  ASSERT_EQ(filter(FALSE, 1), TRUE);
  EXPECT_EQ(EditorHarness::buffer_text(), "1\n2");
  EXPECT_EQ(entries(odd), "");
}

// The permission bits of the directory of the file the command writes.
std::string private_mode;
// Runs while the private directory exists, which is the only time its permissions can be seen.
// Taking the last quoted word works as long as the path has no quote in it.
int run_noting_mode(const char* command) {
  std::string text = command;  // the path is its last quoted word
  std::size_t end = text.rfind('\'');
  std::size_t start = text.rfind('\'', end - 1);
  // Zeroed first, so that if stat fails the mode reads as 0 and the test fails, where a stray
  // value might have passed.
  struct stat st {};
  stat(fs::path(text.substr(start + 1, end - start - 1)).parent_path().c_str(), &st);
  private_mode = std::to_string(st.st_mode & 0777);
  return run_with_shell(command);
}

TEST_F(Shell, ThePrivateDirectoryIsTheOwnersAlone) {
  child_ops.run = run_noting_mode;
  answer("true\r");
  ASSERT_EQ(pipecmd(FALSE, 1), TRUE);
  // Both sides are written in decimal: octal 0700 is "448". Any right given to the group or to
  // others would change the number.
  EXPECT_EQ(private_mode, std::to_string(0700));
}

TEST_F(Shell, SuspendStopsAndRedrawsEverything) {
  ed.clear_sent();
  // Called directly and not through the command loop, so the flags checked below are still set and
  // not yet used up by a redraw.
  EXPECT_EQ(bktoshell(FALSE, 1), FALSE);
  EXPECT_NE(events.find("stop"), std::string::npos);
  EXPECT_EQ(curwp->update_flags, WIN_HARD);
  EXPECT_TRUE(sgarbf);
}

TEST_F(Shell, RestrictedModeRefusesAllButSuspend) {
  struct Case {
    const char* name;
    CommandFunction fn;
  } cases[] = {{"i-shell", spawncli},         {"shell-command", spawn}, {"execute-program", execprg},
               {"pipe-command", pipecmd},     {"filter-buffer", filter}};
  restflag = TRUE;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each command is tried twice, by name through the command loop and as a direct call, so the
    // refusal must hold on both ways in.
    ed.type("\x1b" "x");
    ed.type(std::string(c.name) + "\r");
    EXPECT_EQ(ed.message(), "[That command is RESTRICTED]");
    EXPECT_EQ(c.fn(FALSE, 1), FALSE);
  }
  // Checked before the suspend below, which is allowed and adds events of its own.
  EXPECT_EQ(events, "");
  EXPECT_EQ(bktoshell(FALSE, 1), FALSE);
  EXPECT_NE(events.find("stop"), std::string::npos);
}

}  // namespace

namespace {

// Reports failure when the editor wants its terminal back, as after a hangup.
int cannot_reclaim() { return -1; }

TEST(ShellLostTerminal, ATerminalThatCannotBeTakenBackEndsTheEditorWithItsWorkSaved) {
  ScopedDir cwd;  // the forked child of the death test writes here too
  // The editor ends the process here, so the block runs in a child process. The harness is built
  // inside it, and the parent only looks at the exit status, the error output and the files left
  // behind.
  EXPECT_EXIT(
      {
        EditorHarness ed;
        EditorHarness::set_text("unsaved");
        curbp->flags |= BUF_CHANGED;
        child_ops.tty_reclaim = cannot_reclaim;
        save_work_hook = save_changed_buffers;
        callout("true");
      },
      ::testing::ExitedWithCode(1), "Saved buffer main in main.save");
  // The buffer has no file name, so the saved file is named after the buffer itself.
  EXPECT_EQ(slurp(cwd.path() + "/main.save"), "unsaved\n");
}

// The terminal hangs up while the child runs, so it cannot be taken back: the editor ends
// with the files of the command still in its private directory, which must go too.
TEST(ShellLostTerminal, ThePrivateDirectoryGoesWhenTheTerminalIsLostDuringTheChild) {
  struct Case {
    const char* name;
    CommandFunction fn;
    const char* command;
  } cases[] = {{"pipe-command", pipecmd, "echo out\r"}, {"filter-buffer", filter, "sort\r"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew in each round and by the parent, so what the child leaves in them can still be
    // examined after it has ended.
    ScopedDir cwd;
    ScopedDir tmp_base;
    ScopedEnv tmpdir{"TMPDIR", tmp_base.path()};
    EXPECT_EXIT(
        {
          EditorHarness ed;
          EditorHarness::set_text("b\na");
          child_ops.tty_reclaim = cannot_reclaim;
          answer(c.command);
          c.fn(FALSE, 1);
        },
        ::testing::ExitedWithCode(1), "");
    // exit destroys no local objects, so the private directory must be removed by the editor on
    // its way out and not by destructors in the interrupted command.
    EXPECT_EQ(entries(tmp_base.path()), "");
  }
}

}  // namespace
