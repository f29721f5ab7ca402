/*
 * Holds the editor's current mode, the edit command and selection modes within each mode, and the
 * hub that tells registered windows about document changes. The mode data answers, from the
 * current edit command, which kinds of selection are allowed and which selection mode applies. A
 * notification runs in a fixed order: stale selection ids are repaired and changes flagged, the
 * document's mesh is updated, the callbacks registered for the current mode are called, and the
 * document's update count is adjusted last. The hub needs its document from Create before it can
 * notify.
 */
#include "ComMode.h"

#include "JointContainer.h"
#include "RunState.h"
#include "ShellDump.h"
#include "VeskDoc.h"

// --- mode data -------------------------------------------------------------

int CComModeData_Base::IsEnableSelPoint() {
  AddRunState("CComModeData_Base::IsEnableSelPoint");
  // The base has no command table to answer from, so the check is made to fail outright and the
  // answer is 0; each edit mode below gives its own answer.
  CheckError(0, "NULL", "");
  return 0;
}

int CComModeData_Base::IsEnableSelRect() {
  AddRunState("CComModeData_Base::IsEnableSelRect");
  CheckError(0, "NULL", "");
  return 0;
}

BYTE CComModeData_Base::GetSelObMode() {
  AddRunState("CComModeData_Base::GetSelObMode");
  return m_byMode;
}

void CComModeData_Base::SetSelObMode(BYTE mode) {
  AddRunState("CComModeData_Base::SetSelObMode");
  m_byMode = mode;
}

void CComModeData_Base::Dump(CMEDumpContext& dc) {
  DumpText(dc, "CComModeData_Base");
  dc.Indent();
  DumpValue(dc, "m_byMode:", m_byMode);
  dc.Unindent();
}

namespace {

// The failed check every mode-data operation makes for a command outside
// its table.
void ReportBadCommand(BYTE command) { CheckErrorParam(0, "EDCOMMAND_:m_byEditCommand", command, -1, -1); }

}  // namespace

// Starts on MOVE, so point selection is on and rectangle selection off. Each command remembers its
// own selection mode: BIND begins at 2, the others at 1.
CComModeData_EditJoint::CComModeData_EditJoint()
    : m_byEditCommand(EDCOMMAND_MOVE),
      m_bBD_IsSelVertexAllMeshHide(1),
      m_byBIND_SelObMode(2),
      m_bySEL_SelObMode(1),
      m_byMOVE_SelObMode(1),
      m_byVEF_SelObMode(1) {}

// Point and rectangle selection are never both on: SEL and MOVE give 1 here and 0 in
// IsEnableSelRect, BIND the reverse, and VEF gives 0 in both. A new command needs a case in both
// switches and in SelObModeOfCommand.
int CComModeData_EditJoint::IsEnableSelPoint() {
  AddRunState("CComModeData_EditJoint::IsEnableSelPoint");
  switch (m_byEditCommand) {
    case EDCOMMAND_SEL:
    case EDCOMMAND_MOVE: return 1;
    case EDCOMMAND_BIND:
    case EDCOMMAND_VEF: return 0;
  }
  // Every known command has returned by now, so only a value outside the table is reported, and it
  // gets the same 0 as a refusal.
  ReportBadCommand(m_byEditCommand);
  return 0;
}

int CComModeData_EditJoint::IsEnableSelRect() {
  AddRunState("CComModeData_EditJoint::IsEnableSelRect");
  switch (m_byEditCommand) {
    case EDCOMMAND_BIND: return 1;
    case EDCOMMAND_SEL:
    case EDCOMMAND_MOVE:
    case EDCOMMAND_VEF: return 0;
  }
  ReportBadCommand(m_byEditCommand);
  return 0;
}

// Getter and setter share this one lookup, so they cannot disagree about which field belongs to a
// command. The pointer leads into this object; it is null, after the report, for an unknown
// command, and callers must test it.
BYTE* CComModeData_EditJoint::SelObModeOfCommand() {
  switch (m_byEditCommand) {
    case EDCOMMAND_SEL: return &m_bySEL_SelObMode;
    case EDCOMMAND_MOVE: return &m_byMOVE_SelObMode;
    case EDCOMMAND_BIND: return &m_byBIND_SelObMode;
    case EDCOMMAND_VEF: return &m_byVEF_SelObMode;
  }
  ReportBadCommand(m_byEditCommand);
  return nullptr;
}

