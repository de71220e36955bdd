// Saving a file and running startup files, with the real binary on an xterm.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "e2e/pty_session.h"

namespace {

// A file that cannot be opened gives an empty string, which then fails the comparison with the
// expected contents.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

std::string entries(const std::string& dir) {
  std::string names;
  // Hidden ones aside: HOME is this directory, and the crash journal lives below it.
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().filename().string()[0] != '.') names += e.path().filename().string() + " ";
  return names;
}

TEST(Files, SavingKeepsThePermissionsAndLeavesNoTemporaryFile) {
  PtyOptions o;
  o.files = {{"notes.txt", "old line\n"}};
  o.args = {"notes.txt"};
  PtySession s(o);
  ASSERT_TRUE(s.started()) << s.output();
  const std::string path = s.dir() + "/notes.txt";
  // The mode changes after the editor has read the file and before it saves, so the save has to
  // take the mode from the file as it is then.
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  ASSERT_TRUE(s.type("new "));
  ASSERT_TRUE(s.type("\x18\x13"));  // ^X^S
  EXPECT_EQ(s.row(23).substr(0, 15), "[Wrote 1 line] ") << s.screen();
  s.type("\x18\x03");  // nothing is changed now: no question
  ASSERT_TRUE(s.wait_exit()) << s.screen();
  EXPECT_EQ(s.exit_status(), 0);
  EXPECT_EQ(slurp(path), "new old line\n");
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  // The working directory is also HOME, so a temporary or backup file left in either would add a
  // name here.
  EXPECT_EQ(entries(s.dir()), "notes.txt ");
}

// A Windows file comes back from an edit as it was: CR LF line ends, shown without the
// CRs, and no final line end added.
TEST(Files, ACrLfFileIsWrittenBackWithCrLf) {
  PtyOptions o;
  o.files = {{"build.bat", "@echo off\r\ncall make\r\nexit /b"}};
  o.args = {"build.bat"};
  PtySession s(o);
  ASSERT_TRUE(s.started()) << s.output();
  EXPECT_EQ(s.row(1).substr(0, 10), "call make ") << s.screen();
  ASSERT_TRUE(s.type("rem "));
  ASSERT_TRUE(s.type("\x18\x13"));  // ^X^S
  EXPECT_EQ(s.row(23).substr(0, 16), "[Wrote 3 lines] ") << s.screen();
  s.type("\x18\x03");
  ASSERT_TRUE(s.wait_exit()) << s.screen();
  EXPECT_EQ(slurp(s.dir() + "/build.bat"), "rem @echo off\r\ncall make\r\nexit /b");
}

// Running this inserts nothing by itself: it defines a procedure and binds it to ^XQ. "Hello" in
// the buffer therefore proves that the file ran and that the key was then pressed.
const char* const quillrc =
    "store-procedure hello\n"
    "  insert-string \"Hello\"\n"
    "!endm\n"
    "macro-to-key hello ^XQ\n";

TEST(Startup, QuillrcInHomeRunsAtStartUp) {
  PtyOptions o;
  o.files = {{".quillrc", quillrc}};
  PtySession s(o);
  ASSERT_TRUE(s.started()) << s.output();
  ASSERT_TRUE(s.type("\x18Q"));
  EXPECT_EQ(s.row(0).substr(0, 6), "Hello ") << s.screen();
}

TEST(Startup, NamedStartupFileRunsInsteadOfQuillrc) {
  PtyOptions o;
  o.files = {{".quillrc", quillrc}, {"setup.cmd", "insert-string \"from setup\"\n"}};
  o.args = {"@setup.cmd"};
  PtySession s(o);
  ASSERT_TRUE(s.started()) << s.output();
  EXPECT_EQ(s.row(0).substr(0, 11), "from setup ") << s.screen();
  ASSERT_TRUE(s.type("\x18Q"));
  // The trailing space matters: had .quillrc run, ^XQ would have added "Hello" at the point and
  // the eleventh character would be "H".
  EXPECT_EQ(s.row(0).substr(0, 11), "from setup ") << ".quillrc did not run\n" << s.screen();
}

}  // namespace
