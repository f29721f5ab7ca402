// The motion file (.VKM): the motion records and, per joint (by name), the key
// frames of each motion, held in memory as a CMEVKMContent; token syntax with
// T_ keywords, written with the block writer.
#pragma once

#include "KeyFrame.h"
#include "ObjectBase.h"
#include "TextString.h"
#include "IdSet.h"
#include "JointKeyGrammar.h"

class CMEVKMMotionData : public CObjectBase {
 public:
  CMEVKMMotionData() : m_iId(0) {}
  ~CMEVKMMotionData() override {}

  CTextString m_txName;
  int m_iId;
};

class CMEVKMMotionDataArray : public CMEFileRecordArray<CMEVKMMotionData> {
 public:
  ~CMEVKMMotionDataArray() override {}

  CMEVKMMotionData* GetMotionData(int id) const;
  // Sized to the other's count, every name and id copied.
  void Copy(const CMEVKMMotionDataArray& other);
};

// The key frames of one motion of one joint.
class CMEVKMMotionFrame : public CObjectBase {
 public:
  CMEVKMMotionFrame() : m_pKeyFrames(new CMEKeyFrameArray), m_iMotionId(0) {}
  ~CMEVKMMotionFrame() override { delete m_pKeyFrames; }

  CMEVKMMotionFrame(const CMEVKMMotionFrame&) = delete;
  CMEVKMMotionFrame& operator=(const CMEVKMMotionFrame&) = delete;

  CMEKeyFrameArray* m_pKeyFrames;
  int m_iMotionId;
};

class CMEVKMMotionFrameArray : public CMEFileRecordArray<CMEVKMMotionFrame> {
 public:
  ~CMEVKMMotionFrameArray() override {}

  CMEVKMMotionFrame* GetMotionFrame(int motionId) const;
};

// One joint's entry; joints are matched by name when the file is loaded.
class CMEVKMJointMotion : public CObjectBase {
 public:
  CMEVKMJointMotion() : m_pMotionFrames(new CMEVKMMotionFrameArray) {}
  ~CMEVKMJointMotion() override { delete m_pMotionFrames; }

  CMEVKMJointMotion(const CMEVKMJointMotion&) = delete;
  CMEVKMJointMotion& operator=(const CMEVKMJointMotion&) = delete;

  CMEVKMMotionFrameArray* m_pMotionFrames;
  CTextString m_txJointName;
};

class CMEVKMJointMotionArray : public CMEFileRecordArray<CMEVKMJointMotion> {
 public:
  ~CMEVKMJointMotionArray() override {}
};

class CMEVKMContent : public CObjectBase {
 public:
  CMEVKMContent() : m_pJointMotions(new CMEVKMJointMotionArray), m_pMotionData(new CMEVKMMotionDataArray) {}
  ~CMEVKMContent() override {
    delete m_pJointMotions;
    delete m_pMotionData;
  }

  CMEVKMContent(const CMEVKMContent&) = delete;
  CMEVKMContent& operator=(const CMEVKMContent&) = delete;

  CMEVKMJointMotionArray* m_pJointMotions;
  CMEVKMMotionDataArray* m_pMotionData;
};

class CMEVKMFile : public CMEJointKeyFile {
 public:
  ~CMEVKMFile() override {}

  void WriteHeader();
  // The T_MotionData block, then the T_JointMotion block; 1.
  int Write(const CMEVKMContent& content);
  // Both blocks into an empty content; 1 whatever the two readers found.
  // A caller that must not take a damaged file asks IsDamaged afterwards.
  int Read(CMEVKMContent& content);
  // 0 when the block is missing, its count is 0, or its count is more than
  // the file could hold; else 1. Entries beyond the count are passed over.
  // A missing block, a count that disagrees with the entries and an early
  // end are reported as damage; a count of 0 without entries is a file
  // without motions, which is sound.
  int ReadMotionData(CMEVKMMotionDataArray& motions);
  // 0 when the block is missing, its count is 0, or its count is more than
  // the file could hold; else 1. Entries beyond a count are passed over; a
  // key list that closes with another number of records than its count is
  // left empty. Each of these, a frame the program cannot handle and an
  // early end are reported as damage.
  int ReadJointMotion(CMEVKMJointMotionArray& joints);

 private:
  void PutMotionFrame(const CMEVKMMotionFrame& frame);
  // Finds the block and reads its count: 1 when it can stand for entries of
  // the given least size in the rest of the file; 0 for a count of 0, and
  // (reported) for a missing block or a count the file cannot hold.
  int ReadBlockCount(const char* pszBlock, int& riCount, long long& rllCountPos, long long llMinEntryBytes);
  // llSince: where the block's words after the previous entry begin (see
  // CMEVKJFile::ReadJoint).
  int ReadJointEntry(CMEVKMJointMotion& joint, long long llSince);
  int ReadMotionList(CMEVKMMotionFrameArray& frames);
  int ReadMotionEntry(CMEVKMMotionFrame& frame, long long llSince);

  // The motion ids of the T_MotionData block, once it has been read: key
  // lists of other motions are noted.
  CMEIdSet m_MotionIds;
  BOOL m_bMotionIdsRead = 0;
};
