/*
 * Ties one document's joints, meshes, change hub and undo store together and holds the selection
 * and frame time they are worked with. Setting the motion or the time recomputes the joints' pose;
 * UpdateMesh then carries a pose into the meshes in the way the current mode asks. The DoUpdate
 * methods for key frames, motions and joints first drop a selection whose target is gone, then
 * refresh what depends on it. The Stock methods feed the undo store, while a separate update
 * counter decides the modified flag.
 */
#include "VeskDoc.h"

#include "FileIds.h"
#include "ComMode.h"
#include "DTUndo.h"
#include "JointContainer.h"
#include "MeshContainer.h"
#include "Pose.h"
#include "ProgramFolder.h"
#include "ProgramHost.h"
#include "RunState.h"
#include "RunStateTrace.h"
#include "ShellDump.h"
#include "afx_filefind.h"

IMPLEMENT_DYNCREATE(CVeskDoc, CDocument)

namespace {

constexpr int kUpdateCountMax = 255;

}  // namespace

// The document owns the two containers, the hub and the undo store. A selection of -1 means no key
// frame or no motion, while the joint selection starts at 0, the joint it also falls back to
// later.
CVeskDoc::CVeskDoc()
    : m_iSelJointId(0),
      m_iSelKeyFrameId(-1),
      m_iFrameTimeVal(0),
      m_iKeyFrameUpper(0),
      m_iSelMotionFrame(-1),
      m_pJointCont(new CMEJointContainer),
      m_pMeshCont(new CMEMeshContainer),
      m_pComMode(nullptr),
      m_pDTUndo(nullptr),
      m_iMESH_OldCom(-1) {
  AddRunState("CVeskDoc::CVeskDoc");
  m_pJointCont->Init();
  m_pComMode = new CComMode;
  m_pComMode->Create(this);
  // The main frame hears of every change first, before the views, which
  // register when they are first shown.
  m_pComMode->AddUpdateCallBackAllWays(&CProgramHost::UpdateDocDatasCallBack, this, 0);
  m_pDTUndo = new CDTUndo;
  m_CNTUpdate.Init(kUpdateCountMax, 0, 0);
  // Comes after the joint container has been made and initialised, since the DLL paths found are
  // added to it.
  InitWeightDll();
}

CVeskDoc::~CVeskDoc() {
  AddRunState("CVeskDoc::~CVeskDoc");
  // The undo store and the hub work on the document, so they go while the containers still exist.
  delete m_pDTUndo;
  delete m_pComMode;
  delete m_pJointCont;
  delete m_pMeshCont;
  m_pDTUndo = nullptr;
  m_pComMode = nullptr;
  m_pJointCont = nullptr;
  m_pMeshCont = nullptr;
  // Told last, when the four pointers are already null: the host may compare the document's
  // address but must not reach for its containers.
  if (gpProgramHost) gpProgramHost->DocumentDestroyed(this);
}

void CVeskDoc::Serialize(CArchive& ar) {
  (void)ar;
  AddRunState("CVeskDoc::Serialize");
}

BOOL CVeskDoc::OnNewDocument() {
  AddRunState("CVeskDoc::OnNewDocument");
  return CDocument::OnNewDocument();
}

BOOL CVeskDoc::SaveModified() {
  AddRunState("CVeskDoc::SaveModified");
  // Text still being typed may change the document, so it is handed over before the base class
  // looks at the modified flag to decide whether to ask about saving.
  if (gpProgramHost) gpProgramHost->FinishPendingEdit();
  return CDocument::SaveModified();
}

void CVeskDoc::OnCloseDocument() {
  AddRunState("CVeskDoc::OnCloseDocument");
  // Must come before the base call, which can delete the document; for the same reason nothing
  // touches a member after that call.
  if (gpProgramHost) gpProgramHost->FinishPendingEdit();
  CDocument::OnCloseDocument();
}

