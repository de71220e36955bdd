// The crash journal in the editor: what it records, when it goes, and recovery from it.
// The in-memory terminal times out every wait at once, so each idle moment flushes.
#include "files/journal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/globals.h"
#include "files/crypt.h"
#include "files/file_fixture.h"
#include "files/fileio.h"
#include "files/journal_format.h"
#include "dispatch/macro/cmdline.h"
#include "platform/syncer.h"
#include "support/editor_harness.h"
#include "support/scoped_fs.h"
#include "text/buffer.h"
#include "text/edits.h"

using namespace file_test;
using namespace std::literals;
namespace fs = std::filesystem;

namespace {

class CrashJournal : public ::testing::Test {
 protected:
  TempDir state{"journal"};
  ScopedDir cwd;
  ScopedEnv state_env{"XDG_STATE_HOME", state.path()};
  std::string dir = state.path() + "/quill";

  CrashJournal() { use_crash_journal(); }
  ~CrashJournal() override { stop_crash_journal(); }

  // Once the syncs asked for are done: a snapshot is renamed into place by them.
  std::vector<std::string> journals() const {
    wait_for_syncs();
    std::vector<std::string> paths;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) paths.push_back(e.path().string());
    return paths;
  }
  std::string only_journal() const {
    std::vector<std::string> all = journals();
    return all.size() == 1 ? all[0] : "";
  }

  // A session on the file that ends as a crash would: its journal outlives it.
  std::string crashed_session(std::vector<std::string> args, std::string_view keys, std::string* text = nullptr) {
    std::string path, bytes;
    {
      EditorHarness ed(HarnessOptions{.args = args});
      ed.type(keys);
      path = only_journal();
      bytes = slurp(path);
      if (text != nullptr) *text = EditorHarness::buffer_text();
    }
    EXPECT_FALSE(path.empty());
    put_back(path, bytes);  // the editor's end removed it
    return path;
  }

  static void put_back(const std::string& path, const std::string& bytes) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(fd);
  }

  static unsigned mode_of(const std::string& path) {
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_mode & 07777;
  }
};

// Typing, line breaks, deletion, kill and yank, undo, fill, replace, case change,
// transposition and a narrowed region: the recovered text is the text as it was.
TEST_F(CrashJournal, ASessionOfEveryKindOfChangeIsRecoveredWhole) {
  std::string file = cwd.file("notes.txt", "first line\nsecond line\nthird line\n");
  std::string before;
  crashed_session({file},
                  "\x1b>Hello, \x01\x0b\x0b\x19\x19"   // type at the end, kill and yank lines
                  "\x10\x10\x1b" "ugone\x08\x08\x1f"    // a word made upper case, deletions, undo
                  "\x1b<\x06\x06\x14\x0e\x00\x0e\x18<" "abc\r\x18>" // transpose, then type in a narrowed line
                  "\x1b>\x1bQ"sv,                       // fill the last paragraph
                  &before);
  ASSERT_NE(before, "first line\nsecond line\nthird line");

  EditorHarness ed(HarnessOptions{.args = {file}});
  EXPECT_NE(ed.message().find("found: M-X recover-file]"), std::string::npos) << ed.message();
  EXPECT_EQ(docmd("recover-file"), TRUE);
  EXPECT_EQ(EditorHarness::buffer_text(), before);
  EXPECT_TRUE(curbp->flags & BUF_CHANGED);
  EXPECT_EQ(journals().size(), 1u) << "the old journal went; this editor keeps its own";
}

TEST_F(CrashJournal, BytesOfEveryValueAndLongLinesRoundTrip) {
  std::string long_line(40000, 'x');
  std::string file = cwd.file("bin.txt", std::string("a\0b\x80\xff\n", 6) + long_line + "\n");
  std::string before;
  // The large text starts without a snapshot: the records alone rebuild it.
  crashed_session({file}, "\x1b>\x10\x05" "\x01\x02\xfe" "\x01" "\x0e\x1b<\x04", &before);
  EditorHarness ed(HarnessOptions{.args = {file}});
  EXPECT_EQ(docmd("recover-file"), TRUE);
  EXPECT_EQ(EditorHarness::buffer_text(), before);
}

