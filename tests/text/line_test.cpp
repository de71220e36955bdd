// The line primitives on a real buffer of a booted editor.
#include "text/line.h"

#include <gtest/gtest.h>

#include <string>

#include "base/globals.h"
#include "commands/textentry.h"
#include "text/buffer.h"
#include "text/killring.h"
#include "text/undo.h"
#include "text_fixture.h"

using namespace text_test;

namespace {

// Drives the line-level insert, split, join, delete and overwrite calls through the globals curwp
// and curbp, then checks the text together with points, marks, undo records and killed text. In
// the strings given to set() and returned by text() a '|' stands for the point, so one comparison
// covers both contents and position; without a '|' the point starts at the beginning. Tests then
// move the point or place marks by writing to the windows directly, before the call under test.
// GoogleTest builds a new fixture, and so a new editor, for each test, but loops inside a test
// share one.
class LineTest : public ::testing::Test {
 protected:
  EditorHarness ed;

  static void set(std::string_view text) { EditorHarness::set_text(text); }
  static std::string text() { return EditorHarness::text_with_point(); }

  // The killed text of the current slot.
  static std::string killed() {
    std::string s;
    // A killed line break comes through as '\r', so expected kills read "b\rc" even where the
    // buffer text shows '\n'.
    for_each_killed(kill_index, [&](int c) { s.push_back(static_cast<char>(c)); });
    return s;
  }
};

TEST_F(LineTest, InsertIntoEmptyBufferMakesTheFirstLine) {
  make_empty();
  // The point is on the header here, which holds no text, so linsert has to link in a new line and
  // move the point to it.
  ASSERT_EQ(linsert(3, 'x'), TRUE);
  EXPECT_EQ(text(), "xxx|");
  EXPECT_EQ(curbp->first()->next, curbp->header);
  EXPECT_EQ(curwp->point_line, curbp->first());
  EXPECT_EQ(curbp->first()->size, LINE_BLOCK);
  EXPECT_TRUE(curbp->flags & BUF_CHANGED);
  EXPECT_TRUE(ring_sound());
}

TEST_F(LineTest, InsertCountsAndGrowth) {
  set("ab|c");
  EXPECT_EQ(linsert(0, 'x'), TRUE);
  EXPECT_EQ(linsert(-1, 'x'), FALSE);
  EXPECT_EQ(text(), "ab|c");
  // A line read with its exact size grows to whole blocks, then in place.
  ASSERT_EQ(linsert(1, 'x'), TRUE);
  Line* grown = curwp->point_line;
  EXPECT_EQ(grown->size, LINE_BLOCK);
  // "abc" plus one 'x' is 4 bytes; 12 more make 16 and fill the block exactly, so the Line must
  // stay the same object. The next byte is the seventeenth and needs a second block.
  ASSERT_EQ(linsert(12, 'y'), TRUE);
  EXPECT_EQ(curwp->point_line, grown);
  EXPECT_EQ(text(), "abxyyyyyyyyyyyy|c");
  ASSERT_EQ(linsert(1, 'z'), TRUE);
  EXPECT_EQ(curwp->point_line->size, 2 * LINE_BLOCK);
}

TEST_F(LineTest, OtherWindowsAndMarksAtTheInsertionStayBefore) {
  set("abcd");
  curwp->point_offset = 2;
  Window* other = other_screen_window();  // point at 2 as well
  curwp->mark_line[0] = other->mark_line[3] = curwp->point_line;
  curwp->mark_offset[0] = 2;
  other->mark_offset[3] = 3;
  ASSERT_EQ(other->top_line, curwp->point_line);
  ASSERT_EQ(linsert(20, '-'), TRUE);  // reallocates the line
  // Only the inserting window's point moves past the new bytes (2 + 20 = 22). Other positions at
  // offset 2 stay, while one beyond it shifts from 3 to 23. As the line was reallocated, each
  // pointer to it, top_line included, has to follow.
  EXPECT_EQ(curwp->point_offset, 22);
  EXPECT_EQ(other->point_offset, 2);
  EXPECT_EQ(curwp->mark_offset[0], 2);
  EXPECT_EQ(other->mark_offset[3], 23);
  EXPECT_EQ(other->point_line, curwp->point_line);
  EXPECT_EQ(other->top_line, curwp->point_line);
  EXPECT_TRUE(ring_sound());
}

// The redraw each change asks for: the first change also redraws the mode line, and a
// buffer in two windows is redrawn whole in both, whichever primitive changed it.
TEST_F(LineTest, EachChangeMarksEveryWindowOnTheBuffer) {
  set("ab|\ncd");
  curbp->flags &= ~BUF_CHANGED;
  curwp->update_flags = 0;
  ASSERT_EQ(linsert(1, 'x'), TRUE);
  EXPECT_TRUE(curbp->flags & BUF_CHANGED);
  EXPECT_EQ(curwp->update_flags, WIN_EDIT | WIN_MODE);
  curwp->update_flags = 0;
  ASSERT_EQ(ldelete(-1, FALSE), TRUE);
  EXPECT_EQ(curwp->update_flags, WIN_EDIT);  // already changed: the line alone

  Window* other = other_screen_window();
  // The unary plus turns each lambda into a plain function pointer; without it the three would
  // have different types and could not form one list.
  for (int (*change)() : {+[] { return linsert(1, 'y'); }, +[] { return lnewline(); },
                          +[] { return ldelete(1, FALSE); }}) {
    // Cleared before each change, so that flags left by the previous one cannot satisfy the
    // checks.
    curwp->update_flags = other->update_flags = 0;
    ASSERT_EQ(change(), TRUE);
    EXPECT_TRUE(curwp->update_flags & WIN_HARD);
    EXPECT_TRUE(other->update_flags & WIN_HARD);
  }
}

TEST_F(LineTest, InsertOnTheHeaderAtAnOffsetIsABug) {
  set("a");
  // The header takes an insertion only at offset 0; any other offset is reported and refused.
  curwp->point_line = curbp->header;
  curwp->point_offset = 1;
  EXPECT_EQ(linsert(1, 'x'), FALSE);
  EXPECT_EQ(ed.message(), "bug: linsert");
}

TEST_F(LineTest, NewlineSplitsAndMovesPositions) {
  set("abcd");
  curwp->point_offset = 2;
  Window* other = other_screen_window();
  other->point_offset = 1;
  curwp->mark_line[0] = curwp->point_line;
  curwp->mark_offset[0] = 3;
  ASSERT_EQ(lnewline(), TRUE);
  EXPECT_EQ(text(), "ab\n|cd");
  // The bytes before the split go to a new line above, and the rest stay in the old Line. The
  // other window's point at 1 therefore goes to the new line, while the mark at 3 ends at 3 - 2 =
  // 1 in the second.
  EXPECT_EQ(other->point_line, line_no(0));
  EXPECT_EQ(other->point_offset, 1);
  EXPECT_EQ(curwp->mark_line[0], line_no(1));
  EXPECT_EQ(curwp->mark_offset[0], 1);
  EXPECT_EQ(line_no(0)->size, 2);  // the new line has exactly what it needs
  EXPECT_TRUE(ring_sound());
}

TEST_F(LineTest, SplittingAtOffsetZeroMakesAnEmptyLineAbove) {
  set("ab\n|cd");
  Line* was = curwp->point_line;
  ASSERT_EQ(lnewline(), TRUE);
  EXPECT_EQ(text(), "ab\n\n|cd");
  EXPECT_EQ(curwp->point_line, was);
}

TEST_F(LineTest, NewlineAtTheEndOfTheBufferAddsAnEmptyLastLine) {
  set("ab");
  curwp->point_line = curbp->header;
  curwp->point_offset = 0;
  ASSERT_EQ(lnewline(), TRUE);
  // buffer_text() puts '\n' between lines and not after the last, so "ab\n" means a line "ab"
  // followed by an empty one.
  EXPECT_EQ(EditorHarness::buffer_text(), "ab\n");
  EXPECT_EQ(curwp->point_line, curbp->header);
}

TEST_F(LineTest, DeleteForwardAcrossALineEndJoinsAndKillsACr) {
  set("a|b\ncd");
  kdelete();
  // A line break counts as one character: the three removed are 'b', the break and 'c'.
  ASSERT_EQ(ldelete(3, TRUE), TRUE);
  EXPECT_EQ(text(), "a|d");
  EXPECT_EQ(killed(), "b\rc");
  EXPECT_TRUE(ring_sound());
}

TEST_F(LineTest, DeleteBackwardThreeAtOffsetOne) {
  set("ab\nc|d");
  kdelete();
  ASSERT_EQ(ldelete(-3, TRUE), TRUE);
  EXPECT_EQ(text(), "a|d");
  EXPECT_EQ(killed(), "b\rc");  // built from the back, kept in reading order
}

TEST_F(LineTest, DeleteStopsAtTheBufferEnds) {
  set("|ab");
  EXPECT_EQ(ldelete(-1, FALSE), FALSE);
  set("ab\ncd|\nef");
  // Forward into the header: earlier chunks stay deleted.
  curwp->point_line = line_no(2);
  curwp->point_offset = 1;
  // Ten are asked for but only 'f' is there. Running out of text after deleting something still
  // counts as success, whereas starting on the header, as below, fails.
  EXPECT_EQ(ldelete(10, FALSE), TRUE);  // nothing can follow the last line
  EXPECT_EQ(text(), "ab\ncd\ne|");
  curwp->point_line = curbp->header;
  curwp->point_offset = 0;
  EXPECT_EQ(ldelete(1, FALSE), FALSE);
}

TEST_F(LineTest, DeleteAtTheEndOfTheLastLineChangesNothing) {
  set("ab|");
  int records = curbp->undo_count;
  kdelete();
  // Success, although nothing is removed: the break after the last line cannot be deleted. No undo
  // record, changed flag or killed text may come of it.
  EXPECT_EQ(ldelete(1, TRUE), TRUE);
  EXPECT_EQ(text(), "ab|");
  EXPECT_EQ(curbp->undo_count, records);
  EXPECT_FALSE(curbp->flags & BUF_CHANGED);
  EXPECT_EQ(killed(), "");
}

TEST_F(LineTest, DeleteOnAnEmptyLastLineRemovesIt) {
  set("ab\n|");
  // With no byte to take, the empty line itself is unlinked, and the point falls to the header.
  // The removal is recorded as a deleted character, so undo can bring the line back.
  ASSERT_EQ(ldelete(1, FALSE), TRUE);
  EXPECT_EQ(EditorHarness::buffer_text(), "ab");
  EXPECT_EQ(curwp->point_line, curbp->header);
  ASSERT_NE(curbp->undo_list, nullptr);
  EXPECT_EQ(curbp->undo_list->kind, UNDO_DELC);
}

TEST_F(LineTest, MarksInsideADeletedRangeGoToItsStartOnEveryScreen) {
  // Forward from 2 and backward from 5 both remove "cde", offsets 2 to 4, so one set of
  // expectations serves both directions.
  for (long n : {3L, -3L}) {
    SCOPED_TRACE(n);
    set("abcdefgh");
    curwp->point_offset = n > 0 ? 2 : 5;
    Window* other = other_screen_window();
    other->point_offset = 7;
    Line* lp = curwp->point_line;
    for (int i = 0; i < 4; ++i) curwp->mark_line[i] = other->mark_line[i] = lp;
    const int marks[4] = {1, 2, 4, 6};  // before, at the start, inside, after
    for (int i = 0; i < 4; ++i) curwp->mark_offset[i] = other->mark_offset[i] = marks[i];
    ASSERT_EQ(ldelete(n, FALSE), TRUE);
    EXPECT_EQ(text(), "ab|fgh");
    for (Window* wp : {curwp, other}) {
      EXPECT_EQ(wp->mark_offset[0], 1);
      EXPECT_EQ(wp->mark_offset[1], 2);
      // Offset 4 was inside the range and collapses to its start; offset 6 was after it and moves
      // back by 3.
      EXPECT_EQ(wp->mark_offset[2], 2);
      EXPECT_EQ(wp->mark_offset[3], 3);
    }
    EXPECT_EQ(other->point_offset, 4);
    EXPECT_TRUE(ring_sound());
  }
}

TEST_F(LineTest, JoinKeepsTheFirstBlockWhenTheSecondFits) {
  set("ab\ncd");
  // The insertion also gives the line spare room: 3 bytes used plus the 2 of "cd" fit, so the join
  // can append in place and keep this Line.
  ASSERT_EQ(linsert(1, 'x'), TRUE);  // "xab" in a block of 16
  Line* first = curwp->point_line;
  Window* other = other_screen_window();
  other->point_line = other->top_line = line_no(1);
  other->point_offset = 1;
  curwp->point_offset = first->used;
  ASSERT_EQ(ldelnewline(), TRUE);
  EXPECT_EQ(text(), "xab|cd");
  EXPECT_EQ(curwp->point_line, first);
  EXPECT_EQ(other->point_line, first);
  // Offset 1 in "cd" becomes 3 + 1 = 4, counted after the 3 bytes of "xab".
  EXPECT_EQ(other->point_offset, 4);
  EXPECT_EQ(other->top_line, first);
  EXPECT_TRUE(ring_sound());
}

TEST_F(LineTest, JoinMakesOneExactBlockWhenTheSecondDoesNotFit) {
  set("ab|\ncde");
  Line* first = curwp->point_line;
  ASSERT_EQ(ldelnewline(), TRUE);
  EXPECT_EQ(text(), "ab|cde");
  EXPECT_NE(curwp->point_line, first);
  // set() leaves "ab" with no spare room, so the join allocates a line of 2 + 3 = 5 bytes and the
  // point must move to it.
  EXPECT_EQ(curwp->point_line->size, 5);
  ASSERT_NE(curbp->undo_list, nullptr);
  EXPECT_EQ(curbp->undo_list->kind, UNDO_DELC);
  EXPECT_EQ(curbp->undo_list->data[0], '\r');
  EXPECT_TRUE(ring_sound());
}

TEST_F(LineTest, EveryChangeIsRefusedInViewMode) {
  struct Case {
    const char* name;
    int (*change)();
  } cases[] = {
      {"linsert", [] { return linsert(1, 'x'); }},
      {"lnewline", [] { return lnewline(); }},
      {"ldelete", [] { return ldelete(1, FALSE); }},
      {"ldelete back", [] { return ldelete(-1, FALSE); }},
      {"ldelnewline", [] { return ldelnewline(); }},
      {"linstr", [] { return linstr("xy"); }},
      {"lowrite", [] { return lowrite('x'); }},
      {"lover", [] { return lover("xy"); }},
      {"insspace", [] { return insspace(FALSE, 1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set("ab|c\nd");
    curbp->modes |= MODE_VIEW;
    // The editor is shared by all the cases, so the count is taken afresh: earlier refusals have
    // already rung the bell.
    int bells = ed.bells();
    EXPECT_EQ(c.change(), FALSE);
    EXPECT_EQ(text(), "ab|c\nd");
    EXPECT_EQ(ed.message(), "[Key illegal in VIEW mode]");
    EXPECT_GT(ed.bells(), bells);
    EXPECT_EQ(curbp->undo_count, 0);
    curbp->modes &= ~MODE_VIEW;
  }
}

TEST_F(LineTest, StringsWithLineBreaks) {
  set("<|>");
  ASSERT_EQ(linstr("a\rb"), TRUE);
  EXPECT_EQ(text(), "<a\nb|>");
  // The '\r' splits the line, yet the whole string is one undo record of 3 characters, so a single
  // undo takes it all back.
  ASSERT_EQ(curbp->undo_count, 1);
  EXPECT_EQ(curbp->undo_list->kind, UNDO_ISTR);
  EXPECT_EQ(curbp->undo_list->count, 3);
  EXPECT_EQ(undoing, FALSE);
  EXPECT_EQ(linstr(""), TRUE);
  EXPECT_EQ(linstr(nullptr), TRUE);
  EXPECT_EQ(curbp->undo_count, 1);
}

TEST_F(LineTest, OverwritingAndTabs) {
  // With tab stops every 8 columns, a tab after "1234567" fills one column and is used up by the
  // 'x'. After "123" it fills five, so the 'x' goes in before it and the tab shrinks to four,
  // keeping 'z' in its column.
  struct Case {
    const char* start;
    const char* expect;
  } cases[] = {
      {"a|bc", "ax|c"},
      {"ab|", "abx|"},
      {"1234567|\tz", "1234567x|z"},  // the last column of the tab: replaced
      {"123|\tz", "123x|\tz"},        // inside the tab: absorbed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    set(c.start);
    ASSERT_EQ(lowrite('x'), TRUE);
    EXPECT_EQ(text(), c.expect);
  }
  // With a tab size of 0 the tab is overwritten like any other byte, even at column 3.
  tabsize = 0;
  set("123|\tz");
  ASSERT_EQ(lowrite('x'), TRUE);
  EXPECT_EQ(text(), "123x|z");
  set("a|bcd");
  // 'X' replaces 'b', the '\r' breaks the line without using up a character, and 'Y' replaces 'c'.
  ASSERT_EQ(lover("X\rY"), TRUE);
  EXPECT_EQ(text(), "aX\nY|d");
}

TEST_F(LineTest, InsertSpaceLeavesThePointBefore) {
  set("a|b");
  ASSERT_EQ(insspace(TRUE, 3), TRUE);
  EXPECT_EQ(text(), "a|   b");
}

TEST_F(LineTest, CurrentLineText) {
  set(std::string(200, 'q'));
  char dest[128];
  // The result is cut to the array: 127 characters and the terminating zero.
  EXPECT_EQ(std::string(getctext(dest)), std::string(127, 'q'));
  set("short");
  EXPECT_STREQ(getctext(dest), "short");
}

TEST_F(LineTest, AddlineAppendsAndMovesASavedPointOffTheHeader) {
  Buffer* bp = bfind("list", TRUE, BUF_INVISIBLE);
  ASSERT_NE(bp, nullptr);
  ASSERT_EQ(addline(bp, "one"), TRUE);
  // Passing the length keeps the zero byte; a C string would end at "t".
  ASSERT_EQ(addline(bp, std::string("t\0o", 3).data(), 3), TRUE);
  EXPECT_EQ(text_of(bp->first()), "one");
  EXPECT_EQ(text_of(bp->last()), std::string("t\0o", 3));
  // The first addline moved the saved point from the header to "one"; the second must leave it
  // there.
  EXPECT_EQ(bp->dot_line, bp->first());
  EXPECT_EQ(bp->first()->size, 3);
}

TEST_F(LineTest, FreeingALineMovesWindowsAndSavedPositions) {
  set("ab\n|cd\nef");
  Buffer* hidden = bfind("hidden", TRUE, 0);
  // A buffer no window shows keeps its positions in its own fields.
  addline(hidden, "x");
  addline(hidden, "y");
  hidden->dot_line = hidden->mark_line[5] = hidden->first();
  hidden->dot_offset = hidden->mark_offset[5] = 1;
  lfree(hidden->first());
  // Positions on a freed line go to the start of the line after it, here "y".
  EXPECT_EQ(hidden->dot_line, hidden->first());
  EXPECT_EQ(hidden->dot_offset, 0);
  EXPECT_EQ(hidden->mark_line[5], hidden->first());

  curwp->top_line = curwp->point_line;
  curwp->point_offset = 2;
  lfree(line_no(1));
  EXPECT_EQ(text(), "ab\n|ef");
  EXPECT_EQ(curwp->top_line, line_no(1));
}

TEST_F(LineTest, LongLinesAndEveryByteValue) {
  set("");
  std::string all;
  for (int c = 0; c < 256; ++c) all.push_back(static_cast<char>(c));
  // The unsigned char keeps bytes above 127 from being passed as negative values where char is
  // signed.
  for (unsigned char c : all) ASSERT_EQ(linsert(1, c), TRUE);
  ASSERT_EQ(linsert(100000, 0xE9), TRUE);
  EXPECT_TRUE(EditorHarness::buffer_text() == all + std::string(100000, '\xE9'));
  // All the bytes, '\n' and '\r' among them, were stored in one line: linsert does not treat them
  // as breaks.
  EXPECT_EQ(curwp->point_offset, static_cast<int>(all.size()) + 100000);
  // Splitting and joining such a line keeps every byte.
  curwp->point_offset = 40000;
  ASSERT_EQ(lnewline(), TRUE);
  // After the split the point is at the start of the second line, so deleting one backward removes
  // just the new break.
  ASSERT_EQ(ldelete(-1, FALSE), TRUE);
  EXPECT_TRUE(EditorHarness::buffer_text() == all + std::string(100000, '\xE9'));
  EXPECT_EQ(curwp->point_offset, 40000);
}

}  // namespace
