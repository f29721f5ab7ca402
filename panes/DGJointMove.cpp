/*
 * Lets the user type the selected joint's position and rotation as numbers, or reset either one.
 * The id tables, the component helpers and the edit arrays share one index, so entry i means the
 * same component in each of them. A change arrives through OnChangeRange or OnCommand, is written
 * to the joint after an undo snapshot, and is followed by DoUpdateJoint and PaneNotify.
 * UpdateDocData carries the values the other way and, once Create is done, disables the fields
 * unless a joint with an id above 0 is selected.
 */
#include "DGJointMove.h"

#include "PaneDoc.h"
#include "WndHelpers.h"
#include "panes_ids.h"

namespace {

const int kPosIds[3] = {IDC_ED_POSX, IDC_ED_POSY, IDC_ED_POSZ};
const int kRotIds[4] = {IDC_ED_ROTX, IDC_ED_ROTY, IDC_ED_ROTZ, IDC_ED_ROTW};
const int kAxisIds[3] = {IDC_ST_AXISX, IDC_ST_AXISY, IDC_ST_AXISZ};

// Returns a reference, so the same helper reads in UpdateDocDataSub and writes in OnChangeRange.
// An index other than 0 or 1 gives z, so callers must keep i within 0 to 2.
float& PosComponent(CMEJoint& rJoint, int i) { return i == 0 ? rJoint.OPOS.x : i == 1 ? rJoint.OPOS.y : rJoint.OPOS.z; }

float& RotComponent(CMEJoint& rJoint, int i) {
  return i == 0 ? rJoint.ODIR.x : i == 1 ? rJoint.ODIR.y : i == 2 ? rJoint.ODIR.z : rJoint.ODIR.w;
}

}  // namespace

CDGJointMove::CDGJointMove() : CDGPaneChild(IDD_DG_JOINTMOVE, 0) {}

CDGJointMove::~CDGJointMove() {}

void CDGJointMove::DoDataExchange(CDataExchange* pDX) {
  CDGPaneChild::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_BT_ROTRESET, m_btRotReset);
  DDX_Control(pDX, IDC_BT_POSRESET, m_btPosReset);
  DDX_Control(pDX, IDC_ST_TITLE, m_stTitle);
  for (int i = 0; i < 3; ++i) DDX_Control(pDX, kPosIds[i], m_edPos[i]);
  for (int i = 0; i < 4; ++i) DDX_Control(pDX, kRotIds[i], m_edRot[i]);
  for (int i = 0; i < 3; ++i) DDX_Control(pDX, kAxisIds[i], m_stAxis[i]);
}

BOOL CDGJointMove::OnInitDialog() {
  CDGPaneChild::OnInitDialog();
  return 1;
}

BOOL CDGJointMove::Create(CWnd* pParent) {
  AddRunState("CDGJointMove::Create");
  if (!CreateChild(pParent)) return 0;
  const COLORREF kAxisColors[3] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)};
  for (int i = 0; i < 3; ++i) {
    m_stAxis[i].SetBkColor(kAxisColors[i], 1);
    m_stAxis[i].SetTextColor(GetSysColor(COLOR_WINDOWTEXT), 1);
  }
  for (int i = 0; i < 3; ++i) {
    m_edPos[i].SetRange(-65535.0f, 65535.0f);
    m_edPos[i].SetNotify(this, WM_CHANGERANGE, kPosIds[i]);
  }
  for (int i = 0; i < 4; ++i) {
    m_edRot[i].SetRange(-360.0f, 360.0f);
    m_edRot[i].SetNotify(this, WM_CHANGERANGE, kRotIds[i]);
  }
  // Every field shows a number from the start, a zero included.
  for (CCTFloatEdit& rEdit : m_edPos) rEdit.SetValue(0.0f, 1);
  // The fields start at 0, 0, 0, 1, the quaternion for no rotation, which is why W alone differs.
  for (int i = 0; i < 4; ++i) m_edRot[i].SetValue(i == 3 ? 1.0f : 0.0f, 1);
  m_bIsCreate = 1;
  return 1;
}

void CDGJointMove::SetActiveDoc(CVeskDoc* pDoc) {
  AddRunState("CDGJointMove::SetActiveDoc");
  m_pDoc = pDoc;
  UpdateDocData(PANE_UPD_EDIT, nullptr);
}

int CDGJointMove::UpdateDocData(BYTE byKind, void* pSender) {
  AddRunState("CDGJointMove::UpdateDocData");
  if (pSender == this) return 0;
  // Until Create has finished this is 1, so EnableControles does not put defaults into the fields.
  // Later, id 0 or -1 gives 0 and the fields show the defaults, not the root's own pose, while id
  // 3 gives 1 and loads that joint.
  const int bEnable = !m_bIsCreate || (m_pDoc != nullptr && m_pDoc->m_iSelJointId > 0);
  EnableControles(bEnable);
  if (m_pDoc && bEnable) UpdateDocDataSub(byKind, pSender);
  WndSetEnable(m_hWnd, bEnable && m_pDoc != nullptr);
  return 1;
}

