/*
 * Builds the strip of three push buttons that add a key at the current frame, delete it, or change
 * the weight of the next key, and keeps each button enabled only while its action applies. Create
 * makes the window and buttons at a dummy size, and ResizeWnd later places them from the view's
 * m_rcCommand. Document changes come in through UpdateDocData, which recomputes the button states
 * from the selected joint, motion and frame. Clicks come in through OnCommand; a handler records
 * undo data, edits the key list and ends in Report, which tells the other panes and then refreshes
 * the strip.
 */
#include "KeyCommandStrip.h"

#include "DGWeightCatalog.h"
#include "DTUndo.h"
#include "PaneDoc.h"
#include "PaneWindows.h"
#include "WNDTimeTableView.h"

namespace {

// Both sides are reduced to 0 or 1 because IsWindowEnabled promises only zero or nonzero. A button
// already in the wanted state is left alone, so frequent notifications cause no needless repaint.
void SetEnabled(CButton& rButton, BOOL bEnable) {
  if (!rButton.GetSafeHwnd()) return;
  if ((rButton.IsWindowEnabled() != 0) != (bEnable != 0)) rButton.EnableWindow(bEnable);
}

}  // namespace

CWNDTimeTable_Command::CWNDTimeTable_Command() : m_pView(nullptr), m_bIsCreate(0), m_pDoc(nullptr) {}

CWNDTimeTable_Command::~CWNDTimeTable_Command() {}

BOOL CWNDTimeTable_Command::DestroyWindow() {
  if (m_btAddKey.GetSafeHwnd()) m_btAddKey.DestroyWindow();
  if (m_btDelKey.GetSafeHwnd()) m_btDelKey.DestroyWindow();
  m_bIsCreate = 0;
  return GetSafeHwnd() ? CWnd::DestroyWindow() : TRUE;
}

// The order matters: the font must exist before WM_SETFONT, and the buttons before
// UpdateDocDataSub. The buttons use the font handle without copying it, so m_Font is a member that
// lives as long as they do. m_bIsCreate is set only near the end, which keeps ResizeWnd and
// UpdateDocData idle during creation.
BOOL CWNDTimeTable_Command::Create(CWNDTimeTableView* pView) {
  AddRunState("CWNDTimeTable_Command::Create");
  m_pView = pView;
  if (!CreateEx(WS_EX_CLIENTEDGE, PaneWindowClass(TRUE), "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN,
                CRect(0, 0, 1, 1), pView, 0))
    return 0;
  m_Font.Create();
  const CRect rect(0, 0, 100, 30);
  m_btAddKey.Create("キー追加", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, rect, this, ID_TT_BT_ADDKEY);
  m_btDelKey.Create("キー削除", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, rect, this, ID_TT_BT_DELKEY);
  m_btKeyWeight.Create("キー補間変更", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, rect, this, ID_TT_BT_KEYWEIGHT);
  for (CButton* pButton : {&m_btAddKey, &m_btDelKey, &m_btKeyWeight})
    pButton->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_Font.GetHandle()), 0);
  m_bIsCreate = 1;
  UpdateDocDataSub();
  return 1;
}

void CWNDTimeTable_Command::ResizeWnd() {
  if (!m_bIsCreate) return;
  const CRect& rc = m_pView->m_rcCommand;
  MoveWindow(rc.left, rc.top, rc.Width(), rc.Height());
  // The client edge takes SM_CYEDGE at top and bottom: a strip 30 high with an edge of 2 leaves
  // buttons 26 high.
  const int iHeight = rc.Height() - 2 * GetSystemMetrics(SM_CYEDGE);
  m_btAddKey.MoveWindow(0, 0, 100, iHeight);
  m_btDelKey.MoveWindow(100, 0, 100, iHeight);
  m_btKeyWeight.MoveWindow(200, 0, 100, iHeight);
}

void CWNDTimeTable_Command::SetActiveDoc(CVeskDoc* pDoc) {
  m_pDoc = pDoc;
  UpdateDocData(PANE_UPD_EDIT, nullptr);
}

// The kind is ignored, since any change can move the selection or the frame. A notification the
// strip sent itself is dropped; Report makes up for that with a second call that has no sender.
int CWNDTimeTable_Command::UpdateDocData(BYTE, void* pSender) {
  if (!m_bIsCreate || pSender == this) return 0;
  UpdateDocDataSub();
  if (m_pDoc) DrawWnd();
  return 1;
}

// Without a document all three flags stay 0 and the buttons go grey. Example: a joint other than
// the root has keys at frames 0 and 10, and the current frame is 5. No key is here and one
// follows, so add and weight are enabled and delete is not. On frame 10 add goes off and delete
// comes on. The root joint enables none of them.
void CWNDTimeTable_Command::UpdateDocDataSub() {
  BOOL bAdd = 0, bDel = 0, bWeight = 0;
  if (CMEJointContainer* pJoints = PaneJoints(m_pDoc)) {
    const int iJoint = m_pDoc->m_iSelJointId;
    const int iMotion = m_pDoc->m_iSelMotionFrame;
    const int iFrame = m_pDoc->m_iFrameTimeVal;
    CMEJoint* pJoint = pJoints->GetJoint(iJoint);
    const BOOL bMotion = pJoints->GetMotionData(iMotion) != nullptr;
    const BOOL bUsable = pJoint != nullptr && pJoint != pJoints->GetRootJoint();
    const BOOL bKeyHere = pJoints->GetKeyFrameAtFrame(iJoint, iMotion, iFrame) != nullptr;
    const BOOL bKeyAfter = pJoints->GetNextKeyFrame(iJoint, iMotion, iFrame) != nullptr;
    bAdd = bMotion && bUsable && !bKeyHere;
    bDel = bMotion && bUsable && bKeyHere;
    bWeight = bUsable && bKeyAfter;
  }
  SetEnabled(m_btAddKey, bAdd);
  SetEnabled(m_btDelKey, bDel);
  SetEnabled(m_btKeyWeight, bWeight);
}

