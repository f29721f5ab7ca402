// The joint file (.VKJ): a joint hierarchy on its own, as plain records in
// the token syntax with T_ keywords, written with the block writer.
#pragma once

#include "Math3D.h"
#include "ObjectBase.h"
#include "QZList.h"
#include "TextString.h"
#include "JointKeyGrammar.h"
#include "wintypes.h"

// One joint as the file holds it.
class CMEVKJJoint : public CObjectBase {
 public:
  CMEVKJJoint();
  ~CMEVKJJoint() override {}

  CMEVKJJoint(const CMEVKJJoint&) = delete;
  CMEVKJJoint& operator=(const CMEVKJJoint&) = delete;

  BYTE m_byJointType;         // 0 bone, 1 skin
  CVector3 m_vOriginPos;      // OPOS
  CQuaternion m_qOriginRot;   // ODIR
  float m_fBoneRange;         // BRG
  float m_fSkinRange;         // SRG
  float m_fRGS;               // carried in memory, not stored in the file
  int m_iId;
  int m_iUserId;
  BYTE m_byRotType;           // 0 Ball, 1 AxisX, 2 AxisY, 3 AxisZ
  int m_iParentId;
  CQZListDWORD m_lstChildIds;
  CTextString m_txName;
  int m_iReserved;            // carried in memory, not stored in the file
};

class CMEVKJJointArray : public CMEFileRecordArray<CMEVKJJoint> {
 public:
  ~CMEVKJJointArray() override {}

  // The first record with the id, null when none.
  CMEVKJJoint* GetJoint(int id) const;
  CMEVKJJoint* GetRootJoint() const { return GetJoint(0); }
};

class CMEVKJFile : public CMEJointKeyFile {
 public:
  ~CMEVKJFile() override {}

  void WriteHeader();
  void WriteJoints(const CMEVKJJointArray& joints);
  // Sizes the (empty) array to the count of the T_Jointes block and fills one
  // record per T_Joint entry. The records read are checked as a tree (the
  // joint container's check): without a root, with a negative or repeated
  // id, or with a count the file could not hold, the array is emptied and
  // the result is 0; links that disagree are repaired, so that following the
  // child ids from the root visits every record once. 0 also when the file
  // has no T_Jointes block. A missing block, a count that disagrees with the
  // entries, a broken tree and an early end are reported as damage.
  int ReadJoints(CMEVKJJointArray& joints);
  // One T_Joint entry into the record, the stream standing behind the
  // keyword; 0 when the file ends inside it.
  // llSince: where the block's words after the previous entry begin, so
  // that a field missing because the entry's own keyword was damaged (its
  // fields then read as words of the block) is told there.
  int ReadJoint(CMEVKJJoint& joint, MEJOINTPLACE& place, long long llSince);

 private:
  void PutJoint(const CMEVKJJoint& joint);
  static int CheckTree(CMEVKJJointArray& joints, int iFilled, std::vector<int>& changes);
};
