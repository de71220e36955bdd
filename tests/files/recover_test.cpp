// Recovery files: what a lost terminal leaves of the changed buffers.
#include "files/recover.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "base/bounded.h"
#include "base/globals.h"
#include "commands/buffercmds.h"
#include "commands/motion.h"
#include "commands/regioncmds.h"
#include "files/crypt.h"
#include "files/file_fixture.h"
#include "files/filecmds.h"
#include "support/editor_harness.h"
#include "support/scoped_fs.h"
#include "text/buffer.h"

using namespace file_test;
namespace fs = std::filesystem;

namespace {

// Runs of count_hook so far; the write hook test needs it to stay at 0.
int hook_runs = 0;
int count_hook(int, int) { return ++hook_runs, TRUE; }

// The members are built in the order they stand in: the directories first, then the environment
// that points HOME and TMPDIR at them, and the editor last, so that it starts with both
// redirected. Fallback files thus land where a test can list them, and the order must be kept.
class Recovery : public ::testing::Test {
 protected:
  TempDir home{"recover"};
  TempDir tmp{"recover"};
  ScopedDir cwd;
  ScopedEnv home_env{"HOME", home.path()};
  ScopedEnv tmp_env{"TMPDIR", tmp.path()};
  EditorHarness ed;

  // A changed buffer of that name, with a file name when one is given.
  static Buffer* changed(const char* bname, const std::string& text, const std::string& fname = "") {
    Buffer* bp = bfind(bname, TRUE, 0);
    // The text goes into the current buffer, so the switch has to come before set_text.
    swbuffer(bp);
    EditorHarness::set_text(text);
    copy_field(bp->file_name, fname);
    bp->flags |= BUF_CHANGED;
    return bp;
  }

  // Saves and returns what was reported on standard error.
  static std::string save() {
    testing::internal::CaptureStderr();
    save_changed_buffers();
    return testing::internal::GetCapturedStderr();
  }

  // Permission bits with setuid, setgid and sticky, the file type masked off. When stat fails the
  // zeroed struct gives 0, which cannot pass for 0600.
  static unsigned mode_of(const std::string& path) {
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_mode & 07777;
  }
};

TEST_F(Recovery, AFileBufferGoesBesideItsFileUnderAFreeName) {
  std::string file = cwd.file("notes.txt", "on disk\n");
  // With NAME.save taken, the recovery has to go to NAME.save.1.
  cwd.file("notes.txt.save", "an older recovery\n");
  changed("notes.txt", "edited\ntext", file);
  writehook = KeyBinding{0, BIND_COMMAND, {count_hook}};
  std::string report = save();
  EXPECT_EQ(slurp(file), "on disk\n");
  EXPECT_EQ(slurp(file + ".save"), "an older recovery\n") << "never written over";
  EXPECT_EQ(slurp(file + ".save.1"), "edited\ntext\n");
  EXPECT_EQ(mode_of(file + ".save.1"), 0600u);
  EXPECT_EQ(hook_runs, 0) << "the write hook does not run";
  EXPECT_NE(report.find(file + ".save.1"), std::string::npos) << report;
}

TEST_F(Recovery, OnlyChangedVisibleBuffersAndTheirWholeText) {
  Buffer* main = bfind("main", FALSE, 0);
  // A visible buffer without changes: it must leave no file.
  main->flags &= ~BUF_CHANGED;
  changed("[hidden]", "procedure")->flags |= BUF_INVISIBLE;
  // The leading dots and both slashes become underscores while the dot before "odd" stays:
  // "../.odd/name" is saved as "___.odd_name.save", inside the current directory.
  changed("../.odd/name", "x");
  changed("narrow", "one\ntwo\n|three\nfour");
  // Mark on "three", point one line down: the narrowed buffer shows that line alone, and the other
  // three must still be saved.
  setmark(FALSE, 0);
  forwline(FALSE, 1);
  ASSERT_EQ(narrow(FALSE, 1), TRUE);
  // A line end set by the user is used for buffers that were not read from a file.
  copy_field(lterm, "\r\n");
  save();
  EXPECT_EQ(entries(cwd.path()), "___.odd_name.save narrow.save");
  EXPECT_EQ(slurp(cwd.path() + "/narrow.save"), "one\r\ntwo\r\nthree\r\nfour\r\n");
}

// NAME.save is the file as a save would have written it: CR LF and a missing final line
// end kept, a narrowed buffer's hidden lines included.
TEST_F(Recovery, TheSaveFileHasTheFilesLineEndForm) {
  struct Case {
    const char* name;
    std::string bytes;
    bool narrowed;
    std::string saved;
  } cases[] = {
      {"CR LF, no final line end", "one\r\ntwo", false, "Xone\r\ntwo"},
      {"CR LF, narrowed to the first line", "one\r\ntwo\r\nthree", true, "Xone\r\ntwo\r\nthree"},
      {"LF, no final line end", "one\ntwo", false, "Xone\ntwo"},
      {"LF", "one\n", false, "Xone\n"},
  };
  // Each round uses the same file name, so it has to undo its own traces: the .save file is
  // removed or the next one would be named .save.1, the buffer is widened, and the changed flag is
  // cleared so that readin asks no question.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string file = cwd.file("f.txt", c.bytes);
    ASSERT_EQ(readin(file.c_str(), FALSE), TRUE);
    if (c.narrowed) {
      setmark(FALSE, 0);
      forwline(FALSE, 1);
      ASSERT_EQ(narrow(FALSE, 1), TRUE);
    }
    ed.type("X");
    save();
    EXPECT_EQ(slurp(file + ".save"), c.saved);
    fs::remove(file + ".save");
    if (c.narrowed) {
      ASSERT_EQ(widen(FALSE, 1), TRUE);
    }
    curbp->flags &= ~BUF_CHANGED;
  }
}

