// Capture names to colours: the longest known prefix of dotted parts, and colours set.
#include <gtest/gtest.h>

#include "syntax/captures.h"

namespace {

// Set colours outlive a test, so the defaults are put back after each one, even one that stopped
// at a failed ASSERT.
class Captures : public ::testing::Test {
 protected:
  void TearDown() override { reset_capture_colours(); }
};

TEST_F(Captures, LongestKnownPrefixOfDottedParts) {
  EXPECT_EQ(capture_colour("keyword"), capture_colour("keyword.function"));
  EXPECT_EQ(capture_colour("string"), capture_colour("string.regex"));
  // This name has a colour of its own, so the search from "string.special.key.inner" stops here
  // and does not go on to "string".
  EXPECT_NE(capture_colour("string.special.key"), capture_colour("string"));
  EXPECT_EQ(capture_colour("string.special.key.inner"), capture_colour("string.special.key"));
  EXPECT_EQ(capture_colour("variable"), NO_COLOUR);
  EXPECT_EQ(capture_colour("stringy"), NO_COLOUR);  // a prefix counts only at a dot
  EXPECT_EQ(capture_colour(""), NO_COLOUR);
}

TEST_F(Captures, TheDefaultsReadOnDarkAndLightAlike) {
  // Neither black, yellow, grey nor white: one of them vanishes on either background.
  for (const char* name : {"keyword", "string", "comment", "type", "number", "constant", "preprocessor"}) {
    int c = capture_colour(name);
    // Leaving out 3, yellow, also makes it a usable probe below: "keyword" can't have it by
    // default. NO_COLOUR fails here too.
    EXPECT_TRUE(c == 1 || c == 2 || c == 4 || c == 5 || c == 6) << name << " " << c;
  }
  EXPECT_NE(capture_colour("keyword"), capture_colour("string"));
  EXPECT_NE(capture_colour("string"), capture_colour("comment"));
  EXPECT_NE(capture_colour("comment"), capture_colour("type"));
}

TEST_F(Captures, ASetColourHoldsForItsNameAndWhatIsDottedBelowIt) {
  unsigned before = capture_colours_version();
  ASSERT_TRUE(set_capture_colour("keyword.return", 3));
  EXPECT_NE(capture_colours_version(), before);
  EXPECT_EQ(capture_colour("keyword.return"), 3);
  EXPECT_EQ(capture_colour("keyword.return.x"), 3);
  // A set colour reaches down the dots, not up to the parent name.
  EXPECT_NE(capture_colour("keyword"), 3);
  // NO_COLOUR is kept as a setting: the longer name finds "comment" and takes none, not the
  // default.
  ASSERT_TRUE(set_capture_colour("comment", NO_COLOUR));
  EXPECT_EQ(capture_colour("comment.documentation"), NO_COLOUR);
  EXPECT_FALSE(set_capture_colour("", 2));
  reset_capture_colours();
  EXPECT_NE(capture_colour("keyword.return"), 3);
}

}  // namespace
