// CFrameWnd: a frame made from the resources of one id, the layout of its
// menu strip, control bars and view, command routing and update-UI.
#include <algorithm>

#include "afx_app.h"
#include "afxext.h"
#include "winhelp.h"
#include "frame_internal.h"

using vesk::afx::Field;
using vesk::afx::LoadText;

// Builds the frame window that holds a document's views and control bars. LoadFrame collects
// title, menu and accelerators under one resource id, then Create runs OnCreate, which makes the
// client view and the first layout. RecalcLayout hands out the client area: menu strip, bars, then
// the view in what is left. Commands and update-UI queries take one path through OnCmdMsg: active
// view, frame, application. m_pViewActive also decides which document names the title and is asked
// on closing. A frame must live on the heap, because PostNcDestroy deletes it.
IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

const RECT CFrameWnd::rectDefault = {CW_USEDEFAULT, CW_USEDEFAULT, 0, 0};

namespace {

// The update-UI's answer for a command about to run: only the enabled state.
class CTestCmdUI : public CCmdUI {
 public:
  // There is no menu item behind this object; the answer stays in m_bEnabled, where OnCommand
  // reads it after the routing.
  void Enable(BOOL on) override {
    m_bEnabled = on;
    m_bEnableChanged = TRUE;
  }
  void SetCheck(int) override {}
  void SetRadio(BOOL) override {}
  void SetText(LPCSTR) override {}
  // Starts TRUE, so a command for which no handler gives an update-UI answer still goes on to run.
  BOOL m_bEnabled = TRUE;
};

bool IsKey(UINT message) { return message >= WM_KEYFIRST && message <= WM_KEYLAST; }

// True if at least one bit of style is set. Unlike IsWindowVisible, testing WS_VISIBLE this way
// ignores the parents, so bars get their place while the frame itself is still hidden.
bool HasStyle(HWND hwnd, DWORD style) { return (GetWindowLongA(hwnd, GWL_STYLE) & style) != 0; }

}  // namespace