TEST_F(CrashJournal, ThePrivateDirectoryAndItsFiles) {
  std::string file = cwd.file("a.txt", "a\n");
  EditorHarness ed(HarnessOptions{.args = {file}});
  ed.type("typed");
  std::string path = only_journal();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(mode_of(dir), 0700u);
  EXPECT_EQ(mode_of(path), 0600u);
  JournalHeader h;
  std::size_t body = 0;
  ASSERT_EQ(read_journal_header(slurp(path), &h, &body), JOURNAL_OK);
  EXPECT_EQ(h.pid, getpid());
  EXPECT_EQ(h.file_name, fs::canonical(file).string());
}

// Each way the changes are kept or given up takes the journal away.
TEST_F(CrashJournal, SavingReadingAgainAndGivingUpRemoveTheJournal) {
  struct Case {
    const char* what;
    const char* keys;
  };
  const Case cases[] = {
      {"save", "save-file"},
      {"read the file again, changes discarded", "read-file a.txt"},
      {"unmark the buffer", "unmark-buffer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string file = cwd.file("a.txt", "a\n");
    EditorHarness ed(HarnessOptions{.args = {file}});
    ed.type("typed");
    ASSERT_EQ(journals().size(), 1u);
    answer("y");
    EXPECT_EQ(docmd(c.keys), TRUE);
    EXPECT_TRUE(journals().empty()) << ed.message();
  }
}

// A journal names its file: a changed buffer given another name, or given its first
// one, is journaled under that name at once, and the old name's journal goes.
TEST_F(CrashJournal, ANewFileNameTakesTheChangesAlong) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* keys;
  };
  const Case cases[] = {
      {"renamed", {cwd.file("old.txt", "old\n")}, "typed\x18Nnew.txt\r"},
      {"named for the first time", {}, "typed\x18Nnew.txt\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text;
    crashed_session(c.args, c.keys, &text);
    ASSERT_EQ(journals().size(), 1u);
    EditorHarness ed(HarnessOptions{.args = {"new.txt"}});
    EXPECT_EQ(docmd("recover-file"), TRUE) << ed.message();
    EXPECT_EQ(EditorHarness::buffer_text(), text);
    docmd("unmark-buffer");
    for (const std::string& left : journals()) fs::remove(left);
  }
}

// A second snapshot while the first still waits for its sync and rename: both land in
// order, and the journal goes on.
TEST_F(CrashJournal, ASnapshotBeforeTheLastOneIsInPlaceWaitsForIt) {
  std::string file = cwd.file("a.txt", "a\n");
  std::string path, bytes, text;
  {
    EditorHarness ed(HarnessOptions{.args = {file}});
    ed.type("one");
    for (int i = 0; i < 100; ++i) {  // the syncer is fast: some of these overtake it
      report_change(curbp, {.kind = Edit::replaced});
      flush_journals();
    }
    ed.type("two");
    EXPECT_EQ(ed.message().find("Cannot write"), std::string::npos) << ed.message();
    path = only_journal();
    bytes = slurp(path);
    text = EditorHarness::buffer_text();
  }
  put_back(path, bytes);
  EditorHarness ed(HarnessOptions{.args = {file}});
  EXPECT_EQ(docmd("recover-file"), TRUE) << ed.message();
  EXPECT_EQ(EditorHarness::buffer_text(), text);
}

// An invisible buffer keeps no journal; the insertion that makes it visible starts one,
// though it inserts nothing.
TEST_F(CrashJournal, AnInsertionThatShowsAnInvisibleBufferStartsItsJournal) {
  cwd.file("empty.txt", "");
  EditorHarness ed;
  ed.type("\x1b" "2\x18" "bhidden\r\x18\x17hidden.txt\rtyped");  // an argument hides the buffer
  ASSERT_TRUE(curbp->flags & BUF_INVISIBLE);
  EXPECT_TRUE(journals().empty());
  ed.type("\x18\x09" "empty.txt\r");
  EXPECT_FALSE(curbp->flags & BUF_INVISIBLE);
  EXPECT_EQ(journals().size(), 1u) << ed.message();
}

