// UTF-8 text on a real UTF-8 terminal (libvterm) under C.UTF-8, the byte behaviour under
// LC_ALL=C, and under both the bytes that reach the terminal for hostile text and names.
#include <gtest/gtest.h>

#include <string>

#include "e2e/pty_session.h"
#include "support/scoped_fs.h"

namespace {

const std::string E_ACUTE = "\xC3\xA9";
const std::string HAN = "\xE4\xB8\xAD";
const std::string MARK = "\xCC\x81";
const std::string SMILE = "\xF0\x9F\x98\x80";
const std::string RLO = "\xE2\x80\xAE";

PtyOptions utf8_file(const std::string& name, const std::string& contents, int cols = 80) {
  PtyOptions o;
  o.lang = "C.UTF-8";
  o.cols = cols;
  o.files = {{name, contents}};
  o.args = {name};
  return o;
}

std::string spaces(int n) { return std::string(n, ' '); }

TEST(Utf8Terminal, CharactersShowInTheirColumnsAndTheCursorStepsOverThem) {
  const std::string line = "a" + E_ACUTE + HAN + SMILE + "e" + MARK + "z";  // columns 0 1 2 4 6 7
  PtySession s(utf8_file("t.txt", line + "\nabcdefgh\n"));
  ASSERT_TRUE(s.started()) << s.output();
  EXPECT_EQ(s.row(0), line + spaces(72)) << s.screen();

  const int back_stops[] = {7, 6, 4, 2, 1, 0};
  ASSERT_TRUE(s.type("\x05"));  // ^E
  EXPECT_EQ(s.cursor_col(), 8);
  for (int col : back_stops) {
    ASSERT_TRUE(s.type("\x02"));
    EXPECT_EQ(s.cursor_col(), col);
  }
  ASSERT_TRUE(s.type("\x06\x06\x06"));
  EXPECT_EQ(s.cursor_col(), 4);
  ASSERT_TRUE(s.type("\x0e"));  // the goal column by width
  EXPECT_EQ(s.cursor_row(), 1);
  EXPECT_EQ(s.cursor_col(), 4);
  ASSERT_TRUE(s.type("\x06\x10"));  // from column 5 back up: the smile that covers it
  EXPECT_EQ(s.cursor_row(), 0);
  EXPECT_EQ(s.cursor_col(), 4);

  // ^D, delete-previous-character and ^T on whole characters, then saved.
  ASSERT_TRUE(s.type("\x01\x04"));          // a
  ASSERT_TRUE(s.type("\x05\x08\x08"));      // z, then e with its mark
  ASSERT_TRUE(s.type("\x01\x06\x06\x14"));  // 中 and the smile change places
  EXPECT_EQ(s.row(0), E_ACUTE + SMILE + HAN + spaces(75)) << s.screen();
  ASSERT_TRUE(s.type("\x18\x13"));
  EXPECT_EQ(slurp(s.dir() + "/t.txt"), E_ACUTE + SMILE + HAN + "\nabcdefgh\n");
}

TEST(Utf8Terminal, TypedCharactersArriveWhole) {
  PtySession s(utf8_file("t.txt", ""));
  ASSERT_TRUE(s.started()) << s.output();
  ASSERT_TRUE(s.type("\x15" "3" + E_ACUTE));  // ^U 3 é
  ASSERT_TRUE(s.type("\x11" + HAN));          // ^Q 中
  ASSERT_TRUE(s.type("\x1b" + E_ACUTE));      // M-é: not bound, all of it dropped
  EXPECT_EQ(s.row(23).substr(0, 16), "[Key not bound] ") << s.screen();
  ASSERT_TRUE(s.type(SMILE + "\x18\x13"));
  EXPECT_EQ(s.row(0), E_ACUTE + E_ACUTE + E_ACUTE + HAN + SMILE + spaces(73)) << s.screen();
  EXPECT_EQ(s.cursor_col(), 7);
  EXPECT_EQ(slurp(s.dir() + "/t.txt"), E_ACUTE + E_ACUTE + E_ACUTE + HAN + SMILE + "\n");
}

TEST(Utf8Terminal, CaseWordsAndAFoldedSearchTakeWholeCharacters) {
  const std::string words = "caf" + E_ACUTE + " \xC3\xBC" "ber \xCE\xB1\xCE\xB2\xCE\xB3 \xD0\xB4\xD0\xBE\xD0\xBC stra\xC3\x9F" "e \xC4\xB1";
  PtySession s(utf8_file("t.txt", words + "\nx \xC3\x89T\xC3\x89\n"));
  ASSERT_TRUE(s.started()) << s.output();
  ASSERT_TRUE(s.type("\x15" "6\x1bu"));  // ^U 6 M-u: ß and ı have no upper case of their length
  const std::string upper = "CAF\xC3\x89 \xC3\x9C" "BER \xCE\x91\xCE\x92\xCE\x93 \xD0\x94\xD0\x9E\xD0\x9C STRA\xC3\x9F" "E \xC4\xB1";
  EXPECT_EQ(s.row(0).substr(0, upper.size()), upper) << s.screen();
  ASSERT_TRUE(s.type("\x13" + E_ACUTE + "t" + E_ACUTE + "\x1b"));  // é folds to É
  EXPECT_EQ(s.cursor_row(), 1);
  EXPECT_EQ(s.cursor_col(), 5);
  ASSERT_TRUE(s.type("\x18\x13"));
  EXPECT_EQ(slurp(s.dir() + "/t.txt"), upper + "\nx \xC3\x89T\xC3\x89\n");
}

TEST(Utf8Terminal, DollarAndHorizontalScrollingLandOnCharacterBoundaries) {
  PtySession cut(utf8_file("t.txt", std::string(18, 'w') + HAN + "xyz\n", 20));
  ASSERT_TRUE(cut.started()) << cut.output();
  EXPECT_EQ(cut.row(0), std::string(18, 'w') + " $") << cut.screen();

  // The end of "abc中" and 17 x is column 22: one jump at a time puts the window's
  // first column on the right half of 中, which shows as a space.
  PtySession s(utf8_file("t.txt", "abc" + HAN + std::string(17, 'x') + "\n", 20));
  ASSERT_TRUE(s.started()) << s.output();
  ASSERT_TRUE(s.type("\x05"));
  EXPECT_EQ(s.row(0), " " + std::string(17, 'x') + spaces(2)) << s.screen();
  EXPECT_EQ(s.cursor_col(), 18);
  ASSERT_TRUE(s.type("\x02"));  // back over one x only
  EXPECT_EQ(s.cursor_col(), 17);
}

TEST(Utf8Terminal, InvalidBytesShowEscapedAndWriteBackByteForByte) {
  // A lone continuation, a cut lead byte, 0xFF, a sequence truncated at the end of the text.
  const std::string bad = "a\x80" "b\xC3(\xFF\n\xE4\xB8\n";
  PtySession s(utf8_file("bad.txt", bad));
  ASSERT_TRUE(s.started()) << s.output();
  EXPECT_EQ(s.row(0).substr(0, 16), "a\\x80b\\xC3(\\xFF ") << s.screen();
  EXPECT_EQ(s.row(1).substr(0, 9), "\\xE4\\xB8 ") << s.screen();
  ASSERT_TRUE(s.type("\x06\x06"));  // over "a" and the stray byte
  EXPECT_EQ(s.cursor_col(), 5);
  ASSERT_TRUE(s.type("x\x08"));  // changed, and changed back
  ASSERT_TRUE(s.type("\x18\x13"));
  EXPECT_EQ(slurp(s.dir() + "/bad.txt"), bad);
}

TEST(ByteLocale, LcAllCKeepsBytesAsCharacters) {
  PtyOptions o = utf8_file("t.txt", "x" + E_ACUTE + "y\n");
  o.lc_all = "C";  // above LANG
  PtySession s(o);
  ASSERT_TRUE(s.started()) << s.output();
  EXPECT_EQ(s.row(0)[3], 'y') << "two columns for two bytes\n" << s.screen();
  ASSERT_TRUE(s.type("\x06\x06"));
  EXPECT_EQ(s.cursor_col(), 2);  // inside é's two bytes
  ASSERT_TRUE(s.type("\x04\x18\x13"));
  EXPECT_EQ(slurp(s.dir() + "/t.txt"), "x\xC3y\n");
}

// Text that would drive a terminal: an OSC that sets the title, CSI in both its C1 forms,
// and a direction override, in a file and in its name.
const std::string HOSTILE = "\x1b]2;HACK\x07" "\xC2\x9B" "31m" "\x9B" "32m" + RLO;

void expect_no_control_from_text(const std::string& output, bool utf8) {
  EXPECT_EQ(output.find("\x1b]2;HACK"), std::string::npos);
  int len = static_cast<int>(output.size());
  for (int i = 0; i < len; ++i) {
    auto b = static_cast<unsigned char>(output[i]);
    if (!utf8) {
      if (b >= 0x80 && b < 0xA0) ADD_FAILURE() << "raw C1 byte at " << i;
      continue;
    }
    if (b < 0x80) continue;
    // Every byte beyond ASCII is part of a valid character that is not a control.
    int want = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 0;
    std::string seq = output.substr(i, want);
    if (want == 0 || seq == "\xC2\x9B" || seq == RLO) ADD_FAILURE() << "byte " << int(b) << " at " << i;
    i += want > 0 ? want - 1 : 0;
  }
}

class HostileText : public ::testing::TestWithParam<const char*> {};

TEST_P(HostileText, NeverReachesTheTerminalRaw) {
  std::string lang = GetParam();
  PtyOptions o;
  o.lang = lang;
  const std::string name = "n" + HOSTILE;
  o.files = {{name, "x" + HOSTILE + "\n"}};
  o.args = {name};
  PtySession s(o);
  ASSERT_TRUE(s.started()) << s.output();
  ASSERT_TRUE(s.type("\x18\x13"));  // the name on the message line as well
  ASSERT_TRUE(s.type("a"));
  ASSERT_TRUE(s.type("\x18\x13"));
  expect_no_control_from_text(s.output(), o.utf8_terminal());
  EXPECT_EQ(s.row(0).substr(0, 11), "ax^[]2;HACK") << s.screen();
  if (o.utf8_terminal())
    EXPECT_NE(s.row(0).find("<U+009B>31m\\x9B32m<U+202E>"), std::string::npos) << s.screen();
  else
    EXPECT_NE(s.row(0).find("?31m?32m"), std::string::npos) << s.screen();
  EXPECT_NE(s.row(22).find("File: n^[]2;HACK^G"), std::string::npos) << s.screen();
}

INSTANTIATE_TEST_SUITE_P(BothLocales, HostileText, ::testing::Values("C.UTF-8", "C"));

}  // namespace
