// Under UTF-8 the commands move over, delete, swap, overwrite, type and change the case of
// whole characters; under a byte locale the same keys still work byte by byte.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "base/globals.h"
#include "support/case_name.h"
#include "support/editor_harness.h"
#include "support/latin1_locale.h"
#include "text/line.h"

namespace {

const std::string ESC = "\x1b";
const std::string E_ACUTE = "\xC3\xA9";      // é
// In UTF-8 only the second byte differs from é, so a case change has to look at the whole
// sequence.
const std::string CAP_E_ACUTE = "\xC3\x89";  // É
const std::string HAN = "\xE4\xB8\xAD";      // 中, two columns
// The mark takes no column of its own and belongs to the character before it. Motion and deletion
// must treat the two as one.
const std::string MARK = "\xCC\x81";         // a combining acute
// Four bytes, the longest form a UTF-8 character can have.
const std::string SMILE = "\xF0\x9F\x98\x80";
const std::string HAN_DAY = "\xE6\x97\xA5";  // 日

// Unlike a direct call, the keys run through the command loop, so a row also covers how typed
// bytes are gathered into characters, arguments and key bindings.
struct KeyCase {
  const char* name;
  std::string start;  // "|" marks the point
  std::string keys;
  std::string expected;
  int modes = 0;
};
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

// clang-format off
const KeyCase utf8_cases[] = {
    {"ForwardOverTwoBytes", "|" + E_ACUTE + "x", "\x06", E_ACUTE + "|x"},
    {"ForwardOverFourBytes", "|" + SMILE + "x", "\x06", SMILE + "|x"},
    {"ForwardTakesTheMarks", "|e" + MARK + MARK + "x", "\x06", "e" + MARK + MARK + "|x"},
    {"ForwardOverAStrayByte", "|\x80" + E_ACUTE, "\x06", "\x80|" + E_ACUTE},
    {"ForwardOverATruncatedSequence", "|\xE4\xB8", "\x06", "\xE4|\xB8"},
    {"BackwardOverThreeBytes", "a" + HAN + "|", "\x02", "a|" + HAN},
    {"BackwardTakesTheMarks", "a" + HAN + MARK + "|", "\x02", "a|" + HAN + MARK},
    {"BackwardOverAStrayContinuation", E_ACUTE + "\x80|", "\x02", E_ACUTE + "|\x80"},
    {"CountedMotion", "|a" + E_ACUTE + HAN + "b", "\x15" "3\x06", "a" + E_ACUTE + HAN + "|b"},
    {"DownKeepsTheGoalByWidth", "ab" + HAN + "|d\nabcdef", "\x0e", "ab" + HAN + "d\nabcd|ef"},
    {"DownLandsAfterAWideCharacter", "abc|def\na" + HAN + "b", "\x0e", "abcdef\na" + HAN + "|b"},
    {"UpNeverStopsInsideAWideCharacter", "a" + HAN + "b\nab|cd", "\x10", "a|" + HAN + "b\nabcd"},
    {"DeleteForward", "|" + HAN + "x", "\x04", "|x"},
    {"DeleteForwardWithMarks", "|e" + MARK + "x", "\x04", "|x"},
    {"DeleteForwardCounted", "|" + E_ACUTE + HAN + "xy", "\x15" "3\x04", "|y"},
    {"DeleteBackward", "a" + SMILE + "|b", "\x7f", "a|b"},
    {"DeleteBackwardWithMarks", "a" + HAN + MARK + "|b", "\x08", "a|b"},
    {"TransposeAtTheEnd", "a" + E_ACUTE + HAN + "|", "\x14", "a" + HAN + E_ACUTE + "|"},
    {"TransposeInside", "x" + E_ACUTE + "|" + HAN + "y", "\x14", "x" + HAN + "|" + E_ACUTE + "y"},
    {"TransposeKeepsMarks", "e" + MARK + "|z", "\x14", "z|e" + MARK},
    {"TypedCharacterCounted", "a|b", "\x15" "3" + E_ACUTE, "a" + E_ACUTE + E_ACUTE + E_ACUTE + "|b"},
    {"QuotedCharacter", "|b", "\x11" + HAN, HAN + "|b"},
    {"MetaAndACharacterIsDropped", "a|b", ESC + E_ACUTE + "x", "ax|b"},
    {"OverwriteTakesTheCharacterUnder", "|" + HAN + "b", E_ACUTE, E_ACUTE + "|b", MODE_OVER},
    {"OverwriteWithAWideCharacter", "|ab", HAN, HAN + "|b", MODE_OVER},
    {"TypingBeforeAStrayMarkJoinsIt", "|" + MARK + "x", "e", "e" + MARK + "|x"},
    {"AJoinedMarkTakesThePointPastIt", "a|\n" + MARK + "b", "\x0b", "a" + MARK + "|b"},
    {"UpperRegion", "|caf" + E_ACUTE + " \xC3\xBC \xCE\xB1 \xD0\xB4 \xC3\x9F \xC4\xB1",
     ESC + " \x05\x18\x15",
     "CAF" + CAP_E_ACUTE + " \xC3\x9C \xCE\x91 \xD0\x94 \xC3\x9F \xC4\xB1|"},
    {"LowerRegion", "|CAF" + CAP_E_ACUTE + " \xC3\x9C \xCE\x91 \xD0\x94 \xC4\xB0 \x80\xC3",
     ESC + " \x05\x18\x0c",
     "caf" + E_ACUTE + " \xC3\xBC \xCE\xB1 \xD0\xB4 \xC4\xB0 \x80\xC3|"},
    // the word commands: letters of every script, case by whole characters
    {"ForwardWord", "|" + E_ACUTE + "t" + E_ACUTE + " \xC3\xBC" "ber", ESC + "f", E_ACUTE + "t" + E_ACUTE + " |\xC3\xBC" "ber"},
    {"BackwardWord", "x \xCE\xB1\xCE\xB2|", ESC + "b", "x |\xCE\xB1\xCE\xB2"},
    {"AStrayByteIsInNoWord", "|ab\xA9" "cd", ESC + "f", "ab\xA9|cd"},
    {"UpperWords", "|" + E_ACUTE + "t" + E_ACUTE + " \xC3\xBC \xCE\xB1\xCE\xB2 \xD0\xB4\xD0\xBE\xD0\xBC stra\xC3\x9F" "e \xC4\xB1",
     "\x15" "6" + ESC + "u",
     CAP_E_ACUTE + "T" + CAP_E_ACUTE + " \xC3\x9C \xCE\x91\xCE\x92 \xD0\x94\xD0\x9E\xD0\x9C STRA\xC3\x9F" "E \xC4\xB1|"},
    {"LowerWords", "|" + CAP_E_ACUTE + "T" + CAP_E_ACUTE + " \xC3\x9C \xCE\x91 \xD0\x94 \xC4\xB0", "\x15" "5" + ESC + "l",
     E_ACUTE + "t" + E_ACUTE + " \xC3\xBC \xCE\xB1 \xD0\xB4 \xC4\xB0|"},
    {"CapitalizeWords", "|" + E_ACUTE + "T" + CAP_E_ACUTE + " \xD0\xB4\xD0\x9E\xD0\x9C", "\x15" "2" + ESC + "c",
     CAP_E_ACUTE + "t" + E_ACUTE + " \xD0\x94\xD0\xBE\xD0\xBC|"},
    {"DeleteNextWord", "|" + E_ACUTE + HAN + " x", ESC + "d", "|x"},
    {"DeletePreviousWord", "x " + E_ACUTE + HAN + "|", ESC + "\x08", "x |"},
    // searching: whole characters, folded as a whole
    {"SearchFoldsAWholeCharacter", "|x" + CAP_E_ACUTE + "T" + CAP_E_ACUTE, "\x13" + E_ACUTE + "t" + E_ACUTE + ESC,
     "x" + CAP_E_ACUTE + "T" + CAP_E_ACUTE + "|"},
    {"MagicDotSearchTakesACharacter", "|" + HAN + "b", "\x13" ".b" + ESC, HAN + "b|", MODE_MAGIC},
    {"ReverseSearchNonAscii", E_ACUTE + "a " + E_ACUTE + "a|", "\x12" + E_ACUTE + ESC, E_ACUTE + "a |" + E_ACUTE + "a"},
    {"ReplaceNonAscii", "|" + E_ACUTE + "t" + E_ACUTE + " " + CAP_E_ACUTE, ESC + "r" + E_ACUTE + ESC + HAN + ESC,
     HAN + "t" + HAN + " " + HAN + "|"},
    {"QueryReplaceUndoesByBytes", "ab |" + E_ACUTE + E_ACUTE + " " + E_ACUTE + E_ACUTE, ESC + "\x12" + E_ACUTE + E_ACUTE + ESC + HAN + ESC + "yu!",
     "ab " + HAN + " " + HAN + "|"},
    {"ISearchGrowsByCharacters", "|a" + E_ACUTE + "b " + E_ACUTE + "\xC3\xBC", "\x18s" + E_ACUTE + "\xC3\xBC" + ESC,
     "a" + E_ACUTE + "b " + E_ACUTE + "\xC3\xBC|"},
    {"ISearchFoldsAWholeCharacter", "|a" + CAP_E_ACUTE, "\x18s" + E_ACUTE + ESC, "a" + CAP_E_ACUTE + "|"},
    {"ISearchBacksUpAWholeCharacter", "|a" + E_ACUTE + "b " + E_ACUTE + HAN, "\x18s" + E_ACUTE + HAN + "\x7f" + ESC,
     "a" + E_ACUTE + "|b " + E_ACUTE + HAN},
};
// clang-format on

class Utf8Keys : public ::testing::TestWithParam<KeyCase> {};

// The text, the extra modes and the keys are applied in that order, so the modes are in force for
// the first key. Malformed bytes are part of the table: a stray or truncated byte has to count as
// one character of its own.
TEST_P(Utf8Keys, ChangeTheTextByCharacters) {
  HarnessOptions options;
  // The option goes in before the harness is constructed, because the constructor is what receives
  // it.
  options.utf8 = true;
  EditorHarness ed(options);
  const KeyCase& c = GetParam();
  EditorHarness::set_text(c.start);
  curbp->modes |= c.modes;
  ed.type(c.keys);
  EXPECT_EQ(EditorHarness::text_with_point(), c.expected);
}

// The vertical moves are the least obvious rows. From "ab中|d" the goal is column 4, not byte 5, so
// the point lands after "abcd" below. Moving up from column 2 to "a中b" would end inside the wide
// character, which covers columns 1 and 2, so the point stops in front of it. From column 3 it
// lands just behind it.
INSTANTIATE_TEST_SUITE_P(All, Utf8Keys, ::testing::ValuesIn(utf8_cases), CaseName());

TEST(Utf8Keys, AMetaCharacterIsSaidToBeUnbound) {
  HarnessOptions options;
  options.utf8 = true;
  EditorHarness ed(options);
  ed.type(ESC + E_ACUTE);
  EXPECT_EQ(ed.message(), "[Key not bound]");
  // The second byte of é must not be left over as typed text, so the buffer stays empty.
  EXPECT_EQ(EditorHarness::buffer_text(), "");
}

TEST(Utf8Keys, UndoPutsBackACaseChange) {
  HarnessOptions options;
  options.utf8 = true;
  EditorHarness ed(options);
  EditorHarness::set_text("|" + E_ACUTE + "t" + E_ACUTE);
  // These keys set the mark, go to the end of the line and put the region into upper case.
  ed.type(ESC + " \x05\x18\x15");
  ASSERT_EQ(EditorHarness::buffer_text(), CAP_E_ACUTE + "T" + CAP_E_ACUTE);
  ed.type("\x1f");  // undo
  // One undo has to bring back all three letters, with both bytes of each é.
  EXPECT_EQ(EditorHarness::buffer_text(), E_ACUTE + "t" + E_ACUTE);
}

TEST(Utf8Keys, UndoTakesBackARepeatedCharacter) {
  HarnessOptions options;
  options.utf8 = true;
  EditorHarness ed(options);
  EditorHarness::set_text("a|b");
  ed.type("\x15" "1000" + HAN);
  // One thousand characters of three bytes, plus the "a" and the "b".
  ASSERT_EQ(EditorHarness::buffer_text().size(), 3002u);
  // Two whole characters side by side show that the sequence is repeated as a unit, not each byte
  // on its own.
  EXPECT_EQ(EditorHarness::buffer_text().substr(1, 6), HAN + HAN);
  // A single undo takes back all thousand, and the point returns to where the typing began.
  ed.type("\x1f");
  EXPECT_EQ(EditorHarness::text_with_point(), "a|b");
}

// fill-paragraph and wrap-word measure by display width (é one column, 中 two);
// count-words counts characters and the letters of every script.
TEST(Utf8Keys, FillAndCountByCharacters) {
  HarnessOptions options;
  options.utf8 = true;
  EditorHarness ed(options);
  const std::string e4 = E_ACUTE + E_ACUTE + E_ACUTE + E_ACUTE, h2 = HAN + HAN;
  // Each e4 is four columns wide but eight bytes long. Joined by a space they make 9 columns,
  // within the limit of 10, while a count of bytes would give 17 and keep them apart.
  fillcol = 10;
  EditorHarness::set_text("|" + e4 + "\n" + e4);
  ed.type(ESC + "q");
  EXPECT_EQ(EditorHarness::buffer_text(), e4 + " " + e4);
  // Each h2 is also four columns. Two of them with a space fill 9, and a third would need 14, so
  // it goes to the next line.
  EditorHarness::set_text("|" + h2 + " " + h2 + " " + h2);
  ed.type(ESC + "q");
  EXPECT_EQ(EditorHarness::buffer_text(), h2 + " " + h2 + "\n" + h2);
  fillcol = 5;  // wrap-word in WRAP mode, by the same widths
  EditorHarness::set_text("|");
  curbp->modes |= MODE_WRAP;
  // "éé 中" takes 2 + 1 + 2 = 5 columns, which is still within the fill column, so the space after
  // it does not wrap. The next é ends at column 7, and the space typed after it moves that word
  // down.
  ed.type(E_ACUTE + E_ACUTE + " " + HAN + " " + E_ACUTE + " ");
  EXPECT_EQ(EditorHarness::text_with_point(), E_ACUTE + E_ACUTE + " " + HAN + "\n" + E_ACUTE + " |");
  curbp->modes &= ~MODE_WRAP;
  EditorHarness::set_text("|" + E_ACUTE + "t" + E_ACUTE + " \xCE\xB1\xCE\xB2 \xA9 " + HAN + MARK);
  // Goes to the end, sets the mark, returns to the top of the buffer and counts the region between
  // the two.
  ed.type("\x05" + ESC + " " + ESC + "<" + ESC + "\x03");
  // The ten characters are three in the first word, two in the second, the stray byte, three
  // spaces, and 中 together with its mark as one. The stray byte counts as a character but not as a
  // word, which leaves three words and 10 / 3 = 3.33.
  EXPECT_EQ(ed.message(), "Words 3 Chars 10 Lines 1 Avg chars/word 3.33");
}

// The same keys under a Latin-1 locale: one byte at a time, and the Latin-1 case table.
TEST(ByteKeys, MoveDeleteAndChangeCaseByBytes) {
  const std::string& locale = latin1_test::latin1_locale();
  // An empty name means that the locale could not be made. The skip returns from the test here,
  // before a harness is built with it.
  if (locale.empty()) GTEST_SKIP() << "localedef could not make a Latin-1 locale";
  HarnessOptions options;
  options.locale = locale;
  EditorHarness ed(options);
  EditorHarness::set_text("|" + E_ACUTE + "x");
  ed.type("\x06");
  // The point now stands between the two bytes of é. Under UTF-8 the same key passes over both.
  EXPECT_EQ(EditorHarness::text_with_point(), "\xC3|\xA9x");
  ed.type("\x04");
  EXPECT_EQ(EditorHarness::text_with_point(), "\xC3|x");
  EditorHarness::set_text("|\xE9t");  // é in Latin-1
  ed.type(ESC + " \x05\x18\x15");
  // The single byte \xE9 has its capital at \xC9, and the length of the text does not change.
  EXPECT_EQ(EditorHarness::buffer_text(), "\xC9T");
  EditorHarness::set_text("|\xE9t\xE9 x");
  ed.type(ESC + "u");
  EXPECT_EQ(EditorHarness::text_with_point(), "\xC9T\xC9| x");
  // A UTF-8 é is two bytes here: a Latin-1 capital and a sign.
  EditorHarness::set_text("|" + E_ACUTE + "t " + E_ACUTE);
  ed.type("\x05" + ESC + " " + ESC + "<" + ESC + "\x03");
  // The six characters are the six bytes. \xA9 is a sign and no letter, so it parts the first \xC3
  // from the "t". With the last \xC3 that makes three words, and 6 / 3 = 2.00.
  EXPECT_EQ(ed.message(), "Words 3 Chars 6 Lines 1 Avg chars/word 2.00");
  EditorHarness::set_text("|a" + E_ACUTE + "b");
  curbp->modes |= MODE_MAGIC;
  // In magic mode a dot matches one byte here, so é needs two of them. The literal is split
  // because "a" is a hexadecimal digit and would be read as part of the escape.
  ed.type("\x13" "a..b" + ESC);
  EXPECT_EQ(EditorHarness::text_with_point(), "a" + E_ACUTE + "b|");
}

// Case by the locale's character set, on text that mixes ASCII, a Latin-1 byte (\xE9)
// and UTF-8 (É, 日, 😀): under C only the ASCII letters have case; under ISO-8859-1 every
// byte is a Latin-1 character; under UTF-8 whole characters change and a stray byte stays.
enum class Charset { C, LATIN1, UTF8 };

// One row gives a start, keys and a result under one character set. The same text and keys come
// back under other sets, so that rows differ only in what the locale calls a letter.
struct LocaleCase {
  const char* name;
  Charset charset;
  std::string start;  // "|" marks the point
  std::string keys;
  std::string expected;
  // Compared in every row, whether the row gives it or not, so a command that unexpectedly reports
  // something fails its case.
  std::string message{};
};
void PrintTo(const LocaleCase& c, std::ostream* os) { *os << c.name; }

class CaseByLocale : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(CaseByLocale, ChangesOnlyTheLettersOfTheCharacterSet) {
  const LocaleCase& c = GetParam();
  HarnessOptions options;
  // For Charset::C neither option is changed, and the harness runs with its defaults.
  options.utf8 = c.charset == Charset::UTF8;
  if (c.charset == Charset::LATIN1) {
    options.locale = latin1_test::latin1_locale();
    // Only the Latin-1 rows are skipped when the locale is not available. The C and UTF-8 rows do
    // not need it.
    if (options.locale.empty()) GTEST_SKIP() << "localedef could not make a Latin-1 locale";
  }
  EditorHarness ed(options);
  EditorHarness::set_text(c.start);
  ed.type(c.keys);
  // The point is compared too, which for the word commands shows where the locale ends a word.
  EXPECT_EQ(EditorHarness::text_with_point(), c.expected);
  EXPECT_EQ(ed.message(), c.message);
}

// The \xE9 is followed by a space, so under UTF-8 it is an incomplete sequence and must come
// through unchanged. Under Latin-1 every byte is looked up alone: upper case turns \xE9 into \xC9,
// and also the lead bytes \xE6 of 日 and \xF0 of the smiley into \xC6 and \xD0. The bytes from \x80
// to \x9F have no case there and stay.
const std::string MIXED = "caf\xE9 " + CAP_E_ACUTE + " " + HAN_DAY + " " + SMILE;
const std::string UPPER_ALL = ESC + " \x05\x18\x15";  // mark, end of line, ^X^U
const std::string LOWER_ALL = ESC + " \x05\x18\x0c";  // ^X^L
const std::string LOWER_WORD = ESC + "l";
// Inserts what &upper or &lower makes of a word, through execute-command-line.
std::string insert_case(const char* function, const std::string& word) {
  // The name after the ampersand picks the function, whose result insert-string puts at the point,
  // and the final return runs the line. The word stands unquoted at the end of the command.
  return ESC + "\x18insert-string &" + function + " " + word + "\r";
}

// clang-format off
const LocaleCase locale_cases[] = {
    {"UpperRegionC", Charset::C, "|" + MIXED, UPPER_ALL, "CAF\xE9 " + CAP_E_ACUTE + " " + HAN_DAY + " " + SMILE + "|"},
    {"UpperRegionLatin1", Charset::LATIN1, "|" + MIXED, UPPER_ALL,
     "CAF\xC9 \xC3\x89 \xC6\x97\xA5 \xD0\x9F\x98\x80|"},
    {"UpperRegionUtf8", Charset::UTF8, "|" + MIXED, UPPER_ALL, "CAF\xE9 " + CAP_E_ACUTE + " " + HAN_DAY + " " + SMILE + "|"},
    {"LowerRegionC", Charset::C, "|" + MIXED, LOWER_ALL, MIXED + "|"},
    {"LowerRegionLatin1", Charset::LATIN1, "|" + MIXED, LOWER_ALL, "caf\xE9 \xE3\x89 \xE6\x97\xA5 \xF0\x9F\x98\x80|"},
    {"LowerRegionUtf8", Charset::UTF8, "|" + MIXED, LOWER_ALL, "caf\xE9 " + E_ACUTE + " " + HAN_DAY + " " + SMILE + "|"},
    // É is no letter under C, and only its first byte is one under Latin-1: the word ends.
    {"LowerWordC", Charset::C, "|CAF" + CAP_E_ACUTE, LOWER_WORD, "caf|" + CAP_E_ACUTE},
    {"LowerWordLatin1", Charset::LATIN1, "|CAF" + CAP_E_ACUTE, LOWER_WORD, "caf\xE3|\x89"},
    {"LowerWordUtf8", Charset::UTF8, "|CAF" + CAP_E_ACUTE, LOWER_WORD, "caf" + E_ACUTE + "|"},
    // next-word stops at the start of the next word: under C a high byte parts two words.
    {"AHighBytePartsWordsUnderC", Charset::C, "|ab\xE9" "cd x", ESC + "f", "ab\xE9|cd x"},
    {"ALatin1LetterIsInTheWord", Charset::LATIN1, "|ab\xE9" "cd x", ESC + "f", "ab\xE9" "cd |x"},
    {"SearchDoesNotFoldUnderC", Charset::C, "|x\xC9", "\x13\xE9" + ESC, "|x\xC9", "Not found"},
    {"SearchFoldsLatin1", Charset::LATIN1, "|x\xC9", "\x13\xE9" + ESC, "x\xC9|", ""},
    {"UpperFunctionC", Charset::C, "|", insert_case("upper", "a\xE9" + E_ACUTE), "A\xE9" + E_ACUTE + "|"},
    {"UpperFunctionLatin1", Charset::LATIN1, "|", insert_case("upper", "a\xE9"), "A\xC9|"},
    {"LowerFunctionUtf8", Charset::UTF8, "|", insert_case("lower", "A" + CAP_E_ACUTE), "a" + E_ACUTE + "|"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Locales, CaseByLocale, ::testing::ValuesIn(locale_cases), CaseName());

}  // namespace
