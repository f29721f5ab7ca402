// CMDIFrameWnd and CMDIChildWnd: the main frame with its MDI client, the
// child frames in it, menus that follow the active child, the Window menu
// with its list of windows.
#include <cstdio>

#include "afx_app.h"
#include "frame_internal.h"

// Routes commands, keys, menus and titles between a main frame and the child frames inside its MDI
// client window. The client knows which child is active: the frame asks it through MDIGetActive,
// and both classes change it by sending it WM_MDI messages. A child that receives WM_MDIACTIVATE
// switches the main frame's menu and title to suit. Commands go to the active child first, then to
// the frame, then to the application. The client must exist before a child can be created, and a
// child leaves the client's list before its own teardown continues.
IMPLEMENT_DYNCREATE(CMDIFrameWnd, CFrameWnd)
IMPLEMENT_DYNCREATE(CMDIChildWnd, CFrameWnd)

namespace {

// Covers 16 consecutive IDs. The values GetMenuItemID gives for separators (0) and submenus (-1)
// fall outside.
bool IsWindowCommand(UINT id) { return id >= ID_WINDOW_NEW && id <= ID_WINDOW_NEW + 0xF; }

}  // namespace

// --- CMDIFrameWnd -----------------------------------------------------------

CMDIFrameWnd::CMDIFrameWnd() = default;

BOOL CMDIFrameWnd::LoadFrame(UINT idResource, DWORD style, CWnd* parent, CCreateContext* context) {
  return CFrameWnd::LoadFrame(idResource, style, parent, context);
}

// Runs while the frame is being created; the Window pop-up is looked up in the default menu bar,
// the one shown when no child brings its own.
BOOL CMDIFrameWnd::OnCreateClient(LPCREATESTRUCTA cs, CCreateContext*) {
  return CreateClient(cs, GetWindowMenuPopup(m_hMenuDefault));
}

BOOL CMDIFrameWnd::CreateClient(LPCREATESTRUCTA, HMENU windowMenu) {
  CRect rect;
  GetClientRect(&rect);
  m_hWndMDIClient = vesk::afx::CreateMdiClient(m_hWnd, rect);
  m_hMenuWindow = windowMenu;
  return m_hWndMDIClient != NULL;
}

// The flag is cleared first so that it is defined even without a client window; otherwise the
// client fills it through lParam. The result is NULL when no child is active or the active window
// has no permanent CMDIChildWnd object.
CMDIChildWnd* CMDIFrameWnd::MDIGetActive(BOOL* maximized) const {
  if (maximized) *maximized = FALSE;
  if (!::IsWindow(m_hWndMDIClient)) return NULL;
  HWND active = reinterpret_cast<HWND>(
      ::SendMessageA(m_hWndMDIClient, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(maximized)));
  return dynamic_cast<CMDIChildWnd*>(CWnd::FromHandlePermanent(active));
}

void CMDIFrameWnd::MDIActivate(CWnd* child) {
  if (child) ::SendMessageA(m_hWndMDIClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child->m_hWnd), 0);
}

void CMDIFrameWnd::MDICascade() { ::SendMessageA(m_hWndMDIClient, WM_MDICASCADE, 0, 0); }
void CMDIFrameWnd::MDITile(int how) { ::SendMessageA(m_hWndMDIClient, WM_MDITILE, how, 0); }
void CMDIFrameWnd::MDINext() { ::SendMessageA(m_hWndMDIClient, WM_MDINEXT, 0, 0); }
void CMDIFrameWnd::MDIMaximize(CWnd* child) {
  ::SendMessageA(m_hWndMDIClient, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(child ? child->m_hWnd : NULL), 0);
}

HMENU CMDIFrameWnd::GetWindowMenuPopup(HMENU menuBar) {
  if (!menuBar) return NULL;
  // The pop-up that holds a window command (cascade, tile, ...).
  for (int i = GetMenuItemCount(menuBar) - 1; i >= 0; --i) {
    // The bar is searched from the right, where the Window menu usually sits, and the first pop-up
    // that matches wins. Plain items have no submenu and are skipped.
    HMENU popup = GetSubMenu(menuBar, i);
    if (!popup) continue;
    for (int j = 0, n = GetMenuItemCount(popup); j < n; ++j)
      if (IsWindowCommand(GetMenuItemID(popup, j))) return popup;
  }
  return NULL;
}

