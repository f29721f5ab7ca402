#include "DockListView.h"

#include "MainFrame.h"

CDockListView::CDockListView() : m_pDoc(nullptr), m_bIsCreate(0), m_iRefreshCount(0) {}

CDockListView::~CDockListView() {}

BOOL CDockListView::Create(CFrameWnd* pFrame) {
  CMainFrame::AddRunState("CDockListView::Create");
  if (!CSizingControlBar::Create("情報リスト", pFrame, CSize(200, 200), TRUE, 0xEA01, WS_CHILD | WS_VISIBLE | CBRS_LEFT))
    return FALSE;
  SetBarStyle(GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC);
  EnableDocking(CBRS_ALIGN_ANY);
  pFrame->DockControlBar(this, AFX_IDW_DOCKBAR_LEFT);
  m_bIsCreate = 1;
  return TRUE;
}

int CDockListView::SetActiveDoc(CVeskDoc* pDoc) {
  CMainFrame::AddRunState("CDockListView::SetActiveDoc");
  m_pDoc = pDoc;
  return UpdateDocData(3, nullptr);
}

int CDockListView::UpdateDocData(BYTE byKind, void* pSender) {
  (void)byKind;
  (void)pSender;
  CMainFrame::AddRunState("CDockListView::UpdateDocData");
  if (!m_bIsCreate || !::IsWindow(m_hWnd) || !(GetStyle() & WS_VISIBLE)) return 0;
  ++m_iRefreshCount;
  return 1;
}
