/*
 * Exercises the kill ring at two levels: direct calls to kinsert, next_kill and kdelete on a ring
 * reset before and after each test, then typed keys in a booted editor, where the buffer text
 * shows what was killed and yanked. At both levels a slot's text is read back through
 * for_each_killed and its blocks are counted by following kbufh. kill_index names the slot in use,
 * so a test that needs an older entry has to save the index before the next kill moves it.
 */
#include "text/killring.h"

#include <gtest/gtest.h>

#include <string>

#include "command_keys.h"
#include "base/globals.h"
#include "base/status.h"
#include "support/editor_harness.h"

namespace {

std::string slot_text(int slot) {
  std::string s;
  for_each_killed(slot, [&](int c) { s.push_back(static_cast<char>(c)); });
  return s;
}

int chunks(int slot) {
  int n = 0;
  // A slot without text has a null head and counts 0.
  for (KillChunk* kp = kbufh[slot]; kp != nullptr; kp = kp->next) ++n;
  return n;
}

class KillRing : public ::testing::Test {
 protected:
  void SetUp() override { kill_ring_reset(); }
  void TearDown() override { kill_ring_reset(); }
};

TEST_F(KillRing, AppendFillsChunksOf250) {
  for (int i = 0; i < KILL_CHUNK; ++i) ASSERT_EQ(kinsert(0, 'a' + i % 26), TRUE);
  EXPECT_EQ(chunks(0), 1);
  // The first chunk is exactly full here, so this one byte has to open a second.
  ASSERT_EQ(kinsert(0, '!'), TRUE);
  EXPECT_EQ(chunks(0), 2);
  std::string text = slot_text(0);
  EXPECT_EQ(text.size(), 251u);
  EXPECT_EQ(text.back(), '!');
}

TEST_F(KillRing, FrontAndBackKeepReadingOrder) {
  // Deleting backward over a, b, c puts c, then b, then a in front.
  for (int c : {'c', 'b', 'a'}) ASSERT_EQ(kinsert(1, c), TRUE);
  EXPECT_EQ(slot_text(0), "abc");
  ASSERT_EQ(kinsert(0, 'd'), TRUE);
  EXPECT_EQ(slot_text(0), "abcd");
  std::string front(600, 'x');
  for (int i = 0; i < 600; ++i) front[i] = static_cast<char>('0' + i % 10);
  // Running from 599 down to 0 leaves the digits in ascending order, and 600 bytes in front force
  // new chunks at the head of the chain.
  for (int i = 599; i >= 0; --i) ASSERT_EQ(kinsert(1, front[i]), TRUE);
  EXPECT_EQ(slot_text(0), front + "abcd");
  for (int c : {'1', '2', '3'}) ASSERT_EQ(kinsert(0, c), TRUE);  // appending with slack in front
  EXPECT_EQ(slot_text(0), front + "abcd123");
}

TEST_F(KillRing, NextKillReusesTheOldestSlot) {
  // next_kill advances before the insert, so 'A' goes to slot 1, 'P' (the 16th) to slot 0 and 'Q'
  // to slot 1 again.
  for (int k = 0; k < 17; ++k) {
    next_kill();
    kinsert(0, 'A' + k);
  }
  EXPECT_EQ(kill_index, 1);
  EXPECT_EQ(slot_text(1), "Q");   // the 17th kill took the slot of the 1st
  EXPECT_EQ(slot_text(2), "B");   // the 2nd is now the oldest
  kdelete();
  EXPECT_EQ(kbufh[1], nullptr);
  // An emptied slot reads as full, not as 0, because it has no chunk with room left.
  EXPECT_EQ(kused[1], KILL_CHUNK);
  EXPECT_EQ(slot_text(1), "");
}

}  // namespace

