#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "../support/AddressSpaceLimit.h"
#include "ArrayBuffer.h"
#include "RecordBlocks.h"

namespace {

// Every test starts with no kept block, whatever ran before it.
class RecordBlocks : public ::testing::Test {
 protected:
  void SetUp() override { FreeKeptRecordBlocks(); }
  void TearDown() override { FreeKeptRecordBlocks(); }
};

bool AllZero(const void* p, size_t bytes) {
  const unsigned char* b = static_cast<const unsigned char*>(p);
  for (size_t i = 0; i < bytes; ++i)
    if (b[i] != 0) return false;
  return true;
}

TEST_F(RecordBlocks, SizeClassesRoundUpToAnEighthOfTheirPowerOfTwoFromThePrefaultSizeOn) {
  const struct {
    size_t asked, block;
  } kCases[] = {
      {0, 0},
      {kPrefaultBytes - 1, kPrefaultBytes - 1},  // the heap's, as asked
      {kPrefaultBytes, kPrefaultBytes},
      {kPrefaultBytes + 1, kPrefaultBytes + kPrefaultBytes / 8},
      {kPrefaultBytes + kPrefaultBytes / 8, kPrefaultBytes + kPrefaultBytes / 8},
      {kLargeBlockBytes - 1, kLargeBlockBytes},
      {kLargeBlockBytes, kLargeBlockBytes},
      {40000 * 84, 13 * (kLargeBlockBytes / 8)},  // a mesh of 40,000 vertex records
  };
  for (const auto& c : kCases) EXPECT_EQ(RecordBlockBytes(c.asked), c.block) << c.asked;
}

// A block given back serves the next block of its class, cleared over what
// is asked, on any thread; another class or a size under the kept one is
// never served by it.
TEST_F(RecordBlocks, AGivenBlockIsTakenAgainClearedForItsClassOnly) {
  const size_t kSizes[] = {kPrefaultBytes, 100000, kLargeBlockBytes - 4096, 40000 * 84};
  for (size_t bytes : kSizes) {
    SCOPED_TRACE(bytes);
    FreeKeptRecordBlocks();
    void* p = TakeRecordBlock(bytes, true);
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(AllZero(p, bytes));
    std::memset(p, 0xAB, bytes);
    GiveRecordBlock(p, bytes);
    EXPECT_EQ(KeptRecordBlockBytes(), RecordBlockBytes(bytes));

    // The next class up finds nothing kept.
    const size_t larger = RecordBlockBytes(bytes) + 1;
    void* pOther = TakeRecordBlock(larger, false);
    EXPECT_NE(pOther, p);
    EXPECT_EQ(KeptRecordBlockBytes(), RecordBlockBytes(bytes));
    GiveRecordBlock(pOther, larger);
    FreeKeptRecordBlocks();
    p = TakeRecordBlock(bytes, true);
    GiveRecordBlock(p, bytes);

    // The same class, a little less asked, from another thread.
    const size_t smaller = RecordBlockBytes(bytes) == bytes ? bytes : bytes - 8;
    ASSERT_EQ(RecordBlockBytes(smaller), RecordBlockBytes(bytes));
    void* pAgain = nullptr;
    std::thread([&] { pAgain = TakeRecordBlock(smaller, false); }).join();
    EXPECT_EQ(pAgain, p);
    EXPECT_TRUE(AllZero(pAgain, smaller));
    EXPECT_EQ(KeptRecordBlockBytes(), 0u);
    GiveRecordBlock(pAgain, smaller);
  }

  // Under the kept size a block goes back to the heap.
  FreeKeptRecordBlocks();
  void* pSmall = TakeRecordBlock(kPrefaultBytes - 1, true);
  ASSERT_NE(pSmall, nullptr);
  EXPECT_TRUE(AllZero(pSmall, kPrefaultBytes - 1));
  GiveRecordBlock(pSmall, kPrefaultBytes - 1);
  EXPECT_EQ(KeptRecordBlockBytes(), 0u);
  GiveRecordBlock(nullptr, kPrefaultBytes);
  EXPECT_EQ(KeptRecordBlockBytes(), 0u);
}

TEST_F(RecordBlocks, WhatPassesTheBudgetIsFreed) {
  std::vector<void*> blocks;
  const size_t kBytes = kLargeBlockBytes;
  const size_t kCount = kKeptRecordBudget / kBytes + 3;
  for (size_t i = 0; i < kCount; ++i) blocks.push_back(TakeRecordBlock(kBytes, false));
  const size_t mapped = testsupport::MappedBytes();
  for (void* p : blocks) GiveRecordBlock(p, kBytes);
  EXPECT_EQ(KeptRecordBlockBytes(), kKeptRecordBudget);
  // The blocks past the budget went back to the system.
  EXPECT_LE(testsupport::MappedBytes(), mapped - (kCount * kBytes - kKeptRecordBudget));
  // The kept ones come back, then new ones.
  for (size_t i = 0; i < kCount; ++i) {
    void* p = TakeRecordBlock(kBytes, false);
    ASSERT_NE(p, nullptr);
    blocks[i] = p;
  }
  EXPECT_EQ(KeptRecordBlockBytes(), 0u);
  for (void* p : blocks) GiveRecordBlock(p, kBytes);
}

// The arrays' records: a mesh's array given up is the next mesh's, zeroed,
// and an array of no records takes and gives nothing.
TEST_F(RecordBlocks, ArraysReuseTheBlocksOfArraysGivenUp) {
  struct VERTEX84 {
    char bytes[84];
  };
  const int kRecords = 40000;
  CArrayBuffer<VERTEX84> first;
  first.SetSize(kRecords);
  std::memset(first.GetData(), 0xFF, sizeof(VERTEX84) * kRecords);
  const VERTEX84* pBlock = first.GetData();
  first.SetSize(0);
  EXPECT_EQ(KeptRecordBlockBytes(), RecordBlockBytes(sizeof(VERTEX84) * kRecords));

  CArrayBuffer<VERTEX84> none;
  none.SetSize(0);
  EXPECT_EQ(none.GetData(), nullptr);
  EXPECT_EQ(KeptRecordBlockBytes(), RecordBlockBytes(sizeof(VERTEX84) * kRecords));

  CArrayBuffer<VERTEX84> second;
  second.SetSizeForParts(kRecords - 10);
  EXPECT_EQ(second.GetData(), pBlock);
  EXPECT_TRUE(AllZero(second.GetData(), sizeof(VERTEX84) * (kRecords - 10)));

  // Growing takes a new block and keeps the records; the old block is kept.
  second[5].bytes[0] = 7;
  second.SetSize(kRecords * 2);
  EXPECT_EQ(second[5].bytes[0], 7);
  EXPECT_TRUE(AllZero(&second[kRecords - 10], sizeof(VERTEX84) * (kRecords + 10)));
  EXPECT_EQ(KeptRecordBlockBytes(), RecordBlockBytes(sizeof(VERTEX84) * kRecords));
}

// Where the system has no room for a new block, the kept ones of other
// sizes are given back to make it rather than the reading refused.
TEST_F(RecordBlocks, NoRoomForANewBlockFreesTheKeptOnesFirst) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's allocator ends the program where memory runs out";
#endif
  const size_t kKept = size_t{8} << 20, kAsked = size_t{6} << 20;
  GiveRecordBlock(TakeRecordBlock(kKept, false), kKept);
  ASSERT_EQ(KeptRecordBlockBytes(), kKept);
  rlimit saved;
  getrlimit(RLIMIT_AS, &saved);
  rlimit small = saved;
  small.rlim_cur = testsupport::MappedBytes() + (size_t{1} << 20);
  setrlimit(RLIMIT_AS, &small);
  void* p = TakeRecordBlock(kAsked, true);
  const size_t kept = KeptRecordBlockBytes();
  void* pNone = TakeRecordBlock(kAsked, true);  // nothing kept is left to free
  setrlimit(RLIMIT_AS, &saved);
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(AllZero(p, kAsked));
  EXPECT_EQ(kept, 0u);
  EXPECT_EQ(pNone, nullptr);
  GiveRecordBlock(p, kAsked);
}

}  // namespace
