// What reaches the terminal under UTF-8 (characters in their columns, escaped forms, the
// "$" and horizontal scrolling on character boundaries) and under a byte locale (a C1
// control byte is never sent raw), on the rows, the mode line and the message line.
#include <gtest/gtest.h>

#include <string>

#include "base/bounded.h"
#include "base/globals.h"
#include "commands/modes.h"
#include "display/glyphs.h"
#include "display/message.h"
#include "display_fixture.h"
#include "dispatch/macro/eval.h"
#include "support/case_name.h"
#include "text/buffer.h"
#include "text/charset.h"

using namespace display_test;

namespace {

const std::string E_ACUTE = "\xC3\xA9";
const std::string HAN = "\xE4\xB8\xAD";  // two columns
const std::string MARK = "\xCC\x81";
const std::string SMILE = "\xF0\x9F\x98\x80";
const std::string RLO = "\xE2\x80\xAE";  // U+202E
const std::string C1_CSI = "\xC2\x9B";   // U+009B

HarnessOptions utf8_terminal(int cols = 20) {
  HarnessOptions options;
  options.utf8 = true;
  options.cols = cols;
  return options;
}

struct RowCase {
  const char* name;
  std::string line;  // "|" marks the point
  std::string shown;  // the row as the terminal shows it, trailing spaces left out
  int cursor_col;
};
void PrintTo(const RowCase& c, std::ostream* os) { *os << c.name; }

std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// clang-format off
const RowCase row_cases[] = {
    {"EveryLengthAndWidth", "a" + E_ACUTE + HAN + SMILE + "e" + MARK + "|z", "a" + E_ACUTE + HAN + SMILE + "e" + MARK + "z", 7},
    {"StrayBytes", "a\x80" "b\xE4\xB8|", "a\\x80b\\xE4\\xB8", 14},
    {"InvisibleAndDirectionCharacters", "a" + RLO + "b\xE2\x80\x8B|", "a<U+202E>b<U+200B>", 18},
    {"AC1ControlInItsUtf8Form", C1_CSI + "|x", "<U+009B>x", 8},
    {"AMarkWithNothingBefore", MARK + "|x", "<U+0301>x", 8},
    {"AMarkAfterATabIsShownApart", "\t" + MARK + "|", "        <U+0301>", 16},
    {"DollarCutsAWideCharacter", "|" + std::string(18, 'w') + HAN + "x", std::string(18, 'w') + " $", 0},
    {"AWideCharacterAcrossTheEdge", "|" + std::string(19, 'w') + HAN, std::string(19, 'w') + "$", 0},
    {"ScrolledPastHalfAWideCharacter", "abcdef" + HAN + std::string(17, 'x') + "|xxx",
     " " + std::string(18, 'x') + "$", 18},
};
// clang-format on

class Utf8Rows : public ::testing::TestWithParam<RowCase> {};

TEST_P(Utf8Rows, ShowCharactersInTheirColumns) {
  EditorHarness ed(utf8_terminal());
  const RowCase& c = GetParam();
  EditorHarness::set_text(c.line);
  redraw(ed);
  EXPECT_EQ(trimmed(ed.row(0)), c.shown) << ed.rows_text();
  EXPECT_EQ(ed.cursor_col(), c.cursor_col);
  EXPECT_EQ(ed.cursor_row(), 0);
}

INSTANTIATE_TEST_SUITE_P(All, Utf8Rows, ::testing::ValuesIn(row_cases), CaseName());

TEST(Utf8Rows, TheColumnVariablesCountDisplayColumns) {
  EditorHarness ed(utf8_terminal(80));
  EditorHarness::set_text(HAN + "\x80|x");
  redraw(ed);
  EXPECT_EQ(ed.cursor_col(), 6);
  EXPECT_EQ(getval(const_cast<char*>("$curcol")), std::string("6"));
  EXPECT_EQ(getval(const_cast<char*>("$curchar")), std::string("120"));
}

// A changed character is rewritten whole: the terminal never gets half a wide one.
TEST(Utf8Rows, ReplacingAWideCharacterRewritesBothColumns) {
  EditorHarness ed(utf8_terminal());
  EditorHarness::set_text("a" + HAN + "|b");
  redraw(ed);
  ed.clear_sent();
  ed.type("\x7f" "cd");  // 中 becomes "cd"
  EXPECT_EQ(trimmed(ed.row(0)), "acdb");
  EXPECT_EQ(ed.sent_chars().find('\xB8'), std::string::npos) << "no piece of the old character";
}

// Text that would drive a terminal: an ESC sequence, the C1 CSI in both forms, U+202E.
const std::string HOSTILE = "a\x1b[31m" + C1_CSI + "\x9B" + RLO + E_ACUTE;

// Under UTF-8 the bytes sent must be valid characters, none of them a control.
void expect_safe_utf8(const std::string& sent) {
  int len = static_cast<int>(sent.size());
  for (int i = 0; i < len;) {
    Decoded d = utf8_decode(sent.data() + i, len - i);
    bool control = d.code == 0x1B || (d.code >= 0x80 && d.code < 0xA0) || d.code == 0x202E;
    if (d.code == NOT_VALID || control) ADD_FAILURE() << "byte " << i << " of " << testing::PrintToString(sent);
    i += d.len;
  }
}

// Under a byte locale no ESC and no byte 0x80 to 0x9F.
void expect_safe_bytes(const std::string& sent) {
  for (char c : sent) {
    auto b = static_cast<unsigned char>(c);
    if (b == 0x1B || (b >= 0x80 && b < 0xA0)) ADD_FAILURE() << "raw byte " << int(b);
  }
}

int write_hostile(int, int) {
  mlwrite("%s", HOSTILE.c_str());
  return TRUE;
}

TEST(Utf8Messages, ShowTheDisplayFormsAndKeepTheRawText) {
  EditorHarness ed(utf8_terminal(80));
  bind(TEST_CODE, write_hostile);
  ed.clear_sent();
  ed.type(TEST_KEY);
  EXPECT_EQ(ed.message(), "a^[[31m<U+009B>\\x9B<U+202E>" + E_ACUTE);
  EXPECT_EQ(std::string(lastmesg), HOSTILE);
  expect_safe_utf8(ed.sent_chars());
}

TEST(Utf8Messages, ModeLineShowsANameByTheSameRules) {
  EditorHarness ed(utf8_terminal(80));
  copy_field(curbp->name, "n" + RLO + E_ACUTE);
  curwp->update_flags |= WIN_MODE;
  redraw(ed);
  EXPECT_NE(ed.row(22).find("n<U+202E>" + E_ACUTE), std::string::npos) << ed.row(22);
}

// Under a byte locale the rows, the mode line and the message line keep every column
// rule, and a C1 byte shows as "?".
TEST(ByteLocaleC1, IsAStandInEverywhere) {
  EditorHarness ed;
  EditorHarness::set_text("a\x9B" "b\x85" "c\xE9|");
  copy_field(curbp->name, "n\x9B" "m");
  curwp->update_flags |= WIN_MODE;
  bind(TEST_CODE, write_hostile);
  ed.clear_sent();
  ed.type(TEST_KEY);
  EXPECT_EQ(trimmed(ed.row(0)), "a?b?c\xE9");
  EXPECT_NE(ed.row(22).find("n?m"), std::string::npos) << ed.row(22);
  EXPECT_EQ(ed.message(), "a^[[31m\xC2??\xE2?\xAE\xC3\xA9");
  expect_safe_bytes(ed.sent_chars());
}

TEST(ByteLocaleC1, WithDisphighTheCaretFormShowsIt) {
  EditorHarness ed;
  disphigh = TRUE;
  EditorHarness::set_text("a\x9B|b");
  redraw(ed);
  EXPECT_EQ(trimmed(ed.row(0)), "a^!^[b");
  EXPECT_EQ(ed.cursor_col(), 5);
}

}  // namespace

