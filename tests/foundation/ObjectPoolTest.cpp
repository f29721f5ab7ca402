/*
 * Exercises CObjectPool with a pooled type that counts its constructions and deletions in static
 * ints, which the fixture zeroes before each test. Objects are followed from Reserve through Take
 * and Release back to the free list, then into the pool's destructor, and at last one pool is
 * shared by two threads.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "ObjectPool.h"

namespace {

struct CPooled : CObjectBase {
  CPooled() { ++made; }
  ~CPooled() override { ++deleted; }
  int value = 0;
  static int made;
  static int deleted;
};
int CPooled::made = 0;
int CPooled::deleted = 0;

class CPooledPool : public CObjectPool<CPooled> {
 protected:
  void ResetObject(CPooled* pObject) override { pObject->value = 0; }
};

class ObjectPool : public ::testing::Test {
 protected:
  void SetUp() override { CPooled::made = CPooled::deleted = 0; }
};

}  // namespace

TEST_F(ObjectPool, ReserveTakeAndReleaseReuseObjects) {
  CPooledPool pool;
  pool.Reserve(2);
  EXPECT_EQ(pool.GetAllCount(), 2);
  EXPECT_EQ(pool.GetFreeCount(), 2);

  CPooled* first = pool.Take();
  CPooled* second = pool.Take();
  EXPECT_EQ(pool.GetFreeCount(), 0);
  CPooled* third = pool.Take();
  EXPECT_EQ(CPooled::made, 3);
  EXPECT_EQ(pool.GetAllCount(), 3);
  EXPECT_EQ(pool.GetFreeCount(), 0) << "a new object goes on the all list only";

  first->value = 5;
  pool.Release(first);
  pool.Release(nullptr);
  EXPECT_EQ(first->value, 0);
  EXPECT_EQ(pool.GetFreeCount(), 1);
  EXPECT_EQ(pool.Take(), first);
  EXPECT_EQ(CPooled::made, 3);
  pool.Release(third);
  pool.Release(second);
  // Release appends at the tail, so second, released last, is found there.
  EXPECT_EQ(CQZList<CPooled*>::GetAt(pool.GetFreeList().GetTailPosition()), second);
}

TEST_F(ObjectPool, DestroyingThePoolDeletesEveryObjectItMade) {
  {
    CPooledPool pool;
    pool.Reserve(3);
    pool.Take();
    pool.Take();
    pool.Take();
    // The three reserved objects are out, so this makes a fourth. None is released, yet the pool
    // deletes all four.
    pool.Take();
  }
  EXPECT_EQ(CPooled::made, 4);
  EXPECT_EQ(CPooled::deleted, 4);
}

TEST_F(ObjectPool, TwoThreadsTakeAndReleaseWithoutLosingObjects) {
  CPooledPool pool;
  // Each thread holds at most two objects at once, so four cover both and Take never has to
  // construct.
  pool.Reserve(4);
  auto work = [&pool] {
    for (int i = 0; i < 5000; ++i) {
      CPooled* a = pool.Take();
      CPooled* b = pool.Take();
      pool.Release(a);
      pool.Release(b);
    }
  };
  std::thread other(work);
  work();
  other.join();
  EXPECT_EQ(pool.GetFreeCount(), pool.GetAllCount());
  EXPECT_EQ(pool.GetAllCount(), 4);
}
