#include "DockEditView.h"

#include "MainFrame.h"

CDockEditView::CDockEditView() : m_pDoc(nullptr), m_bIsCreate(0), m_iRefreshCount(0) {}

CDockEditView::~CDockEditView() {}

BOOL CDockEditView::Create(CFrameWnd* pFrame) {
  CMainFrame::AddRunState("CDockEditView::Create");
  if (!CSizingControlBar::Create("エディットビュー", pFrame, CSize(220, 200), TRUE, 0xEA02, WS_CHILD | WS_VISIBLE | CBRS_RIGHT))
    return FALSE;
  SetBarStyle(GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC);
  EnableDocking(CBRS_ALIGN_ANY);
  pFrame->DockControlBar(this, AFX_IDW_DOCKBAR_RIGHT);
  m_bIsCreate = 1;
  return TRUE;
}

int CDockEditView::SetActiveDoc(CVeskDoc* pDoc) {
  CMainFrame::AddRunState("CDockEditView::SetActiveDoc");
  m_pDoc = pDoc;
  return UpdateDocData(3, nullptr);
}

int CDockEditView::UpdateDocData(BYTE byKind, void* pSender) {
  (void)byKind;
  (void)pSender;
  CMainFrame::AddRunState("CDockEditView::UpdateDocData");
  if (!m_bIsCreate || !::IsWindow(m_hWnd) || !(GetStyle() & WS_VISIBLE)) return 0;
  ++m_iRefreshCount;
  return 1;
}
