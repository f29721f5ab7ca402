// Motions: the per-motion record of the joint container, and every joint's
// motion frame (its key frames in one motion). Motion frames are recycled
// through one program-wide pool, like joints.
#pragma once

#include <vector>

#include "ArrayBuffer.h"
#include "KeyFrame.h"
#include "ObjectBase.h"
#include "ObjectPool.h"
#include "PooledList.h"
#include "QZList.h"
#include "wintypes.h"

class CMEDumpContext;

inline constexpr int kMotionNameSize = 128;

struct ME_MOTIONFRAMEDATA {
  char NAME[kMotionNameSize];  // code page 932, NUL-terminated; "新規" for a new motion
  int ID;                      // motion id, also the id of its frame in every joint
  BYTE EXPORT;                 // 1: handed to the export plug-ins
};
static_assert(sizeof(ME_MOTIONFRAMEDATA) == 136, "ME_MOTIONFRAMEDATA layout");

// One "ME_MOTIONFRAMEDATA: " line.
void DumpMotionFrameData(CMEDumpContext& dc, const ME_MOTIONFRAMEDATA& data);

class CMEMotionFrameDataArray : public CArrayBuffer<ME_MOTIONFRAMEDATA> {
 public:
  ~CMEMotionFrameDataArray() override {}
};

class CMEMotionFrameDataList : public CQZList<ME_MOTIONFRAMEDATA> {
 public:
  CMEMotionFrameDataList() {}
  ~CMEMotionFrameDataList() override {}

  // Appends a record named "新規" with EXPORT 1; a negative id chooses the
  // smallest unused one. Returns the id.
  int AddMotionData(int id);
  void DeleteMotionData(int id);
  ME_MOTIONFRAMEDATA* GetMotionData(int id);
  // Copies in ascending ID order.
  void GetArray(CArrayBuffer<ME_MOTIONFRAMEDATA>& array) const;
  void Dump(CMEDumpContext& dc) const;
};

class CMEMotionFrame : public CObjectBase {
 public:
  CMEMotionFrame() : m_iID(0) {}
  ~CMEMotionFrame() override {}

  void Reset();
  // Reset, then the source's keys, Repeat flag and id.
  void Copy(const CMEMotionFrame& source);
  // The source's keys and Repeat flag; the id only when bCopyId is 1.
  void CopyFrom(const CMEMotionFrame& source, int bCopyId);
  void Dump(CMEDumpContext& dc) const;

  int GetId() const { return m_iID; }
  void SetId(int id) { m_iID = id; }
  CMEKeyFrameList& GetKeyFrameList() { return m_lstKeyFrames; }
  const CMEKeyFrameList& GetKeyFrameList() const { return m_lstKeyFrames; }

  int m_iID;
  CMEKeyFrameList m_lstKeyFrames;
};

class CMEMotionFramePool : public CObjectPool<CMEMotionFrame> {
 public:
  static CMEMotionFramePool& GetPool();

 protected:
  void ResetObject(CMEMotionFrame* pFrame) override { pFrame->Reset(); }
};

void ReserveMotionFramePool(int n);

// Owning snapshot of motion frames; its elements go back to the pool.
class CMEMotionFrameArray : public CPtrArrayBuffer<CMEMotionFrame> {
 public:
  CMEMotionFrameArray();
  ~CMEMotionFrameArray() override;

  void DestroyAt(int index);
  void DeleteAt(int index) override { DestroyAt(index); }
  CMEMotionFrame* GetMotionFrame(int motionId) const;
};

// A joint's motion frames; it owns them through the pool.
class CMEMotionFrameList : public CMEPooledPtrList<CMEMotionFrame, CMEMotionFramePool> {
 public:
  ~CMEMotionFrameList() override {}

  // A frame from the pool with the motion id (-1: the smallest unused),
  // inserted in ascending id order. Returns the id used.
  int AddMotionFrame(int motionId);
  // Inserts frames that already carry their ids (the list owns them from
  // now on), placed exactly as AddMotionFrame would place them one by one in
  // the given order, in time linear in the two counts times a logarithm.
  void InsertMotionFrames(const std::vector<CMEMotionFrame*>& frames);
  void RemoveMotionFrame(int motionId);
  CMEMotionFrame* GetMotionFrame(int motionId) const;
  void Copy(const CMEMotionFrameList& other);
  // Pooled copies in ascending motion-id order.
  void GetMotionFrameArray(CMEMotionFrameArray& array) const;
  void SetMotionFrameArray(const CMEMotionFrameArray& array);
  void Dump(CMEDumpContext& dc) const;
};
