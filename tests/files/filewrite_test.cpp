// Writing buffers to files: the round trip of every byte, the line terminator, and the
// safe save that never loses the old file.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <regex>
#include <string>

#include "base/bounded.h"
#include "base/globals.h"
#include "files/file_fixture.h"
#include "files/filecmds.h"
#include "files/fileio.h"
#include "dispatch/macro/cmdline.h"
#include "support/editor_harness.h"
#include "text/buffer.h"

using namespace file_test;
namespace fs = std::filesystem;

namespace {

// Drives readin, writeout and filesave on real files in temporary directories and judges the
// result from outside: the bytes on disk, the message line, the names left in the directory, the
// inode and the mode. The usual path is to read a file into the current buffer, replace its text,
// mark it changed, save, then compare. The tests work through editor globals such as curbp, lterm
// and ssave, and through injected write and rename faults, which outlive a single call and are
// cleared after each test. Where a test alters the surroundings, by a mount or a locked directory,
// it collects its results first, undoes the change and only then checks.
class FileWrite : public ::testing::Test {
 protected:
  EditorHarness ed{wide()};
  static HarnessOptions wide() {
    HarnessOptions options;
    options.cols = 200;  // messages with whole paths
    return options;
  }
  void TearDown() override {
    // Runs also when an ASSERT has left a test early, so an injected fault cannot reach the next
    // test. The failed-rename test relies on it and does not clear its own fault.
    inject_write_fault(0, 0);
    inject_rename_fault(0);
  }

  // A directory of its own for each test, so that leftovers can be seen.
  static std::string fresh_dir(const std::string& name) {
    // Asking for a file x inside the directory yields the directory's path. The x is then removed,
    // so that entries() lists only what the test and the save put there.
    std::string dir = fs::path(temp_file(name + "/x", "")).parent_path().string();
    fs::remove(dir + "/x");
    return dir;
  }

