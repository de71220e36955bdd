// CRYPT mode: files enciphered on disk with the buffer's key, the key prompt, and the
// -k option.
#include "files/crypt.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "base/bounded.h"
#include "base/globals.h"
#include "commands/buffercmds.h"
#include "files/file_fixture.h"
#include "files/filecmds.h"
#include "support/editor_harness.h"
#include "text/buffer.h"

using namespace file_test;

namespace {

const std::string ESC = "\x1b";

// The file of "Hello, world!" and "\tline two" under the key k3y, pinned once: files
// written today must read back in every later version.
const std::string kEnciphered = "I F'g0z  eeT.\n\tmZ9-_|'o\n";

class Crypt : public ::testing::Test {
 protected:
  EditorHarness ed;

  static void crypt_buffer(const char* key) {
    curbp->modes |= MODE_CRYPT;
    if (key != nullptr) store_key(curbp, key);
  }
};

TEST_F(Crypt, WritingEnciphersAndRewritesAreIdentical) {
  std::string path = temp_file("crypt/w.txt", "");
  EditorHarness::set_text("Hello, world!\n\tline two");
  crypt_buffer("k3y");
  ASSERT_EQ(writeout(path.c_str(), "w"), TRUE);
  EXPECT_EQ(slurp(path), kEnciphered);
  EXPECT_EQ(EditorHarness::buffer_text(), "Hello, world!\n\tline two") << "the buffer stays plain";
  ASSERT_EQ(writeout(path.c_str(), "w"), TRUE);  // the safe save of an existing file
  EXPECT_EQ(slurp(path), kEnciphered);
}

TEST_F(Crypt, ReadingBackWithTheKeyAndWithout) {
  std::string path = temp_file("crypt/r.txt", kEnciphered);
  crypt_buffer("k3y");
  ASSERT_EQ(readin(path.c_str(), FALSE), TRUE);
  EXPECT_EQ(EditorHarness::buffer_text(), "Hello, world!\n\tline two");

  curbp->modes &= ~MODE_CRYPT;
  ASSERT_EQ(readin(path.c_str(), FALSE), TRUE);
  EXPECT_EQ(EditorHarness::buffer_text() + "\n", kEnciphered) << "printable garbage, the same lines";

  // A wrong key is not detected: other printable text, the same structure.
  crypt_buffer("other");
  ASSERT_EQ(readin(path.c_str(), FALSE), TRUE);
  std::string text = EditorHarness::buffer_text();
  EXPECT_NE(text, "Hello, world!\n\tline two");
  EXPECT_EQ(text.size(), 23u);
  EXPECT_EQ(text.substr(13, 2), "\n\t");
}

TEST_F(Crypt, InsertingAFileDeciphersIt) {
  std::string path = temp_file("crypt/i.txt", kEnciphered);
  EditorHarness::set_text("|end");
  crypt_buffer("k3y");
  ASSERT_EQ(ifile(path.c_str()), TRUE);
  EXPECT_EQ(EditorHarness::buffer_text(), "Hello, world!\n\tline two\nend");
}

// The appended text would be enciphered from the start of the keystream and never read
// back with the key: appending to a file with text in it is refused, and the file stays.
// A new or empty file is one whole keystream and may be appended to.
TEST_F(Crypt, AppendFileInCryptModeNeverWritesWhatCannotBeReadBack) {
  std::string path = temp_file("crypt/a.txt", kEnciphered);
  EditorHarness::set_text("more");
  crypt_buffer("k3y");
  answer(path + "\r");
  EXPECT_EQ(fileapp(FALSE, 1), FALSE);
  EXPECT_EQ(ed.message(), "[Cannot append to a file in CRYPT mode]");
  EXPECT_EQ(slurp(path), kEnciphered);

  std::string empty = temp_file("crypt/empty.txt", "");
  std::string fresh = empty + ".new";
  for (const std::string& target : {empty, fresh}) {
    answer(target + "\r");
    ASSERT_EQ(fileapp(FALSE, 1), TRUE) << target;
    ASSERT_EQ(readin(target.c_str(), FALSE), TRUE);
    EXPECT_EQ(EditorHarness::buffer_text(), "more");
  }
  std::remove(fresh.c_str());
}

TEST_F(Crypt, TheKeyPromptEchoesNothingAndItsEmptyAnswerCancels) {
  std::string path = temp_file("crypt/p.txt", "on disk\n");
  EditorHarness::set_text("secret text");
  own_file(path);
  curbp->flags |= BUF_CHANGED;
  crypt_buffer(nullptr);
  bind_for_test(KEY_CTLX | KEY_CTRL | 'S', filesave);

  ed.type("\x18\x13");
  EXPECT_EQ(ed.message(), "Encryption String:");
  ed.type("\r");  // empty: the save does not happen
  EXPECT_EQ(slurp(path), "on disk\n");
  EXPECT_TRUE(curbp->flags & BUF_CHANGED);

  ed.type("\x18\x13" "k3y");
  EXPECT_EQ(ed.message(), "Encryption String:") << "the key is not shown";
  ed.type("\x7F" "y\r");  // backspace still edits the hidden answer
  std::string written = slurp(path);
  EXPECT_EQ(written.size(), 12u);
  EXPECT_NE(written, "secret text\n");
  EXPECT_EQ(std::strlen(curbp->crypt_key), 3u);
  EXPECT_STRNE(curbp->crypt_key, "k3y") << "kept enciphered";

  // The same key reads it back.
  ASSERT_EQ(readin(path.c_str(), FALSE), TRUE);
  EXPECT_EQ(EditorHarness::buffer_text(), "secret text");
}

TEST_F(Crypt, AReadWithoutTheKeyIsNotSavedOverTheFileUnasked) {
  std::string path = temp_file("crypt/a.txt", kEnciphered);
  crypt_buffer(nullptr);
  answer("\x07");
  EXPECT_EQ(readin(path.c_str(), FALSE), ABORT);
  bind_for_test(KEY_CTLX | KEY_CTRL | 'S', filesave);
  ed.type("note\x18\x13");
  EXPECT_EQ(ed.message(), "Truncated file..write it out [y/n]?");
  ed.type("n");
  EXPECT_EQ(slurp(path), kEnciphered);
}

TEST_F(Crypt, SetEncryptionKeyReplacesTheKeyAndLeavesTheModeAlone) {
  crypt_buffer("first");
  std::string path = temp_file("crypt/k.txt", "");
  EditorHarness::set_text("Hello, world!\n\tline two");
  ed.type(ESC + "e");
  EXPECT_EQ(ed.message(), "Encryption String:");
  ed.type("k3y\r");
  EXPECT_EQ(ed.message(), "");
  ASSERT_EQ(writeout(path.c_str(), "w"), TRUE);
  EXPECT_EQ(slurp(path), kEnciphered);

  curbp->modes &= ~MODE_CRYPT;
  ed.type(ESC + "e\x07");  // aborted: nothing changes
  ASSERT_EQ(writeout(path.c_str(), "w"), TRUE);
  EXPECT_EQ(slurp(path), "Hello, world!\n\tline two\n") << "the key alone does not encipher";
}

TEST(CryptOption, FilesAfterMinusKAreCryptWithThatKey) {
  std::string secret = temp_file("crypt/opt.txt", kEnciphered);
  std::string plain = temp_file("crypt/plain.txt", "plain\n");
  HarnessOptions options;
  options.args = {plain, "-kk3y", secret};
  EditorHarness ed(options);
  Buffer* before = bfind("plain.txt", FALSE, 0);
  Buffer* after = bfind("opt.txt", FALSE, 0);
  ASSERT_NE(before, nullptr);
  ASSERT_NE(after, nullptr);
  EXPECT_FALSE(before->modes & MODE_CRYPT);
  EXPECT_TRUE(after->modes & MODE_CRYPT);
  swbuffer(after);
  EXPECT_EQ(EditorHarness::buffer_text(), "Hello, world!\n\tline two");
}

}  // namespace
