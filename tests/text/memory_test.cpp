// The allocator gives back undo records, oldest buffers and oldest records first, before
// it reports an exhausted heap.
#include "text/memory.h"

#include <gtest/gtest.h>

#include "base/globals.h"
#include "commands/buffercmds.h"
#include "text/buffer.h"
#include "text/undo.h"
#include "text_fixture.h"

namespace {

class Reclaim : public ::testing::Test {
 protected:
  EditorHarness ed;
  void TearDown() override { inject_alloc_failures(0); }

  // A buffer made current once, so that it takes part in the reclaim, with undo records
  // (besides those of the buffer hooks).
  static Buffer* with_records(const char* name, int records) {
    Buffer* bp = bfind(name, TRUE, 0);
    Buffer* was = curbp;
    swbuffer(bp);
    for (int i = 1; i <= records; ++i) {
      undo_insert(UNDO_CPOS, i, 0);
      undo_insert(UNDO_CMND, 0, 0);
    }
    swbuffer(was);
    return bp;
  }
  static UndoRecord* oldest(Buffer* bp, int skip = 0) {
    UndoRecord* rp = bp->undo_list;
    for (int n = bp->undo_count - 1 - skip; n > 0; --n) rp = rp->next;
    return rp;
  }
};

TEST_F(Reclaim, ANewLineIsAllocatedWhileUndoRecordsRemain) {
  undo_dump();
  Buffer* older = with_records("older", 2);
  Buffer* newer = with_records("newer", 2);
  ASSERT_LT(older->last_access, newer->last_access);
  int older_count = older->undo_count, newer_count = newer->undo_count;
  UndoRecord* second_oldest = oldest(older, 1);
  inject_alloc_failures(1);
  Line* lp = lalloc(10);
  ASSERT_NE(lp, nullptr);
  release(lp);
  EXPECT_EQ(older->undo_count, older_count - 1);  // its oldest record went first
  EXPECT_EQ(oldest(older), second_oldest);
  EXPECT_EQ(second_oldest->next, nullptr);
  EXPECT_EQ(newer->undo_count, newer_count);

  inject_alloc_failures(older->undo_count + 1);  // older runs dry, then newer gives one
  void* block = reroom(nullptr, 100);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(older->undo_count, 0);
  EXPECT_EQ(older->undo_list, nullptr);
  EXPECT_EQ(newer->undo_count, newer_count - 1);
  block = reroom(block, 1000);
  EXPECT_NE(block, nullptr);
  release(block);
}

TEST_F(Reclaim, BuffersWithoutRecordsArePassedOver) {
  undo_dump();
  Buffer* empty = with_records("empty", 0);
  undo_zot(empty);
  Buffer* full = with_records("full", 1);
  int full_count = full->undo_count;
  inject_alloc_failures(1);
  void* block = room(8);
  ASSERT_NE(block, nullptr);
  release(block);
  EXPECT_EQ(empty->last_access, 0);
  EXPECT_EQ(full->undo_count, full_count - 1);
}

TEST_F(Reclaim, OutOfMemoryOnlyWhenNoRecordIsLeft) {
  undo_dump();
  with_records("some", 3);
  inject_alloc_failures(1000);
  EXPECT_EQ(lalloc(10), nullptr);
  EXPECT_NE(ed.message().find("Out of memory"), std::string::npos);
  for (Buffer* bp = bheadp; bp != nullptr; bp = bp->next) {
    EXPECT_EQ(bp->undo_count, 0) << bp->name;
    EXPECT_EQ(bp->last_access, 0) << bp->name;
  }
}

TEST_F(Reclaim, AChangeWithoutMemoryForItsRecordStillHappens) {
  EditorHarness::set_text("ab|");
  inject_alloc_failures(1);  // the record's request; the line has room
  ASSERT_EQ(linsert(1, 'c'), TRUE);
  EXPECT_EQ(EditorHarness::buffer_text(), "abc");
  EXPECT_EQ(curbp->undo_count, 0);
}

TEST_F(Reclaim, FailingPrimitivesLeaveTheTextAlone) {
  EditorHarness::set_text("abc|\ndefghijklmnopqrstuvwxyz");
  undo_dump();
  undoflag = FALSE;
  inject_alloc_failures(1000);
  EXPECT_EQ(lnewline(), FALSE);
  EXPECT_EQ(ldelnewline(), FALSE);
  EXPECT_EQ(linsert(100, 'x'), FALSE);
  EXPECT_EQ(addline(curbp, "more"), FALSE);
  inject_alloc_failures(0);
  EXPECT_EQ(EditorHarness::text_with_point(), "abc|\ndefghijklmnopqrstuvwxyz");
  EXPECT_TRUE(text_test::ring_sound());
}

// The room of a released line read from a file serves a line that grows, until the last
// line of its arena goes and the arena with it.
TEST(PackedRoom, AReleasedLineIsReusedUntilItsArenaEmpties) {
  Line* keep = lalloc_bulk(10);
  Line* gone = lalloc_bulk(3000);
  ASSERT_TRUE(keep != nullptr && gone != nullptr);
  release(gone);
  std::size_t size = 0;
  void* reused = room_spare(sizeof(Line) + 2990, &size);
  if (reused == nullptr) GTEST_SKIP() << "every block is a heap block of its own in this build";
  EXPECT_EQ(reused, gone);
  EXPECT_EQ(size, sizeof(Line) + 3000);
  EXPECT_EQ(room_spare(sizeof(Line) + 2990, &size), nullptr);  // taken
  static_cast<Line*>(reused)->size = 3000;
  release(reused);
  release(keep);
  EXPECT_EQ(room_spare(sizeof(Line) + 2990, &size), nullptr);  // its arena is empty
  Line* fresh = lalloc_bulk(3000);  // carved from the emptied arena again
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(static_cast<void*>(fresh), static_cast<void*>(keep));
  release(fresh);
}

}  // namespace
