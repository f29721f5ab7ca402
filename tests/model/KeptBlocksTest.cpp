// The blocks reading and indexing give up, kept for the next that asks for
// the same size, within a budget.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "KeptBlocks.h"
#include "LargeBlock.h"

namespace {

// A block given back is the one the next request of its size gets, as it
// was left; a request of another size does not take it.
TEST(KeptBlocks, ABlockGivenBackServesTheNextRequestOfItsSize) {
  constexpr size_t kBytes = 12345;
  char* p = static_cast<char*>(TakeKeptBlock(kBytes));
  ASSERT_NE(p, nullptr);
  std::memset(p, 0x5A, kBytes);
  const size_t held = KeptBlockBytes();
  KeepBlock(p, kBytes);
  EXPECT_EQ(KeptBlockBytes(), held + kBytes);
  void* other = TakeKeptBlock(kBytes + 8);
  EXPECT_NE(other, p);
  void* smaller = TakeKeptBlock(kBytes - 8);
  EXPECT_NE(smaller, p);
  char* again = static_cast<char*>(TakeKeptBlock(kBytes));
  EXPECT_EQ(again, p);
  EXPECT_EQ(KeptBlockBytes(), held);
  EXPECT_EQ(again[0], 0x5A);
  EXPECT_EQ(again[kBytes - 1], 0x5A);
  KeepBlock(other, kBytes + 8);
  KeepBlock(smaller, kBytes - 8);
  KeepBlock(again, kBytes);
  KeepBlock(nullptr, kBytes);
}

// A block of the large size is a region of its own that goes back at once,
// and what is kept never passes the budget.
TEST(KeptBlocks, TheKeptBlocksStayWithinTheBudget) {
  constexpr size_t kBytes = size_t{1} << 20;
  // With room in the budget, a large block still goes back at once.
  const size_t before = KeptBlockBytes();
  ASSERT_LE(before + kLargeBlockBytes, kKeptBlockBudget);
  KeepBlock(TakeKeptBlock(kLargeBlockBytes), kLargeBlockBytes);
  EXPECT_EQ(KeptBlockBytes(), before);
  std::vector<void*> blocks;
  for (size_t i = 0; i < kKeptBlockBudget / kBytes + 2; ++i) blocks.push_back(TakeKeptBlock(kBytes));
  for (void* p : blocks) KeepBlock(p, kBytes);
  EXPECT_LE(KeptBlockBytes(), kKeptBlockBudget);
  EXPECT_GT(KeptBlockBytes() + kBytes, kKeptBlockBudget);
  // Taken back, so that the other tests of the process find room.
  for (size_t i = 0; i < blocks.size(); ++i) std::free(TakeKeptBlock(kBytes));
}

}  // namespace