namespace vesk::afx {

// Walks the child windows depth first, each view ahead of the views nested in it, siblings in
// z-order. InitialUpdateFrame takes the first entry as its default active view.
std::vector<CView*> ViewsBelow(HWND hwnd) {
  std::vector<CView*> views;
  for (HWND child = GetWindow(hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (auto* view = dynamic_cast<CView*>(CWnd::FromHandlePermanent(child))) views.push_back(view);
    for (CView* below : ViewsBelow(child)) views.push_back(below);
  }
  return views;
}

}  // namespace vesk::afx

CFrameWnd::CFrameWnd() = default;
// The table LoadFrame loaded (or the program put there) lives as long as the
// frame object: Windows frees tables from resources only at the end of the
// process.
CFrameWnd::~CFrameWnd() {
  if (m_hAccelTable) DestroyAcceleratorTable(m_hAccelTable);
}

// The menu must be loaded before Create, because OnCreate runs inside that call and attaches
// m_hMenuDefault.
BOOL CFrameWnd::LoadFrame(UINT idResource, DWORD style, CWnd* parent, CCreateContext* context) {
  m_nIDHelp = idResource;
  HINSTANCE module = AfxGetResourceHandle();
  m_strTitle = Field(LoadText(idResource), 0);
  m_hMenuDefault = LoadMenuA(module, MAKEINTRESOURCE(idResource));
  // Loading again replaces the table, and the destructor frees just the last one, so the earlier
  // one has to go here.
  if (m_hAccelTable) DestroyAcceleratorTable(m_hAccelTable);
  m_hAccelTable = LoadAcceleratorsA(module, MAKEINTRESOURCE(idResource));
  // The menu name is NULL so that Create leaves m_hMenuDefault alone. After a failure the frame
  // may already have deleted itself in PostNcDestroy, so no member may be touched on that path.
  if (!Create(NULL, m_strTitle.c_str(), style, rectDefault, parent, NULL, 0, context)) return FALSE;
  if (HICON icon = LoadIconA(module, MAKEINTRESOURCE(idResource))) vesk::afx::SetWindowIcon(m_hWnd, icon);
  return TRUE;
}

BOOL CFrameWnd::Create(LPCSTR className, LPCSTR title, DWORD style, const RECT& rect, CWnd* parent,
                       LPCSTR menuName, DWORD exStyle, CCreateContext* context) {
  // A null title keeps the one already stored, and the window is created with m_strTitle in either
  // case.
  if (title) m_strTitle = title;
  if (menuName) m_hMenuDefault = LoadMenuA(AfxGetResourceHandle(), menuName);
  // CW_USEDEFAULT in rect.left alone decides for both extents; otherwise edges become sizes, so
  // {10, 20, 310, 220} gives 300 by 200.
  int width = rect.left == CW_USEDEFAULT ? CW_USEDEFAULT : rect.right - rect.left;
  int height = rect.left == CW_USEDEFAULT ? CW_USEDEFAULT : rect.bottom - rect.top;
  return CreateEx(exStyle, className ? className : vesk::afx::FrameClassName(), m_strTitle.c_str(), style,
                  rect.left, rect.top, width, height, parent ? parent->GetSafeHwnd() : NULL, NULL, context);
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCTA& cs) {
  if (!cs.lpszClass) cs.lpszClass = vesk::afx::FrameClassName();
  // Keeps the frame's own painting off the bars and the view.
  cs.style |= WS_CLIPCHILDREN;
  return CWnd::PreCreateWindow(cs);
}

int CFrameWnd::OnCreate(LPCREATESTRUCTA cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  // A child window cannot carry a menu bar, so only other frames get one. It is set before
  // RecalcLayout, which reserves the height of the menu strip.
  if (m_hMenuDefault && !(GetStyle() & WS_CHILD)) ::SetMenu(m_hWnd, m_hMenuDefault);
  // lpCreateParams is cast without a check, so whoever creates the window must pass a
  // CCreateContext or null there. Returning -1 makes Windows abandon the creation.
  if (!OnCreateClient(cs, static_cast<CCreateContext*>(cs->lpCreateParams))) return -1;
  RecalcLayout();
  return 0;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCTA, CCreateContext* context) {
  // The view takes the id AFX_IDW_PANE_FIRST, by which RecalcLayout finds it later. Without a view
  // class the frame is simply created with no client window.
  if (context && context->m_pNewViewClass) return CreateView(context, AFX_IDW_PANE_FIRST) != NULL;
  return TRUE;
}

CWnd* CFrameWnd::CreateView(CCreateContext* context, UINT id) {
  if (!context || !context->m_pNewViewClass) return NULL;
  CObject* object = context->m_pNewViewClass->CreateObject();
  auto* view = dynamic_cast<CWnd*>(object);
  // Reached both when no object was made and when the object is no window; deleting null does
  // nothing.
  if (!view) {
    delete object;
    return NULL;
  }
  // A view that failed to be created has deleted itself (PostNcDestroy) or
  // never had a window; either way it is not handed out.
  if (!view->Create(NULL, NULL, WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 0, 0), this, id, context)) {
    if (!view->m_hWnd) delete view;
    return NULL;
  }
  return view;
}

CView* CFrameWnd::GetActiveView() const { return m_pViewActive; }

void CFrameWnd::SetActiveView(CView* view, BOOL notify) {
  CView* old = m_pViewActive;
  if (view == old) return;
  // Set before the notifications, so that code called from OnActivateView already sees the new
  // view as active. The old view is told first, then the new one, which also takes the focus.
  m_pViewActive = view;
  if (!notify) return;
  if (old) old->OnActivateView(FALSE, view, old);
  if (view) {
    view->OnActivateView(TRUE, view, old);
    if (::IsWindow(view->m_hWnd)) ::SetFocus(view->m_hWnd);
  }
}

CDocument* CFrameWnd::GetActiveDocument() {
  CView* view = GetActiveView();
  return view ? view->GetDocument() : NULL;
}

CFrameWnd* CFrameWnd::GetActiveFrame() { return this; }

void CFrameWnd::InitialUpdateFrame(CDocument* doc, BOOL makeVisible) {
  std::vector<CView*> views = vesk::afx::ViewsBelow(m_hWnd);
  // Chosen silently, because the views have not had OnInitialUpdate yet; activation follows below
  // once they have.
  if (!GetActiveView() && !views.empty()) SetActiveView(views.front(), FALSE);
  for (CView* view : views) view->OnInitialUpdate();
  if (makeVisible) {
    ActivateFrame();
    // The view is already in m_pViewActive, so SetActiveView would return early; the notification
    // is sent directly, with the view as both new and old.
    if (CView* view = GetActiveView()) view->OnActivateView(TRUE, view, view);
  }
  (void)doc;
  OnUpdateFrameTitle(TRUE);
}

