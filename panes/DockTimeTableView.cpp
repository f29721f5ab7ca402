/*
 * Docks the key frame table at the bottom of the frame and keeps it filled and sized. Create must
 * run before sizes reach the table, and changes that arrive while the pane is hidden are
 * remembered as one flag and made up for when it is shown.
 */
#include "DockTimeTableView.h"

#include "FrameHelpers.h"
#include "PaneDoc.h"
#include "WNDTimeTableView.h"
#include "afx_frame.h"

CDockTimeTableView::CDockTimeTableView() : m_pDoc(nullptr), m_bIsCreate(0), m_pTimeTable(new CWNDTimeTableView) {}

CDockTimeTableView::~CDockTimeTableView() { delete m_pTimeTable; }

BOOL CDockTimeTableView::Create(CFrameWnd* pFrame) {
  AddRunState("CDockTimeTableView::Create");
  if (!DockPaneCreate(*this, "キーフレームビュー", pFrame)) return 0;
  DockPaneDock(*this, pFrame, AFX_IDW_DOCKBAR_BOTTOM);
  SetDockedExtent(kDockBottomExtent);
  m_pTimeTable->Create(this);
  // Docking and the new extent sized the bar before the table had a window, so the flag is set
  // here and the size applied by hand.
  m_bIsCreate = 1;
  UpdateSize();
  return 1;
}

// The table takes the document first, because the refresh that follows may be skipped for a hidden
// pane.
int CDockTimeTableView::SetActiveDoc(CVeskDoc* pDoc) {
  AddRunState("CDockTimeTableView::SetActiveDoc");
  m_pDoc = pDoc;
  m_pTimeTable->SetActiveDoc(pDoc);
  return UpdateDocData(PANE_UPD_EDIT, nullptr);
}

// Returns 1 when the table was refreshed and 0 when the change was merely noted; several missed
// changes cost a single refresh later.
int CDockTimeTableView::UpdateDocData(BYTE byKind, void* pSender) {
  AddRunState("CDockTimeTableView::UpdateDocData");
  if (!IsWindowVisibleStyle(this)) {
    m_bIsStale = 1;
    return 0;
  }
  m_bIsStale = 0;
  ++m_iRefreshCount;
  m_pTimeTable->UpdateDocData(byKind, pSender);
  return 1;
}

void CDockTimeTableView::UpdateSize() {
  AddRunState("CDockTimeTableView::UpdateSize");
  if (!m_bIsCreate) return;
  CRect rect;
  GetClientRect(&rect);
  m_pTimeTable->SetRect(rect);
}

// The table's window is destroyed ahead of its parent bar; the object itself lives on until the
// destructor.
BOOL CDockTimeTableView::DestroyWindow() {
  AddRunState("CDockTimeTableView::DestroyWindow");
  m_pTimeTable->DestroyWindow();
  return CSizingControlBar::DestroyWindow();
}

int CDockTimeTableView::OnCreate(LPCREATESTRUCTA pCreate) {
  AddRunState("CDockTimeTableView::OnCreate");
  return CSizingControlBar::OnCreate(pCreate) == -1 ? -1 : 0;
}

void CDockTimeTableView::OnSize(UINT nType, int cx, int cy) {
  AddRunState("CDockTimeTableView::OnSize");
  CSizingControlBar::OnSize(nType, cx, cy);
  UpdateSize();
}

void CDockTimeTableView::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) {
  CSizingControlBar::OnUpdateCmdUI(pTarget, bDisableIfNoHndler);
  UpdateDialogControls(pTarget, bDisableIfNoHndler);
}

void CDockTimeTableView::OnWindowPosChanged(WINDOWPOS* pPos) {
  CSizingControlBar::OnWindowPosChanged(pPos);
  // Shown again after missing changes: the contents read the document afresh.
  if (!(pPos->flags & SWP_SHOWWINDOW) || !m_bIsStale || !m_pDoc) return;
  // Cleared before the refresh, so showing the pane again without a new missed change does no
  // work.
  m_bIsStale = 0;
  m_pTimeTable->UpdateDocData(PANE_UPD_EDIT, nullptr);
}