BYTE CComModeData_EditJoint::GetSelObMode() {
  AddRunState("CComModeData_EditJoint::GetSelObMode");
  BYTE* mode = SelObModeOfCommand();
  return mode ? *mode : 0;
}

void CComModeData_EditJoint::SetSelObMode(BYTE value) {
  AddRunState("CComModeData_EditJoint::SetSelObMode");
  // With an unknown command the value is dropped and no field changes.
  if (BYTE* mode = SelObModeOfCommand()) *mode = value;
}

void CComModeData_EditJoint::Dump(CMEDumpContext& dc) {
  DumpText(dc, "CComModeData_EditJoint");
  dc.Indent();
  DumpValue(dc, "m_byEditCommand:", m_byEditCommand);
  DumpFlag(dc, "m_bBD_IsSelVertexAllMeshHide:", m_bBD_IsSelVertexAllMeshHide);
  DumpValue(dc, "m_byBIND_SelObMode:", m_byBIND_SelObMode);
  DumpValue(dc, "m_bySEL_SelObMode:", m_bySEL_SelObMode);
  DumpValue(dc, "m_byMOVE_SelObMode:", m_byMOVE_SelObMode);
  DumpValue(dc, "m_byVEF_SelObMode:", m_byVEF_SelObMode);
  // Called before Unindent, so the base part appears nested one level inside this one.
  CComModeData_Base::Dump(dc);
  dc.Unindent();
}

CComModeData_EditMotion::CComModeData_EditMotion()
    : m_byEditCommand(EDCOMMAND_MOVE), m_bySEL_SelObMode(1), m_byMOVE_SelObMode(1) {}

// This mode knows only SEL and MOVE: BIND and VEF, valid in joint editing, are reported as bad
// commands here.
int CComModeData_EditMotion::IsEnableSelPoint() {
  AddRunState("CComModeData_EditMotion::IsEnableSelPoint");
  if (m_byEditCommand == EDCOMMAND_SEL || m_byEditCommand == EDCOMMAND_MOVE) return 1;
  ReportBadCommand(m_byEditCommand);
  return 0;
}

int CComModeData_EditMotion::IsEnableSelRect() {
  AddRunState("CComModeData_EditMotion::IsEnableSelRect");
  // Both known commands refuse the rectangle quietly; anything else also gives 0, but with a
  // report.
  if (m_byEditCommand == EDCOMMAND_SEL || m_byEditCommand == EDCOMMAND_MOVE) return 0;
  ReportBadCommand(m_byEditCommand);
  return 0;
}

BYTE* CComModeData_EditMotion::SelObModeOfCommand() {
  switch (m_byEditCommand) {
    case EDCOMMAND_SEL: return &m_bySEL_SelObMode;
    case EDCOMMAND_MOVE: return &m_byMOVE_SelObMode;
  }
  ReportBadCommand(m_byEditCommand);
  return nullptr;
}

BYTE CComModeData_EditMotion::GetSelObMode() {
  AddRunState("CComModeData_EditMotion::GetSelObMode");
  BYTE* mode = SelObModeOfCommand();
  return mode ? *mode : 0;
}

void CComModeData_EditMotion::SetSelObMode(BYTE value) {
  AddRunState("CComModeData_EditMotion::SetSelObMode");
  if (BYTE* mode = SelObModeOfCommand()) *mode = value;
}

void CComModeData_EditMotion::Dump(CMEDumpContext& dc) {
  DumpText(dc, "CComModeData_EditMotion");
  dc.Indent();
  DumpValue(dc, "m_byEditCommand:", m_byEditCommand);
  DumpValue(dc, "m_bySEL_SelObMode:", m_bySEL_SelObMode);
  DumpValue(dc, "m_byMOVE_SelObMode:", m_byMOVE_SelObMode);
  CComModeData_Base::Dump(dc);
  dc.Unindent();
}

// --- hub ---------------------------------------------------------------------

