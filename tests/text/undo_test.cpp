// The records the primitives leave on the current buffer's undo list.
#include "text/undo.h"

#include <gtest/gtest.h>

#include <string>

#include "core/globals.h"
#include "text/buffer.h"
#include "text_fixture.h"

namespace {

class UndoRecords : public ::testing::Test {
 protected:
  EditorHarness ed;
  static UndoRecord* newest() { return curbp->undo_list; }
};

TEST_F(UndoRecords, InsertionsMergeAndCommandBoundariesDoNotRepeat) {
  EditorHarness::set_text("ab\n|cd");
  undo_insert(UNDO_CMND, 0, 0);
  undo_insert(UNDO_CMND, 0, 0);
  ASSERT_EQ(linsert(2, 'x'), TRUE);
  ASSERT_EQ(lnewline(), TRUE);
  ASSERT_EQ(linsert(1, 'y'), TRUE);
  ASSERT_EQ(curbp->undo_count, 2);
  EXPECT_EQ(newest()->kind, UNDO_INSC);
  EXPECT_EQ(newest()->count, 4);
  EXPECT_EQ(newest()->line, 2);  // where the first insertion happened
  EXPECT_EQ(newest()->offset, 0);
  EXPECT_EQ(newest()->data[0], 'x');
  EXPECT_EQ(newest()->next->kind, UNDO_CMND);
}

TEST_F(UndoRecords, DeletedTextIsKeptWholeAtItsStart) {
  std::string line("ab\0c\xFF" "def", 8);
  EditorHarness::set_text("first\n" + line);
  curwp->point_line = text_test::line_no(1);
  curwp->point_offset = 7;
  ASSERT_EQ(ldelete(-6, FALSE), TRUE);
  ASSERT_NE(newest(), nullptr);
  EXPECT_EQ(newest()->kind, UNDO_DSTR);
  EXPECT_EQ(newest()->count, 6);
  EXPECT_EQ(newest()->line, 2);
  EXPECT_EQ(newest()->offset, 1);
  EXPECT_EQ(std::string(newest()->data, 7), std::string("b\0c\xFF" "de\0", 7));
  EXPECT_EQ(curwp->point_offset, 1);

  ASSERT_EQ(ldelete(2, FALSE), TRUE);
  EXPECT_EQ(newest()->kind, UNDO_DSTR);
  EXPECT_EQ(std::string(newest()->data), "f");  // one chunk per line: the rest is gone
  EXPECT_EQ(newest()->count, 1);
}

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
