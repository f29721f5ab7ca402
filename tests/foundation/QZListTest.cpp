/*
 * Checks CQZList together with CQZNodePool, the store per element type that its nodes come from.
 * Growing a list takes nodes from the pool's free chain before allocating; RemoveNodes and the end
 * of a list put them back, DeleteAllNodes frees them, and the end of the last live list empties
 * the pool. Since lists of one type share a pool, its counts depend on which other lists are
 * alive. Tests of those counts therefore use a record type of their own or compare with counts
 * read earlier.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "QZList.h"

namespace {

// Every test uses element types of its own, so that it starts from a pool no
// other test has touched (pools are per element type and live for the run).
template <int N>
struct TESTREC {
  int a;
  int b;
};

template <class T>
CQZNodePool<T>& Pool() {
  return CQZNodePool<T>::GetPool();
}

template <class T>
std::vector<int> Values(const CQZList<T>& list) {
  std::vector<int> out;
  typename CQZList<T>::POSITION pos = list.GetHeadPosition();
  while (pos != nullptr) {
    out.push_back(static_cast<int>(CQZList<T>::GetAt(pos)));
    // GetNext sets its first argument to the node after its second, so passing pos twice steps it
    // in place; 0 at the tail ends the walk.
    if (!list.GetNext(pos, pos)) break;
  }
  return out;
}

// A record list that reports the new-node flag of each insertion.
template <int N>
class CFlagList : public CQZList<TESTREC<N>> {
 public:
  // bNew is 1 for a node just allocated and 0 for one taken from the free chain. The base call
  // still has to run to initialise the element.
  void InitElement(TESTREC<N>& element, BOOL bNew) override {
    flags.push_back(bNew);
    CQZList<TESTREC<N>>::InitElement(element, bNew);
  }
  std::vector<BOOL> flags;
};

CQZList<int>::POSITION At(CQZList<int>& list, int index) {
  CQZList<int>::POSITION pos = nullptr;
  // A failed search leaves pos alone, so an index past the end yields nullptr.
  list.FindIndex(pos, index);
  return pos;
}

void FillInts(CQZList<int>& list, int count) {
  for (int i = 0; i < count; ++i) list.AddTail(i);
}

}  // namespace

TEST(QZList, InsertionTakesFreedNodesBeforeAllocating) {
  using T = TESTREC<1>;
  CFlagList<1> list;
  list.AddTail(T{1, 2});
  EXPECT_EQ(Pool<T>().GetTotalCount(), 1);
  CQZList<T>::POSITION first = list.GetHeadPosition();
  list.RemoveNodes(first, 1);
  EXPECT_EQ(Pool<T>().GetFreeCount(), 1);
  CQZList<T>::POSITION again = list.AddTail(T{3, 4});
  EXPECT_EQ(list.flags, (std::vector<BOOL>{1, 0}));
  EXPECT_EQ(Pool<T>().GetTotalCount(), 1);
  EXPECT_EQ(Pool<T>().GetFreeCount(), 0);
  EXPECT_EQ(again->data.a, 3);
}

TEST(QZList, ListsOfOneTypeShareTheFreeChainLastInFirstOut) {
  using T = TESTREC<2>;
  CQZList<T> one;
  CQZList<T> two;
  one.AddTail(T{1, 0});
  CQZList<T>::POSITION pos = one.AddTail(T{2, 0});
  // Kept separately, because RemoveNodes moves pos off the node it removes.
  CQZList<T>::NODE* node = pos;
  one.RemoveNodes(pos, 1);
  EXPECT_EQ(two.AddHead(T{9, 0}), node);
  EXPECT_EQ(Pool<T>().GetTotalCount(), 2);
}

TEST(QZList, LastLiveListReleasesThePoolOthersLeaveNodesFree) {
  using T = TESTREC<3>;
  {
    // With keeper alive, other is not the last list, so its four nodes go to the free chain and
    // the pool survives.
    CQZList<T> keeper;
    {
      CQZList<T> other;
      other.SetSize(4);
    }
    EXPECT_EQ(Pool<T>().GetFreeCount(), 4);
    EXPECT_EQ(Pool<T>().GetTotalCount(), 4);
    // Puts one of the four nodes in use, so the release has to cover the last list's own nodes as
    // well as the free ones.
    keeper.AddTail(T{});
  }
  EXPECT_EQ(Pool<T>().GetFreeCount(), 0);
  EXPECT_EQ(Pool<T>().GetTotalCount(), 0);
  // The counter runs one below the number of live lists: -1 for none, 0 for one.
  EXPECT_EQ(Pool<T>().m_iLiveLists, -1);

  // A later list starts the pool again from empty.
  CQZList<T> fresh;
  fresh.AddTail(T{});
  EXPECT_EQ(Pool<T>().GetTotalCount(), 1);
}

TEST(QZList, WarmedTypesHold5000FreeNodesFromTheStartUpLists) {
  EXPECT_TRUE(Pool<DWORD>().m_bWarmedUp);
  EXPECT_TRUE(Pool<char>().m_bWarmedUp);
  const int total = Pool<DWORD>().GetTotalCount();
  // A lower bound, since other lists of these types may have added nodes.
  EXPECT_GE(total, kQZWarmUpNodes);
  EXPECT_GE(Pool<char>().GetTotalCount(), kQZWarmUpNodes);
  CQZListDWORD list;
  EXPECT_EQ(list.GetSize(), 0);
  EXPECT_EQ(Pool<DWORD>().GetTotalCount(), total) << "a second list warms nothing";
}

TEST(QZList, IdListsGrowFromTheWarmedFreeNodes) {
  using T = DWORD;
  CQZNodePool<T>& pool = Pool<T>();
  const int totalBefore = pool.GetTotalCount();
  const int freeBefore = pool.GetFreeCount();
  CQZListDWORD list;
  list.SetSize(3);
  // The total counts nodes in use and free ones alike, so moving three from the chain into the
  // list leaves it unchanged.
  EXPECT_EQ(pool.GetFreeCount(), freeBefore - 3);
  EXPECT_EQ(pool.GetTotalCount(), totalBefore);
  EXPECT_EQ(Values(list), (std::vector<int>{0, 0, 0}));
}

TEST(QZList, RemoveNodesMovesThePosition) {
  CQZList<int> list;
  FillInts(list, 4);
  CQZList<int>::POSITION pos = At(list, 2);
  // pos ends on the node after the removed run. Here the run reaches the tail, so it is null;
  // below, removing 0 and 1 leaves it on 2.
  list.RemoveNodes(pos, 2);
  EXPECT_EQ(pos, nullptr) << "nothing follows the last two";
  EXPECT_EQ(Values(list), (std::vector<int>{0, 1}));

  list.AddTail(2);
  list.AddTail(3);
  pos = At(list, 0);
  list.RemoveNodes(pos, 2);
  ASSERT_NE(pos, nullptr);
  EXPECT_EQ(CQZList<int>::GetAt(pos), 2);
  EXPECT_EQ(Values(list), (std::vector<int>{2, 3}));

  // A count of 0 removes nothing and keeps the position.
  list.RemoveNodes(pos, 0);
  EXPECT_EQ(CQZList<int>::GetAt(pos), 2);
  EXPECT_EQ(list.GetSize(), 2);
}

TEST(QZList, RemoveNodesStopsAtTheTail) {
  CQZList<int> list;
  FillInts(list, 3);
  CQZList<int>::POSITION pos = At(list, 1);
  list.RemoveNodes(pos, 10);
  EXPECT_EQ(pos, nullptr);
  EXPECT_EQ(list.GetSize(), 1);
  EXPECT_EQ(Values(list), (std::vector<int>{0}));
  // Appending shows that the tail now is the remaining node.
  list.AddTail(5);
  EXPECT_EQ(Values(list), (std::vector<int>{0, 5}));
}

TEST(QZList, SetSizeGrowsWithInitialisedElementsAndShrinksFromTheEnd) {
  CQZList<int> list;
  FillInts(list, 5);
  list.SetSize(3);
  EXPECT_EQ(Values(list), (std::vector<int>{0, 1, 2}));
  // The two nodes taken back held 3 and 4, so the zeros show that reused int elements are
  // initialised again.
  list.SetSize(5);
  EXPECT_EQ(Values(list), (std::vector<int>{0, 1, 2, 0, 0}));
  list.SetSize(5);
  EXPECT_EQ(list.GetSize(), 5);
  list.SetSize(0);
  EXPECT_EQ(list.GetSize(), 0);
  EXPECT_EQ(list.GetHeadPosition(), nullptr);
}

TEST(QZList, FindIndexAndFromTail) {
  CQZList<int> list;
  CQZList<int>::POSITION pos = nullptr;
  EXPECT_EQ(list.FindIndex(pos, -1), 0) << "an empty list has no first element";
  EXPECT_EQ(list.FindIndexFromTail(pos, 0), 0);

  FillInts(list, 4);
  CQZList<int>::POSITION untouched = At(list, 1);
  pos = untouched;
  EXPECT_EQ(list.FindIndex(pos, 4), 0);
  EXPECT_EQ(pos, untouched);
  // A negative index means the first element; it does not count back from the end.
  ASSERT_EQ(list.FindIndex(pos, -3), 1);
  EXPECT_EQ(CQZList<int>::GetAt(pos), 0);

  // Index 0 is the tail here, so 3 is the head of four elements, and a negative index gives the
  // tail.
  ASSERT_EQ(list.FindIndexFromTail(pos, 3), 1);
  EXPECT_EQ(CQZList<int>::GetAt(pos), 0);
  ASSERT_EQ(list.FindIndexFromTail(pos, -2), 1);
  EXPECT_EQ(CQZList<int>::GetAt(pos), 3);
  EXPECT_EQ(list.FindIndexFromTail(pos, 4), 0);

  CQZList<int>::POSITION next = nullptr;
  EXPECT_EQ(list.GetNext(next, list.GetTailPosition()), 0);
  EXPECT_EQ(next, nullptr);
}

TEST(QZList, InsertionsPlaceElementsWhereAsked) {
  CQZList<int> list;
  // The list is still empty, so the null position is accepted and 5 becomes its only element.
  CQZList<int>::POSITION middle = list.InsertBefore(nullptr, 5);
  list.AddHead(1);
  list.AddTail(9);
  list.InsertBefore(middle, 4);
  list.InsertAfter(middle, 6);
  EXPECT_EQ(Values(list), (std::vector<int>{1, 4, 5, 6, 9}));
  CopyListPosition(middle, list.GetHeadPosition());
  EXPECT_EQ(IsListPositionValid(middle), 1);
  // The element type is spelled out because nullptr gives nothing to deduce it from.
  EXPECT_EQ(IsListPositionValid<int>(nullptr), 0);
}

TEST(QZList, ReusedPointerNodeKeepsItsPointerRecordNodeIsZeroed) {
  using P = TESTREC<4>*;
  TESTREC<4> target{};
  CQZList<P> pointers;
  CQZList<P>::POSITION pos = pointers.AddTail(&target);
  pointers.RemoveNodes(pos, 1);
  // Takes back the node that held &target, and the pointer is still in it. Growing to 2 then needs
  // a new node, which starts as nullptr.
  pointers.SetSize(1);
  EXPECT_EQ(CQZList<P>::GetAt(pointers.GetHeadPosition()), &target);
  pointers.SetSize(2);
  EXPECT_EQ(CQZList<P>::GetAt(pointers.GetTailPosition()), nullptr);

  using R = TESTREC<5>;
  CQZList<R> records;
  pos = nullptr;
  CQZList<R>::POSITION rpos = records.AddTail(R{7, 8});
  records.RemoveNodes(rpos, 1);
  // The same reuse with a record: the node held {7, 8} and must come back as zeros.
  records.SetSize(1);
  EXPECT_EQ(records.GetHeadPosition()->data.a, 0);
  EXPECT_EQ(records.GetHeadPosition()->data.b, 0);
}

TEST(QZList, DeleteAllNodesFreesTheNodesOutright) {
  using T = TESTREC<6>;
  CQZList<T> keeper;
  keeper.AddTail(T{});
  CQZList<T>::POSITION one = keeper.GetHeadPosition();
  keeper.RemoveNodes(one, 1);
  CQZList<T> list;
  // Uses the one free node and allocates three more, so the total is 4 with none free.
  list.SetSize(4);
  const int total = Pool<T>().GetTotalCount();
  const int free = Pool<T>().GetFreeCount();
  list.DeleteAllNodes();
  EXPECT_EQ(list.GetSize(), 0);
  // The total drops by four and the free count stays, so the nodes did not go back to the chain.
  EXPECT_EQ(Pool<T>().GetTotalCount(), total - 4);
  EXPECT_EQ(Pool<T>().GetFreeCount(), free);
  list.AddTail(T{1, 1});
  EXPECT_EQ(list.GetSize(), 1);
}

TEST(QZList, CopyToArrayExactOrOnlyGrowing) {
  CQZList<char> chars;
  for (char c : std::string("abc")) chars.AddTail(c);
  CArrayBuffer<BYTE> bytes;
  bytes.SetSize(6);
  for (int i = 0; i < 6; ++i) bytes[i] = 'x';
  // With 0 the array may only grow: three characters overwrite the front of six and the rest
  // stays. With 1 it is cut to the list's length.
  chars.CopyToArray(bytes, 0);
  ASSERT_EQ(bytes.GetSize(), 6);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes.m_pData), 6), "abcxxx");
  chars.CopyToArray(bytes, 1);
  ASSERT_EQ(bytes.GetSize(), 3);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes.m_pData), 3), "abc");

  CQZList<char> empty;
  empty.CopyToArray(bytes, 0);
  EXPECT_EQ(bytes.GetSize(), 3);
}

TEST(QZList, PoolsStayConsistentUnderTwoThreads) {
  using T = TESTREC<7>;
  // Keeps the pool from being emptied whenever neither thread has a list, so the counts can still
  // be checked at the end.
  CQZList<T> keeper;
  auto work = [] {
    for (int round = 0; round < 2000; ++round) {
      CQZList<T> list;
      list.SetSize(5);
      list.AddHead(T{round, 0});
      CQZList<T>::POSITION pos = list.GetHeadPosition();
      // Returns three nodes here and leaves the other three to the list's destructor, so both ways
      // back to the pool run concurrently.
      list.RemoveNodes(pos, 3);
    }
  };
  std::thread other(work);
  work();
  other.join();
  EXPECT_EQ(Pool<T>().GetFreeCount(), Pool<T>().GetTotalCount());
  // A thread uses at most 5 + 1 = 6 nodes at once, so two threads never need more than 12.
  EXPECT_LE(Pool<T>().GetTotalCount(), 12);
  EXPECT_EQ(Pool<T>().m_iLiveLists, 0);
}
