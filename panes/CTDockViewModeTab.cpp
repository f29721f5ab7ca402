/*
 * Runs a tab control that holds the joint tree, the motion list and the mesh list as child windows
 * and shows one of them at a time. Create builds the pages and then sets m_bIsCreate, before which
 * the layout and visibility methods do nothing. SetActiveDoc hands a document to all three pages,
 * while UpdateDocData passes a change on only to the page in front; OnSelchange makes up for that
 * by giving the chosen page the document again. The add buttons are children of this control, so
 * their clicks arrive in OnCommand, which changes m_pDoc, refreshes the page and notifies the
 * other panes.
 */
#include "CTDockViewModeTab.h"

#include "PaneDoc.h"
#include "WndHelpers.h"
#include "afxdlgs.h"
#include "panes_ids.h"

namespace {
// The background colour of the tab bitmaps: pixels of exactly this colour become transparent when
// a bitmap is added to the image list.
constexpr COLORREF kIconMask = RGB(0, 128, 128);
}

// m_bIsCreate stays 0 until Create is nearly done, so a WM_SIZE that arrives while the window is
// being made does not lay out pages that do not exist yet.
CCTDockViewModeTab::CCTDockViewModeTab() : m_pDoc(nullptr), m_bIsCreate(0) {}

CCTDockViewModeTab::~CCTDockViewModeTab() {}

// Returns 0 only when the tab window itself cannot be made; m_bIsCreate then stays 0 and the
// layout methods keep doing nothing.
BOOL CCTDockViewModeTab::Create(CWnd* pParent) {
  AddRunState("CCTDockViewModeTab::Create");
  if (!CTabCtrl::Create(WS_CHILD | TCS_FOCUSNEVER, CRect(0, 0, 0, 0), pParent, 0)) return 0;
  ModifyStyleEx(0, WS_EX_CLIENTEDGE);
  ShowWindow(SW_SHOW);
  // The font has to come before the pages, because MOTION_InitControl and MESH_InitControl send
  // its handle to their buttons.
  if (m_Font.Create()) SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_Font.GetHandle()), 0);
  JOINT_InitControl();
  MOTION_InitControl();
  MESH_InitControl();
  EnableAddButtons();
  m_ImageList.Create(16, 16, ILC_COLOR4 | ILC_MASK, 3, 2);
  SetImageList(&m_ImageList);
  // The order of the bitmaps gives the image numbers 0, 1 and 2 that the InsertItem calls below
  // refer to.
  for (UINT uBitmap : {IDB_TAB_JOINT, IDB_TAB_MOTION, IDB_TAB_MESH}) {
    CBitmap bitmap;
    if (bitmap.LoadBitmap(uBitmap)) m_ImageList.Add(&bitmap, kIconMask);
  }
  InsertItem(TAB_JOINT, "ジョイント", 0);
  InsertItem(TAB_MOTION, "モーション", 1);
  InsertItem(TAB_MESH, "メッシュ", 2);
  UpdateDocData(nullptr, PANE_UPD_EDIT);
  // Must be set before the two calls below, which return at once while it is 0.
  m_bIsCreate = 1;
  ResizeCtrles();
  ShowCtrles();
  return 1;
}

// Gives the document to all pages, hidden ones too, so that none goes on holding a pointer to the
// previous document. A null pDoc is allowed: it disables the add buttons and empties the joint
// tree.
void CCTDockViewModeTab::SetActiveDoc(CVeskDoc* pDoc) {
  AddRunState("CCTDockViewModeTab::SetActiveDoc");
  m_pDoc = pDoc;
  EnableAddButtons();
  m_JointPage.SetActiveDoc(pDoc);
  m_MotionList.SetActiveDoc(pDoc);
  m_MeshList.SetActiveDoc(pDoc);
}

void CCTDockViewModeTab::EnableAddButtons() {
  m_btMotionAdd.EnableWindow(m_pDoc != nullptr);
  m_btMeshAdd.EnableWindow(m_pDoc != nullptr);
}