// Rebuilds the list from nothing: the old entries and their separator are removed, then the
// present children are appended. Entry numbers follow creation order, which OnCommand relies on to
// find the child again.
void CMDIFrameWnd::UpdateWindowList() {
  HMENU menu = m_hMenuWindow;
  if (!menu || !IsMenu(menu)) return;
  int count = GetMenuItemCount(menu);
  int first = count;
  // Submenu items report the ID (UINT)-1, which would pass the range test, so they are excluded
  // explicitly.
  for (int i = 0; i < count; ++i)
    if (GetMenuItemID(menu, i) >= AFX_IDM_FIRST_MDICHILD && GetMenuItemID(menu, i) != (UINT)-1) {
      first = i;
      break;
    }
  // The separator goes with the list, or another would pile up at each rebuild. Submenus are ruled
  // out first because GetMenuState puts their item count in the high byte: 8 items give 0x800, the
  // value of MF_SEPARATOR.
  if (first < count && first > 0 && !GetSubMenu(menu, first - 1) &&
      (GetMenuState(menu, first - 1, MF_BYPOSITION) & MF_SEPARATOR))
    --first;
  // Deleting from the end keeps the remaining positions valid.
  for (int i = count - 1; i >= first; --i) DeleteMenu(menu, i, MF_BYPOSITION);
  std::vector<HWND> children = vesk::afx::MdiChildren(m_hWndMDIClient);
  if (children.empty()) return;
  CMDIChildWnd* active = MDIGetActive();
  AppendMenuA(menu, MF_SEPARATOR, 0, NULL);
  // Stops at nine so that each entry has a one-digit mnemonic. A second child titled "Map" becomes
  // "&2 Map" with the ID AFX_IDM_FIRST_MDICHILD + 1.
  for (size_t i = 0; i < children.size() && i < 9; ++i) {
    char title[300], item[320];
    ::GetWindowTextA(children[i], title, sizeof(title));
    std::snprintf(item, sizeof(item), "&%d %s", static_cast<int>(i + 1), title);
    UINT flags = MF_STRING | (active && active->m_hWnd == children[i] ? MF_CHECKED : MF_UNCHECKED);
    AppendMenuA(menu, flags, AFX_IDM_FIRST_MDICHILD + i, item);
  }
}

// Without an active child the frame itself counts as the active one, so the result is not NULL.
CFrameWnd* CMDIFrameWnd::GetActiveFrame() {
  CMDIChildWnd* child = MDIGetActive();
  return child ? static_cast<CFrameWnd*>(child) : this;
}

CDocument* CMDIFrameWnd::GetActiveDocument() {
  CMDIChildWnd* child = MDIGetActive();
  return child ? child->GetActiveDocument() : NULL;
}

