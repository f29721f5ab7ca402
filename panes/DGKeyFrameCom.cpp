#include "DGKeyFrameCom.h"

#include "PaneDoc.h"
#include "PaneWindows.h"

CDGKeyFrameCom::CDGKeyFrameCom() : m_pDoc(nullptr), m_bIsCreate(0) {}

CDGKeyFrameCom::~CDGKeyFrameCom() {}

BOOL CDGKeyFrameCom::Create(CWnd* pParent) {
  CMainFrame::AddRunState("CDGKeyFrameCom::Create");
  if (!CreateEx(0, PaneWindowClass(FALSE), "", WS_CHILD, CRect(0, 0, 180, 240), pParent, 0)) return 0;
  m_bIsCreate = 1;
  return 1;
}

void CDGKeyFrameCom::SetActiveDoc(CVeskDoc* pDoc) {
  CMainFrame::AddRunState("CDGKeyFrameCom::SetActiveDoc");
  m_pDoc = pDoc;
}

int CDGKeyFrameCom::UpdateDocData(BYTE, void* pSender) {
  CMainFrame::AddRunState("CDGKeyFrameCom::UpdateDocData");
  return pSender == this ? 0 : 1;
}

BOOL CDGKeyFrameCom::OnEraseBkgnd(CDC* pDC) {
  CRect rect;
  GetClientRect(&rect);
  pDC->FillSolidRect(&rect, GetSysColor(COLOR_BTNFACE));
  return 1;
}