// The remembered ids start at -2, which no selection takes (-1 is "none"), so
// the first notification records every selection as changed.
CComMode::CComMode()
    : m_byComMode(COMMODE_EDITJOINT),
      m_bIsSelChangeJoint(0),
      m_bIsSelChangeKeyFrame(0),
      m_bIsSelChangeMotion(0),
      m_bIsSelChangeFrameTime(0),
      m_iOldSel_KeyFrame(-2),
      m_iOldSel_Motion(-2),
      m_iOldSel_Joint(-2),
      m_iOldSel_FrameTimeVal(-2),
      m_bIsUndo(0),
      m_pDOCParent(nullptr),
      m_pEditJointData(new CComModeData_EditJoint),
      m_pEditMotionData(new CComModeData_EditMotion) {
  AddRunState("CComMode::CComMode");
}

CComMode::~CComMode() {
  AddRunState("CComMode::~CComMode");
  // The hub owns both mode-data objects, but not the document handed to Create.
  delete m_pEditJointData;
  delete m_pEditMotionData;
}

void CComMode::Create(CVeskDoc* doc) {
  AddRunState("CComMode::Create");
  m_pDOCParent = doc;
}

void CComMode::SetComMode(BYTE mode) {
  AddRunState("CComMode::SetComMode");
  m_byComMode = mode;
  // The mode is stored first because the walk picks callbacks by it: the windows of the new mode
  // are the ones called.
  UpdateDocDatas(this, UPDDOC_SELECT);
}

void CComMode::AddUpdateCallBackAllWays(PFN_UPDATEDOCDATA function, void* data, int id) {
  AddRunState("CComMode::AddUpdateCallBackAllWays");
  // One entry per mode, and only entries of the current mode are called, so the function runs once
  // per notification in either mode. Earlier registrations are not looked for: registering twice
  // means two calls.
  m_CModeFuncList.AddTail(CMODE_FUNC{data, function, id, COMMODE_EDITMOTION});
  m_CModeFuncList.AddTail(CMODE_FUNC{data, function, id, COMMODE_EDITJOINT});
}

// Stale ids are moved to what exists, through the document's setters, before
// any window is called.
void CComMode::RepairSelection() {
  // Used without a test, as UpdateDocDatas has already checked it.
  CVeskDoc* doc = m_pDOCParent;
  CMEJointContainer* joints = doc->GetJointContainer();

  // The motion is settled before the key frame, which is looked up under it. Negative ids mean no
  // selection and skip the lookup.
  if (doc->m_iSelMotionFrame >= 0 && joints->GetMotionData(doc->m_iSelMotionFrame) == nullptr)
    doc->SetSelMotionId(-1);
  if (doc->m_iSelMotionFrame != m_iOldSel_Motion) {
    m_bIsSelChangeMotion = 1;
    m_iOldSel_Motion = doc->m_iSelMotionFrame;
  }

  if (doc->m_iSelKeyFrameId >= 0 &&
      joints->GetKeyFrame(doc->m_iSelJointId, doc->m_iSelMotionFrame, doc->m_iSelKeyFrameId) == nullptr)
    doc->SetSelKeyFrameId(-1);
  if (doc->m_iSelKeyFrameId != m_iOldSel_KeyFrame) {
    m_bIsSelChangeKeyFrame = 1;
    m_iOldSel_KeyFrame = doc->m_iSelKeyFrameId;
  }

  // A joint has no "none" state here: any id without a joint falls back to 0. The change is
  // flagged directly because the comparison below could miss it: with 0 remembered and a stale 7
  // selected, the repaired id equals the remembered one.
  if (joints->GetJoint(doc->m_iSelJointId) == nullptr) {
    doc->SetSelJointId(0);
    m_bIsSelChangeJoint = 1;
    m_iOldSel_Joint = 0;
  }
  if (doc->m_iSelJointId != m_iOldSel_Joint) {
    m_bIsSelChangeJoint = 1;
    m_iOldSel_Joint = doc->m_iSelJointId;
  }

  // The frame time is only compared, never repaired.
  if (doc->m_iFrameTimeVal != m_iOldSel_FrameTimeVal) {
    m_bIsSelChangeFrameTime = 1;
    m_iOldSel_FrameTimeVal = doc->m_iFrameTimeVal;
  }
}