// Undo back to the text as read leaves nothing to recover; the next change starts again.
TEST_F(CrashJournal, UndoingBackToTheSavedTextRemovesTheJournal) {
  std::string file = cwd.file("a.txt", "a\n");
  EditorHarness ed(HarnessOptions{.args = {file}});
  ed.type("typed");
  ASSERT_EQ(journals().size(), 1u);
  ed.type("\x1f");  // undo
  EXPECT_FALSE(curbp->flags & BUF_CHANGED);
  EXPECT_TRUE(journals().empty());
  ed.type("\x1b\x1f");  // redo
  EXPECT_TRUE(curbp->flags & BUF_CHANGED);
  EXPECT_EQ(journals().size(), 1u);
}

TEST_F(CrashJournal, AJournalBegunAgainAfterUndoingToTheSavedTextRecovers) {
  std::string file = cwd.file("a.txt", "a\n");
  std::string before;
  crashed_session({file}, "typed\x1f\x1b\x1f!"sv, &before);  // type, undo, redo, type
  EXPECT_EQ(before, "typed!a");
  EditorHarness ed(HarnessOptions{.args = {file}});
  EXPECT_EQ(docmd("recover-file"), TRUE);
  EXPECT_EQ(EditorHarness::buffer_text(), before);
}

TEST_F(CrashJournal, ExitingWithConsentRemovesTheJournal) {
  std::string file = cwd.file("a.txt", "a\n");
  EditorHarness ed(HarnessOptions{.args = {file}});
  ed.type("typed");
  ASSERT_EQ(journals().size(), 1u);
  ed.type("\x18\x03y");
  EXPECT_TRUE(ed.exited());
  EXPECT_TRUE(journals().empty());
}

