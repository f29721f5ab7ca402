/*
 * Wraps the joint tree in a vertical tab control whose tabs don't switch pages: the same tree
 * stays in place, and the chosen tab's number becomes its view type. Document changes and
 * selections are passed straight to the tree, which does the work.
 */
#include "CTJointListViewTab.h"

#include "PaneDoc.h"
#include "panes_ids.h"

namespace {
constexpr COLORREF kIconMask = RGB(0, 128, 128);
}

CCTJointListViewTab::CCTJointListViewTab() : m_pDoc(nullptr), m_bIsCreate(0) {}

CCTJointListViewTab::~CCTJointListViewTab() {}

BOOL CCTJointListViewTab::Create(CWnd* pParent) {
  AddRunState("CCTJointListViewTab::Create");
  if (!CTabCtrl::Create(WS_CHILD | TCS_VERTICAL, CRect(0, 0, 0, 0), pParent, 0)) return 0;
  ModifyStyleEx(0, WS_EX_CLIENTEDGE);
  ShowWindow(SW_SHOW);
  if (m_Font.Create()) SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_Font.GetHandle()), 0);
  m_Tree.Create(this);
  m_ImageList.Create(16, 16, ILC_COLOR4 | ILC_MASK, 2, 2);
  // The bitmap order matches the image numbers 0 and 1 given to the two tabs below.
  for (UINT uBitmap : {IDB_JT_TAB_TYPE, IDB_JT_TAB_ROT}) {
    CBitmap bitmap;
    if (bitmap.LoadBitmap(uBitmap)) m_ImageList.Add(&bitmap, kIconMask);
  }
  SetImageList(&m_ImageList);
  InsertItem(0, "種類", 0);
  InsertItem(1, "回転", 1);
  UpdateDocData(nullptr, PANE_UPD_EDIT);
  // ResizeCtrles does nothing until this is set, so it comes first.
  m_bIsCreate = 1;
  ResizeCtrles();
  return 1;
}

void CCTJointListViewTab::SetActiveDoc(CVeskDoc* pDoc) {
  AddRunState("CCTJointListViewTab::SetActiveDoc");
  m_pDoc = pDoc;
  m_Tree.SetActiveDoc(pDoc);
}

// Without a document nothing is passed on; the tree is emptied through SetActiveDoc instead.
void CCTJointListViewTab::UpdateDocData(void* pSender, BYTE byKind) {
  AddRunState("CCTJointListViewTab::UpdateDocData");
  if (m_pDoc) m_Tree.UpdateDocData(pSender, byKind);
}

// The tab number is the view type itself: 0 shows joint types and 1 rotation types, so the tabs
// must keep this order. Any other number, such as -1 for no selection, is reported and the view
// stays unchanged.
LRESULT CCTJointListViewTab::OnSelchange() {
  AddRunState("CCTJointListViewTab::OnSelchange");
  const int iTab = GetCurSel();
  if (iTab == 0 || iTab == 1)
    m_Tree.SetViewType(static_cast<BYTE>(iTab));
  else
    CheckErrorParam(0, "GetCurSel()", iTab, -1, -1);
  return 0;
}

void CCTJointListViewTab::ResizeCtrles() {
  AddRunState("CCTJointListViewTab::ResizeCtrles");
  if (!m_bIsCreate) return;
  CRect area;
  GetClientRect(&area);
  AdjustRect(FALSE, &area);
  m_Tree.MoveWindow(&area);
  m_Tree.ShowWindow(SW_SHOW);
}

void CCTJointListViewTab::OnSize(UINT nType, int cx, int cy) {
  CTabCtrl::OnSize(nType, cx, cy);
  ResizeCtrles();
}

BOOL CCTJointListViewTab::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == TCN_SELCHANGE) {
    *pResult = OnSelchange();
    return TRUE;
  }
  return CTabCtrl::OnChildNotify(message, wParam, lParam, pResult);
}
