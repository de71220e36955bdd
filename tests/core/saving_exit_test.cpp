// quick-exit saves every changed buffer before leaving; ASAVE mode saves while typing.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "base/globals.h"
#include "support/editor_harness.h"
#include "text/buffer.h"

namespace {

// Drives the editor by keys and compares the files on disk, read back whole as raw bytes, with
// what was typed. Quick exit is tried with two changed buffers and with one that cannot be
// written, automatic saving with a count of three. The last test deletes two list buffers by name
// and asks for them again.
std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(QuickExit, SavesEveryChangedBufferThenLeaves) {
  std::string a = temp_file("quick/a.txt", "alpha\n");
  std::string b = temp_file("quick/b.txt", "beta\n");
  EditorHarness ed(HarnessOptions{.args = {a, b}});
  ed.type("1");
  ed.type("\x18" "b" "b.txt\r");  // select-buffer b.txt
  ed.type("2");
  ed.type("\x1bz");  // quick-exit
  EXPECT_TRUE(ed.exited());
  EXPECT_EQ(ed.exit_status(), 0);
  EXPECT_EQ(contents(a), "1alpha\n");
  EXPECT_EQ(contents(b), "2beta\n");
}

TEST(QuickExit, AFailedSaveStopsWithTheBufferThatWasCurrent) {
  EditorHarness ed(HarnessOptions{.args = {"/nonexistent-dir/c.txt"}});
  // The directory does not exist, so the write fails and the editor must stay open with the typed
  // x.
  ed.type("x\x1bz");
  EXPECT_FALSE(ed.exited());
  EXPECT_STREQ(curbp->name, "c.txt");
}

TEST(AutoSave, SavesAfterTheCountOfTypedCharacters) {
  std::string path = temp_file("asave.txt", "text\n");
  EditorHarness ed(HarnessOptions{.args = {path}});
  curbp->modes |= MODE_ASAVE;
  gasave = gacount = 3;
  ed.type("ab");
  EXPECT_EQ(contents(path), "text\n");
  ed.type("c");
  // The third character saves the file, clears BUF_CHANGED and leaves gacount at 3 for the next
  // round.
  EXPECT_EQ(contents(path), "abctext\n");
  EXPECT_FALSE(curbp->flags & BUF_CHANGED);
  EXPECT_EQ(gacount, 3);
}

}  // namespace

namespace {

// The internal list buffers can be deleted by name; their lists are made again.
TEST(ListBuffers, DeletedListBuffersAreMadeAgain) {
  EditorHarness ed;
  popflag = FALSE;
  ed.type("\x18k[Buffers]\r");
  ed.type("\x18k[Undos]\r");
  // FALSE looks the name up without creating it, so nullptr shows that the buffer is gone.
  EXPECT_EQ(bfind("[Buffers]", FALSE, 0), nullptr);
  ed.type("\x18\x02");  // list-buffers
  EXPECT_NE(bfind("[Buffers]", FALSE, 0), nullptr);
  ed.type("\x18u");     // list-undos
  EXPECT_NE(bfind("[Undos]", FALSE, 0), nullptr);
}

}  // namespace