// Refreshes the page in front and leaves the others as they are. pSender is handed through so that
// a control which reported the change itself can skip it, as the joint tree does; callers here
// pass null to have the page refreshed in any case.
void CCTDockViewModeTab::UpdateDocData(void* pSender, BYTE byKind) {
  AddRunState("CCTDockViewModeTab::UpdateDocData");
  if (!m_pDoc) return;
  // The other pages catch up when they are chosen.
  switch (GetCurSel()) {
    case TAB_JOINT: m_JointPage.UpdateDocData(pSender, byKind); break;
    case TAB_MOTION: m_MotionList.UpdateDocData(pSender, byKind); break;
    case TAB_MESH: m_MeshList.UpdateDocData(pSender, byKind); break;
    default: break;
  }
  ShowCtrles();
}

// Uses SetActiveDoc instead of UpdateDocData because the page may have missed any number of
// changes while hidden. For the joint page this ends in a full synchronisation of the tree, and
// with a null document it empties the tree.
LRESULT CCTDockViewModeTab::OnSelchange() {
  AddRunState("CCTDockViewModeTab::OnSelchange");
  switch (GetCurSel()) {
    case TAB_JOINT: m_JointPage.SetActiveDoc(m_pDoc); break;
    case TAB_MOTION: m_MotionList.SetActiveDoc(m_pDoc); break;
    case TAB_MESH: m_MeshList.SetActiveDoc(m_pDoc); break;
    default: break;
  }
  ShowCtrles();
  return 0;
}

void CCTDockViewModeTab::ResizeCtrles() {
  AddRunState("CCTDockViewModeTab::ResizeCtrles");
  if (!m_bIsCreate) return;
  CRect area;
  GetClientRect(&area);
  // With FALSE, AdjustRect turns the control's client rectangle into the display area that the
  // tabs leave free.
  AdjustRect(FALSE, &area);
  const int iCurrent = GetCurSel();
  // The hidden pages are moved too, so that ShowCtrles can later switch pages without a new
  // layout.
  JOINT_ResizeControl(area, iCurrent == TAB_JOINT);
  MOTION_ResizeControl(area, iCurrent == TAB_MOTION);
  MESH_ResizeControl(area, iCurrent == TAB_MESH);
}

void CCTDockViewModeTab::ShowCtrles() {
  AddRunState("CCTDockViewModeTab::ShowCtrles");
  if (!m_bIsCreate) return;
  const int iCurrent = GetCurSel();
  JOINT_ShowControl(iCurrent == TAB_JOINT);
  MOTION_ShowControl(iCurrent == TAB_MOTION);
  MESH_ShowControl(iCurrent == TAB_MESH);
}

// Works in the client coordinates of the tab control. For an area from top 20 to bottom 330 the
// split is at 300: the list gets a height of 280 and the button the strip from 300 to 330.
void CCTDockViewModeTab::PlaceListPage(CWnd& rList, CWnd& rButton, const CRect& rArea) {
  const int iSplit = rArea.bottom - kButtonStrip;
  rList.MoveWindow(rArea.left, rArea.top, rArea.Width(), iSplit - rArea.top);
  rButton.MoveWindow(rArea.left, iSplit, rArea.Width(), kButtonStrip);
}

void CCTDockViewModeTab::JOINT_InitControl() {
  AddRunState("CCTDockViewModeTab::JOINT_InitControl");
  m_JointPage.Create(this);
}

void CCTDockViewModeTab::JOINT_ResizeControl(const CRect& rArea, int bShow) {
  AddRunState("CCTDockViewModeTab::JOINT_ResizeControl");
  m_JointPage.MoveWindow(&rArea);
  JOINT_ShowControl(bShow);
}

void CCTDockViewModeTab::JOINT_ShowControl(int bShow) {
  AddRunState("CCTDockViewModeTab::JOINT_ShowControl");
  WndSetShow(m_JointPage.GetSafeHwnd(), bShow);
}

// The list and button are made without a useful size and, for the button, without WS_VISIBLE;
// ResizeCtrles places and shows them at the end of Create. The button's parent is this control,
// which is why its click reaches OnCommand here.
void CCTDockViewModeTab::MOTION_InitControl() {
  AddRunState("CCTDockViewModeTab::MOTION_InitControl");
  m_MotionList.Create(this);
  m_btMotionAdd.Create("追加", WS_CHILD | BS_PUSHBUTTON, CRect(0, 0, 0, 0), this, IDC_BT_MOTION_ADD);
  m_btMotionAdd.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_Font.GetHandle()), 0);
}

