// The records the primitives leave on the current buffer's undo list.
#include "text/undo.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "command_keys.h"
#include "support/case_name.h"
#include "commands/buffercmds.h"
#include "commands/textentry.h"
#include "base/globals.h"
#include "text/buffer.h"
#include "text/memory.h"
#include "text_fixture.h"

namespace {

// Calls the primitives directly instead of typing keys, so the only boundaries on the list are
// those a test puts there. The records belong to the current buffer and are linked newest first:
// newest() is the head and next leads to older ones.
class UndoRecords : public ::testing::Test {
 protected:
  EditorHarness ed;
  static UndoRecord* newest() { return curbp->undo_list; }
};

// The second boundary is dropped because the newest record is one already. The three insertions
// follow each other without a gap, so they grow one record even across the line break.
TEST_F(UndoRecords, InsertionsMergeAndCommandBoundariesDoNotRepeat) {
  EditorHarness::set_text("ab\n|cd");
  undo_insert(UNDO_CMND, 0, 0);
  undo_insert(UNDO_CMND, 0, 0);
  ASSERT_EQ(linsert(2, 'x'), TRUE);
  ASSERT_EQ(lnewline(), TRUE);
  ASSERT_EQ(linsert(1, 'y'), TRUE);
  // One boundary and one merged insertion record.
  ASSERT_EQ(curbp->undo_count, 2);
  EXPECT_EQ(newest()->kind, UNDO_INSC);
  // Two x, the line break and one y: a break counts as one character like any other.
  EXPECT_EQ(newest()->count, 4);
  EXPECT_EQ(newest()->line, 2);  // where the first insertion happened
  EXPECT_EQ(newest()->offset, 0);
  EXPECT_EQ(newest()->data[0], 'x');
  EXPECT_EQ(newest()->next->kind, UNDO_CMND);
}

// The line holds a zero byte and \xFF, so a record that treated its data as a C string would lose
// everything after the b. The literal is split after \xFF because the hex escape would otherwise
// take in the letters d, e and f.
TEST_F(UndoRecords, DeletedTextIsKeptWholeAtItsStart) {
  std::string line("ab\0c\xFF" "def", 8);
  EditorHarness::set_text("first\n" + line);
  curwp->point_line = text_test::line_no(1);
  curwp->point_offset = 7;
  // From offset 7 back over six characters, this removes offsets 1 to 6 and leaves "af". The
  // record names the start of the gap, offset 1, and holds the text in reading order even though
  // the deletion ran backwards.
  ASSERT_EQ(ldelete(-6, FALSE), TRUE);
  ASSERT_NE(newest(), nullptr);
  EXPECT_EQ(newest()->kind, UNDO_DSTR);
  EXPECT_EQ(newest()->count, 6);
  EXPECT_EQ(newest()->line, 2);
  EXPECT_EQ(newest()->offset, 1);
  // Seven bytes are compared for a count of six: the data carries a closing zero that the count
  // leaves out.
  EXPECT_EQ(std::string(newest()->data, 7), std::string("b\0c\xFF" "de\0", 7));
  EXPECT_EQ(curwp->point_offset, 1);

  // The point stands before the f of "af", so the request for two characters reaches past the end
  // of the line.
  ASSERT_EQ(ldelete(2, FALSE), TRUE);
  EXPECT_EQ(newest()->kind, UNDO_DSTR);
  EXPECT_EQ(std::string(newest()->data), "f");  // one chunk per line: the rest is gone
  EXPECT_EQ(newest()->count, 1);
}

// Each switch is tried with a different primitive: an insertion with undoflag off, then a deletion
// with undoing set. Both are put back before the checks, and neither change may leave a record or
// raise the count.
TEST_F(UndoRecords, NothingIsRecordedWhileOffOrUndoing) {
  EditorHarness::set_text("ab|");
  undoflag = FALSE;
  linsert(1, 'x');
  undoflag = TRUE;
  undoing = TRUE;
  ldelete(-1, FALSE);
  undoing = FALSE;
  EXPECT_EQ(curbp->undo_count, 0);
  EXPECT_EQ(newest(), nullptr);
}

TEST_F(UndoRecords, AReplayWithoutMemoryDoesNotGiveAwayItsOwnRecord) {
  EditorHarness::set_text("ab|\ncd");
  ASSERT_EQ(ldelnewline(), TRUE);  // the only record: the join
  ASSERT_EQ(curbp->undo_count, 1);
  curbp->last_access = ++access_time;  // its records may be given back
  // The split records how to redo it, then needs a line; the heap refuses it, and again
  // once that record has been given back.
  inject_alloc_failures(2, 1);
  EXPECT_EQ(undo_op(), FALSE);
  inject_alloc_failures(0);
  EXPECT_EQ(curbp->undo_list, nullptr);
  EXPECT_EQ(curbp->undo_count, 0);
  EXPECT_EQ(curbp->redo_list, nullptr);  // nothing to redo of a split that never happened
  EXPECT_EQ(EditorHarness::buffer_text(), "abcd");
}

// undo_zot() clears the list of the one buffer it is given, while undo_dump() also reaches buffers
// that are not current. The second buffer needs a record of its own to tell the two apart.
TEST_F(UndoRecords, ClearingLists) {
  EditorHarness::set_text("ab|");
  linsert(1, 'x');
  Buffer* other = bfind("other", TRUE, 0);
  Buffer* was = curbp;
  swbuffer(other);
  linsert(1, 'y');
  swbuffer(was);
  undo_zot(curbp);
  EXPECT_EQ(curbp->undo_count, 0);
  EXPECT_GT(other->undo_count, 0);
  undo_dump();
  EXPECT_EQ(other->undo_count, 0);
  EXPECT_EQ(other->undo_list, nullptr);
}

}  // namespace

