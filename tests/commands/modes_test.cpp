// Modes and colours through the mode prompt, the buffer-position report and the message
// commands, typed through the real command loop.
#include "commands/modes.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "base/globals.h"
#include "dispatch/bindings.h"
#include "support/editor_harness.h"
#include "text/line.h"
#include "text/window.h"

namespace {

const std::string ESC = "\x1b";

// The default keys of these commands, bound for the test.
void bind(int code, CommandFunction fn) { EditorHarness::bind(code, fn); }

// The codes must agree with the key strings below: Return is ^M, so ^X Return arrives as KEY_CTLX
// | KEY_CTRL | 'M', and the small m typed after ^X or ESC is looked up as a capital.
void bind_mode_commands() {
  bind(KEY_CTLX | 'M', setmod);
  bind(KEY_CTLX | KEY_CTRL | 'M', delmode);
  bind(KEY_META | 'M', setgmode);
  bind(KEY_META | KEY_CTRL | 'M', delgmode);
  bind(KEY_CTLX | '=', showcpos);
}

const std::string ADD_MODE = "\x18m";
const std::string DELETE_MODE = "\x18\x0d";
const std::string ADD_GLOBAL = ESC + "m";
const std::string DELETE_GLOBAL = ESC + "\x0d";

// One typed answer and the whole state expected after it. The mode fields hold MODE_ bits, and the
// colours are indexes into the colour table, such as 1 for red and 13 for light magenta.
struct ModeCase {
  const char* name;
  std::string keys;  // the command key, the answer and Return
  int modes, gmode;  // before
  int expected_modes, expected_gmode;
  int fore, back;    // the current window's colours after
  int gfore, gback;  // the global colours after
  std::string message;
};

// Failures name the case instead of dumping its bytes.
void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

class ModePrompt : public ::testing::TestWithParam<ModeCase> {};

// Every case checks the buffer's modes, the global modes and both pairs of colours, so a command
// that also changed the other level would fail. The case of a colour's first letter picks the
// target: "Red" sets the foreground to 1, "red" the background. MODE_OVER and MODE_REP exclude
// each other, so adding REP to OVER and WRAP leaves REP and WRAP.
TEST_P(ModePrompt, SetsTheModeOrColourNamed) {
  const ModeCase& c = GetParam();
  EditorHarness ed;
  bind_mode_commands();
  curbp->modes = c.modes;
  gmode = c.gmode;
  ed.type(c.keys);
  EXPECT_EQ(curbp->modes, c.expected_modes);
  EXPECT_EQ(gmode, c.expected_gmode);
  EXPECT_EQ(curwp->fore_color, c.fore);
  EXPECT_EQ(curwp->back_color, c.back);
  EXPECT_EQ(gfcolor, c.gfore);
  EXPECT_EQ(gbcolor, c.gback);
  EXPECT_EQ(ed.message(), c.message);
}

// The colours start as foreground 7 and background 0.
INSTANTIATE_TEST_SUITE_P(
    Answers, ModePrompt,
    ::testing::Values(
        ModeCase{"WrapInSmallLetters", ADD_MODE + "wrap\r", 0, 0, MODE_WRAP, 0, 7, 0, 7, 0, ""},
        ModeCase{"CapitalRedIsTheForeground", ADD_MODE + "Red\r", 0, 0, 0, 0, 1, 0, 7, 0, ""},
        ModeCase{"SmallRedIsTheBackground", ADD_MODE + "red\r", 0, 0, 0, 0, 7, 1, 7, 0, ""},
        ModeCase{"DeleteModeWithAColourSetsIt", DELETE_MODE + "Lmagenta\r", 0, 0, 0, 0, 13, 0, 7, 0, ""},
        ModeCase{"GreyAndGrayAreDistinct", ADD_MODE + "gray\r", 0, 0, 0, 0, 7, 8, 7, 0, ""},
        ModeCase{"BlueThroughDeleteGlobalMode", DELETE_GLOBAL + "Blue\r", 0, 0, 0, 0, 7, 0, 4, 0, ""},
        ModeCase{"SmallGlobalColourIsTheBackground", ADD_GLOBAL + "white\r", 0, 0, 0, 0, 7, 0, 7, 15, ""},
        ModeCase{"OverClearsRep", ADD_MODE + "over\r", MODE_REP, 0, MODE_OVER, 0, 7, 0, 7, 0, ""},
        ModeCase{"RepClearsOver", ADD_MODE + "REP\r", MODE_OVER | MODE_WRAP, 0, MODE_REP | MODE_WRAP, 0, 7, 0, 7, 0, ""},
        ModeCase{"GlobalOverClearsRep", ADD_GLOBAL + "Over\r", 0, MODE_REP, 0, MODE_OVER, 7, 0, 7, 0, ""},
        ModeCase{"DeleteModeClearsOnlyThatBit", DELETE_MODE + "cmode\r", MODE_CMODE | MODE_ABBREV, MODE_CMODE,
                 MODE_ABBREV, MODE_CMODE, 7, 0, 7, 0, ""},
        ModeCase{"DeleteGlobalMode", DELETE_GLOBAL + "exact\r", MODE_EXACT, MODE_EXACT | MODE_MAGIC, MODE_EXACT,
                 MODE_MAGIC, 7, 0, 7, 0, ""},
        ModeCase{"NameFollowedByABlank", ADD_MODE + "wrap \r", 0, 0, 0, 0, 7, 0, 7, 0, "No such mode!"},
        ModeCase{"UnknownName", ADD_GLOBAL + "purple\r", 0, 0, 0, 0, 7, 0, 7, 0, "No such mode!"},
        ModeCase{"AbortedChangesNothing", ADD_MODE + "wrap\x07", 0, 0, 0, 0, 7, 0, 7, 0, "[Aborted]"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(ModePrompt, PromptsNameTheFormAndTheDirection) {
  EditorHarness ed;
  bind_mode_commands();
  const std::pair<std::string, std::string> prompts[] = {{ADD_MODE, "Mode to add:"},
                                                         {DELETE_MODE, "Mode to delete:"},
                                                         {ADD_GLOBAL, "Global mode to add:"},
                                                         {DELETE_GLOBAL, "Global mode to delete:"}};
  for (const auto& [keys, prompt] : prompts) {
    ed.type(keys);
    EXPECT_EQ(ed.message(), prompt);
    // ^G gives up the open prompt; without it the next command's keys would be taken as the
    // answer.
    ed.type("\x07");
  }
}

TEST(ModePrompt, BufferModeShowsOnTheModeLine) {
  EditorHarness ed;
  bind_mode_commands();
  ed.type(ADD_MODE + "wrap\r");
  // The command doesn't redraw the mode line by name here; the test reads it from the screen,
  // where row 22 holds it at the harness's default size.
  EXPECT_NE(ed.row(22).find("(WRAP)"), std::string::npos) << ed.rows_text();
}

// The lookup wants the whole name in capitals and gives its index, or -1 for a prefix such as BLU
// or an empty name. GREY and GRAY are two entries, 7 and 8.
TEST(Colours, TableAndLookup) {
  EXPECT_EQ(lookup_color("BLACK"), 0);
  EXPECT_EQ(lookup_color("GREY"), 7);
  EXPECT_EQ(lookup_color("GRAY"), 8);
  EXPECT_EQ(lookup_color("WHITE"), 15);
  EXPECT_EQ(lookup_color("white"), -1);  // the caller upper-cases
  EXPECT_EQ(lookup_color("BLU"), -1);
  EXPECT_EQ(lookup_color(""), -1);
}

// Each line has nine characters and counts as ten with its end, so line starts fall on multiples
// of ten: ten lines make 100, and the third line begins at character 20, or 20%. The first letter
// differs from line to line, which shows in the reported character code.
std::string nine_character_lines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += (i ? "\n" : "") + std::string(1, static_cast<char>('a' + i)) + "bcdefghi";
  return text;
}

struct PositionCase {
  const char* name;
  std::string text;
  bool at_end;
  std::string message;
};

void PrintTo(const PositionCase& c, std::ostream* os) { *os << c.name; }

class BufferPosition : public ::testing::TestWithParam<PositionCase> {};

TEST_P(BufferPosition, ReportsLineColumnAndCharacter) {
  EditorHarness ed;
  bind_mode_commands();
  EditorHarness::set_text(GetParam().text);
  // The position after the last line is the buffer's header line at offset 0. It is set directly,
  // because a "|" in the text marks a place within the lines.
  if (GetParam().at_end) {
    curwp->point_line = curbp->header;
    curwp->point_offset = 0;
  }
  ed.type("\x18=");
  EXPECT_EQ(ed.message(), GetParam().message);
}

// The line end counts as a character and the end of the buffer as a line. In "a\tb|\nc" the total
// is 4 + 2 = 6 characters, the point stands after 3 of them, which is 50%, and the two lines are
// reported as 3. The column is 9, since the tab runs to 8 and b adds one. A line end is reported
// as 0xD.
INSTANTIATE_TEST_SUITE_P(
    Cases, BufferPosition,
    ::testing::Values(
        PositionCase{"StartOfTheThirdLine", "abcdefghi\nbbcdefghi\n|" + nine_character_lines(10).substr(20), false,
                     "Line 3/11 Col 0/9 Char 20/100 (20%) char = 0x63"},
        PositionCase{"EndOfTheBuffer", nine_character_lines(10), true,
                     "Line 11/11 Col 0/0 Char 100/100 (100%) char = 0xD"},
        PositionCase{"EndOfALineIsACarriageReturn", "a\tb|\nc", false, "Line 1/3 Col 9/9 Char 3/6 (50%) char = 0xD"},
        PositionCase{"HighByte", "|\xe9", false, "Line 1/2 Col 0/1 Char 0/2 (0%) char = 0xE9"},
        PositionCase{"OneEmptyLine", "", true, "Line 2/2 Col 0/0 Char 1/1 (100%) char = 0xD"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// An empty text still has one empty line, so that line is freed to bring the total to 0. The
// percentage must then be 0 rather than a division by zero.
TEST(BufferPosition, BufferWithoutLinesIsZeroPercent) {
  EditorHarness ed;
  EditorHarness::set_text("");
  lfree(curbp->first());
  ASSERT_EQ(showcpos(FALSE, 1), TRUE);
  EXPECT_EQ(ed.message(), "Line 1/1 Col 0/0 Char 0/0 (0%) char = 0xD");
}

TEST(Messages, WriteMessageAndClearTheLine) {
  EditorHarness ed;
  bind(KEY_CTLX | '9', writemsg);
  ed.type("\x18" "9");
  EXPECT_EQ(ed.message(), "Message to write:");
  // The percent sign shows that the answer is displayed as text and not used as a format string.
  ed.type("50% done\r");
  EXPECT_EQ(ed.message(), "50% done");
  EXPECT_EQ(clrmes(FALSE, 1), TRUE);
  EXPECT_EQ(ed.message(), "");
}

}  // namespace