TEST_F(Recovery, ADirectoryThatCannotBeWrittenFallsBackToHomeThenTmp) {
  // A path through a regular file cannot be opened even by root, so this failure does not depend
  // on who runs the test.
  cwd.file("plain", "a regular file where a directory should be\n");
  Buffer* first = changed("first", "1", cwd.path() + "/plain/first.txt");
  std::string report = save();
  EXPECT_EQ(entries(home.path()), "first.txt.save") << report;
  EXPECT_EQ(slurp(home.path() + "/first.txt.save"), "1\n");
  // Keeps this buffer out of the second save, which must produce the scratch file alone.
  first->flags &= ~BUF_CHANGED;

  // A buffer without a file name goes to the current directory; with that and HOME both removed,
  // TMPDIR is what remains.
  fs::remove_all(home.path());
  fs::remove_all(cwd.path());  // the current directory is gone
  changed("scratch", "2");
  report = save();
  EXPECT_EQ(entries(tmp.path()), "scratch.save") << report;
}

// With a key the text is written enciphered, tab and line ends unchanged. Without one nothing is
// written, since the plain text would be exposed, and the report names the buffer.
TEST_F(Recovery, ACryptBufferIsEncipheredOrSkipped) {
  std::string locked = cwd.path() + "/locked.txt";
  Buffer* bp = changed("locked", "Hello, world!\n\tline two", locked);
  bp->modes |= MODE_CRYPT;
  store_key(bp, "k3y");
  Buffer* keyless = changed("keyless", "secret", cwd.path() + "/keyless.txt");
  keyless->modes |= MODE_CRYPT;
  std::string report = save();
  EXPECT_EQ(slurp(locked + ".save"), "I F'g0z  eeT.\n\tmZ9-_|'o\n");
  EXPECT_FALSE(fs::exists(cwd.path() + "/keyless.txt.save"));
  EXPECT_NE(report.find("Not saved: buffer keyless"), std::string::npos) << report;
}

// The bell byte in the name is reported as a backslash and three octal digits, 007.
TEST_F(Recovery, NamesReachTheTerminalOnlyAsVisibleText) {
  changed("bell\x07name", "x");
  std::string report = save();
  EXPECT_EQ(report.find('\x07'), std::string::npos) << report;
  EXPECT_NE(report.find("bell\\007name"), std::string::npos) << report;
}

}  // namespace
