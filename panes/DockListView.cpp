#include "DockListView.h"

#include "FrameHelpers.h"
#include "PaneDoc.h"
#include "afx_frame.h"
#include "commctrl.h"

// Creation common to the three panes: the bar with its styles.
BOOL DockPaneCreate(CSizingControlBar& rBar, const char* pszTitle, CFrameWnd* pFrame) {
  if (!rBar.CSizingControlBar::Create(pszTitle, pFrame, CSize(100, 100), TRUE, kDockPaneId,
                                      WS_CHILD | WS_VISIBLE | CBRS_TOP))
    return 0;
  rBar.SetBarStyle(rBar.GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC);
  return 1;
}

// Docking on every side, placed at the frame's dock bar of the pane's side.
void DockPaneDock(CSizingControlBar& rBar, CFrameWnd* pFrame, UINT uDockBar) {
  rBar.EnableDocking(CBRS_ALIGN_ANY);
  pFrame->DockControlBar(&rBar, uDockBar);
}

namespace {
// Room kept right of the last tab.
constexpr int kTabSlack = 4;
}  // namespace

CDockListView::CDockListView() : m_pDoc(nullptr), m_bIsCreate(0) {}

CDockListView::~CDockListView() {}

BOOL CDockListView::Create(CFrameWnd* pFrame) {
  AddRunState("CDockListView::Create");
  if (!DockPaneCreate(*this, "情報リストビュー", pFrame)) return 0;
  m_Font.Create();
  m_Tab.Create(this);
  DockPaneDock(*this, pFrame, AFX_IDW_DOCKBAR_LEFT);
  SetDockedExtent(kDockSideExtent);
  m_bIsCreate = 1;
  // Docking sized the bar before the tab could follow.
  CRect rect;
  GetClientRect(&rect);
  m_Tab.MoveWindow(&rect);
  // Every tab in sight: the mesh tab is the only way to import, and must
  // not hide behind the tab scroller when the tab texts are wider than the
  // pane was made for.
  const int iLast = static_cast<int>(m_Tab.SendMessage(TCM_GETITEMCOUNT)) - 1;
  RECT rLast{};
  CRect rTab;
  m_Tab.GetClientRect(&rTab);
  if (iLast >= 0 && m_Tab.SendMessage(TCM_GETITEMRECT, iLast, reinterpret_cast<LPARAM>(&rLast)) &&
      rLast.right + kTabSlack > rTab.right) {
    SetDockedExtent(kDockSideExtent + rLast.right + kTabSlack - rTab.right);
    GetClientRect(&rect);
    m_Tab.MoveWindow(&rect);
  }
  return 1;
}

int CDockListView::SetActiveDoc(CVeskDoc* pDoc) {
  AddRunState("CDockListView::SetActiveDoc");
  m_pDoc = pDoc;
  m_Tab.SetActiveDoc(pDoc);
  return UpdateDocData(PANE_UPD_EDIT, nullptr);
}

int CDockListView::UpdateDocData(BYTE byKind, void* pSender) {
  AddRunState("CDockListView::UpdateDocData");
  if (!IsWindowVisibleStyle(this)) {
    m_bIsStale = 1;
    return 0;
  }
  m_bIsStale = 0;
  ++m_iRefreshCount;
  m_Tab.UpdateDocData(pSender, byKind);
  return 1;
}

int CDockListView::OnCreate(LPCREATESTRUCTA pCreate) {
  AddRunState("CDockListView::OnCreate");
  return CSizingControlBar::OnCreate(pCreate) == -1 ? -1 : 0;
}

void CDockListView::OnSize(UINT nType, int cx, int cy) {
  AddRunState("CDockListView::OnSize");
  CSizingControlBar::OnSize(nType, cx, cy);
  if (!m_bIsCreate) return;
  CRect rect;
  GetClientRect(&rect);
  m_Tab.MoveWindow(&rect);
}

void CDockListView::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) {
  CSizingControlBar::OnUpdateCmdUI(pTarget, bDisableIfNoHndler);
  UpdateDialogControls(pTarget, bDisableIfNoHndler);
}

void CDockListView::OnWindowPosChanged(WINDOWPOS* pPos) {
  CSizingControlBar::OnWindowPosChanged(pPos);
  // Shown again after missing changes: the contents read the document afresh.
  if (!(pPos->flags & SWP_SHOWWINDOW) || !m_bIsStale || !m_pDoc) return;
  m_bIsStale = 0;
  m_Tab.UpdateDocData(nullptr, PANE_UPD_EDIT);
}