void CFrameWnd::ActivateFrame(int cmdShow) { ShowWindow(cmdShow == -1 ? SW_SHOW : cmdShow); }

// Passing NULL leaves the frame's own title alone in the caption. That happens without a document,
// without FWS_ADDTOTITLE, or when the caller asks for it.
void CFrameWnd::OnUpdateFrameTitle(BOOL addToTitle) {
  CDocument* doc = GetActiveDocument();
  if (addToTitle && (GetStyle() & FWS_ADDTOTITLE) && doc)
    UpdateFrameTitleForDocument(doc->GetTitle());
  else
    UpdateFrameTitleForDocument(NULL);
}

// With the title "Editor" and the document "Notes", FWS_PREFIXTITLE gives "Notes - Editor" and its
// absence "Editor - Notes". An empty frame title leaves the document name without a dash.
void CFrameWnd::UpdateFrameTitleForDocument(LPCSTR docName) {
  std::string text = m_strTitle;
  if (docName && *docName) {
    if (GetStyle() & FWS_PREFIXTITLE)
      text = std::string(docName) + (m_strTitle.empty() ? "" : " - " + m_strTitle);
    else
      text = m_strTitle.empty() ? std::string(docName) : m_strTitle + " - " + docName;
  }
  // This runs at every idle update, so the caption is compared first and not redrawn for the same
  // text.
  char current[512];
  GetWindowText(current, sizeof(current));
  if (text != current) SetWindowText(text.c_str());
}

// --- layout -------------------------------------------------------------

void CFrameWnd::RecalcLayout(BOOL) {
  // Moving the bars and the view can send messages that lead back here; the flag stops such a
  // nested layout from working on half-assigned space.
  if (m_bInRecalcLayout || !::IsWindow(m_hWnd)) return;
  m_bInRecalcLayout = TRUE;
  CRect rect;
  GetClientRect(&rect);
  if (HWND strip = vesk::afx::MenuStripOf(m_hWnd)) {
    int height = vesk::afx::MenuStripHeight(strip);
    ::MoveWindow(strip, 0, 0, rect.Width(), height, TRUE);
    rect.top += height;
  }
  // The status bar lies along the very bottom, the other bars inside it in
  // the order they were made.
  std::vector<CControlBar*> order;
  // Two passes put status bars first, so they take the full width of the bottom edge before side
  // bars narrow the rest.
  for (CControlBar* bar : m_listControlBars)
    if (bar->IsKindOf(RUNTIME_CLASS(CStatusBar))) order.push_back(bar);
  for (CControlBar* bar : m_listControlBars)
    if (!bar->IsKindOf(RUNTIME_CLASS(CStatusBar))) order.push_back(bar);
  // Each bar cuts its strip off rect, and the next sees only the remainder. In an 800 by 600
  // client area, a status bar of 20 and a top toolbar of 28 leave the view 800 by 552, starting at
  // y 28.
  for (CControlBar* bar : order) {
    // Hidden bars take no space, which is why ShowControlBar lays out again after each change.
    if (!::IsWindow(bar->m_hWnd) || !HasStyle(bar->m_hWnd, WS_VISIBLE)) continue;
    DWORD side = bar->m_dwDockSide;
    CSize size = bar->CalcFixedLayout(TRUE, (side & CBRS_ORIENT_HORZ) != 0);
    // Thickness is cut to the space left: a bar wanting 26 rows where 15 remain gets 15.
    int cx = std::min<int>(size.cx, std::max(0, rect.Width()));
    int cy = std::min<int>(size.cy, std::max(0, rect.Height()));
    // Top and bottom bars span the whole remaining width and use only cy; left and right bars span
    // the height and use only cx. A bar with no side is neither moved nor given space.
    if (side & CBRS_ALIGN_TOP) {
      bar->MoveWindow(rect.left, rect.top, rect.Width(), cy);
      rect.top += cy;
    } else if (side & CBRS_ALIGN_BOTTOM) {
      bar->MoveWindow(rect.left, rect.bottom - cy, rect.Width(), cy);
      rect.bottom -= cy;
    } else if (side & CBRS_ALIGN_LEFT) {
      bar->MoveWindow(rect.left, rect.top, cx, rect.Height());
      rect.left += cx;
    } else if (side & CBRS_ALIGN_RIGHT) {
      bar->MoveWindow(rect.right - cx, rect.top, cx, rect.Height());
      rect.right -= cx;
    }
  }
  // The menu strip is not clamped: a strip of 20 in a client area 10 high puts top at 20 and
  // bottom at 10. Raising bottom to 20 gives height 0 instead of a negative one.
  if (rect.right < rect.left) rect.right = rect.left;
  if (rect.bottom < rect.top) rect.bottom = rect.top;
  m_rectInner = rect;
  if (HWND inner = ::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST))
    ::MoveWindow(inner, rect.left, rect.top, rect.Width(), rect.Height(), TRUE);
  m_bInRecalcLayout = FALSE;
}

