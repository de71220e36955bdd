// The harness itself: a command the test calls that asks for a key nobody queued fails
// the test instead of hanging it.
#include "support/editor_harness.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "base/limits.h"
#include "base/status.h"
#include "input/prompt.h"
#include "support/invariants.h"

namespace {

TEST(EditorHarness, AKeyAskedForOnTheTestThreadFailsTheTestAndAborts) {
  EditorHarness ed;
  char reply[NSTRING];
  int status = TRUE;
  EXPECT_NONFATAL_FAILURE(status = mlreply("Name: ", reply, NSTRING), "none was queued");
  EXPECT_EQ(status, ABORT) << "the prompt got the abort key";
  ed.type("x");
  EXPECT_EQ(EditorHarness::buffer_text(), "x") << "the editor's own thread still waits for keys";
}

}  // namespace

// The fake terminal, reopened after a suspension, keeps the size it was given since: the
// editor fits to it as it would to a real terminal's.
TEST(EditorHarness, AReopenedTerminalKeepsItsNewSize) {
  EditorHarness ed;
  ed.resize(3, 40);  // too small: the editor waits for it to grow
  ed.type("\x18" "D");  // suspend and come back
  EXPECT_TRUE(invariants::windows_tile()) << ed.rows_text();
  ed.resize(12, 40);
  EXPECT_TRUE(invariants::windows_tile()) << ed.rows_text();
  EXPECT_EQ(ed.row(10).substr(0, 3), "===") << ed.rows_text();
}