namespace {

// A prompt echoes whole characters and takes them back whole.
TEST(Utf8Prompts, EchoAndRubOutWholeCharacters) {
  EditorHarness ed(utf8_terminal(80));
  bind(TEST_CODE, writemsg);
  ed.type(TEST_KEY);
  ed.type(E_ACUTE + HAN + "\x80");
  EXPECT_EQ(ed.message(), "Message to write: " + E_ACUTE + HAN + "\\x80");
  EXPECT_EQ(ed.cursor_col(), 25);
  ed.type("\x7f\x7f");
  EXPECT_EQ(ed.message(), "Message to write: " + E_ACUTE);
  EXPECT_EQ(ed.cursor_col(), 19);
  ed.type("\r");
  EXPECT_EQ(ed.message(), E_ACUTE);
}

TEST(Utf8Prompts, ACompletingPromptRubsOutWholeCharacters) {
  EditorHarness ed(utf8_terminal(80));
  ed.type("\x18\x06" + E_ACUTE + HAN);  // find-file
  const std::string prompt = ed.message().substr(0, ed.message().size() - E_ACUTE.size() - HAN.size());
  ASSERT_EQ(ed.message(), prompt + E_ACUTE + HAN);
  ed.type("\x7f");
  EXPECT_EQ(ed.message(), prompt + E_ACUTE);
  ed.type("x\x15");  // ^U: all of it
  EXPECT_EQ(ed.message(), prompt.substr(0, prompt.find_last_not_of(' ') + 1));
  ed.type("\x07");
}


// An answer with room for only part of a character, typed or pasted, leaves it out whole.
TEST(Utf8Prompts, ACharacterThatDoesNotFitTheAnswerIsLeftOutWhole) {
  EditorHarness ed(utf8_terminal(80));
  bind(TEST_CODE, writemsg);
  const std::string room(NSTRING - 3, 'a');  // two bytes left
  for (const std::string& han : {HAN, "\x1b[200~" + HAN + "\x1b[201~"}) {
    ed.type(TEST_KEY);
    ed.type(room + han + "\r");
    EXPECT_EQ(std::string(lastmesg), room);
  }
}

// The same in a completing prompt: a buffer name never ends in a broken character.
TEST(Utf8Prompts, ACharacterThatDoesNotFitACompletedAnswerIsLeftOutWhole) {
  EditorHarness ed(utf8_terminal(80));
  const std::string room(126, 'a');  // two bytes left of the buffer prompt's 128
  for (const std::string& han : {HAN, "\x1b[200~" + HAN + "\x1b[201~"}) {
    ed.type("\x18" "b" + room + han + "\r");
    EXPECT_EQ(std::string(curbp->name), room);
    ed.type("\x18" "b" "main\r");
  }
}

// A mark typed after its letter is echoed on its own; rubbing out the two (one character
// of the answer) blanks every column they were shown in.
TEST(Utf8Prompts, RubbingOutALetterWithItsMarkBlanksAllItsColumns) {
  EditorHarness ed(utf8_terminal(80));
  bind(TEST_CODE, writemsg);
  ed.type(TEST_KEY);
  ed.type("ae" + MARK);
  ed.type("\x7f");
  EXPECT_EQ(ed.message(), "Message to write: a");
  EXPECT_EQ(ed.cursor_col(), 19);
  ed.type("\x07");
}
}  // namespace

namespace {

// However many characters a session shows, the glyph table stays bounded and a character
// never turns into U+FFFD: a table about to fill is emptied and the screen drawn again.
TEST(Utf8Rows, AFullGlyphTableIsEmptiedAndTheScreenRedrawn) {
  EditorHarness ed(utf8_terminal(80));
  EditorHarness::set_text(HAN + "|");
  redraw(ed);
  for (int i = 0; !glyphs_need_reset(1); ++i) glyph_id("filler " + std::to_string(i));  // full
  int pages = ed.sent_erase_pages();
  EditorHarness::set_text(E_ACUTE + HAN + "|");
  redraw(ed);
  EXPECT_EQ(trimmed(ed.row(0)), E_ACUTE + HAN);
  EXPECT_EQ(ed.sent_erase_pages(), pages + 1);
  EXPECT_FALSE(glyphs_need_reset(24 * 80));
  EXPECT_EQ(ed.row(22).substr(0, 15), "==== LoomWriter") << "the mode line too";
}

}  // namespace