void CFrameWnd::EnableDocking(DWORD dockStyle) { m_dwDockStyle = dockStyle & CBRS_ALIGN_ANY; }

void CFrameWnd::DockControlBar(CControlBar* bar, UINT dockBarId, LPCRECT) {
  if (!bar) return;
  DWORD side = 0;
  switch (dockBarId) {
    case AFX_IDW_DOCKBAR_TOP: side = CBRS_ALIGN_TOP; break;
    case AFX_IDW_DOCKBAR_BOTTOM: side = CBRS_ALIGN_BOTTOM; break;
    case AFX_IDW_DOCKBAR_LEFT: side = CBRS_ALIGN_LEFT; break;
    case AFX_IDW_DOCKBAR_RIGHT: side = CBRS_ALIGN_RIGHT; break;
    default: {
      // MFC's order of preference when no side is named.
      DWORD allowed = bar->m_dwDockStyle & (m_dwDockStyle ? m_dwDockStyle : CBRS_ALIGN_ANY);
      for (DWORD candidate : {CBRS_ALIGN_TOP, CBRS_ALIGN_BOTTOM, CBRS_ALIGN_LEFT, CBRS_ALIGN_RIGHT})
        if (allowed & candidate) {
          side = candidate;
          break;
        }
      // If bar and frame share no side, the bar stays on the side it had.
      if (!side) side = bar->m_dwDockSide;
    }
  }
  bar->m_dwDockSide = side;
  // RecalcLayout goes by m_dwDockSide; the alignment bits of the style are replaced to agree with
  // it, and the other style bits stay.
  bar->m_dwStyle = (bar->m_dwStyle & ~CBRS_ALIGN_ANY) | side;
  bar->m_pDockSite = this;
  AddControlBar(bar);
  RecalcLayout();
}

void CFrameWnd::ShowControlBar(CControlBar* bar, BOOL show, BOOL) {
  if (!bar || !::IsWindow(bar->m_hWnd)) return;
  // SW_SHOWNA shows the bar without activating it, so the focus stays where the user is working.
  bar->ShowWindow(show ? SW_SHOWNA : SW_HIDE);
  RecalcLayout();
}

CControlBar* CFrameWnd::GetControlBar(UINT id) {
  for (CControlBar* bar : m_listControlBars)
    if (::IsWindow(bar->m_hWnd) && (UINT)bar->GetDlgCtrlID() == id) return bar;
  return NULL;
}

void CFrameWnd::AddControlBar(CControlBar* bar) {
  // The order of this list is the layout order. Docking a bar again therefore keeps its place
  // instead of listing it twice and cutting its space off twice.
  if (std::find(m_listControlBars.begin(), m_listControlBars.end(), bar) == m_listControlBars.end())
    m_listControlBars.push_back(bar);
}

void CFrameWnd::RemoveControlBar(CControlBar* bar) {
  // No layout runs here; the space is given back at the next RecalcLayout.
  m_listControlBars.erase(std::remove(m_listControlBars.begin(), m_listControlBars.end(), bar),
                          m_listControlBars.end());
}

void CFrameWnd::SetMessageText(LPCSTR text) {
  if (auto* status = dynamic_cast<CStatusBar*>(GetControlBar(AFX_IDW_STATUS_BAR)))
    status->SetPaneText(0, text ? text : "");
}

void CFrameWnd::SetMessageText(UINT id) {
  std::string text;
  GetMessageString(id, text);
  SetMessageText(text.c_str());
}

void CFrameWnd::GetMessageString(UINT id, std::string& out) const { out = Field(LoadText(id), 0); }

