// Under UTF-8 the string functions count characters, &ascii and &chr are code points,
// and &upper and &lower change whole characters; buffer-position counts characters.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "base/chartab.h"
#include "dispatch/macro/values_fixture.h"
#include "text/charset.h"

namespace {

using values_test::FunctionCase;
using values_test::ValuesTest;

// é is C3 A9, É is C3 89, 中 is E4 B8 AD, a combining acute is CC 81.
// clang-format off
const FunctionCase utf8_function_cases[] = {
    {"&length \"a\xC3\xA9\xE4\xB8\xAD\"", "3"},
    {"&length \"e\xCC\x81\x80\"", "2"},  // a mark joins its letter; a stray byte is one
    {"&left \"a\xC3\xA9\xE4\xB8\xAD" "b\" 2", "a\xC3\xA9"},
    {"&right \"a\xC3\xA9\xE4\xB8\xAD" "b\" 2", "\xE4\xB8\xAD" "b"},
    {"&mid \"a\xC3\xA9\xE4\xB8\xAD" "b\" 2 2", "\xC3\xA9\xE4\xB8\xAD"},
    {"&mid \"a\xC3\xA9\" 9 1", "\xC3\xA9"},
    {"&sindex \"a\xC3\xA9\xE4\xB8\xAD" "b\" \"\xE4\xB8\xAD\"", "3"},
    {"&sindex \"CAF\xC3\x89\" \"\xC3\xA9\"", "4"},  // case folded, as for ASCII
    {"&sindex \"\xC3\xA9\" \"\xC3\"", "0"},         // never half a character
    {"&sindex \"\xC3\xA9\" \"\"", "1"},             // an empty pattern: the first position
    {"&sindex abc \"\"", "1"},
    {"&reverse \"a\xC3\xA9\xE4\xB8\xAD\"", "\xE4\xB8\xAD\xC3\xA9" "a"},
    {"&reverse \"e\xCC\x81x\"", "xe\xCC\x81"},
    {"&xlate \"a\xC3\xA9" "b\" \"\xC3\xA9\" \"\xE4\xB8\xAD\"", "a\xE4\xB8\xAD" "b"},
    {"&xlate \"a\xC3\xA9" "b\" \"b\xC3\xA9\" \"x\"", "ax"},
    {"&ascii \"\xC3\xA9\"", "233"},
    {"&ascii \"\xE4\xB8\xAD\"", "20013"},
    {"&chr 233", "\xC3\xA9"},
    {"&chr 20013", "\xE4\xB8\xAD"},
    {"&upper \"caf\xC3\xA9 \xCE\xB1\xD0\xB4\"", "CAF\xC3\x89 \xCE\x91\xD0\x94"},
    {"&lower \"\xC3\x89T\xC3\x89\"", "\xC3\xA9t\xC3\xA9"},
    {"&upper \"\xC3\x9F\xC4\xB1\"", "\xC3\x9F\xC4\xB1"},  // ß and dotless i keep their length
};
// clang-format on

class Utf8Function : public ValuesTest, public ::testing::WithParamInterface<FunctionCase> {
 protected:
  void SetUp() override {
    ValuesTest::SetUp();
    set_utf8_text(true);
    initchars();
  }
  void TearDown() override {
    set_utf8_text(false);
    initchars();
  }
};

TEST_P(Utf8Function, CountsCharacters) {
  EXPECT_EQ(eval(GetParam().call), GetParam().result);
  EXPECT_EQ(rest, "");
}

INSTANTIATE_TEST_SUITE_P(All, Utf8Function, ::testing::ValuesIn(utf8_function_cases));

TEST(Utf8BufferPosition, CountsCharactersAndShowsTheCodePoint) {
  HarnessOptions options;
  options.utf8 = true;
  EditorHarness ed(options);
  EditorHarness::set_text("\xC3\xA9|\xE4\xB8\xADx");
  ed.type("\x18=");
  EXPECT_EQ(ed.message(), "Line 1/2 Col 1/4 Char 1/4 (25%) char = 0x4E2D");
}

}  // namespace
