// Motion records and motion frames.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ModelTestSupport.h"
#include "Motion.h"

namespace {

// Checks how motion records and frames receive ids and places in their lists, what copying and
// resetting a frame keeps, and that batch insertion matches single insertion. Records stay in the
// order they were added and are sorted only in the exported array, whereas added frames go in by
// id. Frames come from one shared pool, so what one list gives back can turn up in a later one.
TEST(MotionRecords, NewRecordTakesTheFirstFreeIdAndGoesLast) {
  CMEMotionFrameDataList list;
  list.AddMotionData(1);
  list.AddMotionData(2);
  // An id of -1 asks for a free one: 1 and 2 are taken, so 0 is given.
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
  // Starts at the terminator, so the whole rest of the fixed-size field must be zero, not just one
  // byte.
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
  // The source has id 2; the target keeps its own 0 while taking over the keys and Repeat.
  EXPECT_EQ(pTarget->GetId(), 0);
  EXPECT_EQ(pTarget->GetKeyFrameList().GetSize(), 1);
  EXPECT_EQ(pTarget->GetKeyFrameList().GetRepeat(), 1);

  CMEMotionFrameArray copies;
  frames.GetMotionFrameArray(copies);
  ASSERT_EQ(copies.GetSize(), 3);
  // The array holds frames of its own: a different pointer with the same key count.
  EXPECT_NE(copies.GetMotionFrame(2), pSource);
  EXPECT_EQ(copies.GetMotionFrame(2)->GetKeyFrameList().GetSize(), 1);
}

TEST(MotionFrames, ARecycledFrameStartsWithoutRepeat) {
  CMEMotionFrame frame;
  frame.SetId(4);
  modeltest::Key(frame.GetKeyFrameList(), 3, 1.0f);
  frame.GetKeyFrameList().SetRepeat(1);
  frame.Reset();
  EXPECT_EQ(frame.GetId(), 0);
  EXPECT_EQ(frame.GetKeyFrameList().GetSize(), 0);
  EXPECT_EQ(frame.GetKeyFrameList().GetRepeat(), 0);

  // Through the pool: a repeating frame goes back, and every frame the pool
  // hands out afterwards (that one among them) starts without Repeat.
  {
    CMEMotionFrameList used;
    used.AddMotionFrame(0);
    used.GetMotionFrame(0)->GetKeyFrameList().SetRepeat(1);
  }
  CMEMotionFrameList fresh;
  // Drawing exactly as many frames as are free brings the returned one out again, whatever order
  // the pool uses.
  const int iFree = CMEMotionFramePool::GetPool().GetFreeCount();
  ASSERT_GT(iFree, 0);
  for (int i = 0; i < iFree; ++i) fresh.AddMotionFrame(-1);
  ForEachElement(fresh, [](const CMEMotionFrame* p) { EXPECT_EQ(p->GetKeyFrameList().GetRepeat(), 0); });
}

// Adding frames one by one and adding them as a batch give the same list,
// whatever order the list was in before (a copied list need not be sorted).
TEST(MotionFrames, BatchInsertionEqualsInsertingOneByOne) {
  const std::vector<std::vector<int>> before = {{}, {0, 5, 9}, {7, 2, 9, 1}, {3, 3, 8}, {-1, 4}};
  // Unsorted, and it repeats ids some lists already hold, such as 0 in the second and 8 in the
  // fourth.
  const std::vector<int> added = {6, 0, 11, 2, 4, -5, 8, 10};
  auto ids = [](const CMEMotionFrameList& list) {
    std::vector<int> out;
    ForEachElement(const_cast<CMEMotionFrameList&>(list), [&](const CMEMotionFrame* p) { out.push_back(p->GetId()); });
    return out;
  };
  // Appends at the tail, bypassing ordered insertion, so unsorted and duplicate ids stay as given.
  auto fill = [](CMEMotionFrameList& list, const std::vector<int>& order) {
    for (int id : order) {
      CMEMotionFrame* pFrame = CMEMotionFramePool::GetPool().Take();
      pFrame->SetId(id);
      list.AddTail(pFrame);
    }
  };
  for (const std::vector<int>& start : before) {
    CMEMotionFrameList one, batch;
    fill(one, start);
    fill(batch, start);
    for (int id : added) one.AddMotionFrame(id);
    std::vector<CMEMotionFrame*> frames;
    // Ids must be set before the batch call, in the same order as the single additions.
    for (int id : added) {
      frames.push_back(CMEMotionFramePool::GetPool().Take());
      frames.back()->SetId(id);
    }
    batch.InsertMotionFrames(frames);
    EXPECT_EQ(ids(batch), ids(one));
  }
}

}  // namespace
