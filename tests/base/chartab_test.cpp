/*
 * Checks the character tables behind case conversion: plain lookups, in-place conversion, declared
 * case pairs and string reversal. The tables are shared by the whole process and initchars
 * rebuilds them from the text setting in force, so a test that picks a locale calls initchars
 * again before it looks anything up. The fixture rebuilds them around each test, and the locale
 * tests skip themselves where the locale can't be made.
 */
#include "base/chartab.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "base/status.h"
#include "support/latin1_locale.h"
#include "text/charset.h"

namespace {

class CharTab : public ::testing::Test {
 protected:
  void SetUp() override { initchars(); }
  void TearDown() override {
    // The setting goes back before the rebuild, since initchars reads it; in the other order a
    // locale's letters would stay in the tables for the next test.
    set_utf8_text(false);
    initchars();
  }
};

// The tables start with the letters of the locale's character set: ISO 8859-1's where
// it is that (or ISO 8859-15), ASCII's alone under C, whose high bytes are no letters.
TEST_F(CharTab, OnlyASCIIHasCaseUnderC) {
  set_utf8_text(false);
  initchars();
  EXPECT_EQ(upperc('a'), 'A');
  for (int c = 0x80; c <= 0xFF; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(is_letter(c), FALSE);
    EXPECT_EQ(upperc(c), c);
    EXPECT_EQ(lowerc(c), c);
  }
  EXPECT_EQ(setlower("\xE9", "\xC9"), 0xC9);  // declarations still make letters
  EXPECT_EQ(upperc(0xE9), 0xC9);
}

// ISO 8859-15 keeps the accented letters of ISO 8859-1 where the tables have them.
TEST_F(CharTab, Latin9HasTheLatin1Letters) {
  const std::string& locale = latin1_test::made_locale("ISO-8859-15");
  if (locale.empty()) GTEST_SKIP() << "localedef could not make an ISO-8859-15 locale";
  ASSERT_TRUE(use_text_locale(locale.c_str()));
  initchars();
  EXPECT_EQ(upperc(0xE9), 0xC9);
  EXPECT_EQ(lowerc(0xC0), 0xE0);
}

// The pairs don't follow the alphabet throughout: the signs 0xD7 and 0xF7 count as two cases of
// one letter, while 0xDE and 0xFE start unpaired and are no letters.
TEST_F(CharTab, Latin1Conversions) {
  const std::string& locale = latin1_test::latin1_locale();
  if (locale.empty()) GTEST_SKIP() << "localedef could not make a Latin-1 locale";
  ASSERT_TRUE(use_text_locale(locale.c_str()));
  ASSERT_TRUE(latin1_text());
  initchars();
  struct Case {
    int c, upper, lower;
    bool letter;
  } cases[] = {
      {'a', 'A', 'a', true},   {'A', 'A', 'a', true},    {'1', '1', '1', false},
      {0xE9, 0xC9, 0xE9, true}, {0xC9, 0xC9, 0xE9, true}, {0xFF, 0xFF, 0xFF, false},
      {0xF7, 0xD7, 0xF7, true}, {0xDF, 0xDF, 0xDF, false}, {0xDE, 0xDE, 0xDE, false},
      {0xFE, 0xFE, 0xFE, false}, {'z', 'Z', 'z', true},   {'[', '[', '[', false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.c);
    EXPECT_EQ(upperc(k.c), k.upper);
    EXPECT_EQ(lowerc(k.c), k.lower);
    EXPECT_EQ(is_letter(k.c), k.letter ? TRUE : FALSE);
  }
  EXPECT_EQ(chcase(0xD7), 0xF7);
  EXPECT_EQ(chcase(0xF7), 0xD7);
  EXPECT_EQ(chcase(0x100 | '1'), 0x100 | '1');  // key flags survive the pass-through
  EXPECT_EQ(upperc(0x100 | 'a'), 'A');          // only the low 8 bits are looked up
  EXPECT_EQ(is_lower('a'), TRUE);
  EXPECT_EQ(is_upper('a'), FALSE);
}

TEST_F(CharTab, InPlace) {
  unsigned char c = 'q';
  // The result tells whether the character changed, so a second uppercase of Q gives FALSE, as
  // does a digit.
  EXPECT_EQ(uppercase(&c), TRUE);
  EXPECT_EQ(c, 'Q');
  EXPECT_EQ(uppercase(&c), FALSE);
  EXPECT_EQ(lowercase(&c), TRUE);
  EXPECT_EQ(c, 'q');
  c = '5';
  EXPECT_EQ(lowercase(&c), FALSE);
  EXPECT_EQ(c, '5');
}

TEST_F(CharTab, DeclarationsAreOneDirectional) {
  // Each call fills one direction and returns the second character. After setlower, 0xFE has the
  // upper case 0xDE, but lowerc(0xDE) stays 0xDE until setupper gives the way back.
  EXPECT_EQ(setlower("\xFE", "\xDE"), 0xDE);
  EXPECT_EQ(upperc(0xFE), 0xDE);
  EXPECT_EQ(lowerc(0xDE), 0xDE);
  EXPECT_EQ(setupper("\xDE", "\xFE"), 0xFE);
  EXPECT_EQ(lowerc(0xDE), 0xFE);
  EXPECT_EQ(is_letter(0xFE), TRUE);
}

TEST_F(CharTab, Reverse) {
  for (const char* s : {"", "a", "ab", "abc", "abcd"}) {
    char buf[8];
    std::strcpy(buf, s);
    std::string expect(s);
    std::reverse(expect.begin(), expect.end());
    EXPECT_EQ(strrev(buf), buf);
    EXPECT_EQ(std::string(buf), expect);
  }
}

}  // namespace
