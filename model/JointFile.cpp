#include "JointFile.h"

#include "Joint.h"
#include "JointContainer.h"
#include "ListWalk.h"

#include <vector>

namespace {

// The least bytes of one T_Joint entry in a file.
constexpr long long kMinJointEntryBytes = 7;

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
  return FindFirst([id](const CMEVKJJoint& joint) { return joint.m_iId == id; });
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
    Put(joint.m_byJointType == JTYPE_BONE ? "T_JTYPE_Bone_Range" : "T_JTYPE_Skin_Range");
    PutFloats(joint.m_byJointType == JTYPE_BONE ? &joint.m_fBoneRange : &joint.m_fSkinRange, 1);
    Put(" ; \n");
  }
  PutIndent();
  Put("T_OriginPos");
  PutFloats(&joint.m_vOriginPos.x, 3);
  Put(" ; \n");
  PutIndent();
  Put("T_OriginRot");
  PutFloats(&joint.m_qOriginRot.x, 4);
  Put(" ; \n");
  PutIndent();
  Put("T_RotType ");
  Put(MERotTypeWord(joint.m_byRotType));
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
  // The block is all a joint file holds: without it the file ended early.
  if (!SeekKeyword(0, "T_Jointes")) {
    ReportMissingBlock("T_Jointes");
    return 0;
  }
  int iCount = 0;
  if (!ReadInt(iCount)) {
    ReportEarlyEnd();
    return 0;
  }
  const long long llCountPos = CountPos();
  if (iCount < 0 || iCount > RemainingBytes() / kMinJointEntryBytes) {
    ReportBadCount("T_Jointes", iCount);
    return 0;
  }
  joints.SetSize(iCount);
  if (joints.GetSize() != iCount) return 0;
  CMEVKJJoint extra;  // entries beyond the count are read into it and dropped
  std::vector<MEJOINTPLACE> places;
  int iEntries = 0;
  int iDepth = 0;
  long long llSince = llCountPos;
  while (NextInBlock(iDepth)) {
    if (TokKey("T_RootJoint")) {
      int iIgnored;
      if (!ReadInt(iIgnored)) break;
      continue;
    }
    if (!TokKey("T_Joint")) {
      PassOver();
      continue;
    }
    CMEVKJJoint& record = iEntries < iCount ? *joints.GetAt(iEntries) : extra;
    ++iEntries;
    MEJOINTPLACE& place = places.emplace_back();
    place.llEntry = CountPos();
    if (!ReadJoint(record, place, llSince)) break;
    llSince = TellRead();
  }
  if (HitEnd()) ReportEarlyEnd();
  if (iEntries != iCount) ReportBadCount("T_Jointes", iCount, llCountPos, iEntries < iCount);
  std::vector<int> changes;
  if (!CheckTree(joints, iEntries < iCount ? iEntries : iCount, changes)) {
    std::vector<int> ids;
    for (int i = 0; i < iEntries && i < iCount; ++i) ids.push_back(joints.GetAt(i)->m_iId);
    ReportBrokenJointTree(ids, places);
    joints.SetSize(0);
    return 0;
  }
  ReportRepairedLinks(places, changes);
  return 1;
}

// The filled records as a skeleton, checked and repaired by the joint
// container; the repaired links are taken back. Records that no entry filled
// keep their defaults: the loader never reaches them. 1 sound or repaired
// (changes: per record 0, 1 child list changed, 2 parent changed), 0 broken.
int CMEVKJFile::CheckTree(CMEVKJJointArray& joints, int iFilled, std::vector<int>& changes) {
  changes.assign(static_cast<size_t>(iFilled), 0);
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
    int& riChange = changes[static_cast<size_t>(i)];
    CMEVKJJoint& record = *joints.GetAt(i++);
    std::vector<DWORD> old;
    ForEachElement(record.m_lstChildIds, [&](DWORD dwChild) { old.push_back(dwChild); });
    std::vector<DWORD> now;
    ForEachElement(pJoint->m_lstChildIds, [&](DWORD dwChild) { now.push_back(dwChild); });
    riChange = record.m_iParentId != pJoint->m_iParentId ? 2 : (old != now ? 1 : 0);
    record.m_iParentId = pJoint->m_iParentId;
    record.m_lstChildIds.RemoveAll();
    for (const DWORD dwChild : now) record.m_lstChildIds.AddTail(dwChild);
  });
  return 1;
}

int CMEVKJFile::ReadJoint(CMEVKJJoint& joint, MEJOINTPLACE& place, long long llSince) {
  const MEJOINTFIELDS fields = {&joint.m_iId,          &joint.m_txName,      &joint.m_byJointType,
                                &joint.m_fBoneRange,    &joint.m_fSkinRange,  &joint.m_vOriginPos.x,
                                &joint.m_qOriginRot.x,  &joint.m_byRotType,   &joint.m_iUserId,
                                &joint.m_iParentId,     &joint.m_lstChildIds};
  int iDepth = 0;
  BOOL bId = 0;
  BOOL bParent = 0;
  // Without its id or parent the record would take another joint's place
  // or hang under the root: its place in the skeleton is lost (the root's
  // parent is no place of the skeleton).
  auto checkPlace = [&] {
    if (!bId || (!bParent && joint.m_iId != 0))
      ReportMissingField(std::string("T_Joint に ") + (bId ? "T_ParentID" : "T_Id") + " がありません", llSince);
  };
  while (Next()) {
    if (TokFirst() == '{') {
      if (++iDepth > 1) PassOverBrace();
      continue;
    }
    if (TokFirst() == '}') {
      if (--iDepth <= 0) {
        // The writer sets an entry's brace on a line of its own: one on a
        // field's line is a byte damaged into a brace, which closed the
        // entry early and leaves the rest of it to the block.
        if (!TokenAloneOnLine()) ReportNote("ジョイントのブロックが行の途中の \"}\" で閉じています");
        checkPlace();
        return 1;
      }
      continue;
    }
    if (TokLength() == 1 && TokFirst() == ';') continue;  // the ';' that ends a field
    if (MEIsKeyword(Tok(), "T_Joint")) {
      ReportEntryNotClosed("ジョイント " + std::to_string(joint.m_iId), llSince);
      return 0;
    }
    int iField;
    const long long llField = CountPos();
    if (!ReadJointField(fields, 1, iField)) return 0;
    if (iField == MEJOINT_NONE) PassOver();
    if (iField == MEJOINT_ID) {
      bId = 1;
      place.llId = llField;
    }
    if (iField == MEJOINT_PARENTID) {
      bParent = 1;
      place.llParent = llField;
    }
    if (iField == MEJOINT_CHILDID) place.llChildren = llField;
  }
  return 0;
}
