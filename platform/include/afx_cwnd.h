// MFC's window class. In place of message maps, CWnd::OnWndMsg dispatches
// the window's messages to the virtual handlers below; a handler that is not
// overridden does the window's default processing (Default). A class that
// needs a private message (such as 2024) overrides WindowProc.
//
// Windows made through CWnd::Create/CreateEx, or attached with
// SubclassWindow, run through the CWnd: their window procedure becomes the
// framework's, and the class's own procedure is kept as the "super" one that
// DefWindowProc calls.
#pragma once

#include "afx_gdi.h"
#include "afx_object.h"
#include "afx_types.h"
#include "winuser.h"

#define afx_msg

class CScrollBar;
struct CCreateContext;

// Reflected notifications arrive at the control with this offset added.
#define WM_REFLECT_BASE 0xBC00

class VESK_PLATFORM_API CWnd : public CCmdTarget {
  DECLARE_DYNCREATE(CWnd)
 public:
  CWnd();
  // Destroys a window that is still attached.
  ~CWnd() override;
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  // --- handles and attachment ---------------------------------------------
  // The CWnd attached to the window, else a temporary one that lives as long
  // as the window. NULL for NULL or a handle that is not a window.
  static CWnd* FromHandle(HWND hwnd);
  static CWnd* FromHandlePermanent(HWND hwnd);
  // As FromHandle, for a window a control hands out as one of class T (its
  // label editor as a CEdit): the object returned is a T, so that T's members
  // may be called on it. T adds no data of its own to CWnd's.
  template <class T>
  static T* FromHandleAs(HWND hwnd) {
    return static_cast<T*>(FromHandleOfKind(
        hwnd, [](CWnd* wnd) { return dynamic_cast<T*>(wnd) != nullptr; }, []() -> CWnd* { return new T; }));
  }
  // The attached object when isKind accepts it, else a temporary made by make.
  static CWnd* FromHandleOfKind(HWND hwnd, bool (*isKind)(CWnd*), CWnd* (*make)());
  BOOL Attach(HWND hwnd);
  HWND Detach();
  // Attaches and routes the window's messages through this object.
  BOOL SubclassWindow(HWND hwnd);
  BOOL SubclassDlgItem(UINT id, CWnd* parent);
  HWND UnsubclassWindow();
  // A caller that may hold no window tests its pointer first: a member call
  // through NULL is undefined, and compilers drop a test of `this`.
  HWND GetSafeHwnd() const;
  operator HWND() const { return m_hWnd; }