void CCTDockViewModeTab::MOTION_ResizeControl(const CRect& rArea, int bShow) {
  AddRunState("CCTDockViewModeTab::MOTION_ResizeControl");
  PlaceListPage(m_MotionList, m_btMotionAdd, rArea);
  MOTION_ShowControl(bShow);
}

// The button has to follow the list, since both are siblings in the same display area and would
// otherwise show over another page.
void CCTDockViewModeTab::MOTION_ShowControl(int bShow) {
  AddRunState("CCTDockViewModeTab::MOTION_ShowControl");
  WndSetShow(m_MotionList.GetSafeHwnd(), bShow);
  WndSetShow(m_btMotionAdd.GetSafeHwnd(), bShow);
}

// The motion is created first because selecting it and StockMotionFrameAdd both need its id. The
// notification names this control as the sender, so its own page is refreshed separately with a
// null sender.
void CCTDockViewModeTab::MOTION_OnAdd() {
  AddRunState("CCTDockViewModeTab::MOTION_OnAdd");
  if (!m_pDoc) return;
  CMEJointContainer* pJoints = PaneJoints(m_pDoc);
  if (!CheckError(pJoints != nullptr, "CCTDockViewModeTab::MOTION_OnAdd", "pJointContainer")) return;
  const int iMotionId = pJoints->AddMotion(-1);
  m_pDoc->SetSelMotionId(iMotionId);
  m_pDoc->StockMotionFrameAdd(iMotionId);
  PaneNotify(m_pDoc, this, PANE_UPD_EDIT);
  UpdateDocData(nullptr, PANE_UPD_EDIT);
}

void CCTDockViewModeTab::MESH_InitControl() {
  AddRunState("CCTDockViewModeTab::MESH_InitControl");
  m_MeshList.Create(this);
  m_btMeshAdd.Create("追加", WS_CHILD | BS_PUSHBUTTON, CRect(0, 0, 0, 0), this, IDC_BT_MESH_ADD);
  m_btMeshAdd.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_Font.GetHandle()), 0);
}

void CCTDockViewModeTab::MESH_ResizeControl(const CRect& rArea, int bShow) {
  AddRunState("CCTDockViewModeTab::MESH_ResizeControl");
  PlaceListPage(m_MeshList, m_btMeshAdd, rArea);
  MESH_ShowControl(bShow);
}

void CCTDockViewModeTab::MESH_ShowControl(int bShow) {
  AddRunState("CCTDockViewModeTab::MESH_ShowControl");
  WndSetShow(m_MeshList.GetSafeHwnd(), bShow);
  WndSetShow(m_btMeshAdd.GetSafeHwnd(), bShow);
}

// Leaves the document and the pages alone when the dialog is cancelled or PaneLoadMesh returns
// anything but 1.
void CCTDockViewModeTab::MESH_OnAdd() {
  AddRunState("CCTDockViewModeTab::MESH_OnAdd");
  if (!m_pDoc) return;
  CFileDialog dialog(TRUE, "MQO", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                     "メタセコイア オブジェクト ファイル (*.MQO)|*.mqo||");
  if (dialog.DoModal() != IDOK) return;
  if (PaneLoadMesh(m_pDoc, dialog.GetPathName().c_str()) != 1) return;
  UpdateDocData(nullptr, PANE_UPD_EDIT);
  PaneNotify(m_pDoc, this, PANE_UPD_EDIT);
}

void CCTDockViewModeTab::OnSize(UINT nType, int cx, int cy) {
  CTabCtrl::OnSize(nType, cx, cy);
  ResizeCtrles();
}

// The common control sends its notifications to its parent, and MFC reflects them back here, so
// the tab handles its own page change. The message is tested first because lParam points to an
// NMHDR only for WM_NOTIFY. TRUE ends the handling, so the parent does not get the notification.
BOOL CCTDockViewModeTab::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == TCN_SELCHANGE) {
    *pResult = OnSelchange();
    return TRUE;
  }
  return CTabCtrl::OnChildNotify(message, wParam, lParam, pResult);
}

// For a control, the high word of wParam is the notification code and the low word the control's
// id. Anything but a click on the two add buttons goes on to the base class.
BOOL CCTDockViewModeTab::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_BT_MESH_ADD) {
    MESH_OnAdd();
    return TRUE;
  }
  if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_BT_MOTION_ADD) {
    MOTION_OnAdd();
    return TRUE;
  }
  return CTabCtrl::OnCommand(wParam, lParam);
}
