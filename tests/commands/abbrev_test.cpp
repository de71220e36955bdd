// Abbreviations: expansion while typing in ABBREV mode, the list commands, and the
// insert-abbrevs / define-abbrevs round trip, typed through the real command loop.
#include "commands/abbrev.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "base/globals.h"
#include "support/editor_harness.h"
#include "text/buffer.h"
#include "text/line.h"
#include "text/memory.h"

namespace {

// An ESC byte makes the next key a meta key, so ESC followed by "x", a command name and a return
// runs that command by name.
const std::string ESC = "\x1b";
const std::string COMMAND_LINE = ESC + "\x18";  // M-^X execute-command-line

// The closing return ends the prompt, so the keys of several commands can be joined into one
// string and typed in one go.
std::string command(const std::string& line) { return COMMAND_LINE + line + "\r"; }

// The modes given here replace those of the buffer, so a case that passes 0 runs without ABBREV
// mode.
struct TypingCase {
  const char* name;
  std::string start;  // "|" marks the point
  std::string keys;
  std::string expected;
  int modes = MODE_ABBREV;
  bool quick = false;
};

// GoogleTest finds this by argument-dependent lookup and names a failing case with it instead of
// dumping the bytes of the struct.
void PrintTo(const TypingCase& c, std::ostream* os) { *os << c.name; }

class Typing : public ::testing::TestWithParam<TypingCase> {};

TEST_P(Typing, ExpandsTheFinishedWord) {
  const TypingCase& c = GetParam();
  EditorHarness ed;
  EditorHarness::set_text(c.start);
  curbp->modes = c.modes;
  ab_quick = c.quick ? TRUE : FALSE;
  // Both definitions exist before a key is typed, so a case that expects no expansion tests the
  // typing rules and not a missing entry.
  ASSERT_EQ(ab_insert("teh", "the"), TRUE);
  ASSERT_EQ(ab_insert("hw", "hello world"), TRUE);
  ed.type(c.keys);
  EXPECT_EQ(EditorHarness::text_with_point(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Typing,
    ::testing::Values(
        TypingCase{"AtASpace", "|", "teh ", "the |"},
        TypingCase{"AtPunctuation", "|", "teh.", "the.|"},
        TypingCase{"AtAMotionKey", "|", "teh\x01", "|the"},  // ^A beginning-of-line
        TypingCase{"AtNewline", "|", "teh\r", "the\n|"},
        TypingCase{"IntoSeveralWords", "x |", "hw!", "x hello world!|"},
        TypingCase{"NotInsideALongerWord", "|", "xteh ", "xteh |"},
        TypingCase{"NotAfterTheWordGrewOn", "|", "tehs ", "tehs |"},
        TypingCase{"NotAfterAMotionSplitTheWord", "|", "te\x02\x06h ", "teh |"},  // ^B ^F between
        TypingCase{"NotWithoutAbbrevMode", "|", "teh ", "teh |", 0},
        TypingCase{"QuickAtTheLastLetter", "|", "teh", "the|", MODE_ABBREV, true},
        TypingCase{"QuickThenTypingGoesOn", "|", "tehx ", "thex |", MODE_ABBREV, true},
        // A count of 0 records the letter but inserts nothing: the "b" before the point
        // is not the typed word and stays.
        TypingCase{"NotWhenTheWordIsNotBeforeThePoint", "ab|", ESC + "0h" + "w ", "abw |"},
        TypingCase{"NothingInViewMode", "teh|", "teh ", "teh|", MODE_ABBREV | MODE_VIEW}));

// In VIEW mode the typed word is kept: once the buffer can change, the next word end
// expands it.
// Under UTF-8 a typed word's letters beyond ASCII are whole characters of the word; a
// character that is no letter ends it.
TEST(Abbreviations, NonAsciiWordsExpandUnderUtf8) {
  HarnessOptions options;
  options.utf8 = true;
  EditorHarness ed(options);
  curbp->modes = MODE_ABBREV;
  // The name is four characters in five bytes, since C3 A9 encodes one letter. Treating either
  // byte as a word end would stop the match.
  ASSERT_EQ(ab_insert("caf\xC3\xA9", "coffee house"), TRUE);
  ASSERT_EQ(ab_insert("\xCE\xB1\xCE\xB2", "alpha beta"), TRUE);
  ed.type("caf\xC3\xA9 \xCE\xB1\xCE\xB2.");
  EXPECT_EQ(EditorHarness::text_with_point(), "coffee house alpha beta.|");
  // Only the text starts afresh: the definitions and ABBREV mode from above still apply to the
  // second word.
  EditorHarness::set_text("|");
  ed.type("caf\xC3\xA9\xE2\x80\x94");  // an em dash is no letter: it ends the word
  EXPECT_EQ(EditorHarness::text_with_point(), "coffee house\xE2\x80\x94|");
}

TEST(Abbreviations, TheTypedWordRemainsInViewMode) {
  EditorHarness ed;
  EditorHarness::set_text("teh|");
  curbp->modes = MODE_ABBREV | MODE_VIEW;
  ab_insert("teh", "the");
  // VIEW mode refuses these letters, so the text remains the "teh" from set_text, but they are
  // still recorded as the typed word.
  ed.type("teh");
  EXPECT_EQ(EditorHarness::text_with_point(), "teh|");
  curbp->modes = MODE_ABBREV;
  // The space ends the recorded word. It equals the text before the point, so "teh" is replaced
  // and the space follows it.
  ed.type(" ");
  EXPECT_EQ(EditorHarness::text_with_point(), "the |");
}

TEST(Abbreviations, TheBellRingsAfterAnExpansionWhenAsked) {
  EditorHarness ed;
  curbp->modes = MODE_ABBREV;
  ab_insert("teh", "the");
  // Setting the variable runs through the same typed input, so the single bell counted below also
  // shows that the command itself rang none.
  ed.type(command("set $abbell TRUE") + "teh ");
  EXPECT_EQ(EditorHarness::buffer_text(), "the ");
  EXPECT_EQ(ed.bells(), 1);
}

// The second definition of "a" replaces "one" with "uno", and the count 42 becomes the value of
// "n" without a value argument. The deleted "b" adds nothing to the nested &cat calls, which
// leaves "uno", "three" and "42" joined together.
TEST(Abbreviations, AddRedefineDeleteAndTheFunction) {
  EditorHarness ed;
  ed.type(command("add-abbrev c three") + command("add-abbrev a one") + command("add-abbrev b two") +
          command("add-abbrev a uno") + command("42 add-abbrev n") + command("delete-abbrev b") +
          command("insert-string &cat &abbrev a &cat &abbrev b &cat &abbrev c &abbrev n"));
  EXPECT_EQ(EditorHarness::buffer_text(), "unothree42");
}

TEST(Abbreviations, AddAbbrevAsksForTheValueUnlessGivenACount) {
  EditorHarness ed;
  ed.type(ESC + "xadd-abbrev\r" "teh\r" "the\r");
  EXPECT_STREQ(ab_lookup("teh"), "the");
  // With the count 7 only the name is prompted for, and the count is stored as the text "7".
  ed.type(ESC + "7" + ESC + "xadd-abbrev\r" "seven\r");
  EXPECT_STREQ(ab_lookup("seven"), "7");
  // The name has been accepted by now, so this shows that nothing is stored until the value prompt
  // is answered too.
  ed.type(ESC + "xadd-abbrev\r" "x\r" "\x07");  // ^G at the value
  EXPECT_EQ(ab_lookup("x"), nullptr);
}

// Entries go in unsorted and come out by name. Values start at column 20, one letter plus 19
// blanks for "a", while a 26-letter name runs past that column and its value follows with no blank
// between.
TEST(Abbreviations, DescribeListsThemSortedInAPopUp) {
  EditorHarness ed;
  ab_insert("c", "three");
  ab_insert("a", "one");
  ab_insert("abcdefghijklmnopqrstuvwxyz", "long");
  ab_insert("b", "two");
  ed.type(ESC + "xdescribe-abbrevs\r");
  EXPECT_EQ(ed.row(0).substr(0, 24), "a                   one ") << ed.rows_text();
  EXPECT_EQ(ed.row(1).substr(0, 31), "abcdefghijklmnopqrstuvwxyzlong ");
  EXPECT_EQ(ed.row(2).substr(0, 24), "b                   two ");
  EXPECT_EQ(ed.row(3).substr(0, 26), "c                   three ");
}

// Padding counts display columns and not bytes: the first name takes 4 columns in 5 bytes and gets
// 16 blanks, the second takes 2 columns in 3 bytes and gets 18. Both values then start at column
// 20.
TEST(Abbreviations, DescribeLinesUpValuesByColumnsUnderUtf8) {
  HarnessOptions options;
  options.utf8 = true;
  EditorHarness ed(options);
  ab_insert("caf\xC3\xA9", "coffee house");
  ab_insert("\xE4\xB8\xAD", "middle");
  ed.type(ESC + "xdescribe-abbrevs\r");
  EXPECT_EQ(ed.row(0).substr(0, 27), "caf\xC3\xA9                coffee") << ed.rows_text();
  EXPECT_EQ(ed.row(1).substr(0, 27), "\xE4\xB8\xAD                  middle");
}

TEST(Abbreviations, DescribeOnAnEmptyListShowsAnEmptyPopUp) {
  EditorHarness ed;
  EditorHarness::set_text("text of main");
  ed.type(ESC + "xdescribe-abbrevs\r");
  // The list stays behind in a buffer of its own after the display, flagged invisible.
  Buffer* bp = bfind("Abbreviation list", FALSE, 0);
  ASSERT_NE(bp, nullptr);
  EXPECT_TRUE(bp->flags & BUF_INVISIBLE);
  EXPECT_EQ(ed.row(0).substr(0, 12), "------------") << ed.rows_text();  // the pop-up's closing rule
}

// ab_insert keeps the 40-character value whole and insert-abbrevs writes it whole. The cut to 32
// happens when define-abbrevs reads the lines back.
TEST(Abbreviations, InsertThenDefineGivesTheListBackWithValuesCutTo32) {
  EditorHarness ed;
  const std::string long_value(40, 'v');
  ab_insert("b", "two words");
  ab_insert("a", long_value.c_str());
  ed.type(ESC + "xinsert-abbrevs\r");
  EXPECT_EQ(EditorHarness::buffer_text(), "a\n" + long_value + "\nb\ntwo words");
  // Emptying the list first proves that the definitions found afterwards were read from the
  // buffer.
  kill_abbrevs(FALSE, 1);
  EXPECT_EQ(ab_lookup("a"), nullptr);
  ed.type(ESC + "xdefine-abbrevs\r" "main\r");
  EXPECT_EQ(ab_lookup("a"), long_value.substr(0, 32));
  EXPECT_STREQ(ab_lookup("b"), "two words");
}

// Lines are read in pairs, a name and then its expansion, so the third line "y" defines nothing.
// Answering with an unknown buffer name must not create that buffer.
TEST(Abbreviations, DefineIgnoresALastLineWithoutPartnerAndANoBufferAnswerAborts) {
  EditorHarness ed;
  EditorHarness::set_text("x\nexpansion\ny");
  ed.type(ESC + "xdefine-abbrevs\r" "main\r");
  EXPECT_STREQ(ab_lookup("x"), "expansion");
  EXPECT_EQ(ab_lookup("y"), nullptr);
  ed.type(ESC + "xdefine-abbrevs\r" "nosuchbuffer\r");
  EXPECT_EQ(bfind("nosuchbuffer", FALSE, 0), nullptr);
}

TEST(Abbreviations, InsertAbbrevsIsOneUndoStepAndRefusedInViewMode) {
  EditorHarness ed;
  EditorHarness::set_text("first|\nlast");
  ab_insert("a", "1");
  ab_insert("b", "2");
  ed.type(ESC + "xinsert-abbrevs\r");
  // The pairs go after the last line of the buffer, not at the point, which stays behind "first".
  EXPECT_EQ(EditorHarness::text_with_point(), "first|\nlast\na\n1\nb\n2");
  EXPECT_TRUE(curbp->flags & BUF_CHANGED);
  // A single undo must take back all four inserted lines.
  ed.type("\x1f");  // ^_ undo
  EXPECT_EQ(EditorHarness::buffer_text(), "first\nlast");

  curbp->modes |= MODE_VIEW;
  ed.type(ESC + "xinsert-abbrevs\r");
  EXPECT_EQ(EditorHarness::buffer_text(), "first\nlast");
  EXPECT_EQ(ed.message(), "[Key illegal in VIEW mode]");
}

TEST(Abbreviations, AFailedAllocationKeepsTheOldDefinition) {
  EditorHarness ed;
  ab_insert("teh", "the");
  // A count this high makes repeated attempts within ab_insert fail as well. It is set back to 0
  // before the lookup so that later allocations work again.
  inject_alloc_failures(1000);
  EXPECT_EQ(ab_insert("teh", "then"), FALSE);
  inject_alloc_failures(0);
  EXPECT_STREQ(ab_lookup("teh"), "the");
}

// The name is cut when it is stored but not when it is looked up, so the 40-character form finds
// nothing while its first 32 characters do. Case counts as well: "Teh" does not answer for "teh".
TEST(Abbreviations, NamesAreCutTo32AndLookupIsExact) {
  EditorHarness ed;
  const std::string name(40, 'n');
  ab_insert(name.c_str(), "v");
  EXPECT_EQ(ab_lookup(name.c_str()), nullptr);
  EXPECT_STREQ(ab_lookup(name.substr(0, 32).c_str()), "v");
  ab_insert("Teh", "The");
  EXPECT_EQ(ab_lookup("teh"), nullptr);
}

}  // namespace
