// The record arena: the blocks a scope's thread takes lie side by side,
// zeroed; a 2 MB page no block holds goes back, and the whole range once no
// block is held; threads carve it together.

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "../support/AddressSpaceLimit.h"
#include "ArrayBuffer.h"
#include "RecordArena.h"
#include "RecordBlocks.h"

namespace {

constexpr size_t kPage = size_t{2} << 20;

size_t Carved(size_t bytes) { return (bytes + 63) / 64 * 64; }

// Pages of the 2 MB page at p present in memory, asked of the kernel.
size_t ResidentPages(const void* p) {
  std::vector<unsigned char> in(kPage / 4096);
  if (mincore(const_cast<void*>(p), kPage, in.data()) != 0) return SIZE_MAX;
  size_t n = 0;
  for (unsigned char c : in) n += c & 1;
  return n;
}

bool Holds(const void* p, size_t bytes, unsigned char value) {
  const unsigned char* b = static_cast<const unsigned char*>(p);
  for (size_t i = 0; i < bytes; ++i)
    if (b[i] != value) return false;
  return true;
}

// Every test starts and ends with the arena holding nothing.
class RecordArena : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(GetRecordArenaState().blocks, 0u); }
  void TearDown() override { EXPECT_EQ(GetRecordArenaState().blocks, 0u); }
};

// The sizes of one mesh's records and smaller ones: each block follows the
// one before on the next cache line, reads as zeros, and holds what is
// written to it without touching its neighbours.
TEST_F(RecordArena, AScopesBlocksLieSideBySideZeroedAndTheRangeGoesBackWhole) {
  const size_t sizes[] = {1, 100, 64 << 10, 3343200, 557200, 477600, 4096};
  std::vector<unsigned char*> blocks;
  {
    CRecordArenaScope scope;
    for (size_t bytes : sizes) blocks.push_back(static_cast<unsigned char*>(TakeRecordBlock(bytes, true)));
  }
  size_t carved = 0;
  for (size_t i = 0; i < blocks.size(); ++i) {
    SCOPED_TRACE(sizes[i]);
    ASSERT_NE(blocks[i], nullptr);
    if (i > 0) {
      EXPECT_EQ(blocks[i], blocks[i - 1] + Carved(sizes[i - 1]));
    }
    EXPECT_TRUE(Holds(blocks[i], sizes[i], 0));
    std::memset(blocks[i], static_cast<int>(i + 1), sizes[i]);
    carved += Carved(sizes[i]);
  }
  for (size_t i = 0; i < blocks.size(); ++i) EXPECT_TRUE(Holds(blocks[i], sizes[i], static_cast<unsigned char>(i + 1))) << i;
  RecordArenaState state = GetRecordArenaState();
  EXPECT_EQ(state.blocks, blocks.size());
  EXPECT_EQ(state.carvedBytes, carved);
  EXPECT_EQ(state.committedBytes, (carved + kPage - 1) / kPage * kPage);

  // Outside a scope the blocks come from elsewhere.
  void* pHeap = TakeRecordBlock(557200, true);
  EXPECT_EQ(GetRecordArenaState().blocks, blocks.size());

  for (size_t i = 0; i < blocks.size(); ++i) GiveRecordBlock(blocks[i], sizes[i]);
  state = GetRecordArenaState();
  EXPECT_EQ(state.carvedBytes, 0u);
  EXPECT_EQ(state.committedBytes, 0u);
  errno = 0;
  EXPECT_EQ(msync(reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(blocks[0]) & ~uintptr_t{4095}), 4096, MS_ASYNC), -1);
  EXPECT_EQ(errno, ENOMEM) << "the range went back to the system";
  GiveRecordBlock(pHeap, 557200);

  // The next block reserves a range anew.
  {
    CRecordArenaScope scope;
    pHeap = TakeRecordBlock(1000, false);
  }
  EXPECT_EQ(GetRecordArenaState().blocks, 1u);
  EXPECT_TRUE(Holds(pHeap, 1000, 0));
  GiveRecordBlock(pHeap, 1000);
}