BOOL CVeskDoc::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) {
  // Only undo has an update handler, because only its availability depends on the document's state
  // here. A command the table does not handle goes on to the base class.
  static const AFX_COMMAND_ENTRY<CVeskDoc> table[] = {
      {ID_EDIT_UNDO, &CVeskDoc::OnEditUndo, &CVeskDoc::OnUpdateEditUndo},
      {ID_MENU_EXPORT, &CVeskDoc::OnMenuExport, nullptr},
      {ID_MENU_JOINTOPEN, &CVeskDoc::OnMenuJointopen, nullptr},
      {ID_MENU_JOINTSAVE, &CVeskDoc::OnMenuJointsave, nullptr},
      {ID_MENU_MOTIONSAVE, &CVeskDoc::OnMenuMotionsave, nullptr},
      {ID_MENU_MOTIONOPEN_ADD, &CVeskDoc::OnMenuMotionopenAdd, nullptr},
      {ID_MENU_MOTIONOPEN_ASSEGN, &CVeskDoc::OnMenuMotionopenAssegn, nullptr},
  };
  if (AfxDispatchCommand(this, table, nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return CDocument::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CVeskDoc::InitWeightDll() {
  AddRunState("CVeskDoc::InitWeightDll");
  CTextString folder;
  GetAppDir(folder);
  CTextString pattern = folder + "/Weight/*.DLL";
  CFileFind find;
  for (BOOL more = find.FindFile(pattern.GetPtr()); more;) {
    // Steps onto the next match and tells whether another follows it, so the file found is handled
    // even when the answer is 0. With two DLLs the body runs twice, the second time with more at
    // 0.
    more = find.FindNextFile();
    // A folder whose name ends in .DLL fits the pattern too.
    if (find.IsDirectory()) continue;
    m_pJointCont->AddWeightDll(find.GetFilePath());
  }
}

// --- selection ---------------------------------------------------------------

void CVeskDoc::SetSelJointId(int jointId) {
  AddRunState("CVeskDoc::SetSelJointId");
  m_iSelJointId = jointId;
  // The key frame selection follows the joint: the key lying at the current motion and time, or -1
  // when there is none. SetSelMotionId and SetFrameTimeVal leave that selection as it is.
  ME_KEYFRAME* key = m_pJointCont->GetKeyFrameAtFrame(jointId, m_iSelMotionFrame, m_iFrameTimeVal);
  SetSelKeyFrameId(key ? key->ID : -1);
}

void CVeskDoc::SetSelKeyFrameId(int keyFrameId) {
  AddRunState("CVeskDoc::SetSelKeyFrameId");
  m_iSelKeyFrameId = keyFrameId;
}

void CVeskDoc::SetSelMotionId(int motionId) {
  AddRunState("CVeskDoc::SetSelMotionId");
  m_iSelMotionFrame = motionId;
  // The pose depends on motion and time together, so either setter recomputes it with the other's
  // current value. The meshes are not touched until UpdateMesh runs.
  m_pJointCont->UpdatePose(m_iSelMotionFrame, m_iFrameTimeVal);
}

void CVeskDoc::SetFrameTimeVal(int frame) {
  AddRunState("CVeskDoc::SetFrameTimeVal");
  m_iFrameTimeVal = frame;
  m_pJointCont->UpdatePose(m_iSelMotionFrame, m_iFrameTimeVal);
}

// --- recomputation -----------------------------------------------------------

void CVeskDoc::UpdateMesh(BYTE kind) {
  AddRunState("CVeskDoc::UpdateMesh");
  CMEMeshList& meshes = m_pMeshCont->GetMeshList();
  // Joint editing shows the meshes in their rest pose, motion editing shows them skinned; in other
  // modes they keep what they have.
  switch (m_pComMode->GetComMode()) {
    case COMMODE_EDITJOINT:
      // The rest pose does not change during a drag, so one reset is enough for the whole gesture.
      // Updates of other kinds reset again, and so does the first drag update after motion
      // editing, which clears the flag.
      if (kind == UPDDOC_DRAG && m_bRestPoseTaken) break;
      m_bRestPoseTaken = TRUE;
      for (auto pos = meshes.GetHeadPosition(); pos != nullptr;) {
        CMEMeshList::GetAt(pos)->ResetPose();
        if (!meshes.GetNext(pos, pos)) break;
      }
      break;
    case COMMODE_EDITMOTION: {
      // Skinning replaces the rest pose in the meshes, so the next update in joint editing has to
      // reset them, even within a drag.
      m_bRestPoseTaken = FALSE;
      CMEJointAbsoluteArray pose;
      // Fetched once ahead of the loop, so that all meshes are skinned with the same pose.
      m_pJointCont->GetJointAbsoluteArray(pose);
      // Skinning only reads the joints, so a view of them serves as well as
      // the snapshot of copies and costs no copying.
      CMEJointArray joints(FALSE);
      m_pJointCont->GetJointView(joints);
      for (auto pos = meshes.GetHeadPosition(); pos != nullptr;) {
        SkinMesh(pose, *CMEMeshList::GetAt(pos), joints);
        if (!meshes.GetNext(pos, pos)) break;
      }
      break;
    }
    default: break;
  }
}

void CVeskDoc::DoUpdateKeyFrame() {
  AddRunState("CVeskDoc::DoUpdateKeyFrame");
  // The selected key may have been removed by the change being reported; the selection is cleared
  // before the container is told to update.
  if (m_pJointCont->GetKeyFrame(m_iSelJointId, m_iSelMotionFrame, m_iSelKeyFrameId) == nullptr)
    SetSelKeyFrameId(-1);
  m_pJointCont->SetUpdate();
}

void CVeskDoc::DoUpdateMotion() {
  AddRunState("CVeskDoc::DoUpdateMotion");
  // Works from the outside in. If motion 3 was selected and is gone, the selection becomes -1 and
  // the pose is recomputed; DoUpdateKeyFrame then looks for the selected key under motion -1 and
  // drops it if nothing is found.
  if (m_pJointCont->GetMotionData(m_iSelMotionFrame) == nullptr) SetSelMotionId(-1);
  DoUpdateKeyFrame();
}

void CVeskDoc::DoUpdateJoint(int jointId) {
  (void)jointId;  // every mesh is weighted again for all joints, whatever joint changed
  AddRunState("CVeskDoc::DoUpdateJoint");
  // Going through SetSelJointId also picks the key frame again, so joint and key selection stay a
  // pair.
  if (m_pJointCont->GetJoint(m_iSelJointId) == nullptr) SetSelJointId(0);
  // Sorted before binding, so that the weighting sees the joints in their final order.
  m_pJointCont->SortJoints();
  m_pMeshCont->AutoBindAll(*m_pJointCont);
}

void CVeskDoc::DoDeleteJoint(int jointId) {
  AddRunState("CVeskDoc::DoDeleteJoint");
  // The meshes' references to the deleted joint pass to joint 0, so none is left with an ID that
  // no longer exists. Weights are not computed here; DoUpdateJoint does that.
  m_pMeshCont->ReplaceJointId(0, jointId);
}

void CVeskDoc::DoDeleteJoint(const CArrayBuffer<int>& jointIds) {
  AddRunState("CVeskDoc::DoDeleteJoint");
  // The same replacement for each ID in turn; an empty array changes nothing.
  for (int i = 0; i < jointIds.GetSize(); ++i) m_pMeshCont->ReplaceJointId(0, jointIds[i]);
}

void CVeskDoc::DoUpdateMesh() { AddRunState("CVeskDoc::DoUpdateMesh"); }

void CVeskDoc::DoDeleteMesh(int meshId) {
  (void)meshId;
  AddRunState("CVeskDoc::DoDeleteMesh");
}

// --- undo snapshots ----------------------------------------------------------

void CVeskDoc::StockKeyFrame(int jointId, int motionId, int keyFrameId) {
  AddRunState("CVeskDoc::StockKeyFrame");
  // As in the other Stock methods that keep a record, the undo store gets the document itself to
  // read from. Stocking does not count as an edit: the modified flag moves only with the update
  // counter.
  m_pDTUndo->StockKeyFrame(jointId, motionId, keyFrameId, this);
}

void CVeskDoc::StockKeyFrameAdd(int jointId, int motionId, int keyFrameId) {
  AddRunState("CVeskDoc::StockKeyFrameAdd");
  m_pDTUndo->StockKeyFrameAdd(jointId, motionId, keyFrameId, this);
}

void CVeskDoc::StockJointData(int jointId) {
  AddRunState("CVeskDoc::StockJointData");
  m_pDTUndo->StockJointData(jointId, this);
}

void CVeskDoc::StockJointAdd(int jointId) {
  AddRunState("CVeskDoc::StockJointAdd");
  m_pDTUndo->StockJointAdd(jointId, this);
}

void CVeskDoc::StockJointStructes() {
  AddRunState("CVeskDoc::StockJointStructes");
  m_pDTUndo->StockJointStructes(this);
}

void CVeskDoc::StockMotionFrameData(int motionId) {
  AddRunState("CVeskDoc::StockMotionFrameData");
  m_pDTUndo->StockMotionFrameData(motionId, this);
}

void CVeskDoc::StockMotionFrame(int jointId, int motionId) {
  AddRunState("CVeskDoc::StockMotionFrame");
  m_pDTUndo->StockMotionFrame(jointId, motionId, this);
}

void CVeskDoc::StockMotionFrameAdd(int motionId) {
  AddRunState("CVeskDoc::StockMotionFrameAdd");
  m_pDTUndo->StockMotionFrameAdd(motionId, this);
}

void CVeskDoc::StockMeshVertex(int visibleOnly) {
  AddRunState("CVeskDoc::StockMeshVertex");
  // This is the snapshot that IncUpdateCount later thins out through KeepChangedVertices.
  m_pDTUndo->StockMeshVertex(visibleOnly, this);
}

void CVeskDoc::StockMeshAddWork(const CQZListDWORD& meshIds) {
  AddRunState("CVeskDoc::StockMeshAddWork");
  m_pDTUndo->StockMeshAddWork(meshIds, this);
}

void CVeskDoc::StockMeshDeleteWork(CMEMesh* mesh) {
  AddRunState("CVeskDoc::StockMeshDeleteWork");
  m_pDTUndo->StockMeshDeleteWork(mesh, this);
}

void CVeskDoc::StockDeleteWork() {
  AddRunState("CVeskDoc::StockDeleteWork");
  m_pDTUndo->StockDeleteWork(this);
}

void CVeskDoc::StockMeshData(int meshId) {
  (void)meshId;
  AddRunState("CVeskDoc::StockMeshData");
}

// --- update counter ----------------------------------------------------------

void CVeskDoc::IncUpdateCount() {
  AddRunState("CVeskDoc::IncUpdateCount");
  // An edit is counted once its gesture is done (a drag at its release): a
  // vertex snapshot then drops every record the gesture left as it was.
  m_pDTUndo->KeepChangedVertices(this);
  // The counter moves before the flag is derived from it; the other two counter methods keep the
  // same order.
  m_CNTUpdate.Inc();
  UpdateModefiedFlag();
}

void CVeskDoc::DecUpdateCount() {
  AddRunState("CVeskDoc::DecUpdateCount");
  m_CNTUpdate.Dec();
  UpdateModefiedFlag();
}

void CVeskDoc::ResetUpdateCount() {
  AddRunState("CVeskDoc::ResetUpdateCount");
  m_CNTUpdate.Reset();
  UpdateModefiedFlag();
}

void CVeskDoc::UpdateModefiedFlag() {
  AddRunState("CVeskDoc::UpdateModefiedFlag");
  // The flag is worked out afresh from the count rather than switched on and off: at 2 the
  // document is modified, and once the count is back at 0 it no longer is.
  SetModifiedFlag(m_CNTUpdate.GetValue() > 0);
}

// --- undo commands -----------------------------------------------------------

void CVeskDoc::OnEditUndo() {
  AddRunState("CVeskDoc::OnEditUndo");
  m_pDTUndo->Undo(this);
}

void CVeskDoc::OnUpdateEditUndo(CCmdUI* cmdUI) {
  AddRunState("CVeskDoc::OnUpdateEditUndo");
  // Enabled only when the undo store answers exactly 1.
  cmdUI->Enable(m_pDTUndo->IsUndo() == 1);
}

// --- diagnostics -------------------------------------------------------------

void CVeskDoc::Dump(CMEDumpContext& dc) {
  DumpText(dc, "CVeskDoc");
  dc.Indent();
  // Only the document's own numbers are written here; OutputDump writes the hub, the undo store
  // and the containers.
  DumpValue(dc, "m_CNTUpdate:", m_CNTUpdate.GetValue());
  DumpValue(dc, "m_iSelJointId:", m_iSelJointId);
  DumpValue(dc, "m_iSelKeyFrameId:", m_iSelKeyFrameId);
  DumpValue(dc, "m_iFrameTimeVal:", m_iFrameTimeVal);
  DumpValue(dc, "m_iKeyFrameUpper:", m_iKeyFrameUpper);
  DumpValue(dc, "m_iSelMotionFrame:", m_iSelMotionFrame);
  DumpValue(dc, "m_iMESH_OldCom:", m_iMESH_OldCom);
  dc.Unindent();
}

void CVeskDoc::OutputDump() {
  AddRunState("CVeskDoc::OutputDump");
  CTextString path;
  {
    // GetLogPath assigns the path anew, so one string serves all three files. Each dump context
    // has a block of its own and is gone before the next file is opened.
    CRunStateTrace::GetLogPath(path, "Doc.txt");
    CMEDumpContext dc;
    dc.Open(path.GetPtr(), "wt");
    DumpText(dc, "CVeskDoc");
    dc.Indent();
    Dump(dc);
    m_pComMode->Dump(dc);
    m_pDTUndo->Dump(dc);
    dc.Unindent();
  }
  {
    CRunStateTrace::GetLogPath(path, "JCont.txt");
    CMEDumpContext dc;
    dc.Open(path.GetPtr(), "wt");
    m_pJointCont->Dump(dc);
  }
  {
    CRunStateTrace::GetLogPath(path, "MCont.txt");
    CMEDumpContext dc;
    dc.Open(path.GetPtr(), "wt");
    m_pMeshCont->Dump(dc);
  }
}
