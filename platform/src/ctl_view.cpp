// Views that are a built-in control: the view's window is of the control's
// class, so the control procedure answers its messages and paints it.
#include "afxcmn.h"

IMPLEMENT_DYNAMIC(CCtrlView, CView)
IMPLEMENT_DYNCREATE(CTreeView, CCtrlView)

BOOL CCtrlView::PreCreateWindow(CREATESTRUCTA& cs) {
  cs.lpszClass = m_strClass.c_str();
  cs.style |= m_dwDefaultStyle;
  return CView::PreCreateWindow(cs);
}

void CCtrlView::OnDraw(CDC*) {}

// The control's own painting, not the view's OnDraw.
void CCtrlView::OnPaint() { Default(); }

// The window style Windows gives a view: child, visible, bordered.
CTreeView::CTreeView() : CCtrlView(WC_TREEVIEWA, WS_CHILD | WS_VISIBLE | WS_BORDER) {}

CTreeView::~CTreeView() {
  // The borrowed handle must not make the member destroy the window.
  m_tree.m_hWnd = NULL;
}

CTreeCtrl& CTreeView::GetTreeCtrl() const {
  m_tree.m_hWnd = m_hWnd;
  return m_tree;
}
