/*
 * Checks a string list that borrows its strings from a shared pool, along with its copying and
 * joining. The pool outlives each test, so counts are compared with those read at the start of the
 * test, not with fixed numbers.
 */
#include <gtest/gtest.h>

#include <string>

#include "TextStringList.h"

namespace {

// The length comes from the array, so NUL bytes inside and at the end take part in the comparison.
std::string Bytes(const CArrayBuffer<BYTE>& array) {
  return std::string(reinterpret_cast<const char*>(array.m_pData), static_cast<size_t>(array.GetSize()));
}

// Returned strings join the free list at its tail, so this is the one given back last. The free
// list must not be empty.
CTextString* LastFree() {
  const CQZList<CTextString*>& free = GetTextStringPool().GetFreeList();
  return CQZList<CTextString*>::GetAt(free.GetTailPosition());
}

}  // namespace

TEST(TextStringList, BorrowsStringsFromThePoolAndGivesThemBackEmptied) {
  CTextStringPool& pool = GetTextStringPool();
  const int allBefore = pool.GetAllCount();
  const int freeBefore = pool.GetFreeCount();
  ReserveTextStringPool(300);
  EXPECT_EQ(pool.GetAllCount(), allBefore + 300);
  EXPECT_EQ(pool.GetFreeCount(), freeBefore + 300);

  CTextString* borrowed = nullptr;
  {
    CTextStringList list;
    CTextStringList::POSITION pos = list.AddTail(std::string(300, 'n').c_str());
    borrowed = CTextStringList::GetAt(pos);
    EXPECT_EQ(pool.GetFreeCount(), freeBefore + 299);
    EXPECT_EQ(pool.GetAllCount(), allBefore + 300);
  }
  EXPECT_EQ(pool.GetFreeCount(), freeBefore + 300);
  EXPECT_EQ(LastFree(), borrowed);
  EXPECT_EQ(borrowed->GetLength(), 0);
  // 300 characters and the NUL need 301 bytes, which two steps of 256 cover.
  EXPECT_EQ(borrowed->GetCapacity(), 512) << "a returned string keeps its storage";
}

TEST(TextStringList, PoolGrowsOnlyWhenNoStringIsFree) {
  CTextStringPool& pool = GetTextStringPool();
  ReserveTextStringPool(3);
  const int free = pool.GetFreeCount();
  const int all = pool.GetAllCount();
  {
    CTextStringList list;
    // The loop adds one string more than are free, so only the last one makes the pool grow.
    for (int i = 0; i <= free; ++i) list.AddTail("s");
    EXPECT_EQ(pool.GetAllCount(), all + 1);
    EXPECT_EQ(pool.GetFreeCount(), 0);
    CTextStringList::POSITION pos = list.GetHeadPosition();
    list.RemoveNodes(pos, 2);
    EXPECT_EQ(pool.GetFreeCount(), 2);
    list.RemoveAll();
  }
  EXPECT_EQ(pool.GetFreeCount(), free + 1);
}

TEST(TextStringList, GetAtCopiesTheText) {
  CTextStringList list;
  CTextStringList::POSITION pos = list.AddTail(CTextString("name"));
  CTextString out;
  list.GetAt(out, pos);
  out.Append("changed");
  CTextString again;
  list.GetAt(again, pos);
  EXPECT_STREQ(again.GetPtr(), "name");
}

TEST(TextStringList, JoinSeparatedOrRunTogether) {
  CTextStringList list;
  list.AddTail("ab");
  list.AddTail("c");
  CArrayBuffer<BYTE> joined;
  // With 1 a NUL follows each string; with 0 a single NUL ends the whole run.
  list.Join(joined, 1);
  EXPECT_EQ(Bytes(joined), std::string("ab\0c\0", 5));
  list.Join(joined, 0);
  EXPECT_EQ(Bytes(joined), std::string("abc\0", 4));

  CTextStringList empty;
  // An empty list leaves the target as it was, so a reused array still holds the earlier result.
  empty.Join(joined, 1);
  EXPECT_EQ(Bytes(joined), std::string("abc\0", 4));
}
