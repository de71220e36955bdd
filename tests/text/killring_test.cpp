#include "text/killring.h"

#include <gtest/gtest.h>

#include <string>

#include "core/status.h"

namespace {

std::string slot_text(int slot) {
  std::string s;
  for_each_killed(slot, [&](int c) { s.push_back(static_cast<char>(c)); });
  return s;
}

int chunks(int slot) {
  int n = 0;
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
  for (int i = 599; i >= 0; --i) ASSERT_EQ(kinsert(1, front[i]), TRUE);
  EXPECT_EQ(slot_text(0), front + "abcd");
  for (int c : {'1', '2', '3'}) ASSERT_EQ(kinsert(0, c), TRUE);  // appending with slack in front
  EXPECT_EQ(slot_text(0), front + "abcd123");
}

TEST_F(KillRing, NextKillReusesTheOldestSlot) {
  for (int k = 0; k < 17; ++k) {
    next_kill();
    kinsert(0, 'A' + k);
  }
  EXPECT_EQ(kill_index, 1);
  EXPECT_EQ(slot_text(1), "Q");   // the 17th kill took the slot of the 1st
  EXPECT_EQ(slot_text(2), "B");   // the 2nd is now the oldest
  kdelete();
  EXPECT_EQ(kbufh[1], nullptr);
  EXPECT_EQ(kused[1], KILL_CHUNK);
  EXPECT_EQ(slot_text(1), "");
}

}  // namespace
