// A search that would run for ages stops at the abort key, and keys typed before the
// abort still arrive.
#include <gtest/gtest.h>

#include <string>

#include "e2e/pty_session.h"

namespace {

TEST(NeverStuck, AbortStopsAPathologicalSearchAndKeepsTypedKeys) {
  PtyOptions o;
  o.files = {{"a.txt", std::string(3000, 'a') + "\nend\n"}};
  o.args = {"a.txt"};
  PtySession s(o);
  ASSERT_TRUE(s.started()) << s.output();
  ASSERT_TRUE(s.type("\x18m" "magic\r")) << s.screen();  // add-mode MAGIC
  ASSERT_TRUE(s.type("\x05")) << s.screen();             // to the end of the line: the scan starts after the line
  ASSERT_TRUE(s.type("\x01")) << s.screen();             // and back: it covers the whole line
  // Exponential backtracking on the line of a's: the search does not end by itself.
  EXPECT_FALSE(s.type("\x13" "a*a*a*a*a*a*a*a*a*a*b\x1b", 500)) << "the scan ended on its own";
  ASSERT_TRUE(s.type("Q\x07", 2000)) << "the abort key did not stop the scan\n" << s.screen();
  // The message was written; the typed Q that followed erased it, as every key does.
  EXPECT_NE(s.last_frame().find("[Aborted]"), std::string::npos) << s.screen();
  EXPECT_EQ(s.row(0).substr(0, 3), "Qaa") << s.screen();  // the point stayed; Q came after
}

}  // namespace
