// The message line: the formatter's directives, cutting, the record in $lastmesg, and
// the switches that silence or force it. The editor waits for keys while these run.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

#include "display/message.h"
#include "display_fixture.h"

using namespace display_test;

namespace {

// Writes messages straight from the test and compares the text on the last screen row with the
// copy in lastmesg. Two globals take part: discmd, which silences ordinary writes and erases when
// FALSE, and mpresf, which tells whether a message is present. The last test lets a bound command
// write the message, because it needs a following key to take it away.
struct FormatCase {
  const char* name;
  std::function<void()> write;
  std::string shown;
};

class Formatter : public ::testing::TestWithParam<FormatCase> {};

TEST_P(Formatter, WritesTheMessage) {
  EditorHarness ed;
  // Cleared first, so that the check below shows that this write set it.
  mpresf = FALSE;
  GetParam().write();
  EXPECT_EQ(ed.message(), GetParam().shown);
  EXPECT_EQ(std::string(lastmesg), GetParam().shown);
  EXPECT_TRUE(mpresf);
  EXPECT_EQ(ed.cursor_row(), 23);
}

// %f puts the point before the last two digits, so 5 becomes 0.05. Hexadecimal keeps a minus sign,
// so -26 is -1A and no bit pattern. INT_MIN is included because its negation does not fit an int.
INSTANTIATE_TEST_SUITE_P(
    Directives, Formatter,
    ::testing::Values(
        FormatCase{"PositionLine",
                   [] {
                     // %D reads a long and %d an int, hence the L suffixes; a mismatch would
                     // misread the arguments after it.
                     mlwrite("Line %D/%D Col %d/%d Char %D/%D (%d%%) char = 0x%x", 3L, 10L, 4, 5, 25L, 100L, 25,
                             10);
                   },
                   "Line 3/10 Col 4/5 Char 25/100 (25%) char = 0xA"},
        FormatCase{"StoredPercentShowsOnce", [] { mlwrite("%%Out of memory"); }, "%Out of memory"},
        FormatCase{"Hundredths", [] { mlwrite("%f %f %f", 375, 5, 100); }, "3.75 0.05 1.00"},
        FormatCase{"OctalAndHex", [] { mlwrite("%o %x %x", 8, 255, 0); }, "10 FF 0"},
        FormatCase{"Negatives", [] { mlwrite("%d %D %x", -42, -7L, -26); }, "-42 -7 -1A"},
        FormatCase{"MostNegative", [] { mlwrite("%d", INT_MIN); }, "-2147483648"},
        FormatCase{"LongValue", [] { mlwrite("%D", 1234567890123L); }, "1234567890123"},
        FormatCase{"Text", [] { mlwrite("[Reading %s]", "notes.txt"); }, "[Reading notes.txt]"},
        FormatCase{"UnknownDirectiveIsItself", [] { mlwrite("100%q"); }, "100q"},
        FormatCase{"PercentAtTheEndEndsIt", [] { mlwrite("abc%"); }, "abc"}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST(MessageLine, LongMessageIsCutOnScreenAndInTheRecord) {
  EditorHarness ed;
  std::string text;
  for (int i = 0; i < 200; ++i) text += static_cast<char>('a' + i % 26);
  mlwrite("%s", text.c_str());
  // Two limits apply: of 200 characters the row takes 79 and the record 127.
  EXPECT_EQ(ed.message(), text.substr(0, 79));
  EXPECT_EQ(ed.row(23)[79], ' ');  // the last column stays unwritten
  EXPECT_EQ(std::string(lastmesg), text.substr(0, 127));
}

TEST(MessageLine, BackspaceTakesBackTheRecordedCharacter) {
  EditorHarness ed;
  mlwrite("ab\bc");
  EXPECT_EQ(std::string(lastmesg), "ac");
  // Backspaces at the start of the record must not step back before it.
  mlwrite("\b\bx");
  EXPECT_EQ(std::string(lastmesg), "x");
}

TEST(MessageLine, SilencedWritesNothingButForcedMessagesShow) {
  EditorHarness ed;
  mlwrite("before");
  // Cleared although a message is on the screen, so that a silenced write that set it would be
  // noticed.
  mpresf = FALSE;
  discmd = FALSE;
  mlwrite("hidden");
  EXPECT_EQ(ed.message(), "before");
  EXPECT_FALSE(mpresf);
  mlerase();
  EXPECT_EQ(ed.message(), "before");

  mlforce("forced");
  EXPECT_EQ(ed.message(), "forced");
  // Forcing works around discmd for one call and must leave it FALSE.
  EXPECT_FALSE(discmd);
  mlferase();
  EXPECT_EQ(ed.message(), "");
  EXPECT_FALSE(discmd);
}

TEST(MessageLine, AbortTextsShowTheirStoredPercentOnce) {
  EditorHarness ed;
  discmd = FALSE;
  mlabort("%%Out of memory");
  EXPECT_EQ(ed.message(), "%Out of memory");
  mlabort("50%d done");  // no argument to read: shown as it is
  EXPECT_EQ(ed.message(), "50%d done");
  mlforce("%%kept");  // forced text is shown literally
  EXPECT_EQ(ed.message(), "%%kept");
  EXPECT_FALSE(discmd);
}

TEST(MessageLine, WithoutEraseToEndOfLineTheLineIsBlankedWithSpaces) {
  HarnessOptions options;
  options.eol = false;
  EditorHarness ed(options);
  mlwrite("a much longer message");
  // The old text has 21 characters and the new one 5, so 16 must be overwritten with spaces.
  mlwrite("short");
  EXPECT_EQ(ed.message(), "short");
  EXPECT_EQ(ed.sent_erase_eols(), 0);
  mlerase();
  EXPECT_EQ(ed.message(), "");
  EXPECT_EQ(ed.cursor_row(), 23);
  // Writing the blanks moves the cursor along, so it has to be brought back to the start.
  EXPECT_EQ(ed.cursor_col(), 0);
  EXPECT_FALSE(mpresf);
}

TEST(MessageLine, IsErasedAfterTheNextKey) {
  EditorHarness ed;
  bind(TEST_CODE, [](int, int) {
    mlwrite("[Done]");
    return TRUE;
  });
  ed.type(TEST_KEY);
  EXPECT_EQ(ed.message(), "[Done]");
  ed.type("x");
  EXPECT_EQ(ed.message(), "");
}

}  // namespace
