// The flat id set the readers use for very many motion ids.
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <set>

#include "IdSet.h"

namespace {

// Every answer agrees with std::set over ids that crowd the same slots,
// the extremes of int and enough ids to make the table grow many times.
TEST(IdSet, AgreesWithAnOrderedSetThroughGrowth) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> narrow(-3000, 3000);
  std::uniform_int_distribution<int> wide(INT_MIN, INT_MAX);
  CMEIdSet set;
  std::set<int> reference;
  for (int i = 0; i < 60000; ++i) {
    int id = (i % 3 == 0) ? wide(random) : narrow(random) * 4096;  // multiples of a power of two collide
    if (i % 1000 == 0) id = (i % 2000 == 0) ? INT_MIN : INT_MAX;
    ASSERT_EQ(reference.insert(id).second, set.Insert(id)) << "id " << id;
    const int probe = narrow(random);
    ASSERT_EQ(reference.count(probe) != 0, set.Contains(probe)) << "probe " << probe;
  }
  EXPECT_EQ(reference.size(), set.Size());
  for (int id : reference) EXPECT_TRUE(set.Contains(id));
  CMEIdSet empty;
  EXPECT_FALSE(empty.Contains(0));
  EXPECT_FALSE(empty.Contains(INT_MIN));
}

}  // namespace
