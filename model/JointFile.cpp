#include "JointFile.h"

#include "Joint.h"
#include "JointContainer.h"
#include "ListWalk.h"

namespace {

// The least bytes of one T_Joint entry in a file.
constexpr long long kMinJointEntryBytes = 7;

const char* RotTypeWord(BYTE byRotType) {
  switch (byRotType) {
    case ROTTYPE_BALL: return "Ball";
    case ROTTYPE_AXISX: return "AxisX";
    case ROTTYPE_AXISY: return "AxisY";
    case ROTTYPE_AXISZ: return "AxisZ";
    default: return "";
  }
}

}  // namespace

CMEVKJJoint::CMEVKJJoint()
    : m_byJointType(JTYPE_BONE),
      m_vOriginPos{0.0f, 0.0f, 0.0f},
      m_qOriginRot{0.0f, 0.0f, 0.0f, 1.0f},
      m_fBoneRange(0.0f),
      m_fSkinRange(0.0f),
      m_fRGS(0.0f),
      m_iId(0),
      m_iUserId(0),
      m_byRotType(ROTTYPE_BALL),
      m_iParentId(0),
      m_iReserved(1) {}

CMEVKJJoint* CMEVKJJointArray::GetJoint(int id) const {
  for (int i = 0; i < m_iCount; ++i)
    if (m_pData[i] != nullptr && m_pData[i]->m_iId == id) return m_pData[i];
  return nullptr;
}

// ---------------------------------------------------------------------------

void CMEVKJFile::WriteHeader() {
  Put("Joint Object format V00.70 ASCII \n\n");
  FlushOut();
}

void CMEVKJFile::WriteJoints(const CMEVKJJointArray& joints) {
  PutBeginBlock("T_Jointes", joints.GetSize(), 1);
  PutIndent();
  Put("T_RootJoint 0 ; \n");
  for (int i = 0; i < joints.GetSize(); ++i) {
    if (joints.GetAt(i) != nullptr) PutJoint(*joints.GetAt(i));
    if (i % 16 == 15) FlushOut();
  }
  PutEndBlock();
  FlushOut();
}

void CMEVKJFile::PutJoint(const CMEVKJJoint& joint) {
  PutBeginBlock("T_Joint", -1, 0);
  PutIndent();
  Put("T_Id ");
  PutInt(joint.m_iId);
  Put(" ; \n");
  PutIndent();
  Put("T_Name ");
  PutQuoted(joint.m_txName.GetPtr());
  Put(" ; \n");
  PutIndent();
  Put("T_JointType ");
  if (joint.m_byJointType == JTYPE_BONE) Put("Bone ");
  if (joint.m_byJointType == JTYPE_SKIN) Put("Skin ");
  Put("; \n");
  if (joint.m_byJointType == JTYPE_BONE || joint.m_byJointType == JTYPE_SKIN) {
    PutIndent();
    Put(joint.m_byJointType == JTYPE_BONE ? "T_JTYPE_Bone_Range(" : "T_JTYPE_Skin_Range(");
    PutFloat(joint.m_byJointType == JTYPE_BONE ? joint.m_fBoneRange : joint.m_fSkinRange);
    Put(") ; \n");
  }
  PutIndent();
  Put("T_OriginPos(");
  PutFloat(joint.m_vOriginPos.x);
  PutChar(' ');
  PutFloat(joint.m_vOriginPos.y);
  PutChar(' ');
  PutFloat(joint.m_vOriginPos.z);
  Put(") ; \n");
  PutIndent();
  Put("T_OriginRot(");
  PutFloat(joint.m_qOriginRot.x);
  PutChar(' ');
  PutFloat(joint.m_qOriginRot.y);
  PutChar(' ');
  PutFloat(joint.m_qOriginRot.z);
  PutChar(' ');
  PutFloat(joint.m_qOriginRot.w);
  Put(") ; \n");
  PutIndent();
  Put("T_RotType ");
  Put(RotTypeWord(joint.m_byRotType));
  Put("; \n");
  PutIndent();
  Put("T_UserID ");
  PutInt(joint.m_iUserId);
  Put(" ; \n");
  PutIndent();
  Put("T_ParentID ");
  PutInt(joint.m_iParentId);
  Put(" ; \n");
  PutBeginBlock("T_ChildID", joint.m_lstChildIds.GetSize(), 1);
  int k = 0;
  ForEachElement(joint.m_lstChildIds, [&](DWORD dwChild) {
    PutIndent();
    PutChar('(');
    PutInt(k++);
    Put(") ");
    PutInt(static_cast<int>(dwChild));
    Put(" ; \n");
  });
  PutEndBlock();
  PutEndBlock();
}

// ---------------------------------------------------------------------------

