// The buffer list: creating in name order, clearing, deleting and switching.
#include "text/buffer.h"

#include <gtest/gtest.h>

#include <string>

#include "base/globals.h"
#include "commands/buffercmds.h"
#include "platform/keyinput.h"
#include "text/memory.h"
#include "text/undo.h"
#include "text_fixture.h"

using namespace text_test;

namespace {

// These tests call the buffer functions directly and check the records, rings and window fields
// themselves, not the printed list.
class Buffers : public ::testing::Test {
 protected:
  EditorHarness ed;

  static std::string names() {
    std::string s;
    for (Buffer* bp = bheadp; bp != nullptr; bp = bp->next)
      if (!(bp->flags & BUF_INVISIBLE)) s += std::string(bp->name) + " ";
    return s;
  }
};

TEST_F(Buffers, CreatedInNameOrderAndFound) {
  gmode = MODE_EXACT | MODE_WRAP;
  // Names sort by character code, so "B" comes before "a".
  for (const char* n : {"b", "a", "c", "B"}) ASSERT_NE(bfind(n, TRUE, 0), nullptr);
  EXPECT_EQ(names(), "B a b c main ");
  Buffer* a = bfind("a", FALSE, 0);
  ASSERT_NE(a, nullptr);
  // Asking to create a name that exists returns the same record and adds no second one.
  EXPECT_EQ(bfind("a", TRUE, 0), a);
  EXPECT_EQ(bfind("zz", FALSE, 0), nullptr);
  EXPECT_EQ(a->modes, MODE_EXACT | MODE_WRAP);
  EXPECT_EQ(a->param_count, -1);
  EXPECT_TRUE(a->active);
  // An empty buffer is a header linked to itself, and its saved point rests on that header.
  EXPECT_EQ(a->header->next, a->header);
  EXPECT_EQ(a->dot_line, a->header);
  EXPECT_EQ(a->last_access, access_time);
  // A name longer than the field is cut, and found again by the same long name.
  std::string longname(300, 'n');
  Buffer* cut = bfind(longname.c_str(), TRUE, BUF_INVISIBLE);
  ASSERT_NE(cut, nullptr);
  EXPECT_EQ(std::string(cut->name), std::string(NBUFN - 1, 'n'));
  EXPECT_EQ(bfind(longname.c_str(), TRUE, 0), cut);
  // The second bfind passed 0 as flags, yet the buffer stays invisible: flags apply only on
  // creation.
  EXPECT_EQ(cut->flags, BUF_INVISIBLE);
}

TEST_F(Buffers, CreationFailsCleanlyWithoutMemory) {
  undo_dump();
  inject_alloc_failures(1, 1);  // the record succeeds, its header line does not
  EXPECT_EQ(bfind("x", TRUE, 0), nullptr);
  inject_alloc_failures(0);
  // The half-made buffer must not be left in the list. Failures are switched off first so that
  // they cannot affect this lookup.
  EXPECT_EQ(bfind("x", FALSE, 0), nullptr);
}

TEST_F(Buffers, ClearAsksForAChangedVisibleBuffer) {
  EditorHarness::set_text("ab\nc|d");
  linsert(1, 'x');
  // A mark on a line other than the point's, to see that clearing moves marks as well.
  curwp->mark_line[2] = line_no(0);
  // The key is queued before bclear asks. Answering "n" must leave the text as it was.
  qin('n');
  EXPECT_EQ(bclear(curbp), FALSE);
  EXPECT_EQ(EditorHarness::buffer_text(), "ab\ncxd");
  EXPECT_EQ(ed.message().rfind("Discard changes", 0), 0u);
  qin('y');
  EXPECT_EQ(bclear(curbp), TRUE);
  EXPECT_EQ(EditorHarness::buffer_text(), "");
  // The old lines are gone, so the point, top line and mark that stood on them must all move to
  // the header, the one line left.
  EXPECT_EQ(curwp->point_line, curbp->header);
  EXPECT_EQ(curwp->top_line, curbp->header);
  EXPECT_EQ(curwp->mark_line[2], curbp->header);
  EXPECT_EQ(curbp->undo_count, 0);
  EXPECT_FALSE(curbp->flags & BUF_CHANGED);
  EXPECT_STREQ(curbp->name, "main");
}

TEST_F(Buffers, EmptyingRefusesAChangedVisibleBufferWithoutAsking) {
  EditorHarness::set_text("ab|c");
  linsert(1, 'x');
  // Emptied first, so that any question asked by bempty would show up here.
  lastmesg[0] = '\0';
  EXPECT_EQ(bempty(curbp), FALSE);
  EXPECT_EQ(EditorHarness::buffer_text(), "abxc");
  EXPECT_STREQ(lastmesg, "") << "the text store asks nothing";
  curbp->flags |= BUF_INVISIBLE;
  EXPECT_EQ(bempty(curbp), TRUE) << "an invisible buffer's changes need no answer";
  EXPECT_EQ(EditorHarness::buffer_text(), "");
}

TEST_F(Buffers, ClearDropsTheLinesCutOffByNarrowing) {
  Buffer* bp = bfind("narrowed", TRUE, BUF_INVISIBLE);
  for (const char* s : {"above", "kept", "below"}) addline(bp, s);
  // Cut the first and last lines out of the ring as narrowing does.
  Line* above = bp->first();
  Line* below = bp->last();
  bp->header->next = above->next;
  above->next->prev = bp->header;
  bp->header->prev = below->prev;
  below->prev->next = bp->header;
  above->next = below->next = nullptr;
  bp->narrow_top = above;
  bp->narrow_bottom = below;
  bp->flags |= BUF_NARROWED | BUF_CHANGED;
  // The saved point must stand on a line still in the ring, and "kept" is the only one.
  bp->dot_line = bp->first();
  ASSERT_EQ(bclear(bp), TRUE);  // invisible: no question
  EXPECT_EQ(bp->narrow_top, nullptr);
  EXPECT_EQ(bp->narrow_bottom, nullptr);
  EXPECT_FALSE(bp->flags & BUF_NARROWED);
  EXPECT_EQ(bp->dot_line, bp->header);
}

TEST_F(Buffers, DeleteRefusesShownAndExecutingBuffers) {
  EXPECT_EQ(zotbuf(curbp), FALSE);
  EXPECT_EQ(ed.message(), "Buffer is being displayed");
  Buffer* bp = bfind("proc", TRUE, 0);
  addline(bp, "text");
  // A nonzero count marks the buffer as running, and zotbuf refuses it until the count is back to
  // 0.
  bp->exec_count = 1;
  EXPECT_EQ(zotbuf(bp), FALSE);
  EXPECT_NE(ed.message().find("Can not kill an executing buffer"), std::string::npos);
  bp->exec_count = 0;
  EXPECT_EQ(zotbuf(bp), TRUE);
  EXPECT_EQ(bfind("proc", FALSE, 0), nullptr);
}

TEST_F(Buffers, SwitchingSavesAndRestoresPositions) {
  EditorHarness::set_text("one\ntw|o");
  Buffer* mainbp = curbp;
  Line* two = line_no(1);
  curwp->mark_line[1] = line_no(0);
  curwp->mark_offset[1] = 2;
  Buffer* other = bfind("other", TRUE, 0);
  addline(other, "x");
  // Each switch advances the access clock by one and stamps the buffer it goes to, so "other"
  // should get stamp + 1.
  int stamp = access_time;

  ASSERT_EQ(swbuffer(other), TRUE);
  EXPECT_EQ(curbp, other);
  EXPECT_EQ(curwp->buffer, other);
  EXPECT_EQ(other->last_access, stamp + 1);
  EXPECT_EQ(curwp->point_line, other->first());  // addline moved its saved point there
  // "other" has no marks of its own, and those of "main" must not stay behind in the window, as
  // they point into another ring.
  EXPECT_EQ(curwp->mark_line[1], nullptr);
  EXPECT_EQ(curwp->top_line, other->header);
  EXPECT_TRUE(curwp->update_flags & WIN_FORCE);
  // No window shows "main" any more, so its point and marks are kept in the buffer until the
  // switch back restores them.
  EXPECT_EQ(mainbp->window_count, 0);
  EXPECT_EQ(mainbp->dot_line, two);
  EXPECT_EQ(mainbp->dot_offset, 2);

  ASSERT_EQ(swbuffer(mainbp), TRUE);
  EXPECT_EQ(EditorHarness::text_with_point(), "one\ntw|o");
  EXPECT_EQ(curwp->mark_offset[1], 2);
}

TEST_F(Buffers, SwitchingToAShownBufferStartsAtThatWindowsPoint) {
  EditorHarness::set_text("one\ntwo|");
  Buffer* mainbp = curbp;
  Window* other = other_screen_window();
  other->point_line = line_no(0);
  other->point_offset = 1;
  swbuffer(bfind("elsewhere", TRUE, 0));
  // Set after leaving "main", so the saved point is wrong on purpose. The result must come from
  // the other window, at offset 1 of "one".
  mainbp->dot_line = mainbp->header;  // stale: a window still shows main
  swbuffer(mainbp);
  EXPECT_EQ(EditorHarness::text_with_point(), "o|ne\ntwo");
  EXPECT_EQ(mainbp->window_count, 2);
}

TEST_F(Buffers, ChangedAndOldest) {
  EXPECT_EQ(anycb(), FALSE);
  Buffer* hidden = bfind("hidden", TRUE, BUF_INVISIBLE);
  hidden->flags |= BUF_CHANGED;
  // Changes in an invisible buffer do not count as unsaved work.
  EXPECT_EQ(anycb(), FALSE);
  curbp->flags |= BUF_CHANGED;
  EXPECT_EQ(anycb(), TRUE);
  curbp->flags &= ~BUF_CHANGED;

  // An access time of 0 means not yet used, and getoldb passes over such buffers, so with all at 0
  // it finds none.
  for (Buffer* bp = bheadp; bp != nullptr; bp = bp->next) bp->last_access = 0;
  EXPECT_EQ(getoldb(), nullptr);
  Buffer* a = bfind("a", TRUE, 0);
  Buffer* b = bfind("b", TRUE, 0);
  // Set after bfind, which stamps new buffers with the current access time. Of 7 and 3 the smaller
  // is the older, while the buffers still at 0 are skipped.
  a->last_access = 7;
  b->last_access = 3;
  EXPECT_EQ(getoldb(), b);
}

}  // namespace