// The kill ring's commands through the real command loop, which carries the kill and
// yank flags from one command to the next.
namespace {

using namespace keys;

class KillCommands : public ::testing::Test {
 protected:
  // The member ed is constructed before SetUp runs, so the editor has booted when the keys are
  // bound.
  void SetUp() override { bind_defaults(); }
  EditorHarness ed;
};

TEST_F(KillCommands, ConsecutiveKillsAppendAndAMotionStartsANewEntry) {
  EditorHarness::set_text("|one\ntwo\nthree");
  // The first ^K takes "one", the second the line break, which the ring stores as '\r'.
  ed.type(KILL_LINE + KILL_LINE);
  EXPECT_EQ(killed(), "one\r");
  int first = kill_index;
  ed.type("\x06" + KILL_LINE);  // ^F between the kills
  EXPECT_NE(kill_index, first);
  EXPECT_EQ(killed(), "wo");
  EXPECT_EQ(killed(first), "one\r");
}

TEST_F(KillCommands, BackwardDeletionKeepsTheTextInOrder) {
  EditorHarness::set_text("xabc|y");
  ed.type(ESC + "3\x08");  // delete-previous-character with an argument kills
  EXPECT_EQ(killed(), "abc");
  EXPECT_EQ(EditorHarness::text_with_point(), "x|y");
}

TEST_F(KillCommands, KillsOfOneAndTwoChunksYankBackWhole) {
  // 250 bytes must not leave an empty second chunk, and 251 must spill into one.
  for (int size : {KILL_CHUNK, KILL_CHUNK + 1}) {
    std::string line;
    for (int i = 0; i < size; ++i) line.push_back(static_cast<char>('a' + i % 26));
    EditorHarness::set_text("|" + line);
    ed.type(KILL_LINE);
    EXPECT_EQ(chunks(kill_index), size == KILL_CHUNK ? 1 : 2) << size;
    ed.type(YANK);
    EXPECT_EQ(EditorHarness::buffer_text(), line) << size;
  }
}

TEST_F(KillCommands, SeventeenKillsDropTheFirst) {
  std::string text;
  for (int k = 1; k <= 17; ++k) text += "k" + std::to_string(k) + "\n";
  EditorHarness::set_text("|" + text);
  // Moving to the next line ends the run of kills, so each line's text gets its own slot and the
  // line breaks stay behind.
  for (int k = 1; k <= 17; ++k) ed.type(KILL_LINE + "\x0e");  // ^K, then next-line
  ed.type(ESC + "<" + ESC + "15" + CYCLE_RING + YANK);  // fifteen steps back: the oldest
  EXPECT_EQ(EditorHarness::text_with_point().substr(0, 4), "k2|\n");
  for (int slot = 0; slot < KILL_RING_SIZE; ++slot) EXPECT_NE(killed(slot), "k1");
}

TEST_F(KillCommands, YankThreeTimesCountsOneCopy) {
  EditorHarness::set_text("|ab\ncd");
  // One copy is 'a', 'b' and a line break, so yank_length is 3 although 9 characters go in.
  ed.type(KILL_LINE + KILL_LINE + ESC + "3" + YANK);
  EXPECT_EQ(EditorHarness::text_with_point(), "ab\nab\nab\n|cd");
  EXPECT_EQ(yank_length, 3);
}

TEST_F(KillCommands, YankOnAnEmptyRingInsertsNothing) {
  EditorHarness::set_text("a|b");
  ed.type(YANK);
  EXPECT_EQ(EditorHarness::text_with_point(), "a|b");
  EXPECT_EQ(yank_length, 0);
  // With CF_YANK set, a following yank_pop would take this for a yank to replace.
  EXPECT_EQ(lastflag & CF_YANK, 0);
  EXPECT_EQ(yank(FALSE, -1), FALSE);
}

TEST_F(KillCommands, YankPopReplacesTheYankWithOlderKills) {
  for (int flag : {FALSE, TRUE}) {
    yankflag = flag;
    // Both passes share one editor, so the ring is emptied to keep the first pass's kills out of
    // the second.
    clear_ring(FALSE, 1);
    EditorHarness::set_text("|one\ntwo\nthree");
    // ESC > goes past the third, now empty line, so the yank makes a fourth one.
    ed.type(KILL_LINE + "\x0e" + KILL_LINE + "\x0e" + KILL_LINE + ESC + ">");
    ed.type(YANK);
    EXPECT_EQ(EditorHarness::buffer_text(), "\n\n\nthree") << flag;
    std::string expected[] = {"two", "one", "three"};  // round the filled slots
    for (const std::string& kill : expected) {
      ed.type(YANK_POP);
      // With yankflag TRUE the point stays before the yanked text, otherwise it ends up after it.
      EXPECT_EQ(EditorHarness::text_with_point(), flag ? "\n\n\n|" + kill : "\n\n\n" + kill + "|")
          << flag;
    }
  }
}

TEST_F(KillCommands, YankPopAfterAnotherCommandCyclesOnlyByItsArgument) {
  EditorHarness::set_text("|one\ntwo\n");
  // ^A breaks the chain, so M-y has no yank to replace and inserts the current kill, "two"; the
  // next M-y follows a yank and swaps it for "one".
  ed.type(KILL_LINE + "\x0e" + KILL_LINE + "\x01" + YANK_POP);
  EXPECT_EQ(EditorHarness::text_with_point(), "\ntwo|\n");
  ed.type(ESC + "1" + YANK_POP);
  EXPECT_EQ(EditorHarness::text_with_point(), "\none|\n");
}

TEST_F(KillCommands, KilledLineEndsYankBackAsLineBreaks) {
  EditorHarness::set_text("x\ny|z");
  mark_at(0, 0);
  ed.type(KILL_REGION);
  EXPECT_EQ(killed(), "x\ry");
  ed.type(ESC + ">" + YANK);
  EXPECT_EQ(EditorHarness::text_with_point(), "z\nx\ny|");
}

TEST_F(KillCommands, LongLinesWithAnyBytesComeBackByteForByte) {
  std::string line(100000, 'q');
  line[0] = '\0';
  line[5] = '\x01';
  line[99999] = '\xff';
  EditorHarness::set_text("|" + line);
  ed.type(KILL_LINE + YANK + YANK);
  EXPECT_TRUE(ring_text() == line + line + "\n");  // too long to print
}

TEST_F(KillCommands, CycleRing) {
  kinsert(0, 'a');
  int only = kill_index;
  EXPECT_EQ(cycle_ring(TRUE, 1), TRUE);
  EXPECT_EQ(kill_index, only);  // the one filled slot
  next_kill();
  kinsert(0, 'b');
  next_kill();
  kinsert(0, 'c');
  int newest = kill_index;
  cycle_ring(TRUE, 1);
  EXPECT_EQ(killed(), "b");
  cycle_ring(TRUE, -1);  // the other way round
  EXPECT_EQ(kill_index, newest);
  // Whole rounds of three cancel out; the 2 left over go from "c" past "b" to "a".
  cycle_ring(TRUE, 3 * 1000000 + 2);  // round the three filled slots
  EXPECT_EQ(killed(), "a");
  // Without an argument the 5 is ignored; five steps from "a" would have ended at "b".
  cycle_ring(FALSE, 5);
  EXPECT_EQ(killed(), "a");
}

TEST_F(KillCommands, DeleteKillRingEmptiesEverySlot) {
  EditorHarness::set_text("|one\ntwo");
  ed.type(KILL_LINE + "\x0e" + KILL_LINE);
  int index = kill_index;
  ed.type(ESC + "\x19");  // M-^Y
  EXPECT_EQ(ed.message(), "[Kill ring cleared]");
  EXPECT_EQ(kill_index, index);
  for (int slot = 0; slot < KILL_RING_SIZE; ++slot) EXPECT_EQ(kbufh[slot], nullptr);
}

TEST_F(KillCommands, ViewModeRefusesYanks) {
  EditorHarness::set_text("|one");
  // The kill comes before view mode is set, so the refused yanks do have text to insert.
  ed.type(KILL_LINE);
  curbp->modes |= MODE_VIEW;
  ed.type(YANK);
  EXPECT_EQ(ed.message(), "[Key illegal in VIEW mode]");
  ed.type(YANK_POP);
  EXPECT_EQ(EditorHarness::buffer_text(), "");
}

}  // namespace