void CFrameWnd::OnIdleUpdateCmdUI() {
  if (!::IsWindow(m_hWnd)) return;
  // A copy is walked, because a handler may add or remove bars, and that would invalidate an
  // iteration over the member.
  std::vector<CControlBar*> bars = m_listControlBars;
  for (CControlBar* bar : bars)
    if (::IsWindow(bar->m_hWnd) && HasStyle(bar->m_hWnd, WS_VISIBLE)) bar->OnUpdateCmdUI(this, TRUE);
  OnUpdateFrameTitle(TRUE);
}

// --- menus ----------------------------------------------------------------

void CFrameWnd::OnUpdateFrameMenu(HMENU alternate) {
  HMENU menu = alternate ? alternate : m_hMenuDefault;
  // The current menu is compared first, so setting the same one again causes no redraw.
  if (menu && ::GetMenu(m_hWnd) != menu) ::SetMenu(m_hWnd, menu);
}

HACCEL CFrameWnd::GetDefaultAccelerator() { return m_hAccelTable; }

void CFrameWnd::OnInitMenuPopup(HMENU popup, UINT, BOOL sysMenu) {
  if (sysMenu || !popup) return;
  CCmdUI state;
  state.m_hMenu = popup;
  state.m_nIndexMax = GetMenuItemCount(popup);
  for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; state.m_nIndex++) {
    state.m_nID = GetMenuItemID(popup, state.m_nIndex);
    if (state.m_nID == 0 || state.m_nID == (UINT)-1) continue;  // separators and pop-ups
    // The system's own ids (0xF000 and up) are never disabled for want of
    // a handler.
    state.DoUpdate(this, m_bAutoMenuEnable && state.m_nID < 0xF000);
    UINT count = GetMenuItemCount(popup);
    // A handler may delete items while the loop runs. The index moves back by the number gone: at
    // index 5, a drop from 8 items to 6 puts it at 3.
    if (count < state.m_nIndexMax) {
      state.m_nIndex -= state.m_nIndexMax - count;
      while (state.m_nIndex < count && GetMenuItemID(popup, state.m_nIndex) == state.m_nID) state.m_nIndex++;
    }
    // Taking the new count also lets the loop reach items a handler has added.
    state.m_nIndexMax = count;
  }
}

