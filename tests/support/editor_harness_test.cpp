// The harness itself: a command the test calls that asks for a key nobody queued fails
// the test instead of hanging it.
#include "support/editor_harness.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "base/limits.h"
#include "base/status.h"
#include "input/prompt.h"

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
