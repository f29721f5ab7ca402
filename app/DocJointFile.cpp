// The joint file commands of the document: the skeleton saved to a .VKJ
// file, and loaded from one in place of the document's joints or beside them.
#include "ComMode.h"
#include "DGOpJointOpen.h"
#include "FileCommandSupport.h"
#include "JointContainer.h"
#include "JointFile.h"
#include "ListWalk.h"
#include "MainFrame.h"
#include "VeskDoc.h"

namespace {

const char kJointFilter[] = "ジョイントファイル (*.VKJ)|*.VKJ||";
const char kLoseBindings[] = "メッシュの頂点に割り当てているジョイントの情報が失われますが、宜しいですか？";

bool Contains(const CArrayBuffer<int>& ids, int id) {
  for (int i = 0; i < ids.GetSize(); ++i)
    if (ids[i] == id) return true;
  return false;
}

void Append(CArrayBuffer<int>& ids, int id) {
  ids.SetSize(ids.GetSize() + 1);
  ids[ids.GetSize() - 1] = id;
}

// Follows the child lists from the root record the way the loader will and
// refuses what it could not build once: a child that is the root, a record
// reached twice (a repeated child or a circle).
int IsBuildableTree(const CMEVKJJointArray& records, const CMEVKJJoint& record, CArrayBuffer<int>& visited) {
  int sound = 1;
  ForEachElement(const_cast<CQZListDWORD&>(record.m_lstChildIds), [&](DWORD value) {
    const int child = static_cast<int>(value);
    if (!sound) return;
    if (child == 0 || Contains(visited, child)) {
      sound = 0;
      return;
    }
    Append(visited, child);
    if (const CMEVKJJoint* next = records.GetJoint(child)) sound = IsBuildableTree(records, *next, visited);
  });
  return sound;
}

}  // namespace

void CVeskDoc::OnMenuJointsave() {
  CMainFrame::AddRunState("CVeskDoc::OnMenuJointsave");
  const std::string path =
      file_command::AskFileName(FALSE, "Vkj", file_command::InitialFileName(GetPathName(), GetTitle(), "vkj"), kJointFilter);
  if (path.empty()) return;
  if (!SaveVkj(path.c_str())) AfxMessageBox(file_command::kOutputFailed, MB_ICONINFORMATION);
}

void CVeskDoc::OnMenuJointopen() {
  CMainFrame::AddRunState("CVeskDoc::OnMenuJointopen");
  const std::string path =
      file_command::AskFileName(TRUE, "Vkj", file_command::InitialFileName(GetPathName(), GetTitle(), "vkj"), kJointFilter);
  if (path.empty()) return;
  if (!LoadVkj(path.c_str())) AfxMessageBox(file_command::kInputFailed, MB_ICONINFORMATION);
}

int CVeskDoc::SaveVkj(LPCSTR path) {
  CMainFrame::AddRunState("CVeskDoc::SaveVkj");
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
    if (CMainFrame::CheckErrorParam(joint.JTP <= JTYPE_SKIN, "CMEJoint::JTYPE_:pSrc->GetJointType()", joint.JTP, -1, -1))
      record.m_byJointType = joint.JTP;
    if (CMainFrame::CheckErrorParam(joint.RTP <= ROTTYPE_AXISZ, "CMEJoint::ROTTYPE_:pSrc->GetRotType()", joint.RTP, -1, -1))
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
}

int CVeskDoc::LoadVkj(LPCSTR path) {
  CMainFrame::AddRunState("CVeskDoc::LoadVkj");
  if (AfxMessageBox(kLoseBindings, MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK) return 0;
  CDGOpJointOpen option(nullptr);
  if (option.DoModal() != IDOK) return 0;

  // The whole file is read and checked before the document is touched: a
  // file that cannot be built leaves the document as it was.
  CMEVKJJointArray records;
  {
    CMEVKJFile file;
    if (!file.OpenRead(path)) {
      AfxMessageBox(file_command::kReadFailed);
      return 0;
    }
    if (!file.ReadJoints(records) && file.SeekKeyword(0, "T_Jointes")) return 0;
  }
  if (const CMEVKJJoint* root = records.GetRootJoint()) {
    CArrayBuffer<int> visited;
    if (!IsBuildableTree(records, *root, visited)) return 0;
  }

  StockDeleteWork();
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
  CArrayBuffer<int> visited, newIds;
  _LoadVkjSub_Create(0, records, 0, visited, newIds);

  m_pJointCont->SortJoints();
  UpdateMesh();
  m_pComMode->UpdateDocDatas(this, UPDDOC_EDIT);
  return 1;
}

int CVeskDoc::_LoadVkjSub_Create(int id, const CMEVKJJointArray& records, int parentId, CArrayBuffer<int>& visited,
                                 CArrayBuffer<int>& newIds) {
  CMainFrame::AddRunState("CVeskDoc::_LoadVkjSub_Create");
  const CMEVKJJoint* record = records.GetJoint(id);
  if (record == nullptr || Contains(visited, id)) return 1;
  Append(visited, id);

  // The document's root keeps all its data; the file's root only lists the
  // joints that go under it.
  int createdId = 0;
  if (id != 0) {
    // Added beside existing joints, a file id already in use takes the
    // smallest free id: two joints never share one.
    const int wanted = m_pJointCont->GetJoint(id) != nullptr ? -1 : id;
    createdId = m_pJointCont->AddJoint(parentId, wanted);
    CMEJoint* joint = m_pJointCont->GetJoint(createdId);
    joint->SetName(record->m_txName.GetPtr());
    if (CMainFrame::CheckErrorParam(record->m_byJointType <= JTYPE_SKIN,
                                    "CMEVKJJoint::JTYPE_:pJointWork->m_byJointType,pJointWork->m_byJointType",
                                    record->m_byJointType, -1, -1))
      joint->JTP = record->m_byJointType;
    joint->UID = record->m_iUserId;
    joint->BRG = record->m_fBoneRange;
    joint->SRG = record->m_fSkinRange;
    joint->OPOS = record->m_vOriginPos;
    joint->ODIR = record->m_qOriginRot;
    joint->m_iReserved = record->m_iReserved;
    if (CMainFrame::CheckErrorParam(record->m_byRotType <= ROTTYPE_AXISZ, "CMEVKJJoint::ROTTYPE_:pJointWork->m_byRotType",
                                    record->m_byRotType, -1, -1))
      joint->RTP = record->m_byRotType;
  }
  Append(newIds, createdId);
  ForEachElement(const_cast<CQZListDWORD&>(record->m_lstChildIds), [&](DWORD child) {
    _LoadVkjSub_Create(static_cast<int>(child), records, createdId, visited, newIds);
  });
  return 1;
}