void CComMode::UpdateDocDatas(void* sender, BYTE kind) {
  AddRunState("CComMode::UpdateDocDatas");
  // The undo mark belongs to this notification only: a window that notifies
  // again from inside its callback (a tree moving its selection) must count
  // its own change, and must not take the undo's count-down with it.
  const int fromUndo = m_bIsUndo;
  m_bIsUndo = 0;
  // The flags describe this notification alone; RepairSelection raises those whose value differs
  // from the remembered one.
  m_bIsSelChangeJoint = 0;
  m_bIsSelChangeKeyFrame = 0;
  m_bIsSelChangeMotion = 0;
  m_bIsSelChangeFrameTime = 0;
  if (!CheckError(m_pDOCParent != nullptr, "m_pDOCParent", "")) return;

  RepairSelection();
  // Comes after the repair and before the callbacks, so windows are called with valid ids and an
  // updated mesh.
  m_pDOCParent->UpdateMesh(kind);

  // A callback may register another window (a view on its first update);
  // the walk takes the next position only after the call.
  for (auto pos = m_CModeFuncList.GetHeadPosition(); pos != nullptr;) {
    CMODE_FUNC entry = CCModeFuncList::GetAt(pos);
    // The mode is read anew for each entry, so a callback that switches it changes which of the
    // remaining entries are called.
    if (entry.CTP == m_byComMode && entry.function) entry.function(entry.data, kind, sender);
    if (!m_CModeFuncList.GetNext(pos, pos)) break;
  }

  // Kinds below UPDDOC_EDIT leave the count alone. An edit counts up and a notification marked as
  // undo counts down; edits notified from inside a callback have been counted by this point.
  if (kind >= UPDDOC_EDIT) {
    if (fromUndo == 0)
      m_pDOCParent->IncUpdateCount();
    else
      m_pDOCParent->DecUpdateCount();
  }
}

void CComMode::Dump(CMEDumpContext& dc) {
  DumpText(dc, "CComMode");
  dc.Indent();
  DumpValue(dc, "m_byComMode:", m_byComMode);
  DumpFlag(dc, "m_bIsSelChangeJoint:", m_bIsSelChangeJoint);
  DumpFlag(dc, "m_bIsSelChangeKeyFrame:", m_bIsSelChangeKeyFrame);
  DumpFlag(dc, "m_bIsSelChangeMotion:", m_bIsSelChangeMotion);
  DumpFlag(dc, "m_bIsSelChangeFrameTime:", m_bIsSelChangeFrameTime);
  DumpValue(dc, "m_iOldSel_Joint:", m_iOldSel_Joint);
  DumpValue(dc, "m_iOldSel_Motion:", m_iOldSel_Motion);
  DumpValue(dc, "m_iOldSel_KeyFrame:", m_iOldSel_KeyFrame);
  DumpValue(dc, "m_iOldSel_FrameTimeVal:", m_iOldSel_FrameTimeVal);
  DumpFlag(dc, "m_bIsUndo:", m_bIsUndo);
  dc.WriteLine(CTextString("\n"));
  // A window registered through AddUpdateCallBackAllWays counts as two entries.
  DumpValue(dc, "CCModeFuncList:", m_CModeFuncList.GetSize());
  if (m_CModeFuncList.GetSize() > 0) {
    dc.Indent();
    for (auto pos = m_CModeFuncList.GetHeadPosition(); pos != nullptr;) {
      // A reference is enough here, since no callback runs during this walk.
      const CMODE_FUNC& entry = CCModeFuncList::GetAt(pos);
      CTextString id, ctp;
      id.FormatInt(entry.ID, 10, TSFMT_NOPAD);
      ctp.FormatInt(entry.CTP, 10, TSFMT_NOPAD);
      dc.WriteLine(CTextString("CMODE_FUNC: ID:") + id + " CTP:" + ctp + " \n");
      if (!m_CModeFuncList.GetNext(pos, pos)) break;
    }
    dc.Unindent();
  }
  // Both modes' data are written, whichever mode is current.
  m_pEditJointData->Dump(dc);
  m_pEditMotionData->Dump(dc);
  dc.Unindent();
}