BOOL CMDIFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) {
  if (CMDIChildWnd* child = MDIGetActive(); child && child->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
    return TRUE;
  // Reached only when the active child, with its view, has declined the command.
  if (OnOwnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  CWinApp* app = AfxGetApp();
  return app && app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CMDIFrameWnd::OnOwnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) {
  if (nID == ID_WINDOW_CASCADE || nID == ID_WINDOW_TILE_HORZ || nID == ID_WINDOW_TILE_VERT ||
      nID == ID_WINDOW_ARRANGE) {
    if (nCode == (int)CN_UPDATE_COMMAND_UI) {
      // Arranging windows makes sense only with a child present, so the items are greyed without
      // one.
      static_cast<CCmdUI*>(pExtra)->Enable(MDIGetActive() != NULL);
      return TRUE;
    }
    if (nCode != CN_COMMAND) return FALSE;
    // Handler info means the caller is only asking whether a handler exists, so nothing is carried
    // out.
    if (pHandlerInfo) return TRUE;
    if (nID == ID_WINDOW_CASCADE) MDICascade();
    if (nID == ID_WINDOW_TILE_HORZ) MDITile(MDITILE_HORIZONTAL);
    if (nID == ID_WINDOW_TILE_VERT) MDITile(MDITILE_VERTICAL);
    return TRUE;
  }
  return CFrameWnd::OnOwnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CMDIFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  UINT id = LOWORD(wParam);
  // An lParam of 0 means a menu or accelerator, not a control. The ID is turned back into a list
  // index: AFX_IDM_FIRST_MDICHILD + 2 activates the third child. An index past the end does
  // nothing but still counts as handled.
  if (lParam == 0 && id >= AFX_IDM_FIRST_MDICHILD) {
    std::vector<HWND> children = vesk::afx::MdiChildren(m_hWndMDIClient);
    size_t index = id - AFX_IDM_FIRST_MDICHILD;
    if (index < children.size()) MDIActivate(CWnd::FromHandle(children[index]));
    return TRUE;
  }
  return CFrameWnd::OnCommand(wParam, lParam);
}

BOOL CMDIFrameWnd::PreTranslateMessage(MSG* msg) {
  // Editing keys meant for a text field skip the accelerator tables and the MDI keys, and go
  // straight to the base class.
  if (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST &&
      !vesk::afx::IsFieldEditingKey(::GetFocus(), msg)) {
    // The active document's table first (it holds the document commands).
    CMDIChildWnd* child = MDIGetActive();
    HACCEL table = child && child->m_hAccelShared ? child->m_hAccelShared : m_hAccelTable;
    if (table && TranslateAcceleratorA(m_hWnd, table, msg)) return TRUE;
    // Tried only if the first table was the child's, so the frame's own table is not searched
    // twice for one key.
    if (table != m_hAccelTable && m_hAccelTable && TranslateAcceleratorA(m_hWnd, m_hAccelTable, msg)) return TRUE;
    // The MDI keys come last, so the program's own tables may take them.
    if (::TranslateMDISysAccel(m_hWndMDIClient, msg)) return TRUE;
  }
  return CWnd::PreTranslateMessage(msg);
}

void CMDIFrameWnd::OnUpdateFrameTitle(BOOL addToTitle) {
  BOOL maximized = FALSE;
  CMDIChildWnd* child = MDIGetActive(&maximized);
  CDocument* doc = child ? child->GetActiveDocument() : NULL;
  // Without a document, or when titles are not to be added, the frame shows its plain title.
  if (!addToTitle || !(GetStyle() & FWS_ADDTOTITLE) || !doc) {
    UpdateFrameTitleForDocument(NULL);
    return;
  }
  // A maximised child's caption shows in the frame's, in brackets.
  std::string name = maximized ? std::string("[") + doc->GetTitle() + "]" : std::string(doc->GetTitle());
  UpdateFrameTitleForDocument(name.c_str());
}

// The order of choice is the menu passed in, the active child's shared menu, then the frame's
// default.
void CMDIFrameWnd::OnUpdateFrameMenu(HMENU alternate) {
  CMDIChildWnd* child = MDIGetActive();
  HMENU menu = alternate;
  if (!menu) menu = child && child->m_hMenuShared ? child->m_hMenuShared : m_hMenuDefault;
  // Setting the same menu again is skipped, which spares a redraw whenever children with a shared
  // menu are switched.
  if (menu && ::GetMenu(m_hWnd) != menu) {
    ::SetMenu(m_hWnd, menu);
    // The pop-up belongs to the bar just replaced, so it is looked up anew; otherwise the window
    // list would go into a menu no longer shown.
    m_hMenuWindow = GetWindowMenuPopup(menu);
  }
}

void CMDIFrameWnd::OnInitMenuPopup(HMENU popup, UINT index, BOOL sysMenu) {
  // The list is refreshed as the pop-up opens, before the base class handles it, so created,
  // closed and renamed children show correctly.
  if (popup && popup == m_hMenuWindow) UpdateWindowList();
  CFrameWnd::OnInitMenuPopup(popup, index, sysMenu);
}

// --- CMDIChildWnd -----------------------------------------------------------

CMDIChildWnd::CMDIChildWnd() = default;

// The first field of the resource string is the window title: "Map\nDoc" gives "Map". A parent
// that is not an MDI frame becomes NULL, and Create then falls back to the main window.
BOOL CMDIChildWnd::LoadFrame(UINT idResource, DWORD style, CWnd* parent, CCreateContext* context) {
  m_nIDHelp = idResource;
  std::string title = vesk::afx::Field(vesk::afx::LoadText(idResource), 0);
  auto* frame = dynamic_cast<CMDIFrameWnd*>(parent);
  return Create(NULL, title.c_str(), style, rectDefault, frame, context);
}

BOOL CMDIChildWnd::Create(LPCSTR className, LPCSTR title, DWORD style, const RECT& rect, CMDIFrameWnd* parent,
                          CCreateContext* context) {
  CMDIFrameWnd* frame = parent ? parent : dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
  // A child needs the client window as its parent, so creation fails until the frame has made it.
  if (!frame || !::IsWindow(frame->m_hWndMDIClient)) return FALSE;
  if (title) m_strTitle = title;
  DWORD windowStyle = style | WS_CHILD | WS_CLIPSIBLINGS;
  // A child that will be maximised is made at its maximised size, so that
  // its views are laid out for it from the start.
  bool maximize = (style & WS_MAXIMIZE) || vesk::afx::MdiIsMaximized(frame->m_hWndMDIClient);
  RECT place = rect;
  // The maximised size takes precedence over the caller's rectangle. For a default position only
  // the left edge is tested, and the whole rectangle is then replaced by 300 by 200 at the origin.
  if (maximize)
    place = vesk::afx::MdiMaximizedRect(frame->m_hWndMDIClient, windowStyle, WS_EX_MDICHILD);
  else if (rect.left == CW_USEDEFAULT)
    place = RECT{0, 0, 300, 200};
  // WS_MAXIMIZE is taken out because the rectangle is already the maximised one; the state itself
  // is handed to the client when it adopts the child.
  if (!CreateEx(WS_EX_MDICHILD, className ? className : vesk::afx::FrameClassName(), m_strTitle.c_str(),
                windowStyle & ~WS_MAXIMIZE, place.left, place.top, place.right - place.left,
                place.bottom - place.top, frame->m_hWndMDIClient, NULL, context))
    return FALSE;
  // Children are maximised unless the others have been cascaded or tiled.
  vesk::afx::MdiAdopt(frame->m_hWndMDIClient, m_hWnd, maximize || (GetStyle() & WS_MAXIMIZE));
  return TRUE;
}

// Forces the child styles whatever the caller gave, since the window has to live inside the
// client.
BOOL CMDIChildWnd::PreCreateWindow(CREATESTRUCTA& cs) {
  cs.style |= WS_CHILD;
  cs.dwExStyle |= WS_EX_MDICHILD;
  return CFrameWnd::PreCreateWindow(cs);
}

HWND CMDIChildWnd::MdiClient() const { return ::GetParent(m_hWnd); }

// The child's parent is the client, so the main frame is two levels up. NULL when that window has
// no permanent CMDIFrameWnd object.
CMDIFrameWnd* CMDIChildWnd::GetMDIFrame() const {
  return dynamic_cast<CMDIFrameWnd*>(CWnd::FromHandlePermanent(::GetParent(MdiClient())));
}

void CMDIChildWnd::MDIActivate() {
  ::SendMessageA(MdiClient(), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(m_hWnd), 0);
}
void CMDIChildWnd::MDIDestroy() { ::SendMessageA(MdiClient(), WM_MDIDESTROY, reinterpret_cast<WPARAM>(m_hWnd), 0); }
void CMDIChildWnd::MDIMaximize() {
  ::SendMessageA(MdiClient(), WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(m_hWnd), 0);
}
void CMDIChildWnd::MDIRestore() { ::SendMessageA(MdiClient(), WM_MDIRESTORE, reinterpret_cast<WPARAM>(m_hWnd), 0); }
// Maximised is a state of the client, shared by all its children, so the client is asked rather
// than this window's style.
BOOL CMDIChildWnd::IsMaximized() const { return vesk::afx::MdiIsMaximized(MdiClient()); }

BOOL CMDIChildWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) {
  // The view (and its document), then this frame; the MDI frame routes on to
  // itself and the application.
  if (CView* view = GetActiveView(); view && view->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return OnOwnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CMDIChildWnd::OnUpdateFrameTitle(BOOL addToTitle) {
  CDocument* doc = GetActiveDocument();
  // The document's title is used only when the caller, the style and an existing document all
  // allow it; otherwise the title given at creation stays.
  std::string text = addToTitle && (GetStyle() & FWS_ADDTOTITLE) && doc ? doc->GetTitle() : m_strTitle;
  char current[512];
  GetWindowText(current, sizeof(current));
  // An unchanged caption is not set again, which avoids needless repainting.
  if (text != current) SetWindowText(text.c_str());
  // The main frame is told as well, because its own title includes this document's name.
  if (CMDIFrameWnd* frame = GetMDIFrame()) frame->OnUpdateFrameTitle(TRUE);
}

void CMDIChildWnd::OnUpdateFrameMenu(HMENU alternate) {
  if (CMDIFrameWnd* frame = GetMDIFrame()) frame->OnUpdateFrameMenu(alternate);
}

void CMDIChildWnd::ActivateFrame(int cmdShow) {
  // -1 stands for the default and becomes SW_SHOW. The window is shown before it is activated.
  ShowWindow(cmdShow == -1 ? SW_SHOW : cmdShow);
  MDIActivate();
}

LRESULT CMDIChildWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_MOUSEACTIVATE) {
    // A click anywhere in an inactive child (caption, border or a view in
    // it) makes it the active one, unless the frame refuses activation.
    LRESULT result = CFrameWnd::WindowProc(message, wParam, lParam);
    // The base class's handling may have destroyed this window, hence the IsWindow test. A child
    // that is already active is not activated again.
    if (result != MA_NOACTIVATE && result != MA_NOACTIVATEANDEAT && ::IsWindow(m_hWnd)) {
      CMDIFrameWnd* frame = GetMDIFrame();
      if (frame && frame->MDIGetActive() != this) MDIActivate();
    }
    return result;
  }
  if (message == WM_MDIACTIVATE) {
    // The child's form of the message has the deactivated window in wParam and the activated one
    // in lParam; the form sent to the client carries the window to activate in wParam.
    HWND activated = reinterpret_cast<HWND>(lParam), deactivated = reinterpret_cast<HWND>(wParam);
    OnMDIActivate(activated == m_hWnd, CWnd::FromHandle(activated), CWnd::FromHandle(deactivated));
    return 0;
  }
  return CFrameWnd::WindowProc(message, wParam, lParam);
}

// MDI children need DefMDIChildProcA as their default procedure, which handles sizing, activation
// and system keys together with the client.
LRESULT CMDIChildWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::DefMDIChildProcA(m_hWnd, message, wParam, lParam);
}

