// Key codes and their text form: the parser, the printer, and the plain-character
// conversions of the prompts.
#include <gtest/gtest.h>

#include <string>

#include "dispatch/bindings.h"
#include "base/keycode.h"
#include "base/chartab.h"

namespace {

class KeyText : public ::testing::Test {
 protected:
  void SetUp() override { initchars(); }
};

int code_of(std::string text) { return stock(text.data()); }

std::string text_of(int code) {
  char seq[NKEYTEXT];
  return cmdstr(code, seq);
}

struct TextCase {
  const char* text;
  int code;
};

TEST_F(KeyText, StockReadsThePrefixesInTheirOrder) {
  const TextCase cases[] = {
      {"^a", 0x161},            // control keeps the case: not ^A
      {"^A", 0x141},
      {"M-a", 0x241},           // after meta the character is upper case
      {"M-A", 0x241},
      {"^X", 0x158},            // alone, the control key
      {"^XA", 0x441},           // with a character after it, the prefix
      {"^Xa", 0x441},
      {"^X^A", 0x541},
      {"^X^X", 0x558},
      {"^@", 0x120},            // control-space
      {"S-MS^m", 0x316D},       // shifted mouse keeps its case
      {"M- ", 0x220},
      {"M-^ ", 0x320},
      {"^?", 0x13F},
      {"FNp", KEY_FUNC | 'p'},  // function keys keep their case
      {"FNP", KEY_FUNC | 'P'},
      {"FN^V", KEY_FUNC | KEY_CTRL | 'V'},
      {"A-b", KEY_ALT | 'b'},
      {"^X ", KEY_CTLX | ' '},
      {"^", '^'},               // a lone caret is the character
      {"^^", KEY_CTRL | '^'},
      {"\x01", 0x141},          // a raw control character takes the caret form
      {"M-\x07", KEY_META | KEY_CTRL | 'G'},
      {"\x7f", 0x13F},
      {"xyz", 'x'},             // what follows the character is ignored
      {"", 0},
      {"M-S-a", KEY_META | 'S'},  // a prefix out of order is the character
      {"FNM-a", KEY_FUNC | 'M'},
  };
  for (const TextCase& c : cases) EXPECT_EQ(code_of(c.text), c.code) << c.text;
}

TEST_F(KeyText, StockRewritesTheCharacterInPlace) {
  char at[] = "^@";
  stock(at);
  EXPECT_STREQ(at, "^ ");
  char raw[] = "M-\x01";
  stock(raw);
  EXPECT_STREQ(raw, "M-A");
}

TEST_F(KeyText, CmdstrWritesTheFlagsInOrder) {
  const TextCase cases[] = {
      {"S-MS^m", 0x316D}, {"^X^A", 0x541}, {"^?", 0x13F}, {"M- ", 0x220}, {"^@", 0x120},
      {"M-^ ", 0x320},    {"^XA-S-MSM-FN^z", 0x7F7A},     {"a", 'a'},     {"\xe9", 0xE9},
  };
  for (const TextCase& c : cases) EXPECT_EQ(text_of(c.code), c.text) << std::hex << c.code;
}

TEST_F(KeyText, EveryKeyTextSurvivesStockCmdstrStock) {
  keytab_reset();
  std::vector<std::string> texts = {"^a", "M-A", "^X", "^XA", "^X^A", "^@", "S-MS^m", "M- ", "M-^ ", "^?",
                                    "FNp", "FN^V", "A-b", "^X ", "^", "^^", "MSa", "^X^", "A--", "M--"};
  for (int i = 0; keytab[i].kind != BIND_NONE; ++i) texts.push_back(text_of(keytab[i].code));
  for (const std::string& t : texts) {
    int code = code_of(t);
    EXPECT_EQ(text_of(code), t) << t;
    EXPECT_EQ(code_of(text_of(code)), code) << t;
  }
}

TEST(PlainCharacter, CtoecAndEctocConvertControlCharacters) {
  const struct {
    int c, code;
  } pairs[] = {{0, 0x120}, {0x01, 0x141}, {0x0D, 0x14D}, {0x1F, 0x15F}, {0x7F, 0x13F},
               {' ', ' '}, {'a', 'a'},    {0x80, 0x80},  {0xFF, 0xFF}};
  for (const auto& p : pairs) {
    EXPECT_EQ(ctoec(p.c), p.code) << p.c;
    EXPECT_EQ(ectoc(p.code), p.c) << p.code;
  }
  EXPECT_EQ(ectoc(KEY_FUNC | 'P'), 'P');
  EXPECT_EQ(ectoc(KEY_FUNC | KEY_CTRL | 'V'), 0x16);
  EXPECT_EQ(ectoc(KEY_META | 'A'), KEY_META | 'A');  // other flags stay
  EXPECT_EQ(ectoc(KEY_META | KEY_CTRL | 'A'), KEY_META | 0x01);
}

}  // namespace