  // Reads path into the buffer, changes it and saves it with save-file.
  static int edit_and_save(const std::string& path, const std::string& text) {
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function returning
    // int does not allow.
    EXPECT_EQ(readin(path.c_str(), FALSE), TRUE);
    EditorHarness::set_text(text);
    // Set by hand after the text is replaced; the failed-rename test checks that a save that did
    // not succeed leaves this flag on.
    curbp->flags |= BUF_CHANGED;
    return filesave(FALSE, 1);
  }
};

std::string every_byte_line() {
  std::string line;
  // LF is left out because it would split the line. The other 255 values follow in order, so NUL
  // and CR stand inside a line, and "end" follows the byte 0xFF.
  for (int c = 0; c < 256; ++c)
    if (c != '\n') line += static_cast<char>(c);
  return line + "end";
}

TEST_F(FileWrite, EveryByteComesBackAsRead) {
  std::string big(5 * 1024 * 1024, 'b');
  // The step 997 is odd, so the index modulo 256 runs through all values: 0, 229, 202 and so on.
  // Where it would give LF a NUL is stored, which keeps the 5 MB a single line.
  for (std::size_t i = 0; i < big.size(); i += 997) big[i] = static_cast<char>(i % 256 == '\n' ? 0 : i % 256);
  // Unlike the fill, so a last byte that is lost or doubled at the end of the long line shows.
  big.back() = 'z';
  // Five lines: every byte, three NULs, an empty one, the long one, and a last one without a line
  // end. The lone CR in the first line must stay text, as the lines end in LF.
  std::string bytes = every_byte_line() + "\n" + std::string(3, '\0') + "\n\n" + big + "\nno final line end";
  std::string dir = fresh_dir("roundtrip");
  std::string path = dir + "/all.bin";
  std::ofstream(path, std::ios::binary) << bytes;

  ASSERT_EQ(readin(path.c_str(), FALSE), TRUE);
  EXPECT_EQ(ed.message(), "[Read 5 lines]");
  ASSERT_EQ(writeout((dir + "/copy.bin").c_str(), "w"), TRUE);  // a new file
  EXPECT_EQ(ed.message(), "[Wrote 5 lines]");
  EXPECT_TRUE(slurp(dir + "/copy.bin") == bytes);  // not printed: 5 MB
  ASSERT_EQ(writeout(path.c_str(), "w"), TRUE);  // over the old file, safely
  EXPECT_TRUE(slurp(path) == bytes);
  EXPECT_EQ(entries(dir), "all.bin copy.bin");
}

TEST_F(FileWrite, TheLineTerminatorEndsEveryLine) {
  struct Case {
    const char* lterm;
    const char* file;
  } cases[] = {{"", "a\n\nc\n"}, {"\r\n", "a\r\n\r\nc\r\n"}, {";", "a;;c;"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    EditorHarness::set_text("a\n\nc");
    // An empty lterm leaves the choice to the buffer's own line end, LF here. Any other value goes
    // after each line, the empty one and the last included: with ";" the three lines become
    // "a;;c;".
    copy_field(lterm, c.lterm);
    std::string path = fresh_dir("lterm") + "/t.txt";
    ASSERT_EQ(writeout(path.c_str(), "w"), TRUE);
    EXPECT_EQ(slurp(path), c.file);
    // Cleared straight after the write, since it would override the line end of later saves too.
    lterm[0] = '\0';
    if (c.lterm[0] == ';') continue;  // not a line end for the reader
    ASSERT_EQ(readin(path.c_str(), FALSE), TRUE);
    EXPECT_EQ(EditorHarness::buffer_text(), "a\n\nc");
  }
}

// A file is written back in the form it was read in; the text in the buffer is the same
// whichever line ends the file has.
TEST_F(FileWrite, TheLineEndFormOfTheFileReadIsKept) {
  // The length is given because the bytes contain NULs, at which a plain C string would stop. The
  // head has a CR LF and also a bare LF, so it counts as mixed.
  const std::string png_head("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\r", 17);
  // CR LF form needs a CR before every LF; one bare LF makes the file LF form and every CR text.
  // In CR LF form each line end takes just one CR: "a\r\r\n\rb\r\n" gives the lines "a\r" and
  // "\rb".
  struct Case {
    const char* name;
    std::string bytes;
    std::string text;  // in the buffer, lines joined by LF
    const char* cblterm;
  } cases[] = {
      {"CR LF", "a\r\n\r\nb\r\n", "a\n\nb", "\r\n"},
      {"CR LF, no final line end", "a\r\nb", "a\nb", "\r\n"},
      {"CR LF, a last line that ends in CR only", "a\r\nb\r", "a\nb\r", "\r\n"},
      {"CR LF and CRs of the text", "a\r\r\n\rb\r\n", "a\r\n\rb", "\r\n"},
      {"LF, no final line end", "a\nb", "a\nb", "\n"},
      {"mixed: every CR is text", "a\r\nb\n", "a\r\nb", "\n"},
      {"a PNG's head", png_head, png_head.substr(0, 5) + "\n\x1a\n" + png_head.substr(8), "\n"},
      {"only LF", "\n", "", "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = temp_file("form/f.txt", c.bytes);
    ASSERT_EQ(readin(path.c_str(), FALSE), TRUE);
    EXPECT_EQ(EditorHarness::buffer_text(), c.text);
    EXPECT_STREQ(curbp->line_end, c.cblterm);
    curbp->flags |= BUF_CHANGED;
    ASSERT_EQ(filesave(FALSE, 1), TRUE);
    // This covers the end of the file too: "a\r\nb" has CR LF form, yet nothing may be written
    // after the b. The line end alone therefore does not settle how the last line is written.
    EXPECT_EQ(slurp(path), c.bytes);
  }
}

TEST_F(FileWrite, TheBufferLineTerminatorIsSetFromMacrosAndLtermOverridesIt) {
  std::string path = temp_file("form/dos.txt", "a\r\nb\r\n");
  ASSERT_EQ(readin(path.c_str(), FALSE), TRUE);
  ed.type("x");  // an edit keeps the form
  ASSERT_EQ(filesave(FALSE, 1), TRUE);
  EXPECT_EQ(slurp(path), "xa\r\nb\r\n");

  // In a macro string ~l stands for LF and ~r for CR. Only the terminator changes, not the text,
  // so the buffer is marked changed by hand before the save.
  ASSERT_EQ(docmd("set $cblterm \"~l\""), TRUE);
  curbp->flags |= BUF_CHANGED;
  ASSERT_EQ(filesave(FALSE, 1), TRUE);
  EXPECT_EQ(slurp(path), "xa\nb\n");

  // Both terminators are now set and differ, so the result "xa;b;" shows which one wins.
  copy_field(lterm, ";");
  ASSERT_EQ(docmd("set $cblterm \"~r~l\""), TRUE);
  curbp->flags |= BUF_CHANGED;
  ASSERT_EQ(filesave(FALSE, 1), TRUE);
  lterm[0] = '\0';
  EXPECT_EQ(slurp(path), "xa;b;");

  ASSERT_EQ(readin(temp_file("form/none.txt", "").c_str(), FALSE), TRUE);
  EXPECT_STREQ(curbp->line_end, "\n");  // an empty or new file takes LF
}

TEST_F(FileWrite, ANarrowedBufferWritesItsVisibleLines) {
  EditorHarness::set_text("shown\nalso");
  curbp->flags |= BUF_NARROWED;  // the cut-off lines are not in the ring
  std::string path = fresh_dir("narrow") + "/n.txt";
  ASSERT_EQ(writeout(path.c_str(), "w"), TRUE);
  EXPECT_EQ(slurp(path), "shown\nalso\n");

  // Narrowed above the last line of a file without a final line end, the last line
  // written is not the file's last.
  ASSERT_EQ(readin(temp_file("narrow/open.txt", "one\ntwo\nthree").c_str(), FALSE), TRUE);
  ed.type("\x1b<\x1b \x0e\x18<");  // mark at the top, down a line, narrow-to-region
  ASSERT_TRUE(curbp->flags & BUF_NARROWED) << ed.message();
  ASSERT_EQ(writeout(path.c_str(), "w"), TRUE);
  EXPECT_EQ(slurp(path), "one\n");
}

TEST_F(FileWrite, SafeSaveKeepsThePermissionBitsAndLeavesNoTemporaryFile) {
  std::string dir = fresh_dir("perm");
  std::string path = dir + "/p.txt";
  std::ofstream(path) << "old\n";
  // A mode unlike the common 0644 for new files, so it survives only if the save carries it over
  // to the replacement.
  chmod(path.c_str(), 0640);
  ino_t before = inode_of(path);
  ASSERT_EQ(edit_and_save(path, "new"), TRUE);
  EXPECT_EQ(ed.message(), "[Wrote 1 line]");
  EXPECT_EQ(slurp(path), "new\n");
  struct stat st {};
  stat(path.c_str(), &st);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_NE(st.st_ino, before);  // a new file renamed into place
  EXPECT_EQ(entries(dir), "p.txt");
}

TEST_F(FileWrite, SafeSaveKeepsTheOwnerAndGroup) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  std::string dir = fresh_dir("owner");
  std::string path = dir + "/o.txt";
  std::ofstream(path) << "old\n";
  // Two different ids, so that an owner and group given in the wrong order would show.
  ASSERT_EQ(chown(path.c_str(), 4321, 8765), 0);
  chmod(path.c_str(), 0604);
  ASSERT_EQ(edit_and_save(path, "new"), TRUE);
  struct stat st {};
  stat(path.c_str(), &st);
  EXPECT_EQ(st.st_uid, 4321u);
  EXPECT_EQ(st.st_gid, 8765u);
  EXPECT_EQ(st.st_mode & 07777, 0604u);
  EXPECT_EQ(slurp(path), "new\n");
  EXPECT_EQ(entries(dir), "o.txt");
}

TEST_F(FileWrite, SavingThroughASymbolicLinkWritesTheFileItNames) {
  std::string dir = fresh_dir("symlink");
  fs::create_directory(dir + "/real");
  std::string target = dir + "/real/t.txt";
  std::ofstream(target) << "old\n";
  std::string link = dir + "/link.txt";
  // The link's target is relative, resolved from the link's own directory and not from the working
  // directory of the test.
  fs::create_symlink("real/t.txt", link);
  ASSERT_EQ(edit_and_save(link, "through the link"), TRUE);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(fs::read_symlink(link), "real/t.txt");
  EXPECT_EQ(slurp(target), "through the link\n");
  EXPECT_EQ(std::string(curbp->file_name), link);
  // Both directories are listed, as a temporary file could be left beside the link or beside its
  // target.
  EXPECT_EQ(entries(dir), "link.txt real");
  EXPECT_EQ(entries(dir + "/real"), "t.txt");
}

TEST_F(FileWrite, SavingAFileWithOtherHardLinksKeepsThemSeeingTheText) {
  std::string dir = fresh_dir("hardlink");
  std::string path = dir + "/h.txt";
  std::ofstream(path) << "old\n";
  fs::create_hard_link(path, dir + "/other.txt");
  ino_t before = inode_of(path);
  ASSERT_EQ(edit_and_save(path, "seen by both\nlines"), TRUE);
  EXPECT_EQ(ed.message(), "[Wrote 2 lines]");
  EXPECT_EQ(slurp(path), "seen by both\nlines\n");
  EXPECT_EQ(slurp(dir + "/other.txt"), "seen by both\nlines\n");
  // Renaming a new file into place would give path another inode and leave other.txt with the old
  // text, so here the save has to write into the existing file.
  EXPECT_EQ(inode_of(path), before);
  EXPECT_EQ(entries(dir), "h.txt other.txt");
}

// A failed save: the old file byte for byte, the buffer still changed, no temporary file.
TEST_F(FileWrite, AWriteFaultLeavesTheOldFileAsItWas) {
  std::string old_text(100000, 'o');
  // The linked file cannot simply be replaced by a rename, so it takes another way through the
  // save; the promise about the old bytes is the same for both.
  for (bool hard_link : {false, true}) {
    SCOPED_TRACE(hard_link ? "with another hard link" : "alone");
    std::string dir = fresh_dir(hard_link ? "fault-linked" : "fault");
    std::string path = dir + "/f.txt";
    std::ofstream(path) << old_text;
    if (hard_link) fs::create_hard_link(path, dir + "/g.txt");
    ASSERT_EQ(readin(path.c_str(), FALSE), TRUE);
    EditorHarness::set_text(std::string(200000, 'n'));
    curbp->flags |= BUF_CHANGED;
    inject_write_fault(70000, ENOSPC);
    EXPECT_EQ(filesave(FALSE, 1), FALSE);
    inject_write_fault(0, 0);
    EXPECT_EQ(ed.message(), "Write I/O error");
    EXPECT_TRUE(slurp(path) == old_text);
    EXPECT_TRUE(curbp->flags & BUF_CHANGED);
    EXPECT_EQ(entries(dir), hard_link ? "f.txt g.txt" : "f.txt");
    curbp->flags &= ~BUF_CHANGED;  // no question when the next case reads
  }
}

TEST_F(FileWrite, AFullFileSystemLeavesTheOldFileAsItWas) {
  std::string dir = fresh_dir("tmpfs");
  // The mount is tried only as root, and can fail even then, for instance in a container; either
  // way the test is skipped.
  if (geteuid() != 0 || mount("quill-test", dir.c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "cannot mount a small file system here";
  std::string path = dir + "/full.txt";
  std::string old_text(30000, 'o');
  std::ofstream(path) << old_text;
  ASSERT_EQ(readin(path.c_str(), FALSE), TRUE);
  // The sizes matter: 60000 bytes would fit into the 64k alone, but not beside the 30000 of the
  // old file. Writing a second file must therefore run out of space while the old one still
  // exists.
  std::string big(60000, 'n');
  EditorHarness::set_text(big);
  curbp->flags |= BUF_CHANGED;
  int status = filesave(FALSE, 1);
  // Message, names and bytes are collected before umount, because the contents of a tmpfs vanish
  // with it. The checks come after, so a failing one does not leave the mount behind.
  std::string message = ed.message();
  std::string left = entries(dir);
  std::string text = slurp(path);
  umount(dir.c_str());
  EXPECT_EQ(status, FALSE);
  EXPECT_EQ(message, "Write I/O error");
  EXPECT_TRUE(text == old_text);
  EXPECT_TRUE(curbp->flags & BUF_CHANGED);
  EXPECT_EQ(left, "full.txt");
}

// Makes a directory in which no file can be created; false when that cannot be done here.
bool make_unwritable_dir(const std::string& dir) {
  chmod(dir.c_str(), 0555);
  // Permission bits are enough for an ordinary user. Root passes them, so for root the directory
  // gets the immutable flag as well, where the file system has such flags.
  if (access(dir.c_str(), W_OK) != 0) return true;
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  int flags = 0;
  // The flags are read first and the new one is added to them, so the others stay set. Any step
  // that fails ends the chain and gives false.
  bool done = fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
              (flags |= FS_IMMUTABLE_FL, ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
  if (fd >= 0) close(fd);
  return done;
}

void make_writable_dir(const std::string& dir) {
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  int flags = 0;
  // The flag has to go before the chmod below, since the mode of an immutable directory cannot be
  // changed.
  if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
    flags &= ~FS_IMMUTABLE_FL;
    ioctl(fd, FS_IOC_SETFLAGS, &flags);
  }
  if (fd >= 0) close(fd);
  chmod(dir.c_str(), 0755);
}

TEST_F(FileWrite, ADirectoryThatCannotBeWrittenLeavesTheOldFile) {
  std::string dir = fresh_dir("locked");
  std::string path = dir + "/l.txt";
  std::ofstream(path) << "old\n";
  ASSERT_EQ(readin(path.c_str(), FALSE), TRUE);
  EditorHarness::set_text("new");
  curbp->flags |= BUF_CHANGED;
  // The directory is locked only after the file has been created and read, so the save is the
  // first step to meet the lock.
  if (!make_unwritable_dir(dir)) GTEST_SKIP() << "cannot make a directory unwritable here";
  int status = filesave(FALSE, 1);
  std::string left = entries(dir);
  // Unlocked before the checks, so that a failing one still leaves a directory that can be
  // removed.
  make_writable_dir(dir);
  EXPECT_EQ(status, FALSE);
  EXPECT_EQ(ed.message(), "Cannot open file for writing");
  EXPECT_EQ(slurp(path), "old\n");
  EXPECT_TRUE(curbp->flags & BUF_CHANGED);
  EXPECT_EQ(left, "l.txt");
}

TEST_F(FileWrite, AFailedRenameKeepsTheTemporaryFileAndNamesIt) {
  std::string dir = fresh_dir("rename");
  std::string path = dir + "/file.txt";
  std::ofstream(path) << "old\n";
  inject_rename_fault(EPERM);
  // The text did reach the disk, but not under its own name, so the save counts as failed and the
  // buffer stays changed.
  EXPECT_EQ(edit_and_save(path, "new\ntext"), FALSE);
  std::smatch m;
  std::string message = ed.message();
  // The name is captured from the message, the user's only pointer to the new text. It is an f
  // with digits in the file's own directory, where a rename stays within one file system.
  ASSERT_TRUE(std::regex_match(message, m, std::regex(R"(\[Wrote 2 lines, saved as (.*/f[0-9]+)\])"))) << message;
  EXPECT_EQ(fs::path(m[1].str()).parent_path(), fs::path(dir));
  EXPECT_EQ(slurp(m[1].str()), "new\ntext\n");
  EXPECT_EQ(slurp(path), "old\n");
  EXPECT_TRUE(curbp->flags & BUF_CHANGED);
}

TEST_F(FileWrite, WithoutSafeSaveTheFileIsWrittenInPlace) {
  // With ssave off no second file is made: the old one is overwritten, which the unchanged inode
  // below shows.
  ssave = FALSE;
  std::string dir = fresh_dir("inplace");
  std::string path = dir + "/i.txt";
  std::ofstream(path) << "old\n";
  ino_t before = inode_of(path);
  ASSERT_EQ(edit_and_save(path, "new"), TRUE);
  EXPECT_EQ(slurp(path), "new\n");
  EXPECT_EQ(inode_of(path), before);
}

TEST_F(FileWrite, ADirectoryIsNoFileToWrite) {
  std::string dir = fresh_dir("isdir");
  fs::create_directory(dir + "/d");
  EditorHarness::set_text("x");
  // The refusal must come without a temporary file beside the directory, which the listing below
  // checks.
  EXPECT_EQ(writeout((dir + "/d").c_str(), "w"), FALSE);
  EXPECT_EQ(ed.message(), "Cannot open file for writing");
  EXPECT_EQ(entries(dir), "d");
}

}  // namespace
