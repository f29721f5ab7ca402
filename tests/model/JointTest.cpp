// Joints, the joint list and id-ordered snapshots.
#include <gtest/gtest.h>

#include <vector>

#include "Joint.h"
#include "ModelTestSupport.h"

using modeltest::Children;

namespace {

// Checks how a joint list hands out ids, keeps the parent and child links in step, and fills
// id-ordered snapshots whose joints come from a shared pool. Most tests build a small tree under
// root 0 with NewJoint, then read it back through GetJoint, Children or a snapshot. This helper
// copies an id buffer into a vector so that a whole sequence can be compared at once.
std::vector<int> Ids(const CArrayBuffer<int>& array) {
  return std::vector<int>(array.GetData(), array.GetData() + array.GetSize());
}

TEST(JointList, NewJointsTakeTheSmallestFreeIdAndAName) {
  CMEJointList list;
  list.InitRoot();
  EXPECT_EQ(list.GetJoint(0)->JNM, "Root");
  EXPECT_EQ(list.NewJoint(0, -1), 1);
  EXPECT_EQ(list.GetJoint(1)->JNM, "NewJoint_1");
  EXPECT_EQ(list.GetJoint(1)->GetParentId(), 0);
  EXPECT_EQ(Children(*list.GetJoint(0)), (std::vector<int>{1}));
  EXPECT_EQ(list.NewJoint(1, 3), 3);
  // Ids 0, 1 and 3 are taken, so -1 yields the gap at 2, not 4.
  EXPECT_EQ(list.NewJoint(0, -1), 2);

  CMEJointList noRoot;
  noRoot.NewJoint(0, 1);
  noRoot.NewJoint(1, 2);
  EXPECT_EQ(noRoot.NewJoint(1, -1), 0);
}

TEST(JointArray, LookupSearchesAroundTheIndex) {
  CMEJointList list;
  list.InitRoot();
  list.NewJoint(0, 5);
  list.NewJoint(0, 2);
  CMEJointArray snapshot;
  list.GetJointArray(snapshot);
  ASSERT_EQ(snapshot.GetSize(), 3);
  EXPECT_EQ(snapshot[1]->ID, 2);  // ascending id order
  // The snapshot holds ids 0, 2, 5: index 5 is past its end, and index 2 holds joint 5, so id 2
  // must be found one place lower.
  EXPECT_EQ(snapshot.GetJoint(5)->ID, 5);
  EXPECT_EQ(snapshot.GetJoint(2)->ID, 2);
  for (int missing : {1, 7, -1}) EXPECT_EQ(snapshot.GetJoint(missing), nullptr) << missing;
  EXPECT_NE(snapshot.GetJoint(5), list.GetJoint(5));  // copies, not the list's joints
}

TEST(Joint, CopyFromWithoutFlagsKeepsTheTreeAndMotions) {
  CMEJointList list;
  list.InitRoot();
  list.NewJoint(0, 1);
  list.NewJoint(1, 2);
  CMEJoint& source = *list.GetJoint(0);
  CMEJoint& target = *list.GetJoint(1);
  target.AddMotionFrame(4);
  source.BRG = 2.5f;
  source.RTP = ROTTYPE_AXISZ;
  // With all four flags zero the name and settings are copied, while the target keeps its id,
  // parent, children and motion frames.
  target.CopyFrom(source, 0, 0, 0, 0);
  EXPECT_EQ(target.ID, 1);
  EXPECT_EQ(target.GetParentId(), 0);
  EXPECT_EQ(Children(target), (std::vector<int>{2}));
  EXPECT_EQ(target.GetMotionFrames().GetSize(), 1);
  EXPECT_EQ(target.JNM, "Root");
  EXPECT_EQ(target.BRG, 2.5f);
  EXPECT_EQ(target.RTP, ROTTYPE_AXISZ);
}

TEST(JointList, ReparentingAndSubtrees) {
  CMEJointList list;
  list.InitRoot();
  list.NewJoint(0, 1);
  list.NewJoint(0, 2);
  list.NewJoint(1, 3);
  list.NewJoint(3, 4);
  CArrayBuffer<int> ids;
  list.GetSubtreeIds(ids, 0);
  // Depth first, children in list order: 1 brings 3 and 4 before its sibling 2.
  EXPECT_EQ(Ids(ids), (std::vector<int>{0, 1, 3, 4, 2}));
  list.GetSubtreeIds(ids, 4);
  EXPECT_EQ(Ids(ids), (std::vector<int>{4}));

  list.ChangeParent(1, 0);  // to its current parent: moves to the end
  EXPECT_EQ(Children(*list.GetJoint(0)), (std::vector<int>{2, 1}));
  // Joint 4 moves along under 3, which makes it a descendant of 2 for the refusal below.
  list.ChangeParent(3, 2);
  EXPECT_EQ(list.GetJoint(3)->GetParentId(), 2);
  EXPECT_EQ(Children(*list.GetJoint(1)), (std::vector<int>{}));
  // Into its own subtree would close a cycle: refused.
  list.ChangeParent(2, 4);
  EXPECT_EQ(list.GetJoint(2)->GetParentId(), 0);
}

TEST(JointPool, SnapshotsReuseTheirJoints) {
  CMEJointList list;
  list.InitRoot();
  for (int i = 0; i < 10; ++i) list.NewJoint(0, -1);
  { CMEJointArray warm; list.GetJointArray(warm); }
  CMEJointPool& pool = CMEJointPool::GetPool();
  // The warm snapshot has already returned its joints, so the next one can be served without the
  // pool growing.
  const int iAll = pool.GetAllCount();
  const int iFree = pool.GetFreeCount();
  {
    CMEJointArray snapshot;
    list.GetJointArray(snapshot);
    // Ten new joints and the root.
    EXPECT_EQ(pool.GetFreeCount(), iFree - 11);
  }
  EXPECT_EQ(pool.GetFreeCount(), iFree);
  EXPECT_EQ(pool.GetAllCount(), iAll);
}

TEST(JointList, SortByIdKeepsTheJoints) {
  CMEJointList list;
  list.InitRoot();
  list.NewJoint(0, 7);
  list.NewJoint(0, 3);
  // Taken before sorting, to show that the same object is still in the list afterwards.
  CMEJoint* pSeven = list.GetJoint(7);
  list.SortById();
  std::vector<int> order;
  ForEachElement(list, [&](const CMEJoint* p) { order.push_back(p->ID); });
  EXPECT_EQ(order, (std::vector<int>{0, 3, 7}));
  EXPECT_EQ(list.GetJoint(7), pSeven);
}

}  // namespace
