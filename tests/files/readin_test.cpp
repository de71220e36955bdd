// Reading a file into the current buffer, and the lazy read of a buffer when it is first
// shown.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/globals.h"
#include "commands/buffercmds.h"
#include "files/filecmds.h"
#include "support/editor_harness.h"
#include "text/buffer.h"
#include "text/memory.h"
#include "text/undo.h"
#include "text/text_fixture.h"

namespace {

// Drives readin() on scratch files and checks the current buffer, its flags and the message line
// it leaves. Most tests write a file, read it with FALSE as the second argument and compare the
// text, which the harness joins with newlines and without a final one. The last test takes the
// other route: files are named at start-up and swbuffer() triggers the read. TearDown switches
// allocation failures off before the harness member is destroyed, so a test that ends early cannot
// pass them on.
class ReadIn : public ::testing::Test {
 protected:
  EditorHarness ed;
  void TearDown() override { inject_alloc_failures(0); }
};

TEST_F(ReadIn, Summaries) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* message;
    const char* text;
  } cases[] = {
      {"one.txt", "only\n", "[Read 1 line]", "only"},
      {"three.txt", "a\r\nb\n\nc", "[Read 4 lines]", "a\r\nb\n\nc"},  // mixed line ends: the CR is text
      {"empty.txt", "", "[Read 0 line]", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = temp_file(c.name, c.bytes);
    EXPECT_EQ(readin(path.c_str(), FALSE), TRUE);
    EXPECT_EQ(ed.message(), c.message);
    EXPECT_EQ(EditorHarness::buffer_text(), c.text);
    EXPECT_STREQ(curbp->file_name, path.c_str());
    EXPECT_EQ(curbp->flags & (BUF_CHANGED | BUF_TRUNCATED), 0);
  }
}

// Lines read from a file are packed without room: a replacement through them grows each
// into the room others left, and one undo gives back every byte.
TEST_F(ReadIn, AReplaceThroughReadLinesUndoesByteForByte) {
  std::string original, replaced;
  for (int i = 0; i < 3000; ++i) {
    std::string line = std::string(static_cast<std::size_t>(i * 7 % 90), static_cast<char>('a' + i % 3));
    line += i % 5 == 0 ? std::string("beta\0\xFF beta", 11) : std::string("beta");
    if (i % 4 == 0) line.clear();
    original += line + "\n";
    // Stepping 8 bytes skips the word just put in.
    for (std::size_t at = 0; (at = line.find("beta", at)) != std::string::npos; at += 8) line.replace(at, 4, "epsilons");
    replaced += line + (i + 1 < 3000 ? "\n" : "");
  }
  std::string path = temp_file("many.txt", original);
  ASSERT_EQ(readin(path.c_str(), FALSE), TRUE);
  // The literal is split after the escape because "\x1be" would be taken as one longer hexadecimal
  // escape.
  ed.type("\x1brbeta\x1b" "epsilons\x1b");
  EXPECT_EQ(EditorHarness::buffer_text(), replaced);
  ed.type("\x1f");
  EXPECT_EQ(EditorHarness::buffer_text() + "\n", original);
  EXPECT_TRUE(text_test::ring_sound());
}

// A file larger than a line arena is read into arenas faulted in ahead, some of them
// perhaps huge pages: every byte arrives, read or inserted.
TEST_F(ReadIn, AFileOfManyArenasReadsAndInsertsWhole) {
  std::string text;
  for (int i = 0; text.size() < (std::size_t{5} << 20); ++i) {
    char c = static_cast<char>(i % 256 == '\r' ? 'r' : i % 256);  // a CR before the line end would go
    text += std::to_string(i) + std::string(static_cast<std::size_t>(i % 23), c) + "\n";
  }
  std::string path = temp_file("arenas.txt", text);
  ASSERT_EQ(readin(path.c_str(), FALSE), TRUE);
  EXPECT_TRUE(EditorHarness::buffer_text() + "\n" == text);  // not printed: 5 MB
  ed.type("\x1b>");
  ASSERT_EQ(ifile(path.c_str()), TRUE);
  EXPECT_TRUE(EditorHarness::buffer_text() + "\n" == text + text);
}

TEST_F(ReadIn, ReplacesTheTextAndStartsTheWindowsAtTheTop) {
  EditorHarness::set_text("old\ntext|");
  linsert(1, 'x');
  curwp->mark_line[4] = curwp->point_line;
  curwp->top_line = curwp->point_line;
  curbp->flags &= ~BUF_CHANGED;  // no question
  std::string path = temp_file("new.txt", "new 1\nnew 2\n");
  ASSERT_EQ(readin(path.c_str(), FALSE), TRUE);
  EXPECT_EQ(EditorHarness::text_with_point(), "|new 1\nnew 2");
  EXPECT_EQ(curwp->top_line, curbp->first());
  EXPECT_EQ(curwp->mark_line[4], nullptr);
  EXPECT_TRUE(curwp->update_flags & WIN_HARD);
  for (UndoRecord* rp = curbp->undo_list; rp != nullptr; rp = rp->next)  // the old text's records are gone
    EXPECT_TRUE(rp->kind == UNDO_CMND || rp == curbp->saved_mark);  // the read made none but its mark
  EXPECT_EQ(curbp->first()->size, 5);  // lines read get exactly their size
}

// The directory exists and only the file is absent. The old text goes and the buffer takes the new
// name, although the status is FALSE.
TEST_F(ReadIn, AMissingFileIsANewFile) {
  EditorHarness::set_text("gone");
  std::string path = temp_file("dir/x", "") + ".missing";
  EXPECT_EQ(readin(path.c_str(), FALSE), FALSE);
  EXPECT_EQ(ed.message(), "[New file]");
  EXPECT_EQ(EditorHarness::buffer_text(), "");
  EXPECT_STREQ(curbp->file_name, path.c_str());
}