// Four blocks over four pages: Z at page 0's start, A after it to page 2's
// start, B on pages 2-3, C on page 3. A page goes back when its last block
// goes and the carving has passed it; the page the carving stands in stays
// for the blocks to come; the whole range goes with the last block.
TEST_F(RecordArena, APageGoesBackWithItsLastBlockOnceTheCarvingHasPassedIt) {
  const size_t z = 64 << 10, a = 2 * kPage - z, b = 3 * kPage / 2, c = kPage / 4;
  unsigned char* pZ;
  unsigned char* pA;
  unsigned char* pB;
  unsigned char* pC;
  {
    CRecordArenaScope scope;
    pZ = static_cast<unsigned char*>(TakeRecordBlock(z, false));
    pA = static_cast<unsigned char*>(TakeRecordBlock(a, false));
    pB = static_cast<unsigned char*>(TakeRecordBlock(b, false));
    pC = static_cast<unsigned char*>(TakeRecordBlock(c, false));
  }
  ASSERT_TRUE(pZ && pA && pB && pC);
  ASSERT_EQ(pB, pZ + 2 * kPage);
  std::memset(pZ, 0x2, z);
  std::memset(pB, 0xb, b);
  std::memset(pC, 0xc, c);
  EXPECT_EQ(GetRecordArenaState().committedBytes, 4 * kPage);
  std::memset(pA, 0xa, a);
  GiveRecordBlock(pA, a);
  EXPECT_EQ(GetRecordArenaState().committedBytes, 3 * kPage) << "page 1 goes; Z holds page 0, B pages 2 and 3";
  EXPECT_EQ(ResidentPages(pZ + kPage), 0u) << "page 1's memory went back";
  EXPECT_TRUE(Holds(pZ, z, 0x2));
  EXPECT_TRUE(Holds(pB, b, 0xb));
  GiveRecordBlock(pB, b);
  EXPECT_EQ(GetRecordArenaState().committedBytes, 2 * kPage) << "page 2 goes; C holds page 3";
  EXPECT_TRUE(Holds(pC, c, 0xc));
  GiveRecordBlock(pC, c);
  EXPECT_EQ(GetRecordArenaState().committedBytes, 2 * kPage) << "the carving stands in page 3";
  EXPECT_TRUE(Holds(pZ, z, 0x2));
  GiveRecordBlock(pZ, z);
  EXPECT_EQ(GetRecordArenaState().committedBytes, 0u);

  // The carving standing at a page's end has passed it: Y holds page 0, X
  // ends at page 2's start, and page 1 goes with X.
  unsigned char* pY;
  unsigned char* pX;
  {
    CRecordArenaScope scope;
    pY = static_cast<unsigned char*>(TakeRecordBlock(z, false));
    pX = static_cast<unsigned char*>(TakeRecordBlock(2 * kPage - z, false));
  }
  ASSERT_TRUE(pY && pX);
  GiveRecordBlock(pX, 2 * kPage - z);
  EXPECT_EQ(GetRecordArenaState().committedBytes, kPage);
  GiveRecordBlock(pY, z);
}

// An array sized in a scope and resized outside it: its block goes back to
// the arena from whatever thread, and what it held moves with it.
TEST_F(RecordArena, AnArraysBlockGoesBackToTheArenaFromAnyThread) {
  CArrayBuffer<int> array;
  {
    CRecordArenaScope scope;
    array.SetSize(100000);
  }
  EXPECT_EQ(GetRecordArenaState().blocks, 1u);
  for (int i = 0; i < array.GetSize(); ++i) array[i] = i;
  std::thread([&] { array.SetSize(100001); }).join();
  EXPECT_EQ(GetRecordArenaState().blocks, 0u);
  EXPECT_EQ(array[99999], 99999);
  EXPECT_EQ(array[100000], 0);
}

// Eight threads carve, write, check and give back at once; every block is
// their own and the arena ends empty.
TEST_F(RecordArena, ThreadsCarveTogetherWithoutSharingABlock) {
  std::vector<std::thread> threads;
  std::vector<int> faults(8, 0);
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([t, &faults] {
      CRecordArenaScope scope;
      std::vector<std::pair<unsigned char*, size_t>> held;
      for (int i = 0; i < 200; ++i) {
        const size_t bytes = 1000 + static_cast<size_t>((t * 7919 + i * 104729) % 300000);
        auto* p = static_cast<unsigned char*>(TakeRecordBlock(bytes, false));
        if (p == nullptr || !Holds(p, bytes, 0)) ++faults[t];
        if (p != nullptr) std::memset(p, t + 1, bytes);
        held.emplace_back(p, bytes);
        if (i % 3 == 2) {
          // Give back one taken earlier, so that pages go while others are carved.
          auto [q, n] = held[held.size() / 2];
          if (!Holds(q, n, static_cast<unsigned char>(t + 1))) ++faults[t];
          GiveRecordBlock(q, n);
          held.erase(held.begin() + static_cast<long>(held.size() / 2));
        }
      }
      for (auto [p, n] : held) {
        if (!Holds(p, n, static_cast<unsigned char>(t + 1))) ++faults[t];
        GiveRecordBlock(p, n);
      }
    });
  }
  for (std::thread& t : threads) t.join();
  for (int t = 0; t < 8; ++t) EXPECT_EQ(faults[t], 0) << t;
  EXPECT_EQ(GetRecordArenaState().committedBytes, 0u);
}

// A process whose address space leaves no room for the range takes its
// blocks from the heap, and finds the arena again once there is room.
TEST_F(RecordArena, NoRoomForTheRangeLeavesTheBlocksToTheHeap) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's allocator ends the program where memory runs out";
#endif
  CRecordArenaScope scope;
  rlimit saved;
  getrlimit(RLIMIT_AS, &saved);
  rlimit small = saved;
  small.rlim_cur = testsupport::MappedBytes() + (size_t{16} << 20);
  setrlimit(RLIMIT_AS, &small);
  void* pHeap = TakeRecordBlock(100000, true);
  setrlimit(RLIMIT_AS, &saved);
  ASSERT_NE(pHeap, nullptr);
  EXPECT_TRUE(Holds(pHeap, 100000, 0));
  EXPECT_EQ(GetRecordArenaState().blocks, 0u);
  void* pArena = TakeRecordBlock(100000, true);
  EXPECT_EQ(GetRecordArenaState().blocks, 1u);
  GiveRecordBlock(pHeap, 100000);
  GiveRecordBlock(pArena, 100000);
}

}  // namespace
