#include "VeskView.h"

#include "ComMode.h"
#include "MainFrame.h"
#include "VeskDoc.h"

IMPLEMENT_DYNCREATE(CVeskView, CView)

CVeskView::CVeskView() { CMainFrame::AddRunState("CVeskView::CVeskView"); }

CVeskView::~CVeskView() { CMainFrame::AddRunState("CVeskView::~CVeskView"); }

CVeskDoc* CVeskView::GetDocument() const { return static_cast<CVeskDoc*>(m_pDocument); }

void CVeskView::OnInitialUpdate() {
  CMainFrame::AddRunState("CVeskView::OnInitialUpdate");
  CView::OnInitialUpdate();
}

void CVeskView::OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) {
  CMainFrame::AddRunState("CVeskView::OnUpdate");
  // The first update registers the view with its document's hub.
  if (!m_bIsSetup && GetDocument()) {
    GetDocument()->GetComMode()->AddUpdateCallBackAllWays(&CVeskView::OnUpdateDocData, this, 0);
    m_bIsSetup = 1;
  }
  CView::OnUpdate(sender, hint, hintObject);
}

int CVeskView::OnUpdateDocData(void* data, BYTE kind, void* sender) {
  (void)kind;
  CMainFrame::AddRunState("CVeskView::OnUpdateDocData");
  auto* view = static_cast<CVeskView*>(data);
  if (sender == view || !view->m_bIsSetup) return -1;
  ++view->m_iUpdateCount;
  if (::IsWindow(view->m_hWnd)) view->Invalidate(FALSE);
  return 1;
}

BOOL CVeskView::OnEraseBkgnd(CDC* dc) {
  (void)dc;
  return TRUE;
}

void CVeskView::OnDraw(CDC* dc) {
  CRect rect;
  GetClientRect(&rect);
  dc->FillSolidRect(&rect, RGB(64, 64, 80));
}

void CVeskView::OnActivateView(BOOL activate, CView* activateView, CView* deactiveView) {
  CMainFrame::AddRunState("CVeskView::OnActivateView");
  CView::OnActivateView(activate, activateView, deactiveView);
  if (activate && gpMainFrame) gpMainFrame->UpdateActiveDoc(GetDocument());
}
