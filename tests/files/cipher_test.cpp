// The file cipher alone: self-inverse, printable to printable, everything else untouched,
// and a keystream fixed for good (enciphered files must read back in every version).
#include "files/cipher.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string apply(std::string text) {
  CipherState state;
  cipher_reset(state);
  cipher_apply(state, text.data(), static_cast<long>(text.size()));
  return text;
}

std::string printable_run(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text.push_back(static_cast<char>(' ' + i % 95));
  return text;
}

TEST(Cipher, KnownAnswers) {
  // Computed once from the fixed parameters; a change here breaks every enciphered file.
  EXPECT_EQ(apply("The quick brown fox jumps over the lazy dog."),
            "HK%6qSRTAjd*,m\"Zvi*eW^y')g;LOx|>@3b8^ghU\"G1#");
  EXPECT_EQ(apply("secret\tkey~ 0"), ")-i2&H\tN8%\"&*");
  // Long enough for the counter to wrap.
  EXPECT_EQ(apply(printable_run(3000)).substr(2980), "_:/h?;0 RgkpoS#4'B{&");
}

TEST(Cipher, UndoesItselfFromTheSameState) {
  for (const std::string& text : {std::string(), std::string("a"), std::string("~~~~  "), printable_run(5000),
                                  std::string("mixed\tline\r\x01\x7F\x80\xFF" "end", 16)}) {
    EXPECT_EQ(apply(apply(text)), text);
  }
}

TEST(Cipher, OnePassInPiecesIsOneKeystream) {
  std::string whole = apply(printable_run(300));
  std::string pieces = printable_run(300);
  CipherState state;
  cipher_reset(state);
  const int bounds[] = {0, 1, 17, 200, 300};
  for (int i = 0; i + 1 < 5; ++i) cipher_apply(state, pieces.data() + bounds[i], bounds[i + 1] - bounds[i]);
  EXPECT_EQ(pieces, whole);
}

TEST(Cipher, OnlyPrintablesChangeAndTheRestLeavesTheStateAlone) {
  std::string others;
  for (int c = 0; c < 256; ++c)
    if (c < 0x20 || c > 0x7E) others.push_back(static_cast<char>(c));
  EXPECT_EQ(apply(others), others);

  std::string out = apply(printable_run(95 * 20));
  for (char c : out) EXPECT_TRUE(c >= 0x20 && c <= 0x7E) << static_cast<int>(c);
  // Interleaved control bytes neither change nor shift the keystream of the rest.
  std::string mixed;
  std::string plain = "abc def~";
  for (char c : plain) mixed += std::string("\t\n\x7F\xE9") + c;
  std::string enciphered = apply(plain);
  std::string expected;
  for (char c : enciphered) expected += std::string("\t\n\x7F\xE9") + c;
  EXPECT_EQ(apply(mixed), expected);
}

}  // namespace
