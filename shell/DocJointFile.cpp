// The joint file commands of the document: the skeleton saved to a .VKJ
// file, and loaded from one in place of the document's joints or beside them.
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "ComMode.h"
#include "DamagedFileMessage.h"
#include "DGOpJointOpen.h"
#include "DTUndo.h"
#include "FileCommandSupport.h"
#include "JointContainer.h"
#include "JointFile.h"
#include "ListWalk.h"
#include "RunState.h"
#include "VeskDoc.h"

namespace {

const char kJointFilter[] = "ジョイントファイル (*.VKJ)|*.VKJ||";
const char kLoseBindings[] = "メッシュの頂点に割り当てているジョイントの情報が失われますが、宜しいですか？";

void Append(CArrayBuffer<int>& ids, int id) {
  ids.SetSize(ids.GetSize() + 1);
  ids[ids.GetSize() - 1] = id;
}

}  // namespace

void CVeskDoc::OnMenuJointsave() {
  AddRunState("CVeskDoc::OnMenuJointsave");
  const std::string path =
      file_command::AskFileName(FALSE, "Vkj", file_command::InitialFileName(GetPathName(), GetTitle(), "vkj"), kJointFilter);
  if (path.empty()) return;
  if (!SaveVkj(path.c_str())) AfxMessageBox(file_command::kOutputFailed, MB_ICONINFORMATION);
}

void CVeskDoc::OnMenuJointopen() {
  AddRunState("CVeskDoc::OnMenuJointopen");
  const std::string path =
      file_command::AskFileName(TRUE, "Vkj", file_command::InitialFileName(GetPathName(), GetTitle(), "vkj"), kJointFilter);
  if (path.empty()) return;
  if (!LoadVkj(path.c_str())) AfxMessageBox(file_command::kInputFailed, MB_ICONINFORMATION);
}

int CVeskDoc::SaveVkj(LPCSTR path) {
  AddRunState("CVeskDoc::SaveVkj");
  const auto work = [&]() -> int {
    CMEJointArray joints;
    m_pJointCont->GetJointArray(joints);
    CMEVKJJointArray records;
    records.SetSize(joints.GetSize());
    for (int i = 0; i < joints.GetSize(); ++i) {
      const CMEJoint& joint = *joints[i];
      CMEVKJJoint& record = *records[i];
      record.m_iId = joint.ID;
      record.m_iParentId = joint.m_iParentId;
      record.m_iUserId = joint.UID;
      record.m_txName = joint.JNM;
      record.m_fRGS = joint.RGS;
      record.m_vOriginPos = joint.OPOS;
      record.m_qOriginRot = joint.ODIR;
      if (CheckErrorParam(joint.JTP <= JTYPE_SKIN, "CMEJoint::JTYPE_:pSrc->GetJointType()", joint.JTP, -1, -1))
        record.m_byJointType = joint.JTP;
      if (CheckErrorParam(joint.RTP <= ROTTYPE_AXISZ, "CMEJoint::ROTTYPE_:pSrc->GetRotType()", joint.RTP, -1, -1))
        record.m_byRotType = joint.RTP;
      ForEachElement(const_cast<CQZListDWORD&>(joint.m_lstChildIds), [&](DWORD child) { record.m_lstChildIds.AddTail(child); });
      record.m_iReserved = joint.m_iReserved;
      record.m_fBoneRange = joint.BRG;
      record.m_fSkinRange = joint.SRG;
    }
    return file_command::SaveThroughTemporary<CMEVKJFile>(path, "wt", [&](CMEVKJFile& file) {
      file.WriteHeader();
      file.WriteJoints(records);
    });
  };
  return file_command::RefuseOnOutOfMemory(file_command::kWriteFailed, path, work, [] {});
}

