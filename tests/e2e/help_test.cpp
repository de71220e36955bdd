// The help file is found beside the binary through PATH, as the run and install steps
// place it.
#include <gtest/gtest.h>

#include <string>

#include "e2e/pty_session.h"

namespace {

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
  PtySession s;
  ASSERT_TRUE(s.started()) << s.output();
  ASSERT_TRUE(s.type("\x1b?"));
  EXPECT_EQ(s.row(23).substr(0, 25), "[Help file is not online]") << s.screen();
}

}  // namespace
