// The file commands: finding, viewing, reading, inserting, writing, appending and saving
// files, renaming a buffer's file and listing a directory.
#include "files/filecmds.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "commands/buffercmds.h"
#include "commands/motion.h"
#include "base/bounded.h"
#include "base/globals.h"
#include "display/display.h"
#include "files/file_fixture.h"
#include "support/editor_harness.h"
#include "text/buffer.h"
#include "text/undo.h"

using namespace file_test;

namespace {

// CTLX begins the two-key commands typed below: CTLX + "\x06" is Ctrl-X Ctrl-F and CTLX + "\x13"
// is Ctrl-X Ctrl-S.
const std::string CTLX = "\x18";
const std::string ABORT_KEY = "\x07";

// GoogleTest builds a new fixture for each test, so the harness is constructed before the test's
// body and destroyed after it.
class FileCommands : public ::testing::Test {
 protected:
  EditorHarness ed;
};

// Gives one number a line, each with its LF: numbered_lines(3) is "1\n2\n3\n", and a count of 0
// gives an empty text.
std::string numbered_lines(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += std::to_string(i) + "\n";
  return text;
}

TEST_F(FileCommands, FindingAFileAlreadyInABufferSwitchesWithoutReading) {
  std::string path = temp_file("find/old.txt", numbered_lines(40));
  answer(path + "\r");
  ASSERT_EQ(filefind(FALSE, 1), TRUE);
  Buffer* bp = curbp;
  EXPECT_STREQ(bp->name, "old.txt");
  EXPECT_EQ(ed.message(), "[Read 40 lines]");
  gotoline(TRUE, 30);
  swbuffer(bfind("main", FALSE, 0));
  // The stream is a temporary, destroyed at the end of this statement, so the new text is flushed
  // and closed before the second find. The buffer must still show the old lines afterwards, which
  // proves that the file was not read again.
  std::ofstream(path) << "changed on disk\n";

  answer(path + "\r");
  ASSERT_EQ(filefind(FALSE, 1), TRUE);
  EXPECT_EQ(curbp, bp);
  EXPECT_EQ(ed.message(), "[Old buffer]");
  EXPECT_EQ(EditorHarness::buffer_text().substr(0, 5), "1\n2\n3");
  // The point line stands at row text_rows / 2 of the window.
  int row = 0;
  // Counts down from the window's top line, so the result is a row only while the point lies at or
  // below that line.
  for (Line* lp = curwp->top_line; lp != curwp->point_line; lp = lp->next) ++row;
  EXPECT_EQ(row, curwp->text_rows / 2);
  update(TRUE);
  // The same row is checked again on the drawn screen, so the window's fields and the display must
  // agree.
  EXPECT_EQ(ed.cursor_row(), curwp->text_rows / 2) << ed.rows_text();
}

TEST_F(FileCommands, FindingNearTheTopStartsTheWindowAtTheFirstLine) {
  std::string path = temp_file("find/top.txt", numbered_lines(40));
  ASSERT_EQ(getfile(path.c_str(), TRUE), TRUE);
  gotoline(TRUE, 3);
  swbuffer(bfind("main", FALSE, 0));
  ASSERT_EQ(getfile(path.c_str(), TRUE), TRUE);
  EXPECT_EQ(curwp->top_line, curbp->first());
}

TEST_F(FileCommands, ASecondFileOfTheSameNameIsOfferedAUniqueBufferName) {
  // The command is typed rather than called: a direct call would return only once its prompts were
  // answered, while typing lets the test look at a question that is still open.
  bind_for_test(KEY_CTLX | KEY_CTRL | 'F', filefind);
  std::string one = temp_file("one/a.c", "one\n");
  std::string two = temp_file("two/a.c", "two\n");
  std::string three = temp_file("three/a.c", "three\n");
  ed.type(CTLX + "\x06" + one + "\r");
  EXPECT_STREQ(curbp->name, "a.c");

  ed.type(CTLX + "\x06" + two + "\r");
  EXPECT_EQ(ed.message(), "Buffer name[a.c0]:");
  // Return alone accepts the name offered in the brackets.
  ed.type("\r");
  EXPECT_STREQ(curbp->name, "a.c0");
  EXPECT_EQ(EditorHarness::buffer_text(), "two");

  // A typed name that is taken is proposed again, made unique; a free one is taken.
  ed.type(CTLX + "\x06" + three + "\r");
  EXPECT_EQ(ed.message(), "Buffer name[a.c1]:");
  // Both a.c and a.c0 are taken by now. The typed a.c0 has its last digit stepped up, so the next
  // proposal is a.c1 and not a.c00.
  ed.type("a.c0\r");
  EXPECT_EQ(ed.message(), "Buffer name[a.c1]:");
  ed.type("mine\r");
  EXPECT_STREQ(curbp->name, "mine");
  EXPECT_EQ(EditorHarness::buffer_text(), "three");
}

TEST_F(FileCommands, AbortingTheBufferNameQuestionCreatesNothing) {
  std::string one = temp_file("one/b.c", "one\n");
  std::string two = temp_file("two/b.c", "two\n");
  ASSERT_EQ(getfile(one.c_str(), TRUE), TRUE);
  answer(ABORT_KEY);
  // The abort comes back as ABORT, not FALSE, which is what getfile returns for a missing file.
  // The lookups that follow pass FALSE to bfind, so they cannot create the buffer they are looking
  // for.
  EXPECT_EQ(getfile(two.c_str(), TRUE), ABORT);
  EXPECT_EQ(bfind("b.c0", FALSE, 0), nullptr);
  EXPECT_STREQ(curbp->name, "b.c");
}

TEST_F(FileCommands, WhileACommandLineRunsTheUniqueNameIsTakenWithoutAsking) {
  std::string one = temp_file("one/c.c", "one\n");
  std::string two = temp_file("two/c.c", "two\n");
  std::string three = temp_file("three/c.c", "three\n");
  ASSERT_EQ(getfile(one.c_str(), TRUE), TRUE);
  // Both results are kept and checked only after clexec is FALSE again, so an assertion that
  // leaves the test early cannot leave the global set.
  clexec = TRUE;
  int second = getfile(two.c_str(), TRUE);
  int third = getfile(three.c_str(), TRUE);  // past c.c0 too, which must keep its file
  clexec = FALSE;
  EXPECT_EQ(second, TRUE);
  EXPECT_EQ(third, TRUE);
  EXPECT_STREQ(curbp->name, "c.c1");
  Buffer* c0 = bfind("c.c0", FALSE, 0);
  ASSERT_NE(c0, nullptr);
  // Had the third file been given c.c0 as well, this buffer would now hold the third file's name
  // and text.
  EXPECT_STREQ(c0->file_name, two.c_str());
  EXPECT_EQ(std::string(c0->first()->text(), c0->first()->length()), "two");
}

// Only the buffer name is cut at the semicolon. The file on disk really is called "notes.txt;3",
// so file_name has to keep the whole path for later reads and saves.
TEST_F(FileCommands, ASemicolonEndsTheBufferName) {
  std::string path = temp_file("semi/notes.txt;3", "x\n");
  ASSERT_EQ(getfile(path.c_str(), TRUE), TRUE);
  EXPECT_STREQ(curbp->name, "notes.txt");
  EXPECT_STREQ(curbp->file_name, path.c_str());
}

TEST_F(FileCommands, FindingAMissingFileMakesANewBuffer) {
  // The file x is made only to have its directory; the suffix then names a neighbour that does not
  // exist.
  std::string path = temp_file("new/x", "") + ".missing";
  // FALSE here does not mean that nothing happened: the buffer is created, made current and given
  // the file's name.
  EXPECT_EQ(getfile(path.c_str(), TRUE), FALSE);
  EXPECT_EQ(ed.message(), "[New file]");
  EXPECT_STREQ(curbp->name, "x.missing");
  EXPECT_STREQ(curbp->file_name, path.c_str());
}

TEST_F(FileCommands, ViewFileGivesViewMode) {
  std::string path = temp_file("view/v.txt", "look\n");
  answer(path + "\r");
  ASSERT_EQ(viewfile(FALSE, 1), TRUE);
  EXPECT_TRUE(curbp->modes & MODE_VIEW);
  EXPECT_EQ(linsert(1, 'x'), FALSE);
  EXPECT_EQ(ed.message(), "[Key illegal in VIEW mode]");
}

TEST_F(FileCommands, ReadFileReplacesTheCurrentBuffer) {
  std::string path = temp_file("read/r.txt", "fresh\n");
  EditorHarness::set_text("old");
  answer(path + "\r");
  ASSERT_EQ(fileread(FALSE, 1), TRUE);
  EXPECT_STREQ(curbp->name, "main");
  EXPECT_EQ(EditorHarness::buffer_text(), "fresh");
  // The prompt offers the buffer's file: Return alone reads it again.
  std::ofstream(path) << "again\n";
  answer("\r");
  ASSERT_EQ(fileread(FALSE, 1), TRUE);
  EXPECT_EQ(EditorHarness::buffer_text(), "again");
  answer(ABORT_KEY);
  // An abort at this prompt is reported as FALSE, unlike change-file-name, which returns ABORT.
  EXPECT_EQ(fileread(FALSE, 1), FALSE);
}

TEST_F(FileCommands, ChangeFileNameSetsOrClearsTheNameAndEndsViewMode) {
  std::string path = temp_file("cfn/ro.txt", "x\n");
  ASSERT_EQ(readin(path.c_str(), FALSE), TRUE);
  curbp->modes |= MODE_VIEW;
  answer("elsewhere.txt\r");
  EXPECT_EQ(filename(FALSE, 1), TRUE);
  EXPECT_STREQ(curbp->file_name, "elsewhere.txt");
  EXPECT_FALSE(curbp->modes & MODE_VIEW);
  answer("\r");
  EXPECT_EQ(filename(FALSE, 1), TRUE);
  EXPECT_STREQ(curbp->file_name, "");
  // The empty answer before this cleared the name. It is set again so that an abort which wrongly
  // cleared it would show.
  copy_field(curbp->file_name, "kept");
  answer(ABORT_KEY);
  EXPECT_EQ(filename(FALSE, 1), ABORT);
  EXPECT_STREQ(curbp->file_name, "kept");
}

struct InsertCase {
  // Becomes part of the GoogleTest name, so it may hold only letters, digits and underscores and
  // must differ from case to case.
  const char* name;
  std::string start;  // with "|" at the point
  std::string file;
  bool yank;
  // Marks the point with "|" in the same way as start, since it is compared with text_with_point.
  std::string expected;
  const char* message;
};

class InsertFile : public ::testing::TestWithParam<InsertCase> {
 protected:
  EditorHarness ed;
};

TEST_P(InsertFile, PutsTheLinesAboveThePointLine) {
  const InsertCase& c = GetParam();
  EditorHarness::set_text(c.start);
  // The global is set in both directions, so no case depends on what an earlier one left behind.
  yankflag = c.yank ? TRUE : FALSE;
  std::string path = temp_file("ins/file.txt", c.file);
  answer(path + "\r");
  ASSERT_EQ(insfile(FALSE, 1), TRUE);
  EXPECT_EQ(EditorHarness::text_with_point(), c.expected);
  EXPECT_EQ(ed.message(), c.message);
  EXPECT_TRUE(curbp->flags & BUF_CHANGED);
  if (!c.yank) {
    EXPECT_EQ(curbp->dot_line, curwp->point_line);  // the buffer keeps the window's point
  }
}

// The text goes above the whole point line, wherever in that line the point stands. With
// "one\ntw|o\nthree" and a file of A and B, the point ends at the start of "two", or at the start
// of "A" when yankflag is set. A last line without LF still counts, so "A\nB" inserts 2 lines. An
// empty file inserts none, yet the point still moves to the start of its line and the buffer is
// marked changed.
INSTANTIATE_TEST_SUITE_P(
    Cases, InsertFile,
    ::testing::Values(
        InsertCase{"PointAfterTheText", "one\ntw|o\nthree", "A\nB\n", false, "one\nA\nB\n|two\nthree", "[Inserted 2 lines]"},
        InsertCase{"YankflagPointAtTheFirstLine", "one\ntw|o\nthree", "A\nB\n", true, "one\n|A\nB\ntwo\nthree", "[Inserted 2 lines]"},
        InsertCase{"OnTheFirstLine", "o|ne", "A\n", false, "A\n|one", "[Inserted 1 line]"},
        InsertCase{"YankflagOnTheFirstLine", "o|ne", "A\nB", true, "|A\nB\none", "[Inserted 2 lines]"},
        InsertCase{"AtTheEnd", "one\n|", "A\nB\n", false, "one\nA\nB\n|", "[Inserted 2 lines]"},
        InsertCase{"EmptyFile", "one\ntw|o", "", false, "one\n|two", "[Inserted 0 line]"},
        // A CR LF file loses one CR a line; a file of mixed line ends keeps its bytes.
        InsertCase{"CarriageReturns", "|x", "a\r\nb\r\r\n", false, "a\nb\r\n|x", "[Inserted 2 lines]"},
        InsertCase{"MixedLineEnds", "|x", "a\r\nb\n", false, "a\r\nb\n|x", "[Inserted 2 lines]"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(FileCommands, InsertFileMovesMarksOnThePointLineToTheInsertedText) {
  EditorHarness::set_text("one\ntw|o\nthree");
  // These pointers are used again after the insertion, so the test also requires that the existing
  // Line objects stay in place and new ones are linked in between them.
  Line* one = curbp->first();
  Line* two = curwp->point_line;
  curwp->mark_line[0] = two;
  curwp->mark_offset[0] = 2;
  curwp->mark_line[3] = one;
  curwp->mark_offset[3] = 1;
  curwp->mark_line[5] = two->next;
  curwp->mark_offset[5] = 4;
  // The temporary string lives until the end of the full expression, so its c_str() stays valid
  // for the whole call.
  ASSERT_EQ(ifile(temp_file("ins/marks.txt", "A\nB\n").c_str()), TRUE);
  EXPECT_EQ(std::string(curwp->mark_line[0]->text(), curwp->mark_line[0]->used), "A");
  EXPECT_EQ(curwp->mark_offset[0], 0);
  EXPECT_EQ(curwp->mark_line[3], one);  // marks elsewhere stay where they were
  EXPECT_EQ(curwp->mark_offset[3], 1);
  EXPECT_EQ(curwp->mark_line[5], two->next);
  EXPECT_EQ(curwp->mark_offset[5], 4);
  // The buffer has its own copy of the marks, which must follow the window's; otherwise it would
  // still point at the old line.
  EXPECT_EQ(curbp->mark_line[0], curwp->mark_line[0]);
}

TEST_F(FileCommands, InsertedTextIsOneStringForUndo) {
  // Without a record, older records would be replayed on lines the file pushed down.
  EditorHarness::set_text("one\ntwo\n|three");
  ASSERT_EQ(ifile(temp_file("ins/undo.txt", "ab\n\nc\n").c_str()), TRUE);
  ASSERT_NE(curbp->undo_list, nullptr);
  EXPECT_EQ(curbp->undo_list->kind, UNDO_ISTR);
  // Lines count from 1: the point stood on the third line, and that is where the file's first line
  // now lies.
  EXPECT_EQ(curbp->undo_list->line, 3);
  EXPECT_EQ(curbp->undo_list->offset, 0);
  // The sum is 3 for "ab", 1 for the empty line and 2 for "c".
  EXPECT_EQ(curbp->undo_list->count, 6);  // "ab", "", "c", each with its line end
}

TEST_F(FileCommands, InsertingAMissingFileIsRefused) {
  EditorHarness::set_text("keep|");
  EXPECT_EQ(ifile("/nonexistent/quill-insert"), FALSE);
  EXPECT_EQ(ed.message(), "[No such file]");
  EXPECT_EQ(EditorHarness::text_with_point(), "keep|");
}

TEST_F(FileCommands, InsertFileRefusesInViewMode) {
  EditorHarness::set_text("keep");
  curbp->modes |= MODE_VIEW;
  // No answer is queued, so the refusal has to come before the prompt for a file name.
  EXPECT_EQ(insfile(FALSE, 1), FALSE);
  EXPECT_EQ(ed.message(), "[Key illegal in VIEW mode]");
  EXPECT_EQ(ed.bells(), 1);
}

TEST_F(FileCommands, WriteFileNamesTheBufferAndAppendFileKeepsItsName) {
  std::string dir = std::filesystem::path(temp_file("write/keep", "")).parent_path().string();
  EditorHarness::set_text("alpha\nbeta");
  curbp->flags |= BUF_CHANGED;
  answer(dir + "/w.txt\r");
  ASSERT_EQ(filewrite(FALSE, 1), TRUE);
  EXPECT_EQ(ed.message(), "[Wrote 2 lines]");
  EXPECT_EQ(slurp(dir + "/w.txt"), "alpha\nbeta\n");
  EXPECT_EQ(std::string(curbp->file_name), dir + "/w.txt");
  EXPECT_FALSE(curbp->flags & BUF_CHANGED);

  // The write has just cleared the flag. Without setting it again, the last check could not tell
  // whether appending leaves it alone.
  curbp->flags |= BUF_CHANGED;
  answer(dir + "/log.txt\r");
  ASSERT_EQ(fileapp(FALSE, 1), TRUE);
  answer(dir + "/log.txt\r");
  ASSERT_EQ(fileapp(FALSE, 1), TRUE);
  // Exactly two copies are expected, so log.txt must not exist beforehand: the first append
  // creates it and the second adds to it.
  EXPECT_EQ(slurp(dir + "/log.txt"), "alpha\nbeta\nalpha\nbeta\n");
  EXPECT_EQ(std::string(curbp->file_name), dir + "/w.txt");
  EXPECT_TRUE(curbp->flags & BUF_CHANGED) << "appending elsewhere leaves the buffer's own file unsaved";
}

TEST_F(FileCommands, AnEmptyBufferWritesAnEmptyFile) {
  std::string path = temp_file("write/empty-new", "") + ".txt";
  // The loop after this frees lines until first() is the header itself, so writeout meets a buffer
  // with no lines at all and must write zero bytes, not a lone LF.
  EditorHarness::set_text("");
  while (curbp->first() != curbp->header) lfree(curbp->first());
  EXPECT_EQ(writeout(path.c_str(), "w"), TRUE);
  EXPECT_EQ(ed.message(), "[Wrote 0 line]");
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(slurp(path), "");
  // Writing nothing over an existing file must still cut it to zero length, rather than leave the
  // old text because there was no line to write.
  std::string old = temp_file("write/empty-old.txt", "was here\n");
  EXPECT_EQ(writeout(old.c_str(), "w"), TRUE);
  EXPECT_EQ(slurp(old), "");
}

TEST_F(FileCommands, WritingWhereNoFileCanBeMadeFails) {
  EditorHarness::set_text("x");
  EXPECT_EQ(writeout("/nonexistent/dir/quill.txt", "w"), FALSE);
  EXPECT_EQ(ed.message(), "Cannot open file for writing");
}

TEST_F(FileCommands, SaveFile) {
  std::string path = temp_file("save/s.txt", "old\n");
  ASSERT_EQ(readin(path.c_str(), FALSE), TRUE);
  EXPECT_EQ(filesave(FALSE, 1), TRUE);  // unchanged: nothing written
  // The message is still the one from the read, which shows that the save returned without
  // writing.
  EXPECT_EQ(ed.message(), "[Read 1 line]");
  linsert(1, 'n');
  ASSERT_EQ(filesave(FALSE, 1), TRUE);
  EXPECT_EQ(slurp(path), "nold\n");
  EXPECT_EQ(ed.message(), "[Wrote 1 line]");
  EXPECT_FALSE(curbp->flags & BUF_CHANGED);

  curbp->file_name[0] = '\0';
  // The save above cleared BUF_CHANGED. A new edit is needed, or filesave would return TRUE as
  // unchanged before it ever missed the name.
  linsert(1, 'x');
  EXPECT_EQ(filesave(FALSE, 1), FALSE);
  EXPECT_EQ(ed.message(), "No file name");

  // The buffer is still changed and still has no name, so this message also shows that view mode
  // is checked before the file name.
  curbp->modes |= MODE_VIEW;
  EXPECT_EQ(filesave(FALSE, 1), FALSE);
  EXPECT_EQ(ed.message(), "[Key illegal in VIEW mode]");
}

TEST_F(FileCommands, SavingANarrowedOrTruncatedBufferAsksFirst) {
  struct Case {
    int flag;
    std::string reply;
    const char* question;
    bool written;
  } cases[] = {
      {BUF_NARROWED, ABORT_KEY, "Narrowed Buffer..write it out [y/n]?", false},
      {BUF_NARROWED, "n", "Narrowed Buffer..write it out [y/n]?", false},
      {BUF_NARROWED, "y", "Narrowed Buffer..write it out [y/n]?", true},
      {BUF_TRUNCATED, "n", "Truncated file..write it out [y/n]?", false},
      {BUF_TRUNCATED, "y", "Truncated file..write it out [y/n]?", true},
  };
  bind_for_test(KEY_CTLX | KEY_CTRL | 'S', filesave);
  for (const Case& c : cases) {
    // The inner parentheses make a std::string first; without them two char pointers would be
    // added, which does not compile.
    SCOPED_TRACE(c.question + (" " + c.reply));
    std::string path = temp_file("save/ask.txt", "on disk\n");
    EditorHarness::set_text("in buffer");
    // Without this the buffer would not count as the file's owner, and the question about
    // replacing another file could come up instead of the one tested.
    own_file(path);
    // BUF_CHANGED is needed as well, since an unchanged buffer is not saved and so asks nothing.
    curbp->flags |= BUF_CHANGED | c.flag;
    ed.type(CTLX + "\x13");
    EXPECT_EQ(ed.message(), c.question);
    ed.type(c.reply);
    EXPECT_EQ(slurp(path), c.written ? "in buffer\n" : "on disk\n");
    if (!c.written) {
      EXPECT_EQ(ed.message(), "[Aborted]");
    }
    EXPECT_EQ((curbp->flags & BUF_CHANGED) != 0, !c.written);
    // Cleared by hand so that the next case meets only its own flag; otherwise the truncated cases
    // could get the question about narrowing.
    curbp->flags &= ~c.flag;
  }
}

TEST_F(FileCommands, RestrictedModeRefusesTheFileCommands) {
  struct Case {
    const char* name;
    CommandFunction fn;
  } cases[] = {{"read-file", fileread},   {"insert-file", insfile}, {"find-file", filefind},
               {"view-file", viewfile},   {"write-file", filewrite}, {"append-file", fileapp},
               {"change-file-name", filename}};
  restflag = TRUE;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // As no answers are queued, each command must refuse before it prompts.
    EXPECT_EQ(c.fn(FALSE, 1), FALSE);
    EXPECT_EQ(ed.message(), "[That command is RESTRICTED]");
  }
  // save-file and show-files stay allowed.
  std::string path = temp_file("restricted/s.txt", "");
  EditorHarness::set_text("text");
  own_file(path);
  curbp->flags |= BUF_CHANGED;
  EXPECT_EQ(filesave(FALSE, 1), TRUE);
  EXPECT_EQ(slurp(path), "text\n");
}

TEST_F(FileCommands, ShowFilesListsADirectory) {
  std::string dir = std::filesystem::path(temp_file("show/b.txt", "")).parent_path().string();
  temp_file("show/a.txt", "");
  temp_file("show/sub/c.txt", "");
  popflag = FALSE;  // in a window rather than the pop-up, so that it can be read
  answer(dir + "/\r");
  ASSERT_EQ(showfiles(FALSE, 1), TRUE);
  Buffer* list = bfind("File List", FALSE, 0);
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->flags & BUF_INVISIBLE);
  // Leaves out the "." and ".." entries and keeps the rest in a multiset, so that an entry listed
  // twice raises the count instead of vanishing as it would in a set. The list pointer is not
  // looked up again, so the second use relies on showfiles refilling the same Buffer.
  auto names = [&] {
    std::multiset<std::string> found;
    for (Line* lp = list->first(); lp != list->header; lp = lp->next) {
      std::string name(lp->text(), lp->used);
      if (!name.ends_with("/./") && !name.ends_with("/../")) found.insert(name);
    }
    return found;
  };
  // A subdirectory appears with a slash after its name, and the file inside it is not listed.
  EXPECT_EQ(names(), (std::multiset<std::string>{dir + "/a.txt", dir + "/b.txt", dir + "/sub/"}));
  EXPECT_EQ(ed.message(), "");
  // Shown again, the list is rebuilt rather than added to.
  answer(dir + "/\r");
  ASSERT_EQ(showfiles(FALSE, 1), TRUE);
  // Had the second listing been added to the first, six names would be found here.
  EXPECT_EQ(names().size(), 3u);
}

}  // namespace