  // --- creation and destruction --------------------------------------------
  virtual BOOL Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                      UINT id, CCreateContext* context = NULL);
  virtual BOOL CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                        int width, int height, HWND parent, HMENU menuOrId, LPVOID param = NULL);
  BOOL CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect,
                CWnd* parent, UINT id, LPVOID param = NULL);
  virtual BOOL DestroyWindow();
  virtual BOOL PreCreateWindow(CREATESTRUCTA& cs);
  // Called after the window's last message; frames and views delete
  // themselves here.
  virtual void PostNcDestroy();

  // --- message processing --------------------------------------------------
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // Calls the handler of the message; FALSE when the message has none.
  virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  // The class's own procedure (or DefWindowProc) for the message.
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // Queued input and posted messages pass here (target window first, then
  // its parents) before they are dispatched; TRUE eats the message.
  virtual BOOL PreTranslateMessage(MSG* msg);
  static BOOL WalkPreTranslateTree(HWND stop, MSG* msg);
  // WM_COMMAND: reflection to the sending control, then OnCmdMsg.
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  // WM_NOTIFY: reflection to the sending control, then OnCmdMsg.
  virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
  // A notification of this control that its parent reflected back
  // (WM_COMMAND, WM_NOTIFY, WM_CTLCOLOR*, WM_DRAWITEM, WM_HSCROLL,
  // WM_VSCROLL). TRUE when handled; *result is then the parent's answer.
  virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  // Offers the message being handled to the child's OnChildNotify.
  static BOOL ReflectLastMsg(HWND child, LRESULT* result = NULL);
  // Default processing of the message being handled.
  LRESULT Default();
  static const MSG* GetCurrentMessage();

  // --- the window ------------------------------------------------------------
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return ::SendMessageA(m_hWnd, message, wParam, lParam);
  }
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return ::PostMessageA(m_hWnd, message, wParam, lParam);
  }
  BOOL SendNotifyMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::SendNotifyMessageA(m_hWnd, message, wParam, lParam);
  }
  void SetWindowText(LPCSTR text) { ::SetWindowTextA(m_hWnd, text); }
  int GetWindowText(LPSTR buffer, int size) const { return ::GetWindowTextA(m_hWnd, buffer, size); }
  int GetWindowTextLength() const { return ::GetWindowTextLengthA(m_hWnd); }
  void GetClientRect(LPRECT rect) const { ::GetClientRect(m_hWnd, rect); }
  void GetWindowRect(LPRECT rect) const { ::GetWindowRect(m_hWnd, rect); }
  void ClientToScreen(LPPOINT point) const { ::ClientToScreen(m_hWnd, point); }
  void ClientToScreen(LPRECT rect) const { ::MapWindowPoints(m_hWnd, NULL, reinterpret_cast<LPPOINT>(rect), 2); }
  void ScreenToClient(LPPOINT point) const { ::ScreenToClient(m_hWnd, point); }
  void ScreenToClient(LPRECT rect) const { ::MapWindowPoints(NULL, m_hWnd, reinterpret_cast<LPPOINT>(rect), 2); }
  void MapWindowPoints(CWnd* to, LPPOINT points, UINT count) const {
    ::MapWindowPoints(m_hWnd, (to ? to->GetSafeHwnd() : NULL), points, count);
  }
  void MapWindowPoints(CWnd* to, LPRECT rect) const {
    ::MapWindowPoints(m_hWnd, (to ? to->GetSafeHwnd() : NULL), reinterpret_cast<LPPOINT>(rect), 2);
  }
  void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE) {
    ::MoveWindow(m_hWnd, x, y, width, height, repaint);
  }
  void MoveWindow(LPCRECT rect, BOOL repaint = TRUE) {
    ::MoveWindow(m_hWnd, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, repaint);
  }
  BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int width, int height, UINT flags);
  BOOL ShowWindow(int command) { return ::ShowWindow(m_hWnd, command); }
  BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
  BOOL EnableWindow(BOOL enable = TRUE) { return ::EnableWindow(m_hWnd, enable); }
  BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
  CWnd* GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
  CWnd* SetParent(CWnd* parent) { return FromHandle(::SetParent(m_hWnd, (parent ? parent->GetSafeHwnd() : NULL))); }
  CWnd* GetTopLevelParent() const;
  BOOL IsChild(const CWnd* wnd) const { return ::IsChild(m_hWnd, (wnd ? wnd->GetSafeHwnd() : NULL)); }
  int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
  int SetDlgCtrlID(int id) { return (int)::SetWindowLongPtrA(m_hWnd, GWLP_ID, id); }
  CWnd* GetDlgItem(int id) const { return FromHandle(::GetDlgItem(m_hWnd, id)); }
  DWORD GetStyle() const { return (DWORD)::GetWindowLongA(m_hWnd, GWL_STYLE); }
  DWORD GetExStyle() const { return (DWORD)::GetWindowLongA(m_hWnd, GWL_EXSTYLE); }
  // TRUE when the style changed; flags other than 0 go to SetWindowPos
  // (with SWP_NOSIZE, SWP_NOMOVE, SWP_NOZORDER, SWP_NOACTIVATE).
  BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
  BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0);
  CWnd* SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
  static CWnd* GetFocus() { return FromHandle(::GetFocus()); }
  CWnd* SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
  static CWnd* GetCapture() { return FromHandle(::GetCapture()); }
  static CWnd* GetDesktopWindow() { return FromHandle(::GetDesktopWindow()); }
  void Invalidate(BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, NULL, erase); }
  void InvalidateRect(LPCRECT rect, BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, rect, erase); }
  void ValidateRect(LPCRECT rect) { ::ValidateRect(m_hWnd, rect); }
  void UpdateWindow() { ::UpdateWindow(m_hWnd); }
  BOOL RedrawWindow(LPCRECT rect = NULL, CRgn* region = NULL,
                    UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE) {
    return ::RedrawWindow(m_hWnd, rect, (HRGN)(region ? region->GetSafeHandle() : NULL), flags);
  }
  CDC* GetDC() { return CDC::FromHandle(::GetDC(m_hWnd)); }
  CDC* GetWindowDC() { return CDC::FromHandle(::GetWindowDC(m_hWnd)); }
  int ReleaseDC(CDC* dc) { return ::ReleaseDC(m_hWnd, (dc ? dc->GetSafeHdc() : NULL)); }
  CDC* BeginPaint(LPPAINTSTRUCT paint) { return CDC::FromHandle(::BeginPaint(m_hWnd, paint)); }
  void EndPaint(LPPAINTSTRUCT paint) { ::EndPaint(m_hWnd, paint); }
  void SetFont(CFont* font, BOOL redraw = TRUE) {
    SendMessage(WM_SETFONT, (WPARAM)(font ? font->GetSafeHandle() : NULL), redraw);
  }
  CFont* GetFont() const { return CFont::FromHandle((HFONT)::SendMessageA(m_hWnd, WM_GETFONT, 0, 0)); }
  BOOL SetScrollInfo(int bar, LPSCROLLINFO info, BOOL redraw = TRUE) {
    ::SetScrollInfo(m_hWnd, bar, info, redraw);
    return TRUE;
  }
  BOOL GetScrollInfo(int bar, LPSCROLLINFO info, UINT mask = SIF_ALL) {
    info->fMask = mask;
    return ::GetScrollInfo(m_hWnd, bar, info);
  }
  int SetScrollPos(int bar, int pos, BOOL redraw = TRUE) { return ::SetScrollPos(m_hWnd, bar, pos, redraw); }
  int GetScrollPos(int bar) const { return ::GetScrollPos(m_hWnd, bar); }
  void SetScrollRange(int bar, int minPos, int maxPos, BOOL redraw = TRUE) {
    ::SetScrollRange(m_hWnd, bar, minPos, maxPos, redraw);
  }
  void GetScrollRange(int bar, LPINT minPos, LPINT maxPos) const {
    ::GetScrollRange(m_hWnd, bar, minPos, maxPos);
  }
  void ShowScrollBar(UINT bar, BOOL show = TRUE) { ::ShowScrollBar(m_hWnd, bar, show); }
  // Sends the message to every descendant (children first-level first,
  // each followed by its own descendants).
  void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, BOOL deep = TRUE);

  // --- message handlers: each does the default processing unless
  // overridden --------------------------------------------------------------
  afx_msg virtual int OnCreate(LPCREATESTRUCTA cs);
  afx_msg virtual void OnDestroy();
  afx_msg virtual void OnNcDestroy();
  afx_msg virtual void OnClose();
  afx_msg virtual void OnSize(UINT type, int cx, int cy);
  afx_msg virtual void OnMove(int x, int y);
  afx_msg virtual void OnShowWindow(BOOL show, UINT status);
  afx_msg virtual void OnEnable(BOOL enable);
  afx_msg virtual void OnWindowPosChanging(WINDOWPOS* pos);
  afx_msg virtual void OnWindowPosChanged(WINDOWPOS* pos);
  afx_msg virtual void OnGetMinMaxInfo(MINMAXINFO* info);
  afx_msg virtual void OnNcCalcSize(BOOL calcValidRects, NCCALCSIZE_PARAMS* params);
  afx_msg virtual LRESULT OnNcHitTest(CPoint point);
  afx_msg virtual void OnNcPaint();
  afx_msg virtual BOOL OnNcActivate(BOOL active);
  afx_msg virtual void OnActivate(UINT state, CWnd* other, BOOL minimized);
  afx_msg virtual void OnPaint();
  afx_msg virtual BOOL OnEraseBkgnd(CDC* dc);
  afx_msg virtual void OnLButtonDown(UINT flags, CPoint point);
  afx_msg virtual void OnLButtonUp(UINT flags, CPoint point);
  afx_msg virtual void OnLButtonDblClk(UINT flags, CPoint point);
  afx_msg virtual void OnRButtonDown(UINT flags, CPoint point);
  afx_msg virtual void OnRButtonUp(UINT flags, CPoint point);
  afx_msg virtual void OnRButtonDblClk(UINT flags, CPoint point);
  afx_msg virtual void OnMButtonDown(UINT flags, CPoint point);
  afx_msg virtual void OnMButtonUp(UINT flags, CPoint point);
  afx_msg virtual void OnMouseMove(UINT flags, CPoint point);
  afx_msg virtual BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
  afx_msg virtual int OnMouseActivate(CWnd* desktop, UINT hitTest, UINT message);
  afx_msg virtual BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
  afx_msg virtual void OnCaptureChanged(CWnd* wnd);
  afx_msg virtual void OnKeyDown(UINT ch, UINT repeat, UINT flags);
  afx_msg virtual void OnKeyUp(UINT ch, UINT repeat, UINT flags);
  afx_msg virtual void OnChar(UINT ch, UINT repeat, UINT flags);
  afx_msg virtual void OnSetFocus(CWnd* oldWnd);
  afx_msg virtual void OnKillFocus(CWnd* newWnd);
  afx_msg virtual UINT OnGetDlgCode();
  afx_msg virtual void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
  afx_msg virtual void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
  afx_msg virtual HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
  afx_msg virtual void OnDrawItem(int id, LPDRAWITEMSTRUCT item);
  afx_msg virtual void OnContextMenu(CWnd* wnd, CPoint point);
  afx_msg virtual void OnParentNotify(UINT message, LPARAM lParam);
  afx_msg virtual void OnCancelMode();

  HWND m_hWnd = NULL;
  // Insert-after values for SetWindowPos.
  static const CWnd wndTop;
  static const CWnd wndBottom;
  static const CWnd wndTopMost;
  static const CWnd wndNoTopMost;

 protected:
  // The procedure that the window had before the framework took it over.
  WNDPROC m_pfnSuper = NULL;

 private:
  explicit CWnd(HWND special) : m_hWnd(special) {}
  friend class CWndRouting;
};