void CMDIChildWnd::OnMDIActivate(BOOL activate, CWnd*, CWnd*) {
  CView* view = GetActiveView();
  // Only activation changes the menu: the child that takes over sets its own, and OnDestroy
  // restores the default after the last one.
  if (activate) OnUpdateFrameMenu(NULL);
  if (view) view->OnActivateView(activate, view, view);
  if (CMDIFrameWnd* frame = GetMDIFrame()) frame->OnUpdateFrameTitle(TRUE);
}

BOOL CMDIChildWnd::PreTranslateMessage(MSG* msg) { return CWnd::PreTranslateMessage(msg); }

void CMDIChildWnd::OnClose() { CFrameWnd::OnClose(); }

void CMDIChildWnd::OnDestroy() {
  // Both are fetched while the window still has its parent, as they are found through m_hWnd and
  // are needed after the base class has run.
  HWND client = MdiClient();
  CMDIFrameWnd* frame = GetMDIFrame();
  // The next child becomes active (or none) while this one's views are
  // still there to hear their deactivation.
  vesk::afx::MdiForget(client, m_hWnd);
  CFrameWnd::OnDestroy();
  // With other children left, the next one's activation has set the menu and title. After the
  // last, the frame returns to its default menu and plain title.
  if (frame && vesk::afx::MdiChildren(client).empty()) {
    frame->OnUpdateFrameMenu(NULL);
    frame->OnUpdateFrameTitle(TRUE);
  }
}
