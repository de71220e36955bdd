// The character room: decoding, widths against wcwidth, the escaped forms, boundaries
// both ways, case pairs, and a random mix of valid UTF-8 and stray bytes.
#include "text/charset.h"

#include <gtest/gtest.h>
#include <wchar.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "base/chartab.h"

namespace {

class Utf8 : public ::testing::Test {
 protected:
  void SetUp() override {
    set_utf8_text(true);
    ASSERT_TRUE(utf8_text()) << "no C.UTF-8 locale";
    initchars();
  }
  void TearDown() override {
    set_utf8_text(false);
    initchars();
  }
};

int len_of(const std::string& s) { return static_cast<int>(s.size()); }

struct DecodeCase {
  const char* bytes;
  int code;  // NOT_VALID: only the first byte is taken
  int len;
};

TEST(Utf8Decode, TakesValidSequencesAndRejectsTheRestByteByByte) {
  const DecodeCase cases[] = {
      {"A", 'A', 1},
      {"\xC3\xA9", 0xE9, 2},
      {"\xE2\x82\xAC", 0x20AC, 3},
      {"\xF0\x9F\x98\x80", 0x1F600, 4},
      {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
      {"\xC0\x80", NOT_VALID, 1},          // overlong NUL
      {"\xC1\xBF", NOT_VALID, 1},          // overlong
      {"\xE0\x80\xAF", NOT_VALID, 1},      // overlong "/"
      {"\xF0\x8F\xBF\xBF", NOT_VALID, 1},  // overlong
      {"\xED\xA0\x80", NOT_VALID, 1},      // a surrogate
      {"\xF4\x90\x80\x80", NOT_VALID, 1},  // above U+10FFFF
      {"\xF5\x80\x80\x80", NOT_VALID, 1},
      {"\x80", NOT_VALID, 1},              // a lone continuation byte
      {"\xE2\x82", NOT_VALID, 1},          // truncated at the end
      {"\xE2\x41\x41", NOT_VALID, 1},      // interrupted
  };
  for (const DecodeCase& c : cases) {
    std::string s = c.bytes;
    Decoded d = utf8_decode(s.data(), len_of(s));
    EXPECT_EQ(d.code, c.code) << s;
    EXPECT_EQ(d.len, c.len) << s;
  }
}

TEST(Utf8Encode, RoundTripsEveryScalarValue) {
  for (int code = 0; code <= 0x10FFFF; code += code < 0x800 ? 1 : 97) {
    if (code >= 0xD800 && code <= 0xDFFF) continue;
    char out[MAX_SEQUENCE];
    int len = utf8_encode(code, out);
    Decoded d = utf8_decode(out, len);
    ASSERT_EQ(d.code, code);
    ASSERT_EQ(d.len, len);
    ASSERT_EQ(utf8_sequence_length(static_cast<unsigned char>(out[0])), len);
  }
}

struct ShapeCase {
  const char* text;
  CharForm form;
  int len;
  int width;
  const char* escaped;  // for the escaped forms
};

TEST_F(Utf8, ShapesAndWidthsOfCharacters) {
  const ShapeCase cases[] = {
      {"a", FORM_PLAIN, 1, 1, ""},
      {"\x01", FORM_CARET, 1, 2, ""},
      {"\xC3\xA9", FORM_GLYPH, 2, 1, ""},                 // é
      {"e\xCC\x81x", FORM_PLAIN, 3, 1, ""},               // e and a combining acute
      {"\xE4\xB8\xAD", FORM_GLYPH, 3, 2, ""},             // 中
      {"\xF0\x9F\x98\x80", FORM_GLYPH, 4, 2, ""},         // an emoji
      {"\xE4\xB8\xAD\xCC\x81\xCC\x82", FORM_GLYPH, 7, 2, ""},  // two marks join it
      {"\xCC\x81", FORM_CODEPOINT, 2, 8, "<U+0301>"},     // a mark with nothing before it
      {"\xC2\x9B", FORM_CODEPOINT, 2, 8, "<U+009B>"},     // C1 CSI
      {"\xE2\x80\xAE", FORM_CODEPOINT, 3, 8, "<U+202E>"}, // right-to-left override
      {"\xE2\x80\x8B", FORM_CODEPOINT, 3, 8, "<U+200B>"},
      {"\xE2\x81\xA9", FORM_CODEPOINT, 3, 8, "<U+2069>"},
      {"\xF3\xA0\x80\x81", FORM_CODEPOINT, 4, 9, "<U+E0001>"},  // a tag: no width
      {"\x9B", FORM_BAD_BYTE, 1, 4, "\\x9B"},
      {"\xE2\x82", FORM_BAD_BYTE, 1, 4, "\\xE2"},
      {"\xFF", FORM_BAD_BYTE, 1, 4, "\\xFF"},
  };
  for (const ShapeCase& c : cases) {
    std::string s = c.text;
    CharShape shape = char_shape(s.data(), len_of(s), 0, true);  // $disphigh has no effect
    EXPECT_EQ(shape.form, c.form) << s;
    EXPECT_EQ(shape.len, c.len) << s;
    EXPECT_EQ(shape.width, c.width) << s;
    if (c.escaped[0] != '\0') {
      EXPECT_EQ(visible_form(shape), c.escaped) << s;
    }
  }
}

// wcwidth is the oracle for every character shown as itself.
TEST_F(Utf8, GlyphWidthsAreWcwidth) {
  for (int code = 0xA0; code < 0x30000; ++code) {
    if (code >= 0xD800 && code <= 0xDFFF) continue;
    char s[MAX_SEQUENCE];
    int len = utf8_encode(code, s);
    CharShape shape = char_shape(s, len, 0, false);
    int w = wcwidth(code);
    if (shape.form == FORM_GLYPH) {
      ASSERT_EQ(shape.width, w) << std::hex << code;
    }
    if (w > 0 && !(code >= 0x200B && code <= 0x206F)) {
      ASSERT_EQ(shape.form, FORM_GLYPH) << std::hex << code;
    }
  }
}

TEST(ByteCharset, EveryByteIsACharacterAndC1HasAOneColumnStandIn) {
  ASSERT_FALSE(utf8_text());
  struct {
    int byte;
    bool disphigh;
    CharForm form;
    int width;
  } cases[] = {
      {'a', false, FORM_PLAIN, 1},      {0x7F, false, FORM_CARET, 2},  {0x80, false, FORM_STAND_IN, 1},
      {0x9B, false, FORM_STAND_IN, 1},  {0x9F, false, FORM_STAND_IN, 1}, {0xA0, false, FORM_PLAIN, 1},
      {0xE9, false, FORM_PLAIN, 1},     {0x9B, true, FORM_HIGH, 4},  {0xE9, true, FORM_HIGH, 3},    {0x89, true, FORM_HIGH, 4},
      {0xFF, true, FORM_HIGH, 4},
  };
  for (const auto& c : cases) {
    char b = static_cast<char>(c.byte);
    CharShape shape = char_shape(&b, 1, 0, c.disphigh);
    EXPECT_EQ(shape.form, c.form) << c.byte;
    EXPECT_EQ(shape.width, c.width) << c.byte;
    EXPECT_EQ(shape.len, 1);
  }
  std::string s = "\xC3\xA9\xCC\x81";
  EXPECT_EQ(next_char(s.data(), 4, 0), 1);
  EXPECT_EQ(prev_char(s.data(), 4, 4), 3);
  EXPECT_EQ(char_count(s.data(), 4), 4);
}

TEST_F(Utf8, ColumnsOfOffsetsAndOffsetsOfColumns) {
  // a é 中 \x80 <tab> z: columns 0 1 2 4 8 16
  std::string s = "a\xC3\xA9\xE4\xB8\xAD\x80\tz";
  int len = len_of(s);
  const int offsets[] = {0, 1, 3, 6, 7, 8, 9};
  const int columns[] = {0, 1, 2, 4, 8, 16, 17};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(text_column(s.data(), len, offsets[i], 8, false), columns[i]) << i;
  EXPECT_EQ(offset_of_column(s.data(), len, 3, 8, false), 3);  // inside 中: its start
  EXPECT_EQ(offset_of_column(s.data(), len, 4, 8, false), 6);
  EXPECT_EQ(offset_of_column(s.data(), len, 100, 8, false), len);
}

// Boundaries found going forward are the ones found going back, over every mix.
TEST_F(Utf8, BoundariesAgreeBothWays) {
  std::mt19937 rng(13);
  const std::vector<std::string> pieces = {"a", "\t", "\xC3\xA9", "\xE4\xB8\xAD", "\xCC\x81", "\xCC\x82",
                                           "\xF0\x9F\x98\x80", "\x80", "\xE2\x82", "\xFF", "\xC2\x9B",
                                           "\xE2\x80\xAE", "\x01", "e"};
  for (int round = 0; round < 2000; ++round) {
    std::string s;
    for (int n = rng() % 12; n > 0; --n) s += pieces[rng() % pieces.size()];
    int len = len_of(s);
    std::vector<int> forward{0};
    while (forward.back() < len) {
      int next = next_char(s.data(), len, forward.back());
      ASSERT_GT(next, forward.back());
      forward.push_back(next);
    }
    std::vector<int> back{len};
    while (back.back() > 0) back.push_back(prev_char(s.data(), len, back.back()));
    std::reverse(back.begin(), back.end());
    ASSERT_EQ(forward, back) << testing::PrintToString(s);
    ASSERT_EQ(char_count(s.data(), len), static_cast<int>(forward.size()) - 1);
  }
}

TEST_F(Utf8, CasePairsOfEveryScriptAndLengthChangingCasesLeftAlone) {
  struct {
    const char* lower;
    const char* upper;
  } pairs[] = {{"caf\xC3\xA9", "CAF\xC3\x89"},          {"\xC3\xBC", "\xC3\x9C"},
               {"\xCE\xB1\xCE\xB2", "\xCE\x91\xCE\x92"},  // Greek
               {"\xD0\xB4\xD0\xB0", "\xD0\x94\xD0\x90"}};  // Cyrillic
  for (const auto& p : pairs) {
    std::string s = p.lower;
    EXPECT_TRUE(change_case_text(s.data(), len_of(s), true));
    EXPECT_EQ(s, p.upper);
    EXPECT_TRUE(change_case_text(s.data(), len_of(s), false));
    EXPECT_EQ(s, p.lower);
  }
  // ß has no one-character capital; ı and İ change length; ſ would become "S".
  for (std::string s : {"\xC3\x9F", "\xC4\xB1", "\xC4\xB0", "\xC5\xBF"}) {
    std::string before = s;
    change_case_text(s.data(), len_of(s), true);
    change_case_text(s.data(), len_of(s), false);
    EXPECT_EQ(s, before);
  }
  EXPECT_TRUE(utf8_letter_or_digit(0xE9));
  EXPECT_TRUE(utf8_letter_or_digit(0x0661));  // Arabic-Indic one
  EXPECT_TRUE(utf8_letter_or_digit(0x4E2D));
  EXPECT_FALSE(utf8_letter_or_digit(0x2014));  // an em dash
}

TEST_F(Utf8, TheLatin1PairsOfTheCaseTableStayOut) {
  // The lead byte of é is "Ã" to the Latin-1 table.
  std::string s = "\xC3\xA9";
  change_case_text(s.data(), 2, false);
  EXPECT_EQ(s, "\xC3\xA9");
  EXPECT_EQ(lowerc(0xC3), 0xC3);
}

// Random valid characters among random bytes: after any case change every valid
// sequence is still one at the same place, and every other byte is as it was.
TEST_F(Utf8, CaseChangesKeepValidSequencesValidAndOtherBytesUnchanged) {
  std::mt19937 rng(2026);
  for (int round = 0; round < 3000; ++round) {
    std::string s;
    for (int n = rng() % 24; n > 0; --n) {
      if (rng() % 3 == 0) {
        s.push_back(static_cast<char>(rng() % 256));
        continue;
      }
      int code;
      do code = static_cast<int>(rng() % (rng() % 2 ? 0x800 : 0x110000));
      while (code >= 0xD800 && code <= 0xDFFF);
      char out[MAX_SEQUENCE];
      s.append(out, utf8_encode(code, out));
    }
    std::string changed = s;
    change_case_text(changed.data(), len_of(changed), rng() % 2 == 0);
    ASSERT_EQ(changed.size(), s.size());
    for (int i = 0; i < len_of(s);) {
      Decoded before = utf8_decode(s.data() + i, len_of(s) - i);
      Decoded after = utf8_decode(changed.data() + i, len_of(changed) - i);
      if (before.code == NOT_VALID) {
        ASSERT_EQ(changed[i], s[i]) << "byte " << i << " of " << testing::PrintToString(s);
      } else {
        ASSERT_NE(after.code, NOT_VALID) << testing::PrintToString(s);
        ASSERT_EQ(after.len, before.len);
      }
      i += before.len;
    }
  }
}

}  // namespace
