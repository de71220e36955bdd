// Free huge pages as the system's buddy lists count them, and prefaulting a fresh block.
#include "platform/pages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "support/case_name.h"

namespace {

struct BuddyCase {
  const char* name;
  const char* text;
  long huge_pages;
};

class HugePagesFree : public ::testing::TestWithParam<BuddyCase> {};

TEST_P(HugePagesFree, CountsOrdersOfNineAndAbove) { EXPECT_EQ(huge_pages_in(GetParam().text), GetParam().huge_pages); }

// Orders 0 to 10: order 9 is one huge page a block, order 10 two.
INSTANTIATE_TEST_SUITE_P(
    Buddyinfo, HugePagesFree,
    ::testing::Values(
        BuddyCase{"Zones", "Node 0, zone      DMA      0 0 0 0 0 0 0 0 1 1 3 \n"
                           "Node 0, zone    DMA32      5 5 5 4 1 3 1 4 2 3 751 \n"
                           "Node 0, zone   Normal      2 1 41 101 47 1993 1418 218 29 1 14 \n",
                  (1 + 6) + (3 + 1502) + (1 + 28)},
        BuddyCase{"NoLargeBlocks", "Node 0, zone Normal 900 800 700 600 500 400 300 200 100 0 0\n", 0},
        BuddyCase{"NoFinalLineEnd", "Node 0, zone Normal 0 0 0 0 0 0 0 0 0 4 1", 6},
        BuddyCase{"ShortLine", "Node 0, zone Normal 7 7 7\n", 0},
        BuddyCase{"Garbage", "not a buddy list\n\nzone\nNode 0, zone Normal 1 x 0 0 0 0 0 0 0 5\n", 0},
        BuddyCase{"Empty", "", 0}),
    CaseName{});

// A block may come back from the heap with text in it: faulting it in keeps that text.
TEST(Prefault, KeepsWhatTheBlockHolds) {
  constexpr std::size_t size = std::size_t{2} << 20;
  for (bool huge : {false, true}) {
    auto* block = static_cast<char*>(std::aligned_alloc(size, size));
    ASSERT_NE(block, nullptr);
    std::memset(block, 'x', size / 2);
    prefault(block, size, huge);
    EXPECT_EQ(block[0], 'x');
    EXPECT_EQ(block[size / 2 - 1], 'x');
    std::memset(block + size / 2, 'y', size / 2);
    EXPECT_EQ(block[size - 1], 'y');
    std::free(block);
  }
}

}  // namespace
