/*
 * Edits the selected motion's name and export flag in one dialog, and the selected joint's repeat
 * flag within that motion in the other. Both look their records up afresh from the ids selected in
 * the document and keep no pointer to them between calls. An edit takes an undo snapshot, writes
 * the value and then calls PaneNotify. Until Create has set m_bIsCreate a refresh leaves the
 * controls untouched, so a document set earlier shows only at a later refresh.
 */
#include "DGMotion.h"

#include "PaneDoc.h"
#include "WndHelpers.h"
#include "panes_ids.h"

// --- CDGMotion -----------------------------------------------------------------------

CDGMotion::CDGMotion() : CDGPaneChild(IDD_DG_MOTION, 1) {}

CDGMotion::~CDGMotion() {}

void CDGMotion::DoDataExchange(CDataExchange* pDX) {
  CDGPaneChild::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_ST_CAPTION, m_stTitle);
  DDX_Control(pDX, IDC_ST_ID, m_stId);
  DDX_Control(pDX, IDC_ED_MOTIONNAME, m_edName);
  DDX_Control(pDX, IDC_CH_EXPORT, m_chExport);
}

BOOL CDGMotion::Create(CWnd* pParent) {
  AddRunState("CDGMotion::Create");
  if (!CreateChild(pParent)) return 0;
  // The record's name field holds 127 bytes and its NUL.
  m_edName.SetMaxLength(kPaneNameMax);
  // The id is 0 because this is the only edit that reports here; OnChangeRange ignores wParam.
  m_edName.SetNotify(this, WM_CHANGERANGE, 0);
  m_bIsCreate = 1;
  return 1;
}

void CDGMotion::SetActiveDoc(CVeskDoc* pDoc) {
  AddRunState("CDGMotion::SetActiveDoc");
  m_pDoc = pDoc;
  UpdateDocData(PANE_UPD_EDIT, nullptr);
}

int CDGMotion::UpdateDocData(BYTE byKind, void* pSender) {
  AddRunState("CDGMotion::UpdateDocData");
  if (pSender == this) return 0;
  UpdateDocDataSub(byKind, pSender);
  return 1;
}

void CDGMotion::UpdateDocDataSub(BYTE, void*) {
  AddRunState("CDGMotion::UpdateDocDataSub");
  if (!m_bIsCreate) return;
  ME_MOTIONFRAMEDATA* pMotion = m_pDoc ? PaneJoints(m_pDoc)->GetMotionData(m_pDoc->m_iSelMotionFrame) : nullptr;
  // Without a selected motion the id reads -1, the name shows dashes and both controls are
  // disabled.
  m_stId.SetValue(pMotion ? pMotion->ID : -1);
  if (pMotion) {
    m_edName.SetText(pMotion->NAME);
    // Only the value 1 counts as set; any other shows an empty box.
    m_chExport.SetCheck(pMotion->EXPORT == 1);
  } else {
    m_edName.SetText("---");
  }
  WndSetEnable(m_edName.GetSafeHwnd(), pMotion != nullptr);
  WndSetEnable(m_chExport.GetSafeHwnd(), pMotion != nullptr);
}

LRESULT CDGMotion::OnChangeRange(WPARAM, LPARAM) {
  AddRunState("CDGMotion::OnChangeRange");
  if (!m_pDoc) return 1;
  ME_MOTIONFRAMEDATA* pMotion = PaneJoints(m_pDoc)->GetMotionData(m_pDoc->m_iSelMotionFrame);
  if (!CheckError(pMotion != nullptr, "CDGMotion::OnChangeRange", "pdtMotion")) return 0;
  CTextString name;
  m_edName.GetText(name);
  // The test comes before the snapshot, so a refused name leaves no undo step and the stored name
  // returns to the edit.
  if (!PaneAcceptsName(name.GetPtr())) {
    m_edName.SetText(pMotion->NAME);
    return 0;
  }
  m_pDoc->StockMotionFrameData(pMotion->ID);
  // The size is that of the whole NAME field, which must stay an array: for a pointer, sizeof
  // would give only the pointer's size.
  PaneCopyName(pMotion->NAME, sizeof pMotion->NAME, name.GetPtr());
  // A rename taken after its undo snapshot is a committed edit: it marks the
  // document modified, as the same rename in the motion list does.
  PaneNotify(m_pDoc, &m_edName, PANE_UPD_EDIT);
  // The sender is the edit, not this dialog, so the refresh is carried out and the edit shows the
  // name as the record now holds it.
  UpdateDocData(PANE_UPD_SELECT, &m_edName);
  return 0;
}

