// Motion records and motion frames.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ModelTestSupport.h"
#include "Motion.h"

namespace {

TEST(MotionRecords, NewRecordTakesTheFirstFreeIdAndGoesLast) {
  CMEMotionFrameDataList list;
  list.AddMotionData(1);
  list.AddMotionData(2);
  EXPECT_EQ(list.AddMotionData(-1), 0);
  std::vector<int> order;
  ForEachElement(list, [&](const ME_MOTIONFRAMEDATA& d) { order.push_back(d.ID); });
  EXPECT_EQ(order, (std::vector<int>{1, 2, 0}));
  CArrayBuffer<ME_MOTIONFRAMEDATA> sorted;
  list.GetArray(sorted);
  ASSERT_EQ(sorted.GetSize(), 3);
  EXPECT_EQ(sorted[0].ID, 0);
  EXPECT_EQ(sorted[2].ID, 2);

  const ME_MOTIONFRAMEDATA* pNew = list.GetMotionData(0);
  EXPECT_STREQ(pNew->NAME, "新規");
  EXPECT_EQ(pNew->EXPORT, 1);
  for (size_t i = std::strlen(pNew->NAME); i < sizeof(pNew->NAME); ++i) ASSERT_EQ(pNew->NAME[i], 0);
}

TEST(MotionFrames, InsertedInIdOrderAndCopiedWithoutTheirId) {
  CMEMotionFrameList frames;
  frames.AddMotionFrame(0);
  frames.AddMotionFrame(2);
  EXPECT_EQ(frames.AddMotionFrame(-1), 1);
  std::vector<int> order;
  ForEachElement(frames, [&](const CMEMotionFrame* p) { order.push_back(p->GetId()); });
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));

  CMEMotionFrame* pSource = frames.GetMotionFrame(2);
  modeltest::Key(pSource->GetKeyFrameList(), 5, 1.0f);
  pSource->GetKeyFrameList().SetRepeat(1);
  CMEMotionFrame* pTarget = frames.GetMotionFrame(0);
  pTarget->CopyFrom(*pSource, 0);
  EXPECT_EQ(pTarget->GetId(), 0);
  EXPECT_EQ(pTarget->GetKeyFrameList().GetSize(), 1);
  EXPECT_EQ(pTarget->GetKeyFrameList().GetRepeat(), 1);

  CMEMotionFrameArray copies;
  frames.GetMotionFrameArray(copies);
  ASSERT_EQ(copies.GetSize(), 3);
  EXPECT_NE(copies.GetMotionFrame(2), pSource);
  EXPECT_EQ(copies.GetMotionFrame(2)->GetKeyFrameList().GetSize(), 1);
}

}  // namespace