TEST_F(CrashJournal, ADamagedOrTruncatedJournalIsRefusedAndKept) {
  std::string file = cwd.file("a.txt", "a\n");
  std::string path = crashed_session({file}, "typed");
  std::string good = slurp(path);
  struct Case {
    const char* what;
    std::string bytes;
    const char* says;
  };
  std::string flipped = good;
  flipped[good.size() - 5] ^= 0x10;  // in the last checksum
  const Case cases[] = {
      {"a flipped byte", flipped, "is damaged: kept, not recovered]"},
      {"cut short", good.substr(0, good.size() - 3), "is truncated: kept, not recovered]"},
      {"not a journal", "hello\n", "is not a journal: kept, not recovered]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    put_back(path, c.bytes);
    EditorHarness ed(HarnessOptions{.args = {file}});
    EXPECT_EQ(docmd("recover-file"), FALSE);
    EXPECT_NE(ed.message().find(c.says), std::string::npos) << ed.message();
    EXPECT_EQ(EditorHarness::buffer_text(), "a");
    EXPECT_EQ(slurp(path), c.bytes);
  }
}

TEST_F(CrashJournal, AFifoOrALinkInItsPlaceIsNeitherReadNorFollowed) {
  std::string file = cwd.file("a.txt", "a\n");
  std::string path = crashed_session({file}, "typed");
  std::string secret = cwd.file("secret", "not a journal\n");
  for (bool fifo : {true, false}) {
    SCOPED_TRACE(fifo ? "fifo" : "symlink");
    fs::remove(path);
    if (fifo)
      ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    else
      fs::create_symlink(secret, path);
    EditorHarness ed(HarnessOptions{.args = {file}});
    EXPECT_EQ(docmd("recover-file"), FALSE);  // returns: the FIFO is not waited on
    EXPECT_NE(ed.message().find("is not a journal: kept"), std::string::npos) << ed.message();
    ed.type("more");  // this editor's own journal is a new file, the link not followed
    EXPECT_EQ(slurp(secret), "not a journal\n");
  }
}

TEST_F(CrashJournal, AFileChangedSinceTheJournalBeganGetsItsTextInANewBuffer) {
  std::string file = cwd.file("a.txt", "a\n");
  std::string before;
  crashed_session({file}, "typed", &before);
  cwd.file("a.txt", "someone else wrote this\n");
  EditorHarness ed(HarnessOptions{.args = {file}});
  EXPECT_EQ(docmd("recover-file"), TRUE);
  EXPECT_STREQ(curbp->file_name, "") << "never written over the file";
  EXPECT_EQ(EditorHarness::buffer_text(), before);
  EXPECT_EQ(slurp(file), "someone else wrote this\n");
  EXPECT_EQ(journals().size(), 1u) << "kept until the new buffer is saved";
  ASSERT_EQ(docmd(("write-file " + cwd.path() + "/mine.txt").c_str()), TRUE) << ed.message();
  EXPECT_TRUE(journals().empty()) << "its text is safe: no more \"Unsaved changes found\"";
}

// A file over 1 MiB starts its journal with changes only, on the file's text; a buffer
// whose text is not that file's (changed before it was named after it) must start whole.
TEST_F(CrashJournal, ABufferNamedAfterALargeFileIsJournalledWhole) {
  std::string big(1200000, 'b');
  for (std::size_t i = 79; i < big.size(); i += 80) big[i] = '\n';
  std::string file = cwd.file("big.txt", big);
  std::string text;
  crashed_session({}, "mine\rmore\x1bxchange-file-name\r" + file + "\rZ", &text);
  EditorHarness ed(HarnessOptions{.args = {file}});
  ASSERT_EQ(docmd("recover-file"), TRUE) << ed.message();
  EXPECT_EQ(EditorHarness::buffer_text(), text);
}

TEST_F(CrashJournal, AViewBufferIsNotRecoveredOver) {
  std::string file = cwd.file("a.txt", "a\n");
  std::string path = crashed_session({file}, "typed");
  EditorHarness ed(HarnessOptions{.args = {"-v", file}});
  EXPECT_EQ(docmd("recover-file"), FALSE);
  EXPECT_EQ(EditorHarness::buffer_text(), "a");
  EXPECT_FALSE(curbp->flags & BUF_CHANGED);
  EXPECT_EQ(journals(), std::vector<std::string>{path}) << "kept for a recovery without -v";
}

// Recovered text is written back in the file's line-end form, also when it had to go
// into a new buffer because the file changed meanwhile.
TEST_F(CrashJournal, RecoveredTextIsSavedInTheFilesLineEndForm) {
  struct Case {
    const char* what;
    std::string changed_to;  // the file's new bytes after the crash; empty: unchanged
    std::string saved;
  } cases[] = {
      {"same file", "", "Xa\r\nb"},
      {"changed file", "other\r\ntext\r\n", "Xa\r\nb\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string file = cwd.file("dos.txt", "a\r\nb");
    crashed_session({file}, "X");
    if (!c.changed_to.empty()) cwd.file("dos.txt", c.changed_to);
    EditorHarness ed(HarnessOptions{.args = {file}});
    ASSERT_EQ(docmd("recover-file"), TRUE) << ed.message();
    EXPECT_EQ(EditorHarness::buffer_text(), "Xa\nb");
    std::string out = cwd.path() + "/out.txt";
    ASSERT_EQ(docmd(("write-file " + out).c_str()), TRUE) << ed.message();
    EXPECT_EQ(slurp(out), c.saved);
    for (const std::string& j : journals()) fs::remove(j);
  }
}

// A journal of a live process (process 1 always runs): the second editor says so and
// keeps a journal of its own.
TEST_F(CrashJournal, ASecondEditorOnTheFileSaysWhoHasItAndKeepsItsOwnJournal) {
  std::string file = cwd.file("a.txt", "a\n");
  std::string path = crashed_session({file}, "typed");
  JournalHeader h;
  std::size_t body = 0;
  ASSERT_EQ(read_journal_header(slurp(path), &h, &body), JOURNAL_OK);
  h.pid = 1;
  std::string bytes;
  JournalEncoder enc;
  enc.header(bytes, h);
  enc.flush(bytes, 0);
  fs::remove(path);
  put_back(path, bytes);

  EditorHarness ed(HarnessOptions{.args = {file}});
  EXPECT_NE(ed.message().find("a.txt is being edited by process 1]"), std::string::npos) << ed.message();
  EXPECT_EQ(docmd("recover-file"), FALSE);
  ed.type("mine");
  EXPECT_EQ(journals().size(), 2u);
}

TEST_F(CrashJournal, AFullDiskIsToldOnceAndEditingGoesOn) {
  std::string file = cwd.file("a.txt", "a\n");
  EditorHarness ed(HarnessOptions{.args = {file}});
  inject_write_fault(0, ENOSPC);
  ed.type("x");
  EXPECT_NE(ed.message().find("Cannot write the journal"), std::string::npos) << ed.message();
  EXPECT_NE(ed.message().find("No space left on device"), std::string::npos) << ed.message();
  ed.type("y");
  ed.type("z");
  inject_write_fault(0, 0);
  EXPECT_EQ(ed.message().find("Cannot write"), std::string::npos) << "said once";
  EXPECT_EQ(EditorHarness::buffer_text(), "xyza");
}

// The journal of a CRYPT buffer holds no plain text, and its key recovers it.
TEST_F(CrashJournal, ACryptBufferJournalIsEnciphered) {
  std::string file = cwd.file("s.txt", "");
  std::string path = crashed_session({"-kkey", file}, "top secret words");
  std::string bytes = slurp(path);
  EXPECT_EQ(bytes.find("secret"), std::string::npos);
  EditorHarness ed(HarnessOptions{.args = {"-kkey", file}});
  EXPECT_EQ(docmd("recover-file"), TRUE);
  EXPECT_EQ(EditorHarness::buffer_text(), "top secret words");
}

// A key alone is not enough: a buffer not in CRYPT mode holds the file's enciphered bytes
// and would write the recovered text, and its journal, in plain text.
TEST_F(CrashJournal, AnEncipheredJournalIsRecoveredOnlyIntoACryptBuffer) {
  std::string file = cwd.file("s.txt", "");
  crashed_session({"-kkey", file}, "top secret");
  {
    EditorHarness ed(HarnessOptions{.args = {file}});
    store_key(curbp, "key");
    EXPECT_EQ(docmd("recover-file"), FALSE);
    EXPECT_EQ(ed.message(), "[The journal is enciphered: read the file in CRYPT mode with its key]");
    EXPECT_EQ(EditorHarness::buffer_text(), "");
  }
  cwd.file("s.txt", "changed meanwhile\n");
  EditorHarness ed(HarnessOptions{.args = {"-kkey", file}});
  ASSERT_EQ(docmd("recover-file"), TRUE) << ed.message();
  EXPECT_EQ(EditorHarness::buffer_text(), "top secret");
  EXPECT_TRUE(curbp->modes & MODE_CRYPT) << "the new buffer is enciphered too";
  std::string out = cwd.path() + "/out.txt";
  ASSERT_EQ(docmd(("write-file " + out).c_str()), TRUE) << ed.message();
  EXPECT_EQ(slurp(out).find("secret"), std::string::npos);
}

TEST_F(CrashJournal, ADirectoryOfAnotherUserIsRefusedForTheFallback) {
  TempDir tmp{"journal-tmp"};
  ScopedEnv tmp_env{"TMPDIR", tmp.path()};
  fs::create_directories(dir);
  if (chown(dir.c_str(), 65534, 65534) != 0) GTEST_SKIP() << "giving a directory away needs root";
  use_crash_journal();
  std::string why;
  EXPECT_EQ(journal_directory(&why), tmp.path() + "/quill-journals-" + std::to_string(geteuid()));
  EXPECT_NE(why.find("is not a directory of this user"), std::string::npos) << why;
}

}  // namespace