int CMEVKJFile::ReadJoints(CMEVKJJointArray& joints) {
  if (!SeekKeyword(0, "T_Jointes")) return 0;
  int iCount;
  if (!ReadInt(iCount)) return 0;
  if (iCount < 0 || iCount > RemainingBytes() / kMinJointEntryBytes) return 0;
  joints.SetSize(iCount);
  if (joints.GetSize() != iCount) return 0;
  CMEVKJJoint extra;  // entries beyond the count are read into it and dropped
  int iFilled = 0;
  int iDepth = 0;
  while (Next()) {
    if (TokFirst() == '{') {
      ++iDepth;
      continue;
    }
    if (TokFirst() == '}') {
      if (iDepth == 1) break;
      --iDepth;
      continue;
    }
    if (TokIs("T_RootJoint") || !TokIs("T_Joint")) continue;
    CMEVKJJoint& record = iFilled < iCount ? *joints.GetAt(iFilled) : extra;
    if (iFilled < iCount) ++iFilled;
    if (!ReadJoint(record)) break;
  }
  if (!CheckTree(joints, iFilled)) {
    joints.SetSize(0);
    return 0;
  }
  return 1;
}

// The filled records as a skeleton, checked and repaired by the joint
// container; the repaired links are taken back. Records that no entry filled
// keep their defaults: the loader never reaches them.
int CMEVKJFile::CheckTree(CMEVKJJointArray& joints, int iFilled) {
  if (iFilled == 0) return 1;
  CMEJointContainer work;
  CMEJointList& list = work.GetJointList();
  for (int i = 0; i < iFilled; ++i) {
    const CMEVKJJoint& record = *joints.GetAt(i);
    CMEJoint joint;
    joint.ID = record.m_iId;
    joint.m_iParentId = record.m_iParentId;
    ForEachElement(record.m_lstChildIds, [&](DWORD dwChild) { joint.AddChild(static_cast<int>(dwChild)); });
    list.AddCopy(joint);
  }
  if (!work.ValidateJointTree()) return 0;
  int i = 0;
  ForEachElement(list, [&](const CMEJoint* pJoint) {
    CMEVKJJoint& record = *joints.GetAt(i++);
    record.m_iParentId = pJoint->m_iParentId;
    record.m_lstChildIds.RemoveAll();
    ForEachElement(pJoint->m_lstChildIds, [&](DWORD dwChild) { record.m_lstChildIds.AddTail(dwChild); });
  });
  return 1;
}

int CMEVKJFile::ReadJoint(CMEVKJJoint& joint) {
  int iDepth = 0;
  while (Next()) {
    if (TokFirst() == '{') {
      ++iDepth;
      continue;
    }
    if (TokFirst() == '}') {
      if (--iDepth <= 0) return 1;
      continue;
    }
    // Each field but the rotation word is followed by a ';' that is read
    // and not examined.
    int iGoOn = 1;
    BOOL bSemicolon = 1;
    if (TokIs("T_Id")) {
      iGoOn = ReadInt(joint.m_iId);
    } else if (TokIs("T_Name")) {
      iGoOn = Next();
      const char* pText;
      int iLength;
      MEUnquote(pText, iLength, Tok(), TokLength());
      joint.m_txName.Assign(pText, iLength);
    } else if (TokIs("T_JointType")) {
      iGoOn = Next();
      joint.m_byJointType = MEMatchKeyword(Tok(), "Skin") ? JTYPE_SKIN : JTYPE_BONE;
    } else if (TokIs("T_JTYPE_Bone_Range")) {
      iGoOn = ReadFloats(&joint.m_fBoneRange, 1);
    } else if (TokIs("T_JTYPE_Skin_Range")) {
      iGoOn = ReadFloats(&joint.m_fSkinRange, 1);
    } else if (TokIs("T_OriginPos")) {
      iGoOn = ReadFloats(&joint.m_vOriginPos.x, 3);
    } else if (TokIs("T_OriginRot")) {
      iGoOn = ReadFloats(&joint.m_qOriginRot.x, 4);
    } else if (TokIs("T_RotType")) {
      iGoOn = Next();
      joint.m_byRotType = MEMatchKeyword(Tok(), "AxisX")   ? ROTTYPE_AXISX
                          : MEMatchKeyword(Tok(), "AxisY") ? ROTTYPE_AXISY
                          : MEMatchKeyword(Tok(), "AxisZ") ? ROTTYPE_AXISZ
                                                           : ROTTYPE_BALL;
      bSemicolon = 0;
    } else if (TokIs("T_UserID")) {
      iGoOn = ReadInt(joint.m_iUserId);
    } else if (TokIs("T_ParentID")) {
      iGoOn = ReadInt(joint.m_iParentId);
    } else if (TokIs("T_ChildID")) {
      iGoOn = ReadChildIds(joint);
    } else {
      bSemicolon = 0;
    }
    if (!iGoOn || (bSemicolon && !Next())) return 0;
  }
  return 0;
}

// The count, "{", then per child "(", position, ")", id, ";"; the closing
// brace is the token read after it.
int CMEVKJFile::ReadChildIds(CMEVKJJoint& joint) {
  int iCount;
  if (!ReadInt(iCount) || !Next()) return 0;
  joint.m_lstChildIds.RemoveAll();
  for (int i = 0; i < iCount; ++i) {
    if (!Next() || !Next() || !Next() || !Next()) return 0;
    joint.m_lstChildIds.AddTail(static_cast<DWORD>(MEAtoI(Tok())));
    if (!Next()) return 0;
  }
  return 1;
}
