// The store of blocks kept for reuse that the record arrays and the readers
// share: exact sizes, its budget and places, and its closing at the end.
#include <gtest/gtest.h>

#include <vector>

#include "KeptBlockStore.h"

namespace {

// The blocks here are addresses in an array; the free function records
// which went back.
std::vector<void*> g_freed;
void RecordFree(void* p, size_t) { g_freed.push_back(p); }

char g_bytes[512];
void* Block(int i) { return g_bytes + i; }

// A block serves only a request of its own size; what passes the budget or
// the places goes back at once.
TEST(KeptBlockStore, KeepsWithinItsBudgetAndPlacesAndServesExactSizes) {
  g_freed.clear();
  CKeptBlockStore store(100, RecordFree);
  store.Give(Block(0), 60);
  store.Give(Block(1), 40);
  store.Give(Block(2), 1);  // over the budget by one byte
  store.Give(nullptr, 10);
  EXPECT_EQ(store.Held(), 100u);
  EXPECT_EQ(g_freed, std::vector<void*>{Block(2)});
  EXPECT_EQ(store.Take(50), nullptr);
  EXPECT_EQ(store.Take(40), Block(1));
  EXPECT_EQ(store.Take(40), nullptr);
  EXPECT_EQ(store.Held(), 60u);

  CKeptBlockStore small(size_t{1} << 20, RecordFree);
  g_freed.clear();
  for (int i = 0; i < 300; ++i) small.Give(Block(i), 1);
  EXPECT_EQ(small.Held() + g_freed.size(), 300u);
  EXPECT_FALSE(g_freed.empty());
  small.FreeAll();
  EXPECT_EQ(small.Held(), 0u);
  EXPECT_EQ(g_freed.size(), 300u);
  store.FreeAll();
}

// Closed at the end (the program's exit, a plug-in's unloading), a store
// gives back what it holds and keeps nothing given after.
TEST(KeptBlockStore, AClosedStoreFreesWhatItHeldAndWhatComesAfter) {
  g_freed.clear();
  CKeptBlockStore store(100, RecordFree);
  store.Give(Block(0), 10);
  { CKeptBlocksRelease release(store); }
  EXPECT_EQ(g_freed, std::vector<void*>{Block(0)});
  store.Give(Block(1), 10);
  EXPECT_EQ(store.Held(), 0u);
  EXPECT_EQ(g_freed, (std::vector<void*>{Block(0), Block(1)}));
  EXPECT_EQ(store.Take(10), nullptr);
}

}  // namespace
