// CView: a child window of a frame that shows its document.
#include "afx_doc.h"
#include "afxext.h"
#include "frame_internal.h"

// Connects a window to a document: creation attaches the view to the document named in the
// creation context, and destruction detaches it and frees the object. Painting is passed to
// OnDraw, and a change in the document arrives as OnUpdate, which repaints the whole view by
// default. Commands go to the view's own handlers, then the pane commands, then the document.
// Activation and focus are settled together with the frame found above the view.
IMPLEMENT_DYNAMIC(CView, CWnd)

CView::CView() = default;

CView::~CView() {
  // RemoveView clears m_pDocument, as the document's own destructor does, so a view already
  // detached skips this.
  if (m_pDocument) m_pDocument->RemoveView(this);
}

CFrameWnd* vesk::afx::FrameAbove(HWND hwnd) {
  for (HWND up = ::GetParent(hwnd); up; up = ::GetParent(up)) {
    if (auto* frame = dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(up))) return frame;
    // GetParent of a window without WS_CHILD gives its owner, so going on would reach a frame that
    // does not contain the view.
    if (!(::GetWindowLongA(up, GWL_STYLE) & WS_CHILD)) break;
  }
  return NULL;
}

CFrameWnd* CView::GetParentFrame() const { return vesk::afx::FrameAbove(m_hWnd); }

void CView::OnInitialUpdate() { OnUpdate(NULL, 0, NULL); }

void CView::OnUpdate(CView*, LPARAM, CObject*) { Invalidate(TRUE); }

void CView::OnActivateView(BOOL activate, CView* activateView, CView*) {
  // Deactivation, or the activation of another view, leaves the focus alone.
  if (activate && activateView == this && ::IsWindow(m_hWnd)) ::SetFocus(m_hWnd);
}

BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) {
  if (OnOwnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  // The pane commands every view has, after the derived view's own handlers.
  if (nID == ID_NEXT_PANE || nID == ID_PREV_PANE) {
    if (nCode == (int)CN_UPDATE_COMMAND_UI) {
      OnUpdateNextPaneMenu(static_cast<CCmdUI*>(pExtra));
      return TRUE;
    }
    // With pHandlerInfo the caller only asks whether a handler exists, so no pane is switched.
    // Without a splitter the command reports FALSE, as not handled.
    if (nCode == CN_COMMAND) return pHandlerInfo ? TRUE : OnNextPaneCmd(nID);
  }
  return m_pDocument && m_pDocument->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

CSplitterWnd* CView::GetParentSplitter(const CWnd* wnd, BOOL anyState) {
  if (!wnd || !::IsWindow(wnd->m_hWnd)) return NULL;
  for (HWND up = ::GetParent(wnd->m_hWnd); up; up = ::GetParent(up)) {
    CWnd* parent = CWnd::FromHandlePermanent(up);
    if (auto* splitter = dynamic_cast<CSplitterWnd*>(parent)) {
      if (anyState) return splitter;
      // Unless anyState is set, a splitter in a minimized frame does not count. The frame is
      // looked up only for views; for other windows the splitter is returned whatever the frame's
      // state.
      CFrameWnd* frame = dynamic_cast<const CView*>(wnd) ? static_cast<const CView*>(wnd)->GetParentFrame() : NULL;
      return frame && (frame->GetStyle() & WS_MINIMIZE) ? NULL : splitter;
    }
    // A splitter beyond the nearest frame belongs to another layout.
    if (dynamic_cast<CFrameWnd*>(parent)) break;
  }
  return NULL;
}

BOOL CView::OnNextPaneCmd(UINT nID) {
  CSplitterWnd* splitter = GetParentSplitter(this, FALSE);
  if (!splitter) return FALSE;
  splitter->ActivateNext(nID == ID_PREV_PANE);
  return TRUE;
}

void CView::OnUpdateNextPaneMenu(CCmdUI* cmdUI) {
  CSplitterWnd* splitter = GetParentSplitter(this, FALSE);
  cmdUI->Enable(splitter && splitter->CanActivateNext(cmdUI->m_nID == ID_PREV_PANE));
}

BOOL CView::PreCreateWindow(CREATESTRUCTA& cs) {
  if (!cs.lpszClass) cs.lpszClass = vesk::afx::ViewClassName();
  cs.style |= WS_CLIPSIBLINGS;
  return CWnd::PreCreateWindow(cs);
}

int CView::OnCreate(LPCREATESTRUCTA cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  auto* context = static_cast<CCreateContext*>(cs->lpCreateParams);
  // A view created without a context starts with no document.
  if (context && context->m_pCurrentDoc) context->m_pCurrentDoc->AddView(this);
  return 0;
}

void CView::OnDestroy() {
  // The frame must drop its pointer now, because PostNcDestroy deletes this view.
  if (CFrameWnd* frame = GetParentFrame(); frame && frame->GetActiveView() == this) frame->SetActiveView(NULL, FALSE);
  CWnd::OnDestroy();
}

void CView::PostNcDestroy() {
  // Views belong to their window, as frames do.
  if (m_pDocument) m_pDocument->RemoveView(this);
  // Requires a view allocated with new; no member may be touched after this.
  delete this;
}

void CView::OnPaint() {
  PAINTSTRUCT paint;
  CDC* dc = BeginPaint(&paint);
  if (dc) OnDraw(dc);
  EndPaint(&paint);
}

int CView::OnMouseActivate(CWnd* desktop, UINT hitTest, UINT message) {
  int result = CWnd::OnMouseActivate(desktop, hitTest, message);
  // When the base class refuses activation, neither the active view nor the focus changes.
  if (result == MA_NOACTIVATE || result == MA_NOACTIVATEANDEAT) return result;
  // A click in a view makes it (and its child frame) the active one. The
  // view that is active already activates itself again when the keyboard is
  // elsewhere (a pane's field or button): the click gives it the keyboard.
  if (CFrameWnd* frame = GetParentFrame()) {
    if (auto* child = dynamic_cast<CMDIChildWnd*>(frame)) child->MDIActivate();
    HWND focus = ::GetFocus();
    if (frame->GetActiveView() == this && focus != m_hWnd && !::IsChild(m_hWnd, focus))
      OnActivateView(TRUE, this, this);
    else
      frame->SetActiveView(this);
  }
  return result;
}
