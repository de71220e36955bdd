// Start-up: files named on the command line, the options, and what the first screen shows.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include <string>
#include <vector>

#include "base/globals.h"
#include "support/editor_harness.h"
#include "support/scoped_fs.h"
#include "text/buffer.h"

namespace {

// Starts an editor with a given argument list and checks what it finds before much is typed: which
// buffers exist, where the point is, and what the message line and mode line say. Files are
// written before the harness is built, because the constructor already runs the whole start-up.
// The screen is 24 by 80 here, so row 22 holds the mode line.
std::string numbered_lines(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += std::to_string(i) + "\n";
  return text;
}

TEST(EditorStart, FirstFileIsReadAndMainIsDeleted) {
  std::string path = temp_file("thousand.txt", numbered_lines(1000));
  EditorHarness ed(HarnessOptions{.args = {path}});
  EXPECT_EQ(ed.message(), "[Read 1000 lines]");
  EXPECT_STREQ(curbp->name, "thousand.txt");
  EXPECT_EQ(bfind("main", FALSE, 0), nullptr);
  EXPECT_EQ(ed.row(0).substr(0, 2), "1 ");
  EXPECT_EQ(ed.row(22).substr(0, 4), "====");  // the mode line of the current window
  ed.type("\x1b>");
  EXPECT_EQ(curwp->point_line, curbp->header);
}

// A usage that could not be written is a failure, as a script piping it would see.
TEST(EditorStart, HelpOrVersionThatCannotBeWrittenFails) {
  for (const char* option : {"--help", "--version"}) {
    // Flushed before the descriptor is swapped, so that text already buffered goes to the real
    // output.
    std::fflush(stdout);
    int saved = dup(STDOUT_FILENO);
    // This device can be opened, but each write to it fails as if the disk were full.
    int full = open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    dup2(full, STDOUT_FILENO);
    int status;
    {
      // -1 stands for an editor that did not exit, so it cannot pass for status 1. The block ends
      // the editor while the output is still redirected.
      EditorHarness ed(HarnessOptions{.args = {option}});
      status = ed.exited() ? ed.exit_status() : -1;
    }
    std::fflush(stdout);
    // The failed write leaves the error flag set on stdout, which would spoil the second option.
    std::clearerr(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    close(full);
    EXPECT_EQ(status, 1) << option;
  }
}

TEST(EditorStart, OtherFilesWaitUntilShown) {
  std::string a = temp_file("a.txt", "alpha\n");
  std::string b = temp_file("b.txt", "beta\n");
  EditorHarness ed(HarnessOptions{.args = {a, b}});
  Buffer* second = bfind("b.txt", FALSE, 0);
  ASSERT_NE(second, nullptr);
  EXPECT_FALSE(second->active);
  // With no text read, first() gives the header itself.
  EXPECT_EQ(second->first(), second->header);
  EXPECT_TRUE(curbp->active);
}

// A script that edits a file and exits, named before the file: the file is read once,
// by the script, and the buffer the command line made for it stays unread.
TEST(EditorStart, AStartupFileThatExitsLeavesTheFileNamedAfterItUnread) {
  std::string file = temp_file("words.txt", "quux one\nquux two\n");
  std::string script = temp_file("edit.cmd", "find-file " + file + "\nreplace-string quux frob\nsave-file\nexit-quill\n");
  EditorHarness ed(HarnessOptions{.args = {"@" + script, file}});
  ASSERT_TRUE(ed.exited());
  EXPECT_EQ(ed.exit_status(), 0);
  EXPECT_EQ(slurp(file), "frob one\nfrob two\n");
  int read = 0;
  for (Buffer* bp = bheadp; bp != nullptr; bp = bp->next)
    if (std::string(bp->file_name) == file && bp->active) ++read;
  EXPECT_EQ(read, 1);
}

TEST(EditorStart, MissingFileIsANewFile) {
  EditorHarness ed(HarnessOptions{.args = {"/nonexistent/notes.txt"}});
  EXPECT_EQ(ed.message(), "[New file]");
  EXPECT_STREQ(curbp->name, "notes.txt");
  EXPECT_NE(ed.row(22).find("== notes.txt == File: /nonexistent/notes.txt "), std::string::npos) << ed.row(22);
}

struct GotoCase {
  const char* name;
  std::vector<std::string> options;
  std::string expected_point;  // the first two lines with the point marked
  std::string message;
};

class StartupGoto : public ::testing::TestWithParam<GotoCase> {};

TEST_P(StartupGoto, PositionsThePoint) {
  std::string path = temp_file("goto.txt", "first\nsecond\nthird\n");
  HarnessOptions options;
  options.args = GetParam().options;
  options.args.push_back(path);
  EditorHarness ed(options);
  // Only the beginning is compared, so expected_point may stop soon after the mark.
  EXPECT_EQ(EditorHarness::text_with_point().substr(0, GetParam().expected_point.size()), GetParam().expected_point);
  EXPECT_EQ(ed.message(), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Options, StartupGoto,
    ::testing::Values(GotoCase{"Plus", {"+2"}, "first\n|second", "[Read 3 lines]"},
                      GotoCase{"LineAndPosition", {"-g2", "-p4"}, "first\nsec|ond", "[Read 3 lines]"},
                      GotoCase{"BogusLine", {"-g0"}, "|first", "[Bogus goto argument]"},
                      GotoCase{"PositionPastTheEnd", {"-g3", "-p20"}, "first\nsecond\nthird\n|", "[Bogus goto argument]"},
                      GotoCase{"Search", {"-sCON"}, "first\nsecon|d", "[Read 3 lines]"},
                      GotoCase{"SearchNotFound", {"-szzz"}, "|first", "Not found"},
                      GotoCase{"SearchAndGoto", {"-g2", "-sthird"}, "|first", "[Can not search and goto at the same time!]"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(EditorStart, ViewOptionAppliesToTheFilesAfterIt) {
  std::string a = temp_file("va.txt", "a\n");
  std::string b = temp_file("vb.txt", "b\n");
  std::string c = temp_file("vc.txt", "c\n");
  EditorHarness ed(HarnessOptions{.args = {a, "-v", b, "-c", c}});
  EXPECT_FALSE(bfind("va.txt", FALSE, 0)->modes & MODE_VIEW);
  EXPECT_TRUE(bfind("vb.txt", FALSE, 0)->modes & MODE_VIEW);
  EXPECT_FALSE(bfind("vc.txt", FALSE, 0)->modes & MODE_VIEW);
}

TEST(EditorStart, RestrictedOption) {
  EditorHarness ed(HarnessOptions{.args = {"-r"}});
  EXPECT_TRUE(restflag);
}

TEST(EditorStart, LongLinesAndNulBytesAreShownWhole) {
  std::string line(100000, 'x');
  // A NUL in first place would end a C string at once, so the text has to be carried by its
  // length.
  line[0] = '\0';
  line[1] = 'a';
  line[99999] = 'z';
  std::string path = temp_file("long.txt", line + "\nshort\n");
  EditorHarness ed(HarnessOptions{.args = {path}});
  ASSERT_EQ(curbp->first()->used, 100000);
  // The NUL takes two columns, so the a stands in column 2.
  EXPECT_EQ(ed.row(0).substr(0, 4), "^@ax");
  EXPECT_EQ(ed.row(0)[79], '$');
  ed.type("\x05");  // end of the long line: the window scrolls to show the point
  EXPECT_EQ(curwp->point_offset, 100000);
  EXPECT_GT(curwp->first_col, 0);
  // The point is behind the last character, so z is one column left of the cursor.
  EXPECT_EQ(ed.row(0)[ed.cursor_col() - 1], 'z') << ed.rows_text();
  ed.type("q");
  EXPECT_EQ(curbp->first()->used, 100001);
  EXPECT_EQ(curbp->first()->at(0), 0);
}

}  // namespace

// A failing line of a startup file is seen over the drawn screen, with the failing
// command's own message, its file and its line, until one key acknowledges it.
TEST(StartupError, ShownOverTheScreenWithItsFileAndLine) {
  std::string rc = temp_file("bad.rc", "set $fillcol 60\nno-such-command\nset $fillcol 70\n");
  std::string notes = temp_file("notes.txt", "first line\n");
  EditorHarness ed(HarnessOptions{.args = {"@" + rc, notes}});
  EXPECT_EQ(ed.row(0).substr(0, 10), "first line") << ed.rows_text();
  EXPECT_EQ(ed.row(22).substr(0, 4), "====") << ed.rows_text();
  EXPECT_EQ(ed.message(), "[No such function] %Macro Failed in < bad.rc> at line 2");
  EXPECT_EQ(fillcol, 60) << "the file stopped at the failing line";
  ed.type("x");  // taken by the message, not typed
  EXPECT_EQ(ed.message(), "");
  EXPECT_EQ(EditorHarness::buffer_text(), "first line");
  ed.type("y");
  EXPECT_EQ(EditorHarness::buffer_text(), "yfirst line") << "one key only";
}

// A startup file that cannot be read as text says so over the screen, as a failing line
// does, whether named with @ or found where the settings live.
TEST(StartupError, AFileThatCannotBeReadIsShown) {
  EmptyHome home;
  std::string xdg_file = home.dir.dir("config/quill/quillrc");
  std::string named = home.dir.dir("rc.d");
  ScopedEnv xdg("XDG_CONFIG_HOME", home.dir.path() + "/config");
  std::string notes = home.dir.file("notes.txt", "first line\n");
  for (const std::string& dir : {xdg_file, named}) {
    std::vector<std::string> args = {notes};
    if (dir == named) {
      std::filesystem::remove(xdg_file);  // else it runs too, after the failing @ file
      args.insert(args.begin(), "@" + named);
    }
    EditorHarness ed(HarnessOptions{.args = args});
    EXPECT_EQ(ed.message(), "[" + dir + " is a directory]") << ed.rows_text();
    EXPECT_EQ(ed.row(0).substr(0, 10), "first line") << ed.rows_text();
    ed.type("x");  // taken by the message
    EXPECT_EQ(EditorHarness::buffer_text(), "first line");
  }
}
