// Files that change under the editor: the save that would lose another program's text
// asks first, the first change says so, reread-file takes the file's new text, write-file
// asks before replacing another file, and directories are refused as text.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "base/bounded.h"
#include "base/globals.h"
#include "files/file_fixture.h"
#include "files/filecmds.h"
#include "dispatch/macro/cmdline.h"
#include "support/editor_harness.h"
#include "support/scoped_fs.h"
#include "text/buffer.h"
#include "text/linenum.h"

using namespace file_test;

namespace {

const std::string FIND = "\x18\x06";
const std::string SAVE = "\x18\x13";
const std::string WRITE = "\x18\x17";
const std::string CHANGED_QUESTION = "File changed on disk; write anyway (y/n)?";
const std::string EXISTS_QUESTION = "File exists; overwrite (y/n)?";

void set_mtime(const std::string& path, long sec) {
  timespec times[2] = {{sec, 0}, {sec, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

class DiskChange : public ::testing::Test {
 protected:
  ScopedDir here;
  EditorHarness ed;

  // A file another program wrote long ago, so that its time alone tells of a change.
  std::string old_file(const std::string& name, const std::string& text) {
    std::string path = here.file(name, text);
    set_mtime(path, 1000000000);
    return path;
  }
  int buffer_count() const {
    int n = 0;
    for (Buffer* bp = bheadp; bp != nullptr; bp = bp->next) ++n;
    return n;
  }
};

TEST_F(DiskChange, TheSaveOverAnotherProgramsTextAsksFirst) {
  struct Case {
    const char* reply;
    bool written;
  } cases[] = {{"n", false}, {"\x07", false}, {"y", true}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    std::string name = "f" + std::to_string(n++) + ".txt";
    std::string path = old_file(name, "original\n");
    ed.type(FIND + path + "\r");
    here.file(name, "someone else wrote this\n");
    ed.type("x");
    EXPECT_EQ(ed.message(), "[File changed on disk]");
    ed.type(SAVE);
    EXPECT_EQ(ed.message(), CHANGED_QUESTION);
    ed.type(c.reply);
    EXPECT_EQ(slurp(path), c.written ? "xoriginal\n" : "someone else wrote this\n");
    EXPECT_EQ(ed.message(), c.written ? "[Wrote 1 line]" : "[Aborted]");
    EXPECT_EQ((curbp->flags & BUF_CHANGED) != 0, !c.written);
    if (c.written) {
      ed.type("y" + SAVE);  // the file is the buffer's own again
      EXPECT_EQ(ed.message(), "[Wrote 1 line]");
      EXPECT_EQ(slurp(path), "xyoriginal\n");
    }
  }
}

TEST_F(DiskChange, AFileDeletedOrReplacedSinceTheReadAsks) {
  std::string path = old_file("f.txt", "original\n");
  ed.type(FIND + path + "\rx");
  std::filesystem::remove(path);
  ed.type(SAVE);
  EXPECT_EQ(ed.message(), CHANGED_QUESTION);
  ed.type("y");
  EXPECT_EQ(slurp(path), "xoriginal\n");

  // After its own save the buffer knows no hash of the file: any other file put in its
  // place asks, even of the same text.
  std::string other = old_file("g.txt", "xoriginal\n");
  ed.type("z");
  std::filesystem::rename(other, path);
  ed.type(SAVE);
  EXPECT_EQ(ed.message(), CHANGED_QUESTION);
  ed.type("n");
  EXPECT_EQ(slurp(path), "xoriginal\n");
}

TEST_F(DiskChange, AnOrdinarySaveOrAFileOnlyTouchedAsksNothing) {
  std::string path = old_file("f.txt", "original\n");
  ed.type(FIND + path + "\rx" + SAVE + "y" + SAVE);
  EXPECT_EQ(ed.message(), "[Wrote 1 line]");
  EXPECT_EQ(slurp(path), "xyoriginal\n");

  std::string touched = old_file("t.txt", "text\n");
  ed.type(FIND + touched + "\r");
  set_mtime(touched, 1500000000);  // touched: its text is the same
  ed.type("x");
  EXPECT_EQ(ed.message(), "");
  ed.type(SAVE);
  EXPECT_EQ(ed.message(), "[Wrote 1 line]");

  // Replaced by another file of the text that was read: nothing would be lost.
  std::string same = old_file("s.txt", "same\n");
  ed.type(FIND + same + "\r");
  std::filesystem::rename(old_file("copy.txt", "same\n"), same);
  ed.type("x" + SAVE);
  EXPECT_EQ(ed.message(), "[Wrote 1 line]");
  EXPECT_EQ(slurp(same), "xsame\n");
}

// A file changed within one tick of the file system's clock keeps its time: the change
// is found by the text, when the file's time was that near the read.
TEST_F(DiskChange, ARewriteThatKeepsTheFilesTimeIsSeen) {
  std::string path = here.file("f.txt", "original\n");
  long soon = static_cast<long>(std::time(nullptr)) + 1;  // as the clock will still say
  set_mtime(path, soon);
  ed.type(FIND + path + "\r");
  here.file("f.txt", "ORIGINAL\n");
  set_mtime(path, soon);
  ed.type("x");
  EXPECT_EQ(ed.message(), "[File changed on disk]");
  ed.type(SAVE);
  EXPECT_EQ(ed.message(), CHANGED_QUESTION);
  ed.type("n");
  EXPECT_EQ(slurp(path), "ORIGINAL\n");
}

TEST_F(DiskChange, WriteFileAsksBeforeReplacingAnotherFileWhenTyped) {
  std::string other = here.file("other.txt", "keep me\n");
  std::string fresh = here.path() + "/fresh.txt";
  EditorHarness::set_text("mine");
  ed.type(WRITE + other + "\r");
  EXPECT_EQ(ed.message(), EXISTS_QUESTION);
  ed.type("n");
  EXPECT_EQ(ed.message(), "[Aborted]");
  EXPECT_EQ(slurp(other), "keep me\n");
  EXPECT_STREQ(curbp->file_name, "");

  ed.type(WRITE + fresh + "\r");  // no such file: nothing to ask
  EXPECT_EQ(ed.message(), "[Wrote 1 line]");
  ed.type(WRITE + fresh + "\r");  // its own file
  EXPECT_EQ(ed.message(), "[Wrote 1 line]");

  ed.type(WRITE + other + "\ry");
  EXPECT_EQ(slurp(other), "mine\n");
  EXPECT_EQ(std::string(curbp->file_name), other);

  here.file("third.txt", "keep\n");
  EXPECT_EQ(docmd(("write-file " + here.path() + "/third.txt").c_str()), TRUE) << "a command line asks nothing";
  EXPECT_EQ(slurp(here.path() + "/third.txt"), "mine\n");
}

// A file name given to a buffer that never had that file: the save asks as write-file
// does, rather than taking the file over unasked.
TEST_F(DiskChange, SavingUnderANameGivenToAnExistingFileAsks) {
  std::string other = here.file("notes.txt", "my notes\n");
  EditorHarness::set_text("scratch");
  ed.type("\x1bxchange-file-name\r" + other + "\rx" + SAVE);
  EXPECT_EQ(ed.message(), EXISTS_QUESTION);
  ed.type("n");
  EXPECT_EQ(slurp(other), "my notes\n");
}

TEST_F(DiskChange, RereadFileTakesTheNewTextAndKeepsThePointsLine) {
  std::string path = old_file("f.txt", "one\ntwo\nthree\nfour\n");
  ed.type(FIND + path + "\r\x0e\x0e\x06\x06");  // line 3, offset 2
  here.file("f.txt", "1\n2\nTHREE\n4\n5\n");
  ed.type("\x1bxreread-file\r");
  EXPECT_EQ(ed.message(), "[Read 5 lines]");
  EXPECT_EQ(EditorHarness::text_with_point(), "1\n2\nTH|REE\n4\n5");
  EXPECT_FALSE(curbp->flags & BUF_CHANGED);

  here.file("f.txt", "only\n");  // shorter: the last line
  ed.type("x\x1bxreread-file\r");
  EXPECT_EQ(ed.message(), "Discard changes [y/n]?");
  ed.type("n");
  EXPECT_EQ(EditorHarness::buffer_text(), "1\n2\nTHxREE\n4\n5") << "kept";
  ed.type("\x1bxreread-file\ry");
  EXPECT_EQ(EditorHarness::text_with_point(), "onl|y");

  ed.type("x");
  EXPECT_EQ(ed.message(), "") << "the file read is the buffer's own";
  ed.type(SAVE);
  EXPECT_EQ(ed.message(), "[Wrote 1 line]");
}

TEST_F(DiskChange, RereadFileRefusesWhatWouldEmptyTheBuffer) {
  struct Case {
    const char* name;
    std::string file_name;
    const char* message;
  } cases[] = {{"no file name", "", "No file name"},
               {"file gone", here.path() + "/gone.txt", "[No such file]"},
               {"a directory", here.dir("sub"), nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorHarness::set_text("precious");
    copy_field(curbp->file_name, c.file_name);
    ed.type("\x1bxreread-file\r");
    EXPECT_EQ(ed.message(), c.message != nullptr ? c.message : "[" + c.file_name + " is a directory]");
    EXPECT_EQ(EditorHarness::buffer_text(), "precious");
  }
}

TEST_F(DiskChange, ADirectoryIsNoTextFile) {
  std::string dir = here.dir("sub");
  struct Case {
    const char* name;
    std::string keys;
  } cases[] = {{"find-file", FIND},
               {"view-file", "\x18\x16"},
               {"read-file", "\x18\x12"},
               {"insert-file", "\x18\x09"},
               {"read-file by a relative name", "\x18\x12"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string name = std::string(c.name).ends_with("name") ? "sub" : dir;
    EditorHarness::set_text("keep");
    int buffers = buffer_count();
    ed.type(c.keys + name + "\r");
    EXPECT_EQ(ed.message(), "[" + name + " is a directory]");
    EXPECT_EQ(buffer_count(), buffers);
    EXPECT_STREQ(curbp->name, "main");
    EXPECT_EQ(EditorHarness::buffer_text(), "keep");
    EXPECT_FALSE(curbp->flags & (BUF_CHANGED | BUF_TRUNCATED)) << "no truncated-file question can follow";
  }
}

}  // namespace