void CDGMotion::OnBtOutExport() {
  AddRunState("CDGMotion::OnBtOutExport");
  if (!m_pDoc) return;
  ME_MOTIONFRAMEDATA* pMotion = PaneJoints(m_pDoc)->GetMotionData(m_pDoc->m_iSelMotionFrame);
  if (!CheckError(pMotion != nullptr, "CDGMotion::OnBtOutExport", "pdtMotion")) return;
  m_pDoc->StockMotionFrameData(pMotion->ID);
  // The flag is copied from the box, not flipped in the record, so the record ends up matching
  // what the user sees.
  pMotion->EXPORT = m_chExport.IsCheck() ? 1 : 0;
  PaneNotify(m_pDoc, &m_edName, PANE_UPD_EDIT);
  UpdateDocData(PANE_UPD_SELECT, &m_chExport);
}

BOOL CDGMotion::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_CH_EXPORT) {
    OnBtOutExport();
    return TRUE;
  }
  return CDGPaneChild::OnCommand(wParam, lParam);
}

// --- CDGJointMotion ------------------------------------------------------------------

CDGJointMotion::CDGJointMotion() : CDGPaneChild(IDD_DG_JOINTMOTION, 1) {}

CDGJointMotion::~CDGJointMotion() {}

void CDGJointMotion::DoDataExchange(CDataExchange* pDX) {
  CDGPaneChild::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_ST_CAPTION, m_stTitle);
  DDX_Control(pDX, IDC_ED_JOINTMOTIONNAME, m_edJointName);
  DDX_Control(pDX, IDC_CH_REPEAT, m_chRepeat);
}

BOOL CDGJointMotion::Create(CWnd* pParent) {
  AddRunState("CDGJointMotion::Create");
  if (!CreateChild(pParent)) return 0;
  // Unlike the edit in CDGMotion this one is given no notify target: it displays the joint's name,
  // and nothing here writes it back.
  m_edJointName.SetMaxLength(kPaneNameMax);
  m_bIsCreate = 1;
  return 1;
}

void CDGJointMotion::SetActiveDoc(CVeskDoc* pDoc) {
  AddRunState("CDGJointMotion::SetActiveDoc");
  m_pDoc = pDoc;
  UpdateDocData(PANE_UPD_EDIT, nullptr);
}

int CDGJointMotion::UpdateDocData(BYTE byKind, void* pSender) {
  AddRunState("CDGJointMotion::UpdateDocData");
  if (pSender == this) return 0;
  UpdateDocDataSub(byKind, pSender);
  return 1;
}

void CDGJointMotion::UpdateDocDataSub(BYTE, void* pSender) {
  AddRunState("CDGJointMotion::UpdateDocDataSub");
  if (!m_bIsCreate) return;
  CMEJointContainer* pJoints = PaneJoints(m_pDoc);
  // m_pDoc is read only once a container was found; otherwise all three lookups are skipped and
  // leave null pointers.
  CMEJoint* pJoint = pJoints ? pJoints->GetJoint(m_pDoc->m_iSelJointId) : nullptr;
  ME_MOTIONFRAMEDATA* pMotion = pJoints ? pJoints->GetMotionData(m_pDoc->m_iSelMotionFrame) : nullptr;
  CMEKeyFrameList* pKeys =
      pJoints ? pJoints->GetKeyFrameList(m_pDoc->m_iSelJointId, m_pDoc->m_iSelMotionFrame) : nullptr;
  if (pJoint) {
    CTextString name;
    pJoint->GetName(name);
    m_edJointName.SetText(name.GetPtr());
  } else {
    m_edJointName.SetText("---");
  }
  // A refresh sent by the box itself updates the name and stops here, leaving the user's click as
  // it is.
  if (pSender == &m_chRepeat) return;
  // Needs a joint other than the root, a motion and a key list. The joint is tested first: without
  // a container it is null, which keeps GetRootJoint from being called on a null pointer.
  const int bEnable = pJoint && pJoint->ID != pJoints->GetRootJoint()->ID && pMotion && pKeys;
  m_chRepeat.SetCheck(bEnable ? pKeys->m_iRepeat == 1 : 0);
  WndSetEnable(m_chRepeat.GetSafeHwnd(), bEnable);
}

void CDGJointMotion::OnChRepeat() {
  AddRunState("CDGJointMotion::OnChRepeat");
  if (!m_pDoc) return;
  // Both ids are read once, so the snapshot, the lookup and the error report concern the same key
  // list.
  const int iJointId = m_pDoc->m_iSelJointId;
  const int iMotionId = m_pDoc->m_iSelMotionFrame;
  m_pDoc->StockMotionFrame(iJointId, iMotionId);
  CMEKeyFrameList* pKeys = PaneJoints(m_pDoc)->GetKeyFrameList(iJointId, iMotionId);
  if (!CheckErrorParam(pKeys != nullptr, "pLISTKeyFrame", iJointId, iMotionId, -1)) return;
  pKeys->m_iRepeat = m_chRepeat.IsCheck() ? 1 : 0;
  m_pDoc->DoUpdateKeyFrame();
  PaneNotify(m_pDoc, &m_chRepeat, PANE_UPD_EDIT);
}

BOOL CDGJointMotion::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_CH_REPEAT) {
    OnChRepeat();
    return TRUE;
  }
  return CDGPaneChild::OnCommand(wParam, lParam);
}
