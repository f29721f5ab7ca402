#include "WNDTimeTableView.h"

#include "PaneDoc.h"
#include "PaneWindows.h"

CWNDTimeTableView::CWNDTimeTableView() : m_pDoc(nullptr), m_bIsCreate(0) {}

CWNDTimeTableView::~CWNDTimeTableView() {}

BOOL CWNDTimeTableView::Create(CWnd* pParent) {
  CMainFrame::AddRunState("CWNDTimeTableView::Create");
  if (!CreateEx(0, PaneWindowClass(TRUE), "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 1, 1), pParent, 0)) return 0;
  m_bIsCreate = 1;
  return 1;
}

void CWNDTimeTableView::SetActiveDoc(CVeskDoc* pDoc) {
  CMainFrame::AddRunState("CWNDTimeTableView::SetActiveDoc");
  m_pDoc = pDoc;
  UpdateDocData(PANE_UPD_EDIT, nullptr);
}

int CWNDTimeTableView::UpdateDocData(BYTE, void*) {
  CMainFrame::AddRunState("CWNDTimeTableView::UpdateDocData");
  return 1;
}

void CWNDTimeTableView::SetRect(const CRect& rRect) {
  CMainFrame::AddRunState("CWNDTimeTableView::SetRect");
  if (m_bIsCreate) MoveWindow(&rRect);
}

BOOL CWNDTimeTableView::OnEraseBkgnd(CDC* pDC) {
  CRect rect;
  GetClientRect(&rect);
  pDC->FillSolidRect(&rect, GetSysColor(COLOR_WINDOW));
  return 1;
}

void CWNDTimeTableView::OnPaint() {
  PAINTSTRUCT paint;
  BeginPaint(&paint);
  EndPaint(&paint);
}