void CDGJointMove::EnableControles(int bEnable) {
  AddRunState("CDGJointMove::EnableControles");
  if (!m_hWnd) return;
  if (!bEnable) {
    for (CCTFloatEdit& rEdit : m_edPos) rEdit.SetValue(0.0f, 1);
    for (int i = 0; i < 4; ++i) m_edRot[i].SetValue(i == 3 ? 1.0f : 0.0f, 1);
  }
  WndSetEnable(m_btRotReset.GetSafeHwnd(), bEnable);
  WndSetEnable(m_btPosReset.GetSafeHwnd(), bEnable);
  for (CCTFloatEdit& rEdit : m_edPos) WndSetEnable(rEdit.GetSafeHwnd(), bEnable);
  for (CCTFloatEdit& rEdit : m_edRot) WndSetEnable(rEdit.GetSafeHwnd(), bEnable);
}

void CDGJointMove::UpdateDocDataSub(BYTE, void* pSender) {
  AddRunState("CDGJointMove::UpdateDocDataSub");
  CMEJoint* pJoint = PaneSelectedJoint(m_pDoc);
  if (!pJoint) return;
  for (int i = 0; i < 3; ++i) {
    // The edit that sent the change is left alone, so its text is not rewritten under the user;
    // the other six are still refreshed.
    if (&m_edPos[i] != pSender) m_edPos[i].SetValue(PosComponent(*pJoint, i), 0);
  }
  for (int i = 0; i < 4; ++i) {
    if (&m_edRot[i] != pSender) m_edRot[i].SetValue(RotComponent(*pJoint, i), 0);
  }
}

LRESULT CDGJointMove::OnChangeRange(WPARAM wParam, LPARAM) {
  AddRunState("CDGJointMove::OnChangeRange");
  if (!m_pDoc) return 1;
  CMEJoint* pJoint = PaneSelectedJoint(m_pDoc);
  if (!pJoint) return 0;
  // Taken before either loop writes, so undo gets the old pose.
  m_pDoc->StockJointData(m_pDoc->m_iSelJointId);
  for (int i = 0; i < 3; ++i) {
    // wParam is the control id given to SetNotify in Create, and it picks the component to write.
    if (static_cast<int>(wParam) != kPosIds[i]) continue;
    PosComponent(*pJoint, i) = m_edPos[i].GetValue();
    m_pDoc->DoUpdateJoint(pJoint->ID);
    PaneNotify(m_pDoc, &m_edPos[i], PANE_UPD_EDIT);
  }
  // A typed rotation is a committed edit like a typed position (taken after
  // its undo snapshot), so it counts towards the document's modification.
  // The quaternion is stored as typed, not normalised.
  for (int i = 0; i < 4; ++i) {
    if (static_cast<int>(wParam) != kRotIds[i]) continue;
    RotComponent(*pJoint, i) = m_edRot[i].GetValue();
    m_pDoc->DoUpdateJoint(pJoint->ID);
    PaneNotify(m_pDoc, &m_edRot[i], PANE_UPD_EDIT);
  }
  return 0;
}

void CDGJointMove::OnBtPosReset() {
  AddRunState("CDGJointMove::OnBtPosReset");
  if (!m_pDoc) return;
  CMEJoint* pJoint = PaneSelectedJoint(m_pDoc);
  if (!pJoint) return;
  m_pDoc->StockJointData(m_pDoc->m_iSelJointId);
  CVector3::Set(pJoint->OPOS, 0.0f, 0.0f, 0.0f);
  m_pDoc->DoUpdateJoint(pJoint->ID);
  // The sender is the button, which matches none of the edits, so UpdateDocDataSub fills all seven
  // from the joint.
  PaneNotify(m_pDoc, &m_btPosReset, PANE_UPD_EDIT);
}

void CDGJointMove::OnBtRotReset() {
  AddRunState("CDGJointMove::OnBtRotReset");
  if (!m_pDoc) return;
  CMEJoint* pJoint = PaneSelectedJoint(m_pDoc);
  if (!pJoint) return;
  m_pDoc->StockJointData(m_pDoc->m_iSelJointId);
  // Sets the rotation to 0, 0, 0, 1; the position in OPOS keeps its value.
  CQuaternion::Identity(pJoint->ODIR);
  m_pDoc->DoUpdateJoint(pJoint->ID);
  PaneNotify(m_pDoc, &m_btRotReset, PANE_UPD_EDIT);
}

// Handles the clicks of the two reset buttons and leaves other commands to the base class.
BOOL CDGJointMove::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_BT_POSRESET) {
    OnBtPosReset();
    return TRUE;
  }
  if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_BT_ROTRESET) {
    OnBtRotReset();
    return TRUE;
  }
  return CDGPaneChild::OnCommand(wParam, lParam);
}
