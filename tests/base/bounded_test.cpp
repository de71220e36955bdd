/*
 * Checks how far the bounded copies write into a caller's array, and that copystr returns
 * releasable memory or, when allocation fails, null.
 */
#include "base/bounded.h"

#include <gtest/gtest.h>

#include <cstring>

#include "text/memory.h"

namespace {

TEST(Bounded, BytecopyStopsAtTheCountOrTheEndAndAlwaysTerminates) {
  struct Case {
    const char* src;
    int count;
    const char* expect;
  } cases[] = {{"abcdef", 3, "abc"}, {"ab", 5, "ab"}, {"abc", 0, ""}, {"abc", -4, ""}, {"", 2, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.src);
    char dest[8];
    // The fill leaves no terminator in dest, so the string comparison depends on bytecopy writing
    // its own, even for a count of 0 or -4.
    std::memset(dest, 'z', sizeof dest);
    EXPECT_EQ(bytecopy(dest, c.src, c.count), dest);
    EXPECT_STREQ(dest, c.expect);
    EXPECT_EQ(dest[7], 'z');  // nothing written past count + 1
  }
}

TEST(Bounded, CopyField) {
  // Four bytes hold three characters and the terminator.
  char field[4];
  EXPECT_STREQ(copy_field(field, "toolong"), "too");
  EXPECT_STREQ(copy_field(field, "ok"), "ok");
}

TEST(Bounded, Copystr) {
  char* copy = copystr("text");
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy, "text");
  release(copy);
  inject_alloc_failures(1);
  EXPECT_EQ(copystr("x"), nullptr);  // no buffer has undo records to give back
  inject_alloc_failures(0);
}

}  // namespace
