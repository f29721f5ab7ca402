#include "DockTimeTableView.h"

#include "MainFrame.h"

CDockTimeTableView::CDockTimeTableView() : m_pDoc(nullptr), m_bIsCreate(0), m_iRefreshCount(0) {}

CDockTimeTableView::~CDockTimeTableView() {}

BOOL CDockTimeTableView::Create(CFrameWnd* pFrame) {
  CMainFrame::AddRunState("CDockTimeTableView::Create");
  if (!CSizingControlBar::Create("キーフレームビュー", pFrame, CSize(200, 160), TRUE, 0xEA03, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM))
    return FALSE;
  SetBarStyle(GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC);
  EnableDocking(CBRS_ALIGN_ANY);
  pFrame->DockControlBar(this, AFX_IDW_DOCKBAR_BOTTOM);
  m_bIsCreate = 1;
  return TRUE;
}

int CDockTimeTableView::SetActiveDoc(CVeskDoc* pDoc) {
  CMainFrame::AddRunState("CDockTimeTableView::SetActiveDoc");
  m_pDoc = pDoc;
  return UpdateDocData(3, nullptr);
}

int CDockTimeTableView::UpdateDocData(BYTE byKind, void* pSender) {
  (void)byKind;
  (void)pSender;
  CMainFrame::AddRunState("CDockTimeTableView::UpdateDocData");
  if (!m_bIsCreate || !::IsWindow(m_hWnd) || !(GetStyle() & WS_VISIBLE)) return 0;
  ++m_iRefreshCount;
  return 1;
}