TEST_F(ReadIn, AReadErrorMarksTheBufferTruncated) {
  // The memory of this process at address 0: opened, but every read fails.
  EXPECT_EQ(readin("/proc/self/mem", FALSE), FALSE);
  EXPECT_EQ(ed.message(), "[I/O ERROR, Read 0 line]");
  EXPECT_TRUE(curbp->flags & BUF_TRUNCATED);
}

TEST_F(ReadIn, RunningOutOfMemoryKeepsWhatWasRead) {
  std::string text;
  for (int i = 0; i < 50; ++i) text += "line " + std::to_string(i) + "\n";
  std::string path = temp_file("many.txt", text);
  undo_dump();
  // The failures must begin after some lines are in but before the fiftieth, as the bounds below
  // demand.
  inject_alloc_failures(1000000, 10);
  EXPECT_EQ(readin(path.c_str(), FALSE), TRUE);
  inject_alloc_failures(0);
  int lines = 0;
  // Each line kept must be whole and in order; a half-built one would break the comparison.
  for (Line* lp = curbp->first(); lp != curbp->header; lp = lp->next) {
    EXPECT_EQ(std::string(lp->text(), lp->used), "line " + std::to_string(lines));
    ++lines;
  }
  // More than one line also makes the plural in the expected message right.
  EXPECT_GT(lines, 1);
  EXPECT_LT(lines, 50);
  EXPECT_EQ(ed.message(), "[OUT OF MEMORY, Read " + std::to_string(lines) + " lines]");
  EXPECT_TRUE(curbp->flags & BUF_TRUNCATED);
}

TEST_F(ReadIn, ALongLineIsHeldIntact) {
  std::string line(100000, 'w');
  // These bytes run from 0x80 to 0xFF, so none is a newline that would split the line. Index 5 is
  // no multiple of 7, so the NUL below replaces a plain 'w'.
  for (std::size_t i = 0; i < line.size(); i += 7) line[i] = static_cast<char>(0x80 + i % 128);
  line[5] = '\0';
  std::string path = temp_file("wide.txt", "a\n" + line + "\nz\n");
  ASSERT_EQ(readin(path.c_str(), FALSE), TRUE);
  EXPECT_TRUE(EditorHarness::buffer_text() == "a\n" + line + "\nz");  // not printed: 100 kB
  EXPECT_EQ(ed.message(), "[Read 3 lines]");
}

// A file the user cannot write; as root only an immutable file is refused.
bool make_unwritable(const std::string& path) {
  chmod(path.c_str(), 0444);
  // For an ordinary user the mode bits are enough. Root passes this check regardless of them, so
  // the immutable flag is tried next.
  if (access(path.c_str(), W_OK) != 0) return true;
  int fd = open(path.c_str(), O_RDONLY);
  int flags = 0;
  // The flags are read first so that the others survive. The chain stops at the first failure, for
  // example on a file system without these flags.
  bool done = fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
              (flags |= FS_IMMUTABLE_FL, ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
  if (fd >= 0) close(fd);
  return done && access(path.c_str(), W_OK) != 0;
}

void make_writable(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY);
  int flags = 0;
  if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
    // The immutable flag has to go before the chmod, which the kernel refuses on an immutable
    // file.
    flags &= ~FS_IMMUTABLE_FL;
    ioctl(fd, FS_IOC_SETFLAGS, &flags);
  }
  if (fd >= 0) close(fd);
  chmod(path.c_str(), 0644);
}

TEST_F(ReadIn, AFileThatCannotBeWrittenIsViewedOnly) {
  std::string path = temp_file("readonly.txt", "look\n");
  if (!make_unwritable(path)) GTEST_SKIP() << "cannot make a file unwritable here";
  int status = readin(path.c_str(), FALSE);
  // Write access comes back before any check, as an immutable file could not be deleted
  // afterwards.
  make_writable(path);
  EXPECT_EQ(status, TRUE);
  EXPECT_TRUE(curbp->modes & MODE_VIEW);
  std::string writable = temp_file("writable.txt", "edit\n");
  // Cleared by hand, so the last check shows that reading a writable file does not set view mode.
  curbp->modes &= ~MODE_VIEW;
  readin(writable.c_str(), FALSE);
  EXPECT_FALSE(curbp->modes & MODE_VIEW);
}

// The files must exist before the harness starts with their names. Only the first is read then;
// the second buffer stays inactive, its ring holding just the header, until swbuffer() shows it.
TEST(ReadInLazily, AFileBufferIsReadWhenFirstShown) {
  std::string first = temp_file("first.txt", "one\n");
  std::string second = temp_file("second.txt", "two\nlines\n");
  EditorHarness ed(HarnessOptions{.args = {first, second}});
  EXPECT_STREQ(curbp->name, "first.txt");
  EXPECT_EQ(EditorHarness::buffer_text(), "one");
  Buffer* bp = bfind("second.txt", FALSE, 0);
  ASSERT_NE(bp, nullptr);
  EXPECT_FALSE(bp->active);
  EXPECT_EQ(bp->first(), bp->header);
  ASSERT_EQ(swbuffer(bp), TRUE);
  EXPECT_TRUE(bp->active);
  EXPECT_EQ(EditorHarness::text_with_point(), "|two\nlines");
  EXPECT_EQ(ed.message(), "[Read 2 lines]");
}

}  // namespace