int CVeskDoc::LoadVkj(LPCSTR path) {
  AddRunState("CVeskDoc::LoadVkj");
  bool changed = false;
  const auto work = [&]() -> int {
    // The whole file is read and checked before the document is touched, and
    // before the user is asked to give up the bindings: a file that cannot be
    // read, ends early, holds what it cannot hold or cannot be built is
    // refused at once and leaves the document as it was. The reader hands over
    // a tree: following the child ids from the root visits every record once.
    CMEVKJJointArray records;
    if (!file_command::ReadWholeFile<CMEVKJFile>(path, [&](CMEVKJFile& file) { file.ReadJoints(records); }))
      return 0;
    if (AfxMessageBox(kLoseBindings, MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK) return 0;
    CDGOpJointOpen option(nullptr);
    if (option.DoModal() != IDOK) return 0;

    StockDeleteWork();
    changed = true;
    const int add = CDGOpJointOpen::IsAddJoint();
    if (!add) {
      CArrayBuffer<int> children;
      ForEachElement(m_pJointCont->GetRootJoint()->GetChildIds(), [&](DWORD id) { Append(children, static_cast<int>(id)); });
      for (int i = 0; i < children.GetSize(); ++i) {
        CArrayBuffer<int> deleted;
        m_pJointCont->DeleteJoint(deleted, children[i], 1);
        DoDeleteJoint(deleted);
      }
    }
    _LoadVkjSub_Create(records);

    m_pJointCont->SortJoints();
    UpdateMesh();
    m_pComMode->UpdateDocDatas(this, UPDDOC_EDIT);
    return 1;
  };
  // What the load had changed when memory ran out is put back from its undo step.
  return file_command::RefuseOnOutOfMemory(file_command::kReadFailed, path, work, [&] {
    if (changed) m_pDTUndo->Undo(this);
  });
}

int CVeskDoc::_LoadVkjSub_Create(const CMEVKJJointArray& records) {
  AddRunState("CVeskDoc::_LoadVkjSub_Create");
  // Records, used ids and visited records are looked up in tables and the
  // tree is walked with a stack of its own: a file of many thousands of
  // joints loads in time linear in them, and a deep chain cannot exhaust
  // the call stack.
  std::unordered_map<int, const CMEVKJJoint*> byId;
  for (int i = records.GetSize() - 1; i >= 0; --i)
    if (records[i] != nullptr) byId[records[i]->m_iId] = records[i];  // the first record of an id wins
  const auto root = byId.find(0);
  if (root == byId.end()) return 1;
  std::unordered_set<int> used;
  ForEachElement(m_pJointCont->GetJointList(), [&](const CMEJoint* joint) { used.insert(joint->ID); });
  int smallestFree = 0;

  struct Pending {
    int id;
    CMEJoint* parent;
  };
  std::vector<Pending> pending;
  // The children of a record, pushed so that the first is created first.
  auto pushChildren = [&](const CMEVKJJoint& record, CMEJoint* parent) {
    std::vector<int> children;
    ForEachElement(const_cast<CQZListDWORD&>(record.m_lstChildIds),
                   [&](DWORD child) { children.push_back(static_cast<int>(child)); });
    for (auto it = children.rbegin(); it != children.rend(); ++it) pending.push_back({*it, parent});
  };
  // The document's root keeps all its data; the file's root only lists the
  // joints that go under it.
  std::unordered_set<int> visited{0};
  pushChildren(*root->second, m_pJointCont->GetRootJoint());
  while (!pending.empty()) {
    const Pending step = pending.back();
    pending.pop_back();
    const auto found = byId.find(step.id);
    if (found == byId.end() || !visited.insert(step.id).second) continue;
    const CMEVKJJoint* record = found->second;
    // Added beside existing joints, a file id already in use takes the
    // smallest free id: two joints never share one.
    int createdId = step.id;
    if (used.count(createdId) != 0) {
      while (used.count(smallestFree) != 0) ++smallestFree;
      createdId = smallestFree;
    }
    used.insert(createdId);
    CMEJoint* joint = m_pJointCont->AppendJoint(*step.parent, createdId);
    joint->SetName(record->m_txName.GetPtr());
    if (CheckErrorParam(record->m_byJointType <= JTYPE_SKIN,
                                    "CMEVKJJoint::JTYPE_:pJointWork->m_byJointType,pJointWork->m_byJointType",
                                    record->m_byJointType, -1, -1))
      joint->JTP = record->m_byJointType;
    joint->UID = record->m_iUserId;
    joint->BRG = record->m_fBoneRange;
    joint->SRG = record->m_fSkinRange;
    joint->OPOS = record->m_vOriginPos;
    joint->ODIR = record->m_qOriginRot;
    joint->m_iReserved = record->m_iReserved;
    if (CheckErrorParam(record->m_byRotType <= ROTTYPE_AXISZ, "CMEVKJJoint::ROTTYPE_:pJointWork->m_byRotType",
                                    record->m_byRotType, -1, -1))
      joint->RTP = record->m_byRotType;
    pushChildren(*record, joint);
  }
  return 1;
}
