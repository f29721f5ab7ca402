/*
 * Deletes a derived object through a CObjectBase pointer and counts destructor runs in an int the
 * test owns.
 */
#include <gtest/gtest.h>

#include "ObjectBase.h"

namespace {
struct Counted : CObjectBase {
  explicit Counted(int* deaths) : deaths_(deaths) {}
  ~Counted() override { ++*deaths_; }
  int* deaths_;
};
}  // namespace

TEST(ObjectBase, DeletingThroughTheRootRunsTheDerivedDestructor) {
  int deaths = 0;
  CObjectBase* object = new Counted(&deaths);
  delete object;
  EXPECT_EQ(deaths, 1);
}
