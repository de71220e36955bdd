// The help file is found beside the binary, in its prefix's share/quill, or along PATH.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "e2e/pty_session.h"

namespace {

namespace fs = std::filesystem;

std::string binary_dir() {
  std::string path = QUILL_BINARY;
  return path.substr(0, path.rfind('/'));
}

TEST(Help, ShowsTheHelpFileReadOnlyInASplitWindow) {
  PtyOptions o;
  o.path = binary_dir() + ":/usr/bin:/bin";
  PtySession s(o);
  ASSERT_TRUE(s.started()) << s.output();
  ASSERT_TRUE(s.type("\x1b?"));
  EXPECT_TRUE(s.wait_for_text("quill.hlp")) << s.screen();
  EXPECT_TRUE(s.wait_for_text("(VIEW)")) << s.screen();
  EXPECT_TRUE(s.wait_for_text("LoomWriter (quill) help")) << s.screen();
  EXPECT_NE(s.row(22).find(" main "), std::string::npos) << "the other window keeps its buffer: " << s.screen();
}

TEST(Help, WithoutTheFileSaysSo) {
  // A copy of the binary with no help file beside it or in its prefix.
  char tmpl[] = "/tmp/quill-nohelp-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string dir = tmpl;
  fs::create_directories(dir + "/bin");
  fs::copy_file(QUILL_BINARY, dir + "/bin/quill");
  PtyOptions o;
  o.binary = dir + "/bin/quill";
  PtySession s(o);
  ASSERT_TRUE(s.started()) << s.output();
  ASSERT_TRUE(s.type("\x1b?"));
  EXPECT_EQ(s.row(23).substr(0, 25), "[Help file is not online]") << s.screen();
  fs::remove_all(dir);
}

// Started by its full path from elsewhere, or through a symlink, the binary finds the
// help file beside its real file, whatever PATH says.
TEST(Help, FoundBesideTheRealBinaryWhateverPath) {
  char tmpl[] = "/tmp/quill-link-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string link = std::string(tmpl) + "/q";
  fs::create_symlink(QUILL_BINARY, link);
  for (const std::string& binary : {std::string(QUILL_BINARY), link}) {
    SCOPED_TRACE(binary);
    PtyOptions o;
    o.binary = binary;
    PtySession s(o);
    ASSERT_TRUE(s.started()) << s.output();
    ASSERT_TRUE(s.type("\x1b?"));
    EXPECT_TRUE(s.wait_for_text("LoomWriter (quill) help")) << s.screen();
  }
  fs::remove_all(tmpl);
}

}  // namespace