void CWNDTimeTable_Command::DrawWnd() {
  if (!m_bIsCreate) return;
  CDC* pDC = GetDC();
  DrawFront(pDC);
  ReleaseDC(pDC);
}

void CWNDTimeTable_Command::DrawFront(CDC* pDC) { DrawBack(pDC); }

void CWNDTimeTable_Command::DrawBack(CDC* pDC) {
  CRect client;
  GetClientRect(&client);
  pDC->FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
}

// The window class has no brush, so the background is filled here; 1 tells Windows that the
// erasing is done. WS_CLIPCHILDREN keeps the fill off the buttons.
BOOL CWNDTimeTable_Command::OnEraseBkgnd(CDC* pDC) {
  DrawFront(pDC);
  return 1;
}

// BeginPaint triggers the erase that draws the background and validates the update region. Without
// the pair Windows would keep sending WM_PAINT.
void CWNDTimeTable_Command::OnPaint() {
  PAINTSTRUCT paint;
  BeginPaint(&paint);
  EndPaint(&paint);
}

BOOL CWNDTimeTable_Command::OnCommand(WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(wParam)) {
    case ID_TT_BT_ADDKEY: OnAddKey(); return 1;
    case ID_TT_BT_DELKEY: OnDelKey(); return 1;
    case ID_TT_BT_KEYWEIGHT: OnKeyWeight(); return 1;
    default: return CWnd::OnCommand(wParam, lParam);
  }
}

void CWNDTimeTable_Command::Report() {
  PaneNotify(m_pDoc, this, PANE_UPD_EDIT);
  UpdateDocData(PANE_UPD_EDIT, nullptr);
}

void CWNDTimeTable_Command::OnAddKey() {
  AddRunState("CWNDTimeTable_Command::OnAddKey");
  if (!m_pDoc) return;
  const int iJoint = m_pDoc->m_iSelJointId;
  const int iMotion = m_pDoc->m_iSelMotionFrame;
  CMEKeyFrameList* pList = PaneJoints(m_pDoc)->GetKeyFrameList(iJoint, iMotion);
  CheckErrorParam(pList != nullptr, "pLISTKeyFrame", iJoint, iMotion, -1);
  if (!pList) return;
  // The ID is taken at once, because the selection and the undo record name the key by ID, not by
  // pointer. The undo entry follows the insertion since it needs that ID.
  const int iKeyId = pList->AddKeyFrame(m_pDoc->m_iFrameTimeVal)->ID;
  m_pDoc->SetSelKeyFrameId(iKeyId);
  m_pDoc->StockKeyFrameAdd(iJoint, iMotion, iKeyId);
  m_pDoc->DoUpdateKeyFrame();
  Report();
}

void CWNDTimeTable_Command::OnDelKey() {
  AddRunState("CWNDTimeTable_Command::OnDelKey");
  if (!m_pDoc) return;
  const int iJoint = m_pDoc->m_iSelJointId;
  const int iMotion = m_pDoc->m_iSelMotionFrame;
  // The undo snapshot has to be taken before the deletion, while the key still exists.
  m_pDoc->StockDeleteWork();
  CMEKeyFrameList* pList = PaneJoints(m_pDoc)->GetKeyFrameList(iJoint, iMotion);
  CheckErrorParam(pList != nullptr, "pLISTKeyFrame", iJoint, iMotion, -1);
  if (!pList) {
    // Nothing changed and nothing is counted: the snapshot keeps no vertex.
    m_pDoc->GetDTUndo()->KeepChangedVertices(m_pDoc);
    return;
  }
  pList->DeleteKeyFrameAtFrame(m_pDoc->m_iFrameTimeVal);
  m_pDoc->DoUpdateKeyFrame();
  Report();
}

void CWNDTimeTable_Command::OnKeyWeight() {
  AddRunState("CWNDTimeTable_Command::OnKeyWeight");
  if (!m_pDoc) return;
  CMEJointContainer* pJoints = PaneJoints(m_pDoc);
  const int iJoint = m_pDoc->m_iSelJointId;
  const int iMotion = m_pDoc->m_iSelMotionFrame;
  const ME_KEYFRAME* pKey = pJoints->GetNextKeyFrame(iJoint, iMotion, m_pDoc->m_iFrameTimeVal);
  if (!pKey) return;
  // Only the ID is kept across the modal dialog. The key is looked up again afterwards, so a key
  // that vanished meanwhile ends the command without an undo entry, and the pointer is fetched
  // once more after StockKeyFrame before it is written through.
  const int iKeyId = pKey->ID;
  CDGWeightCatalog catalog(pJoints->GetWeightDllList(), this);
  catalog.SetWeightType(pKey->GWID, pKey->WTYPE);
  if (catalog.DoModal() != IDOK) return;
  if (!pJoints->GetKeyFrame(iJoint, iMotion, iKeyId)) return;
  m_pDoc->StockKeyFrame(iJoint, iMotion, iKeyId);
  ME_KEYFRAME* pEdit = pJoints->GetKeyFrame(iJoint, iMotion, iKeyId);
  pEdit->GWID = catalog.m_iSelWeightId;
  pEdit->WTYPE = catalog.m_iSelWeightType;
  Report();
}