// The undo commands through the real command loop, which writes the command boundaries.
namespace {

using namespace keys;
using text_test::ring_sound;

// The harness is a member and so is constructed before SetUp() runs; the default keys are bound in
// an editor that has already booted.
class UndoKeys : public ::testing::Test {
 protected:
  void SetUp() override { bind_defaults(); }
  EditorHarness ed;
};

TEST_F(UndoKeys, ARunOfTypingIsOneStepAndAMotionEndsIt) {
  // The typing run ends at the next bound command's boundary; running the command hook
  // must not make a boundary of its own.
  cmdhook = KeyBinding{0, BIND_NONE, {nullptr}};
  EditorHarness::set_text("|");
  // The UNDO key writes a boundary above the typed run, then takes that boundary and the whole
  // run, so three characters go in one step.
  ed.type("abc" + UNDO);
  EXPECT_EQ(EditorHarness::text_with_point(), "|");
  ed.type("ab\x01xy");  // ^A between the two runs
  EXPECT_EQ(EditorHarness::buffer_text(), "xyab");
  ed.type(UNDO);
  EXPECT_EQ(EditorHarness::buffer_text(), "ab");
  ed.type(UNDO);
  EXPECT_EQ(EditorHarness::buffer_text(), "");
}

TEST_F(UndoKeys, KillToEndOfLineComesBackWithThePoint) {
  EditorHarness::set_text("one |two\nthree");
  ed.type(KILL_LINE);
  EXPECT_EQ(EditorHarness::text_with_point(), "one |\nthree");
  ed.type(UNDO);
  EXPECT_EQ(EditorHarness::text_with_point(), "one |two\nthree");
}

TEST_F(UndoKeys, AJoinSplitsAgainAtTheSamePlace) {
  EditorHarness::set_text("ab|\ncd\nef");
  ed.type("\x04");  // ^D at the end of the line
  EXPECT_EQ(EditorHarness::buffer_text(), "abcd\nef");
  ed.type(UNDO);
  EXPECT_EQ(ring_text(), "ab\ncd\nef\n");
}

TEST_F(UndoKeys, CaseRegionUpperIsUndoneExactly) {
  EditorHarness::set_text("|aBc dE\nfG");
  mark_at(2, 0);
  ed.type(UPPER_REGION);
  EXPECT_EQ(EditorHarness::buffer_text(), "ABC DE\nFG");
  ed.type(UNDO);
  EXPECT_EQ(EditorHarness::buffer_text(), "aBc dE\nfG");
}

TEST_F(UndoKeys, AnArgumentUndoesThatManyCommands) {
  EditorHarness::set_text("|l1\nl2\nl3\nl4");
  // Each ^N writes a boundary, and the kill after it adds no second one. The motions therefore
  // cost no undo steps of their own, and each step takes back exactly one kill.
  ed.type(KILL_LINE + "\x0e" + KILL_LINE + "\x0e" + KILL_LINE + "\x0e" + KILL_LINE);
  EXPECT_EQ(ring_text(), "\n\n\n\n");
  ed.type(ESC + "3" + UNDO);  // the newest three
  EXPECT_EQ(ring_text(), "\nl2\nl3\nl4\n");
  ed.type(ESC + "0" + UNDO);  // refused
  EXPECT_EQ(ring_text(), "\nl2\nl3\nl4\n");
  ed.type(ESC + "9" + UNDO);  // stops when the list is empty
  EXPECT_EQ(ring_text(), "l1\nl2\nl3\nl4\n");
}

struct RedoCase {
  const char* name;
  std::string start;  // "|" marks the point
  std::string keys;
  std::string expected;  // with the point
  std::string message;
};
void PrintTo(const RedoCase& c, std::ostream* os) { *os << c.name; }

class Redo : public ::testing::TestWithParam<RedoCase> {};

const std::string KILL3 = KILL_LINE + "\x0e" + KILL_LINE + "\x0e" + KILL_LINE;

TEST_P(Redo, RetakesWhatUndoTookBack) {
  const RedoCase& c = GetParam();
  EditorHarness ed;
  bind_defaults();
  EditorHarness::set_text(c.start);
  ed.type(c.keys);
  EXPECT_EQ(EditorHarness::text_with_point(), c.expected);
  EXPECT_EQ(ed.message(), c.message);
  EXPECT_TRUE(ring_sound());
}

INSTANTIATE_TEST_SUITE_P(
    Keys, Redo,
    ::testing::Values(
        RedoCase{"TypingComesBack", "a|b", "xyz" + UNDO + REDO, "axyz|b", ""},
        RedoCase{"UndosAreRedoneInOrder", "|l1\nl2\nl3", KILL3 + UNDO + UNDO + UNDO + REDO + REDO,
                 "\n|\nl3", ""},
        RedoCase{"ACountRedoesThatMany", "|l1\nl2\nl3", KILL3 + ESC + "3" + UNDO + ESC + "2" + REDO, "\n|\nl3", ""},
        RedoCase{"ACountStopsWhenAllIsRedone", "|l1\nl2", KILL_LINE + UNDO + ESC + "5" + REDO, "|\nl2", ""},
        RedoCase{"AMotionKeepsWhatCanBeRedone", "|ab\ncd", KILL_LINE + UNDO + "\x0e\x05" + REDO, "|\ncd", ""},
        RedoCase{"ANewChangeEndsIt", "|ab", KILL_LINE + UNDO + "x" + REDO, "x|ab", "[Nothing to redo]"},
        RedoCase{"NothingUndone", "ab|", REDO, "ab|", "[Nothing to redo]"},
        RedoCase{"NothingToUndo", "ab|", UNDO, "ab|", "[Nothing to undo]"},
        RedoCase{"AllUndoneAlready", "|ab", "x" + UNDO + UNDO, "|ab", "[Nothing to undo]"},
        RedoCase{"AJoinAndItsSplit", "ab|\ncd", "\x04" + UNDO + REDO + UNDO + REDO, "ab|cd", ""},
        // A search changes no text, failing or not: what can be redone stays.
        RedoCase{"AfterAFailingSearch", "|ab", "xy" + UNDO + "\x18sq\x07" + REDO, "xy|ab", ""},
        RedoCase{"AfterAFailingSearchTakenBack", "|ab", "xy" + UNDO + "\x18sbq\x7f\x7f" + ESC + REDO, "xy|ab", ""},
        RedoCase{"AfterAFoundSearch", "|ab", "xy" + UNDO + "\x18sb" + ESC + REDO, "xy|ab", ""}),
    CaseName());

// The changed flag follows the text through undo and redo: clear wherever the text is
// that of its file as last read or saved.
struct FlagCase {
  const char* name;
  std::string keys;  // typed into "one\ntwo" as read from its file, the point at its start
  bool changed;
};
void PrintTo(const FlagCase& c, std::ostream* os) { *os << c.name; }

class ChangedFlag : public ::testing::TestWithParam<FlagCase> {};

TEST_P(ChangedFlag, FollowsTheText) {
  const FlagCase& c = GetParam();
  std::string path = temp_file(std::string("flag-") + c.name, "one\ntwo\n");
  EditorHarness ed(HarnessOptions{.args = {path}});
  bind_defaults();
  ed.type(c.keys);
  EXPECT_EQ((curbp->flags & BUF_CHANGED) != 0, c.changed) << EditorHarness::buffer_text();
  EXPECT_EQ(ed.row(22).rfind(c.changed ? "=*" : "==", 0), 0u) << ed.row(22);  // the mode line's star
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ChangedFlag,
    ::testing::Values(
        FlagCase{"Typed", "x", true},
        FlagCase{"TypedAndUndone", "x" + UNDO, false},
        FlagCase{"UndoneAndRedone", "x" + UNDO + REDO, true},
        FlagCase{"UndoneRedoneUndone", "x" + UNDO + REDO + UNDO, false},
        FlagCase{"AMotionAfterTheUndo", "x" + UNDO + "\x0e\x05", false},
        FlagCase{"TwoCommandsOneUndone", KILL_LINE + "\x0e" + KILL_LINE + UNDO, true},
        FlagCase{"TwoCommandsBothUndone", KILL_LINE + "\x0e" + KILL_LINE + UNDO + UNDO, false},
        FlagCase{"BackToTheSave", "x" + SAVE + "y" + UNDO, false},
        FlagCase{"PastTheSave", "x" + SAVE + "y" + UNDO + UNDO, true},
        FlagCase{"RedoneToTheSave", "x" + SAVE + UNDO + REDO, false},
        FlagCase{"SavedThenUndoneAtOnce", "x" + SAVE + UNDO, true},
        // A new change after undoing past the save leaves no way back to the saved text.
        FlagCase{"ANewChangeOffTheSavedPath", "x" + SAVE + UNDO + "z" + UNDO, true},
        // Undone back to the saved text, a new change still starts from it.
        FlagCase{"ANewChangeAtTheReadText", "x" + UNDO + "z" + UNDO, false},
        FlagCase{"ANewChangeAtTheSavedText", "x" + SAVE + "y" + UNDO + "z" + UNDO, false},
        FlagCase{"ANewChangeAfterARedo", "x" + UNDO + REDO + UNDO + "z" + UNDO, false},
        FlagCase{"ANewChangeAtTheSavedTextKept", "x" + UNDO + "z", true}),
    CaseName());

// An undo back to the file's text leaves nothing to ask about at the exit.
TEST(ChangedFlagExit, NoQuestionForTheTextOfTheFile) {
  std::string path = temp_file("flag-exit", "one\n");
  EditorHarness ed(HarnessOptions{.args = {path}});
  ed.type("abc" + UNDO + CX + "\x03");  // ^X^C
  EXPECT_TRUE(ed.exited()) << ed.message();
}

// A new file name is not the file whose text was saved.
TEST(ChangedFlagRename, ANewFileNameForgetsTheSavedText) {
  std::string path = temp_file("flag-rename", "one\n");
  EditorHarness ed(HarnessOptions{.args = {path}});
  ed.type("x" + CX + "nother.txt\r" + UNDO);
  EXPECT_TRUE(curbp->flags & BUF_CHANGED);
}

TEST_F(UndoKeys, NothingIsKeptWhileOffAndTheListStartsEmpty) {
  EditorHarness::set_text("|");
  undoflag = FALSE;
  ed.type("abc" + KILL_LINE);
  EXPECT_EQ(curbp->undo_count, 0);
  EXPECT_EQ(undo_op(), FALSE);
  ed.type(UNDO);
  EXPECT_EQ(ring_text(), "abc\n");
  undoflag = TRUE;  // what setting $undoflag does
  undo_dump();
  // The three characters typed while recording was off have no record, so this undo removes the d
  // alone and the next one finds nothing to do.
  ed.type("d" + UNDO);
  EXPECT_EQ(ring_text(), "abc\n");
  ed.type(UNDO);
  EXPECT_EQ(ring_text(), "abc\n");
}

// The x typed before the list was emptied must survive the undo, since its record is gone.
TEST_F(UndoKeys, DeleteUndosEmptiesTheList) {
  EditorHarness::set_text("|ab");
  ed.type("x" + ESC + "\x15");  // M-^U
  EXPECT_LE(curbp->undo_count, 1);  // at most the boundary before the next key
  ed.type(UNDO);
  EXPECT_EQ(ring_text(), "xab\n");
}

TEST_F(UndoKeys, ViewModeStopsTheUndoAndTheRecordIsGone) {
  EditorHarness::set_text("|ab");
  ed.type(KILL_LINE);
  curbp->modes |= MODE_VIEW;
  ed.type(UNDO);
  EXPECT_EQ(ed.message(), "[Key illegal in VIEW mode]");
  // With VIEW mode off again nothing blocks an undo, so text that stays empty shows that the
  // refused attempt had already consumed the record.
  curbp->modes &= ~MODE_VIEW;
  ed.type(UNDO);
  EXPECT_EQ(ring_text(), "\n");  // the deleted text's record was used up
}

// VIEW mode refuses the change, so the flag stays as the user set it, also when the
// refused record carried the saved mark.
TEST_F(UndoKeys, ARefusedUndoInViewModeLeavesTheFlag) {
  EditorHarness::set_text("|ab");
  ed.type("5\n" + ESC + "~");  // typed, then marked unchanged
  ASSERT_FALSE(curbp->flags & BUF_CHANGED);
  curbp->modes |= MODE_VIEW;
  ed.type(UNDO);
  EXPECT_EQ(ed.message(), "[Key illegal in VIEW mode]");
  EXPECT_FALSE(curbp->flags & BUF_CHANGED);
  curbp->modes &= ~MODE_VIEW;
}

// Each line of the undo list as its columns are laid out.
std::string listed(long number, int line, const char* pos, const char* count, const char* rest) {
  // Both numbers are right-aligned in seven columns, so 16 characters are enough for the small
  // values used here. Callers pad the position to six columns and the count to three themselves.
  char head[32];
  std::snprintf(head, sizeof head, "%7ld %7d/", number, line);
  return std::string(head) + pos + " " + count + " " + rest;
}

// Rows run from the newest record to the oldest, with numbers counting down to 1. Long data is
// cut: of the 25 deleted letters the row shows the first 19, a to s, and a plus sign.
TEST_F(UndoKeys, ListUndosLayout) {
  std::string text25 = "abcdefghijklmnopqrstuvwxy";
  EditorHarness::set_text("|" + text25 + "\nvwxyz\nq");
  ldelete(25, FALSE);
  curwp->point_line = text_test::line_no(1);
  ldelete(5, FALSE);
  curwp->point_line = text_test::line_no(2);
  curwp->point_offset = 1;
  lnewline();
  linsert(2, 'z');
  undo_insert(UNDO_CPOS, 0, 0);
  undo_insert(UNDO_REPC, 1, 0xFF);
  undo_insert(UNDO_CMND, 0, 0);
  ASSERT_EQ(undolist(), TRUE);
  std::string expected[] = {
      "           Line/Pos  REP   Type  Data",
      "           --------  ---   ----  ----",
      listed(6, 4, "2     ", "0  ", "CMND  "),
      listed(5, 4, "2     ", "1  ", "REPC  \xff"),
      listed(4, 4, "2     ", "0  ", "CPOS  "),
      listed(3, 3, "1     ", "3  ", "INSC  ^M"),
      listed(2, 2, "0     ", "5  ", "DSTR  \"vwxyz\""),
      listed(1, 1, "0     ", "25 ", "DSTR  \"abcdefghijklmnopqrs+\""),
  };
  Line* lp = ulistp->first();
  for (const std::string& want : expected) {
    ASSERT_NE(lp, ulistp->header);
    EXPECT_EQ(text_test::text_of(lp), want);
    lp = lp->next;
  }
  // Reaching the header here proves that the list has no rows beyond the expected ones.
  EXPECT_EQ(lp, ulistp->header);
  ed.type(LIST_UNDOS);
  EXPECT_NE(ed.rows_text().find("Line/Pos  REP   Type  Data"), std::string::npos) << ed.rows_text();
}

// Undo puts a killed region back piece by piece, each in front of the last: one run to
// redo, not a record for every line.
TEST_F(UndoKeys, PuttingBackAKillLeavesOneInsertionToRedo) {
  EditorHarness::set_text("x|one\ntwo\nthree\nfour");
  ed.type(ESC + "3" + KILL_LINE + UNDO);
  ASSERT_EQ(EditorHarness::buffer_text(), "xone\ntwo\nthree\nfour");
  ASSERT_NE(curbp->redo_list, nullptr);
  EXPECT_EQ(curbp->redo_list->kind, UNDO_INSC);
  EXPECT_EQ(curbp->redo_list->count, 14);
  EXPECT_EQ(curbp->redo_count, 2);  // and the group's boundary
  ed.type(REDO);
  EXPECT_EQ(EditorHarness::text_with_point(), "x|four");
}

// Records to redo come from the same arenas and go back with the undo records when the
// heap runs out: the undo records first, then those to redo, oldest first.
TEST_F(UndoKeys, RecordsToRedoAreGivenBackToo) {
  EditorHarness::set_text("|ab");
  ed.type("xy" + ESC + "b" + "z" + UNDO);
  ASSERT_NE(curbp->undo_list, nullptr);
  ASSERT_NE(curbp->redo_list, nullptr);
  int before = curbp->undo_count + curbp->redo_count;
  curbp->last_access = ++access_time;
  inject_alloc_failures(1);
  void* block = room(8);
  inject_alloc_failures(0);
  release(block);
  EXPECT_EQ(curbp->undo_count + curbp->redo_count, before - 1);
  while (curbp->undo_list != nullptr) ASSERT_TRUE(undo_forget_oldest(curbp));
  while (undo_forget_oldest(curbp)) {
  }
  EXPECT_EQ(curbp->redo_list, nullptr);
  EXPECT_EQ(curbp->redo_count, 0);
  ed.type(REDO);
  EXPECT_EQ(ed.message(), "[Nothing to redo]");
}

// What undo took back is listed after the undos, apart, the next to redo first.
TEST_F(UndoKeys, ListUndosShowsWhatCanBeRedoneApart) {
  EditorHarness::set_text("|ab");
  ed.type("xy" + UNDO);
  ASSERT_EQ(undolist(), TRUE);
  std::vector<std::string> lines;
  for (Line* lp = ulistp->first(); lp != ulistp->header; lp = lp->next) lines.push_back(text_test::text_of(lp));
  ASSERT_EQ(lines.size(), 6u) << ::testing::PrintToString(lines);
  EXPECT_EQ(lines[2], "");  // no undo left
  EXPECT_EQ(lines[3], "           To redo");
  EXPECT_EQ(lines[4], listed(2, 1, "0     ", "2  ", "DSTR  \"xy\""));
  EXPECT_EQ(lines[5], listed(1, 1, "2     ", "0  ", "CMND  "));  // the group's boundary
}

// A replacement's deletion and insertion share one record, which is two to every user.
TEST_F(UndoKeys, AnInsertionWhereTheDeletionWasIsListedCountedAndUndoneApart) {
  EditorHarness::set_text("x |beta y");
  undo_dump();
  ldelete(4, FALSE);
  linstr("epsilons");
  ASSERT_EQ(curbp->undo_count, 2);
  ASSERT_EQ(undolist(), TRUE);
  // Skips the two heading rows to reach the newest record.
  Line* lp = ulistp->first()->next->next;
  EXPECT_EQ(text_test::text_of(lp), listed(2, 1, "2     ", "8  ", "ISTR  "));
  EXPECT_EQ(text_test::text_of(lp->next), listed(1, 1, "2     ", "4  ", "DSTR  \"beta\""));
  EXPECT_EQ(lp->next->next, ulistp->header);

  ASSERT_EQ(undo_op(), TRUE);  // the insertion alone
  EXPECT_EQ(EditorHarness::buffer_text(), "x  y");
  EXPECT_EQ(curbp->undo_count, 1);
  linstr("ab");  // a new insertion at the same place joins the record again
  EXPECT_EQ(curbp->undo_count, 2);
  curbp->last_access = ++access_time;
  inject_alloc_failures(1);  // the reclaim gives both back with the record
  // The first attempt to allocate fails, and the record is freed to make room. The count has to
  // drop by two for that one record, or it would stay at 1 over an empty list.
  void* block = room(8);
  inject_alloc_failures(0);
  release(block);
  EXPECT_EQ(curbp->undo_count, 0);
  EXPECT_EQ(curbp->undo_list, nullptr);
}

// One editing command and the state it starts from. The text is compared after setup and again
// after the undo, so setup may itself change the text without being taken back.
struct RestoreCase {
  const char* name;
  std::string start;  // "|" marks the point
  // Lines count from 0 and -1 sets no mark. A number equal to the count of lines means the end of
  // the buffer, as 6 does for the six lines of kFixture.
  int mark_line = -1, mark_offset = 0;
  std::string setup;    // keys typed first
  std::string command;  // the keys whose change one undo takes back
  int modes = 0;
};

// GoogleTest finds this overload by the argument's type and prints the case name in failures
// instead of the raw bytes of the struct.
void PrintTo(const RestoreCase& c, std::ostream* os) { *os << c.name; }

class Restores : public ::testing::TestWithParam<RestoreCase> {};

// Tabs, runs of spaces, leading blanks and empty lines give the whitespace and region commands
// something to change on several lines.
const std::string kFixture = "alpha\tbeta  x\n\n\n  gamma delta\n        eight\tspaces  x\nlast";

TEST_P(Restores, OneUndoPutsBackEveryByte) {
  const RestoreCase& c = GetParam();
  EditorHarness ed;
  bind_defaults();
  EditorHarness::bind(KEY_CTLX | '9', istring);
  EditorHarness::bind(KEY_CTLX | '8', ovstring);
  EditorHarness::set_text(c.start);
  if (c.mark_line >= 0) mark_at(c.mark_line, c.mark_offset);
  curbp->modes |= c.modes;
  ed.type(c.setup);
  std::string before = whole_text();
  ed.type(c.command);
  std::string after = whole_text();
  ASSERT_NE(after, before) << "the command changed nothing";
  ed.type(UNDO);
  EXPECT_EQ(whole_text(), before);
  EXPECT_TRUE(ring_sound());
  // What undo recorded while it took the change back brings it again, and is undone alike.
  ed.type(REDO);
  EXPECT_EQ(whole_text(), after) << "redo";
  ed.type(UNDO);
  EXPECT_EQ(whole_text(), before) << "undo after redo";
  EXPECT_TRUE(ring_sound());
}

INSTANTIATE_TEST_SUITE_P(
    Commands, Restores,
    ::testing::Values(
        RestoreCase{"Newline", "alp|ha\nb", -1, 0, "", "\r"},
        RestoreCase{"NewlineAtTheEnd", "alpha\nb", -1, 0, ESC + ">", "\r"},
        RestoreCase{"NewlineInCMode", "\tif (x) {|\nb", -1, 0, "", "\r", MODE_CMODE},
        RestoreCase{"NewlineAndIndent", "\t  ab|cd", -1, 0, "", "\n"},
        RestoreCase{"OpenLine", "ab|cd", -1, 0, "", ESC + "3\x0f"},
        RestoreCase{"QuoteCharacter", "ab|cd", -1, 0, "", "\x11\x01"},
        RestoreCase{"QuoteACarriageReturnAtTheEnd", "ab", -1, 0, ESC + ">", "\x11\x0d"},
        RestoreCase{"HandleTab", "ab|cd", -1, 0, "", "\t"},
        RestoreCase{"Transpose", "ab|cd", -1, 0, "", "\x14"},
        RestoreCase{"DeleteNext", "ab|cd", -1, 0, "", "\x04"},
        RestoreCase{"DeleteNextKillsAcrossLines", "ab|cd\nef\ng", -1, 0, "", ESC + "5\x04"},
        RestoreCase{"DeletePreviousJoins", "ab\n|cd", -1, 0, "", "\x08"},
        RestoreCase{"DeletePreviousKills", "ab\nc|d", -1, 0, "", ESC + "3\x08"},
        RestoreCase{"KillToEndOfLine", kFixture, -1, 0, "", KILL_LINE},
        RestoreCase{"KillTwoLines", kFixture, -1, 0, "", ESC + "2" + KILL_LINE},
        RestoreCase{"KillBackToLineStart", "ab|cd", -1, 0, "", ESC + "0" + KILL_LINE},
        RestoreCase{"KillTheLineAbove", "ab\nc|d", -1, 0, "", ESC + "-1" + KILL_LINE},
        RestoreCase{"DeleteBlankLines", "a\n|\n\n\nb", -1, 0, "", CX + "\x0f"},
        RestoreCase{"Detab", kFixture, 5, 0, "", CX + "\x04"},
        RestoreCase{"Entab", kFixture, 5, 0, "", CX + "\x05"},
        RestoreCase{"InsertString", "ab|cd", -1, 0, "", CX + "9x\ry" + ESC},
        RestoreCase{"InsertStringAtTheEnd", "ab", -1, 0, ESC + ">", CX + "9x\ry" + ESC},
        RestoreCase{"OverwriteString", "ab|c\td", -1, 0, "", CX + "8xyz\rw" + ESC},
        RestoreCase{"InsertSpace", "ab|cd", -1, 0, "", ESC + "3\x03"},
        RestoreCase{"TypingAtTheEnd", "ab", -1, 0, ESC + ">", "z"},
        RestoreCase{"TypingOver", "ab|cd", -1, 0, "", "x", MODE_OVER},
        RestoreCase{"TypingOverATab", "ab|\tcd", -1, 0, "", "x", MODE_REP},
        RestoreCase{"KillRegion", kFixture, 4, 3, "", KILL_REGION},
        RestoreCase{"KillRegionToTheEnd", "|" + kFixture, 6, 0, "", KILL_REGION},
        RestoreCase{"CaseRegionUpper", "|" + kFixture, 6, 0, "", UPPER_REGION},
        RestoreCase{"CaseRegionLower", "|ABC dEf\nGh", 2, 0, "", LOWER_REGION},
        RestoreCase{"IndentRegion", "|" + kFixture, 4, 2, "", ESC + "2" + INDENT_REGION},
        RestoreCase{"UndentRegion", "|\t\ta\n\tb\nc", 3, 0, "", ESC + "2" + UNDENT_REGION},
        RestoreCase{"ReplaceString", "|banana\nnab", -1, 0, "", ESC + "ran" + ESC + "NNN" + ESC},
        RestoreCase{"Yank", "|one\ntwo\nthree", -1, 0, ESC + "2" + KILL_LINE + "\x06", YANK},
        RestoreCase{"YankAtTheEnd", "|one\ntwo", -1, 0, KILL_LINE + KILL_LINE + ESC + ">", ESC + "3" + YANK},
        RestoreCase{"YankPop", "|one\ntwo\nthree", -1, 0,
                    KILL_LINE + "\x0e" + KILL_LINE + ESC + ">" + YANK, YANK_POP},
        RestoreCase{"YankPopToAnEmptyLine", "|one\n\ntwo", -1, 0,
                    KILL_LINE + KILL_LINE + "\x0e" + KILL_LINE + "\x0e" + YANK, YANK_POP}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace

// Records keep line numbers; narrowing, widening and other unrecorded changes move lines
// under them. Undoing such records may restore the wrong place, but every step must stay
// inside the text.
namespace {

using namespace keys;

// Edits that leave records, followed by a narrowing that makes their line numbers wrong.
struct StaleCase {
  const char* name;
  std::string edits;  // keys that leave records
  int narrow_from, narrow_to;  // lines (from 0) kept by narrowing; the mark at narrow_to, 0
  std::string after;  // keys typed while narrowed (WIDEN to widen again)
};

void PrintTo(const StaleCase& c, std::ostream* os) { *os << c.name; }

class StaleRecords : public ::testing::TestWithParam<StaleCase> {};

TEST_P(StaleRecords, StayInsideTheText) {
  const StaleCase& c = GetParam();
  EditorHarness ed;
  bind_defaults();
  std::string text;
  for (int i = 1; i <= 10; ++i) text += (i == 8 ? std::string(200, 'w') : "line" + std::to_string(i)) + "\n";
  EditorHarness::set_text("|" + text + "end");
  Window* other = text_test::other_screen_window();
  ed.type(c.edits);
  // The line numbers of a case count the text as the edits have left it, not the text it started
  // with.
  curwp->point_line = text_test::line_no(c.narrow_from);
  curwp->point_offset = 0;
  mark_at(c.narrow_to, 0);
  // The mark is at the start of line narrow_to, so that line is the first one cut off below. The
  // other screen's window points at it and has to be moved to a line that stays.
  other->point_line = text_test::line_no(c.narrow_to);
  ed.type(NARROW);
  // If the narrowing were refused, the records would still fit the text and the rest would test
  // nothing.
  ASSERT_TRUE(curbp->flags & BUF_NARROWED);
  ed.type(c.after);
  // The limit keeps a list that never empties from hanging the test. The check follows every undo
  // because a later one could hide a position that was briefly outside its line.
  for (int step = 0; step < 100 && curbp->undo_list != nullptr; ++step) {
    ed.type(UNDO);
    ASSERT_TRUE(text_test::ring_sound()) << "after undo " << step;
  }
  ed.type(WIDEN + UNDO);
  EXPECT_TRUE(text_test::ring_sound());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StaleRecords,
    ::testing::Values(
        StaleCase{"RecordsBelowTheNarrowedLines", ESC + ">" + "tail\rmore" + ESC + "<" + ESC + "9" + KILL_LINE, 1, 3, ""},
        StaleCase{"OffsetsPastShortLines", ESC + "7\x0e" + ESC + "150\x06" + KILL_LINE + "xyz" + ESC + "20\x08", 0, 2,
                  ""},
        StaleCase{"RecordsAtTheEndOfTheBuffer", ESC + ">" + "abc\r\rdef" + YANK, 2, 4, "x"},
        StaleCase{"JoinsAndSplits", "\x05\x04\x05\x04\r\r" + ESC + "3\x08", 4, 6, ""},
        StaleCase{"EditsWhileNarrowedThenWidened", "", 5, 8, "\x05" + KILL_LINE + "q\rr" + ESC + "2" + KILL_LINE + WIDEN},
        StaleCase{"CaseChangesThenLinesGone", ESC + ">" + SET_MARK + ESC + "<" + UPPER_REGION, 0, 2,
                  ESC + "<" + ESC + "5" + KILL_LINE}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
