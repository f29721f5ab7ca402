/*
 * Fixes the child window's style before creation, then fills its client area with a static
 * splitter; both steps, like construction and destruction, leave their names in the run-state
 * trace.
 */
#include "VeskFrame.h"

#include "MainFrame.h"
#include "VeskView.h"

IMPLEMENT_DYNCREATE(CVeskFrame, CMDIChildWnd)

CVeskFrame::CVeskFrame() { AddRunState("CVeskFrame::CVeskFrame"); }

CVeskFrame::~CVeskFrame() { AddRunState("CVeskFrame::~CVeskFrame"); }

BOOL CVeskFrame::PreCreateWindow(CREATESTRUCTA& cs) {
  AddRunState("CVeskFrame::PreCreateWindow");
  if (!CMDIChildWnd::PreCreateWindow(cs)) return FALSE;
  // Replaces whatever style the base class chose, so this must follow its call; the window starts
  // maximized.
  cs.style = WS_CHILD | WS_VISIBLE | WS_MAXIMIZE | WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME |
             WS_MINIMIZEBOX | WS_MAXIMIZEBOX | FWS_ADDTOTITLE;
  return TRUE;
}

BOOL CVeskFrame::OnCreateClient(LPCREATESTRUCTA cs, CCreateContext* context) {
  (void)cs;
  AddRunState("CVeskFrame::OnCreateClient");
  CRect rect;
  GetClientRect(&rect);
  m_wndSplitter.CreateStatic(this, 2, 2, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST);
  // An 801 by 600 client area asks for panes of 400 by 300.
  const CSize half(rect.Width() / 2, rect.Height() / 2);
  m_wndSplitter.CreateView(0, 0, RUNTIME_CLASS(CVeskView), half, context);
  m_wndSplitter.CreateView(0, 1, RUNTIME_CLASS(CVeskView), half, context);
  m_wndSplitter.CreateView(1, 0, RUNTIME_CLASS(CVeskView), half, context);
  m_wndSplitter.CreateView(1, 1, RUNTIME_CLASS(CVeskView), half, context);
  return TRUE;
}