// --- routing --------------------------------------------------------------

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) {
  // The first receiver that returns TRUE ends the routing, so a view's handler overrides the
  // frame's, and the frame's overrides the application's.
  if (CView* view = GetActiveView(); view && view->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  if (OnOwnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  CWinApp* app = AfxGetApp();
  return app && app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CFrameWnd::OnOwnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) {
  // These two ids double as the ids of the bars themselves. Without such a bar the command goes
  // through the message map like others.
  if ((nID == ID_VIEW_STATUS_BAR || nID == ID_VIEW_TOOLBAR) && GetControlBar(nID)) {
    if (nCode == (int)CN_UPDATE_COMMAND_UI) {
      OnUpdateControlBarMenu(static_cast<CCmdUI*>(pExtra));
      return TRUE;
    }
    // A non-null pHandlerInfo only asks whether a handler exists, so the bar must not be toggled
    // then.
    if (nCode == CN_COMMAND) return pHandlerInfo ? TRUE : OnBarCheck(nID);
  }
  return CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  UINT id = LOWORD(wParam);
  // A non-zero lParam means a notification from a control, which the base class handles.
  if (lParam != 0 || id == 0) return CWnd::OnCommand(wParam, lParam);
  // In context help a menu item or toolbar button opens its topic instead.
  if (VeskInContextHelp()) {
    VeskEndContextHelp();
    if (CWinApp* app = AfxGetApp()) app->WinHelp(HID_BASE_COMMAND + id);
    return TRUE;
  }
  // A menu item or accelerator: a command its update-UI disables (a stale
  // menu, an accelerator) does not run.
  CTestCmdUI state;
  state.m_nID = id;
  OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &state, NULL);
  // TRUE marks the command as dealt with, so a disabled one is not offered elsewhere.
  if (!state.m_bEnabled) return TRUE;
  return OnCmdMsg(id, CN_COMMAND, NULL, NULL);
}

BOOL CFrameWnd::PreTranslateMessage(MSG* msg) {
  // Child frames leave accelerators to the frame above. Keys the focused field needs for editing
  // are held back, or a shortcut would take them from the text.
  if (!(GetStyle() & WS_CHILD) && IsKey(msg->message) && !vesk::afx::IsFieldEditingKey(::GetFocus(), msg)) {
    HACCEL table = GetDefaultAccelerator();
    if (table && TranslateAcceleratorA(m_hWnd, table, msg)) return TRUE;
  }
  return CWnd::PreTranslateMessage(msg);
}

BOOL CFrameWnd::OnBarCheck(UINT id) {
  CControlBar* bar = GetControlBar(id);
  if (!bar) return FALSE;
  // Passes the opposite of the current state, so a visible bar is hidden and a hidden one shown.
  ShowControlBar(bar, !(bar->GetStyle() & WS_VISIBLE), FALSE);
  return TRUE;
}

void CFrameWnd::OnUpdateControlBarMenu(CCmdUI* cmdUI) {
  if (CControlBar* bar = GetControlBar(cmdUI->m_nID)) {
    cmdUI->SetCheck((bar->GetStyle() & WS_VISIBLE) != 0);
    return;
  }
  cmdUI->m_bContinueRouting = TRUE;
}

// --- messages ---------------------------------------------------------------

LRESULT CFrameWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITMENUPOPUP:
      OnInitMenuPopup(reinterpret_cast<HMENU>(wParam), LOWORD(lParam), HIWORD(lParam));
      return 0;
    case WM_DROPFILES:
      OnDropFiles(reinterpret_cast<HDROP>(wParam));
      return 0;
    case WM_SETMESSAGESTRING:
      // A non-zero lParam is a text pointer and wins; otherwise wParam is the id of a string to
      // load.
      if (lParam)
        SetMessageText(reinterpret_cast<LPCSTR>(lParam));
      else
        SetMessageText(static_cast<UINT>(wParam));
      return 0;
    case WM_IDLEUPDATECMDUI:
      OnIdleUpdateCmdUI();
      return 0;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

void CFrameWnd::OnDropFiles(HDROP drop) {
  // The index 0xFFFFFFFF asks for the number of dropped files instead of a path.
  UINT count = DragQueryFileA(drop, 0xFFFFFFFF, NULL, 0);
  CWinApp* app = AfxGetApp();
  for (UINT i = 0; i < count && app; ++i) {
    char path[1024];
    if (DragQueryFileA(drop, i, path, sizeof(path))) app->OpenDocumentFile(path);
  }
  // Runs even without an application object, since the drop handle must be released in any case.
  DragFinish(drop);
}

void CFrameWnd::OnClose() {
  CWinApp* app = AfxGetApp();
  if (app && app->m_pMainWnd == this) {
    // Every document gets its chance to save or cancel before the first one is closed; a refusal
    // leaves the whole program as it was.
    if (!app->SaveAllModified()) return;
    app->CloseAllDocuments(FALSE);
    DestroyWindow();
    return;
  }
  CDocument* doc = GetActiveDocument();
  if (doc && !doc->CanCloseFrame(this)) return;
  if (doc && doc->m_bAutoDelete) {
    // The last frame of a document closes the document with it.
    bool otherFrame = false;
    // A view of the same document in another frame keeps the document open, and then only this
    // window goes.
    for (POSITION pos = doc->GetFirstViewPosition(); pos;)
      if (CView* view = doc->GetNextView(pos); view->GetParentFrame() != this) otherFrame = true;
    if (!otherFrame) {
      // Closing the document may take this frame with it, so nothing of the frame is used
      // afterwards.
      doc->OnCloseDocument();
      return;
    }
  }
  DestroyWindow();
}

void CFrameWnd::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  // A minimised frame is a caption only: its bars and views keep their
  // layout for when it comes back.
  if (type != SIZE_MINIMIZED) RecalcLayout();
}

BOOL CFrameWnd::OnEraseBkgnd(CDC* dc) { return CWnd::OnEraseBkgnd(dc); }

void CFrameWnd::OnDestroy() {
  // Needs m_hWnd, so it comes before the window is gone. The child views are destroyed after this
  // message, and clearing m_pViewActive stops commands from being routed to them.
  vesk::afx::ForgetMenuBar(m_hWnd);
  m_pViewActive = NULL;
  CWnd::OnDestroy();
}

void CFrameWnd::PostNcDestroy() {
  CWinApp* app = AfxGetApp();
  // Clears the application's pointer before the object goes, so it does not point at freed memory.
  if (app && app->m_pMainWnd == this) app->m_pMainWnd = NULL;
  // Frames belong to their window: they go with it, as MFC's do.
  delete this;
}
