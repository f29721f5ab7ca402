// The framework's window class: attachment of CWnd objects to windows,
// message dispatch to the virtual handlers, reflection and the
// PreTranslateMessage road.
#include <memory>
#include <unordered_map>

#include "afx_frame.h"
#include "afxwin.h"
#include "window_core.h"

// MFC code asks null object pointers for their handle (clang is given the
// same as an option in platform/CMakeLists.txt).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("no-delete-null-pointer-checks")
#endif

namespace {

// Ties CWnd objects to window handles and carries each window's messages to them. The create hook
// or SubclassWindow enters the object in this map and puts WndProc before the window's old
// procedure. A message then runs through WndProc, WindowProc and OnWndMsg to a virtual handler,
// and what is left over goes by DefWindowProc to the old procedure kept in m_pfnSuper. The map
// does not own its objects, and it holds at most one for a handle; OnNcDestroy, Detach or the
// destroy hook takes the entry out again.
std::unordered_map<HWND, CWnd*>& permanent() {
  static std::unordered_map<HWND, CWnd*> map;
  return map;
}
// A window may have several temporaries: a plain CWnd and one of the class a
// control hands it out as (FromHandleAs).
std::unordered_multimap<HWND, std::unique_ptr<CWnd>>& temporary() {
  // This map owns its objects. A pointer that FromHandle hands out from here lives until Destroyed
  // erases the handle's entries, so it must not be kept beyond the window's life.
  static std::unordered_multimap<HWND, std::unique_ptr<CWnd>> map;
  return map;
}

// The CWnd whose CreateEx is running: it takes over the window as soon as
// the window exists, before its first message.
thread_local CWnd* t_wndInit = nullptr;
// The message being handled, for Default() and reflection.
thread_local MSG t_lastMsg{};

}  // namespace

// Static entry points for the window layer: WndProc is set as a window's procedure, and Installer
// registers Created, Destroyed and Filter as hooks.
class CWndRouting {
 public:
  static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    CWnd* wnd = CWnd::FromHandlePermanent(hwnd);
    // A window can still carry this procedure after its object was detached. The old procedure was
    // known only to that object, so the default processing answers instead.
    if (!wnd) return ::DefWindowProcA(hwnd, msg, wParam, lParam);
    MSG saved = t_lastMsg;
    t_lastMsg = MSG{hwnd, msg, wParam, lParam, 0, {0, 0}};
    LRESULT result = wnd->WindowProc(msg, wParam, lParam);
    // A handler may send further messages, and each of them overwrites t_lastMsg. Putting the
    // outer message back lets a later Default() in the outer handler pass on the right one. The
    // object may have deleted itself by now, so only locals are touched here.
    t_lastMsg = saved;
    return result;
  }

  static void Created(HWND hwnd) {
    CWnd* wnd = t_wndInit;
    if (!wnd) return;
    // Cleared before anything else happens, so that a child window created from this window's
    // first messages is not attached to the same object.
    t_wndInit = nullptr;
    // The procedure is replaced only when Attach succeeds; an object that already has a window
    // leaves the new one with its class's procedure.
    if (wnd->Attach(hwnd))
      wnd->m_pfnSuper = reinterpret_cast<WNDPROC>(::SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WndProc)));
  }

  // Runs after the window's last message. OnNcDestroy has normally detached the object by then;
  // this covers an override that did not call the base, and leaves no object holding a dead
  // handle. The object itself is not deleted.
  static void Destroyed(HWND hwnd) {
    temporary().erase(hwnd);
    auto it = permanent().find(hwnd);
    if (it == permanent().end()) return;
    it->second->m_hWnd = NULL;
    permanent().erase(it);
  }

  static BOOL Filter(MSG* msg) {
    HWND top = vesk::win::TopLevelOf(msg->hwnd);
    if (CWnd::WalkPreTranslateTree(top, msg)) return TRUE;
    // A modeless window the main window owns (a floating tool window) gets
    // the main window's accelerators last, as MFC's message pump gives them;
    // while a modal loop holds the main window disabled, it gets none.
    CWnd* main = AfxGetMainWnd();
    // When the main window is itself the top-level window, the walk above has already asked it,
    // and asking again would translate the key twice. Only a direct owner counts: a window owned
    // by the tool window does not qualify.
    if (msg->message < WM_KEYFIRST || msg->message > WM_KEYLAST || !main || !::IsWindow(main->m_hWnd) ||
        top == main->m_hWnd || ::GetWindow(top, GW_OWNER) != main->m_hWnd || !::IsWindowEnabled(main->m_hWnd))
      return FALSE;
    return main->PreTranslateMessage(msg);
  }

  static void SetSuper(CWnd* wnd, WNDPROC proc) { wnd->m_pfnSuper = proc; }
  static WNDPROC Super(CWnd* wnd) { return wnd->m_pfnSuper; }
  static void SetInit(CWnd* wnd) { t_wndInit = wnd; }
  static CWnd Special(HWND h) { return CWnd(h); }
};

namespace {
// The constructor of the static object registers the hooks during static initialisation, so the
// program need not make a call for it.
struct Installer {
  Installer() {
    vesk::win::SetCreateHook(&CWndRouting::Created);
    vesk::win::SetDestroyHook(&CWndRouting::Destroyed);
    vesk::win::SetMessageFilter(&CWndRouting::Filter);
  }
} g_installer;

// The macros extend the sign of each 16-bit half, which matters while the mouse is captured
// outside the window: a low word of 0xFFFB gives x = -5, not 65531.
CPoint PointOf(LPARAM l) { return CPoint(GET_X_LPARAM(l), GET_Y_LPARAM(l)); }
}  // namespace

// --- run-time classes -----------------------------------------------------------

CRuntimeClass CObject::classCObject = {"CObject", (int)sizeof(CObject), 0xFFFF, nullptr, nullptr};
CRuntimeClass* CObject::GetRuntimeClass() const { return &classCObject; }
BOOL CObject::IsKindOf(const CRuntimeClass* cls) const { return GetRuntimeClass()->IsDerivedFrom(cls); }

// A class without a creation function, such as CObject, yields nullptr, so callers have to check
// the result.
CObject* CRuntimeClass::CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }

// Follows the base links upwards, starting with the class itself, so a class counts as derived
// from itself. Descriptors are compared by address, not by name; the chain ends at CObject, whose
// base is null.
BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
  for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
    if (c == base) return TRUE;
  return FALSE;
}

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)
BOOL CCmdTarget::OnCmdMsg(UINT, int, void*, void*) { return FALSE; }

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

const CWnd CWnd::wndTop(HWND_TOP);
// Not real windows: these objects only carry the special handle values for SetWindowPos, which
// reads m_hWnd from its insertAfter argument.
const CWnd CWnd::wndBottom(HWND_BOTTOM);
const CWnd CWnd::wndTopMost(HWND_TOPMOST);
const CWnd CWnd::wndNoTopMost(HWND_NOTOPMOST);

// --- attachment -------------------------------------------------------------------

CWnd::CWnd() = default;

// The derived parts are already gone here, so messages sent while the window is destroyed reach
// CWnd's own handlers and no override.
CWnd::~CWnd() {
  // Only the attached object destroys the window. A temporary also has m_hWnd set but is not in
  // the permanent map, so deleting it leaves the window alone.
  if (m_hWnd && ::IsWindow(m_hWnd) && FromHandlePermanent(m_hWnd) == this) ::DestroyWindow(m_hWnd);
  if (m_hWnd && FromHandlePermanent(m_hWnd) == this) Detach();
}

CWnd* CWnd::FromHandlePermanent(HWND hwnd) {
  auto it = permanent().find(hwnd);
  return it == permanent().end() ? nullptr : it->second;
}

CWnd* CWnd::FromHandle(HWND hwnd) {
  if (!hwnd || !::IsWindow(hwnd)) return nullptr;
  if (CWnd* p = FromHandlePermanent(hwnd)) return p;
  auto& temps = temporary();
  auto it = temps.find(hwnd);
  // Whichever temporary is found will do, even one made by FromHandleOfKind, since the caller asks
  // only for a CWnd.
  if (it != temps.end()) return it->second.get();
  auto wnd = std::make_unique<CWnd>();
  wnd->m_hWnd = hwnd;
  return temps.emplace(hwnd, std::move(wnd))->second.get();
}

// Looks for an object of the wanted class, first the attached one and then the temporaries, and
// makes a new temporary if none fits. An attached object of another class stays attached, and the
// temporary exists beside it. What make returns must satisfy isKind, or each call would add one
// more.
CWnd* CWnd::FromHandleOfKind(HWND hwnd, bool (*isKind)(CWnd*), CWnd* (*make)()) {
  if (!hwnd || !::IsWindow(hwnd)) return nullptr;
  CWnd* attached = FromHandlePermanent(hwnd);
  if (attached && isKind(attached)) return attached;
  auto& temps = temporary();
  auto [first, last] = temps.equal_range(hwnd);
  for (auto it = first; it != last; ++it) {
    if (isKind(it->second.get())) return it->second.get();
  }
  std::unique_ptr<CWnd> wnd(make());
  wnd->m_hWnd = hwnd;
  return temps.emplace(hwnd, std::move(wnd))->second.get();
}

BOOL CWnd::Attach(HWND hwnd) {
  // Keeps the pairing one to one: an object with a window refuses a second, and a window with an
  // object refuses another. The window procedure is left to the caller.
  if (!hwnd || m_hWnd || FromHandlePermanent(hwnd)) return FALSE;
  m_hWnd = hwnd;
  permanent()[hwnd] = this;
  return TRUE;
}

HWND CWnd::Detach() {
  HWND hwnd = m_hWnd;
  if (hwnd && FromHandlePermanent(hwnd) == this) permanent().erase(hwnd);
  m_hWnd = NULL;
  return hwnd;
}

BOOL CWnd::SubclassWindow(HWND hwnd) {
  if (!::IsWindow(hwnd) || !Attach(hwnd)) return FALSE;
  WNDPROC old = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWndRouting::WndProc)));
  // The old procedure is already WndProc when an earlier object was detached without restoring it.
  // Storing it would make DefWindowProc call WndProc, which would find this object again and
  // recurse without end.
  if (old != &CWndRouting::WndProc) m_pfnSuper = old;
  return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
  HWND hwnd = ::GetDlgItem((parent ? parent->GetSafeHwnd() : NULL), static_cast<int>(id));
  return hwnd && SubclassWindow(hwnd);
}

HWND CWnd::UnsubclassWindow() {
  // Has to come before Detach, which clears m_hWnd.
  if (m_pfnSuper) ::SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
  m_pfnSuper = NULL;
  return Detach();
}

HWND CWnd::GetSafeHwnd() const { return m_hWnd; }

// --- creation -----------------------------------------------------------------------

BOOL CWnd::Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                  CCreateContext* context) {
  return CreateEx(0, className, windowName, style | WS_CHILD, rect, parent, id, context);
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect,
                    CWnd* parent, UINT id, LPVOID param) {
  HWND parentHwnd = parent ? parent->GetSafeHwnd() : NULL;
  // Turns edges into a size: left 10, right 110 gives width 100. For a child window the menu
  // argument carries the control's id, hence the cast.
  return CreateEx(exStyle, className, windowName, style, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, parentHwnd, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), param);
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU menuOrId, LPVOID param) {
  // Filled by position, in the order of CREATESTRUCTA: height comes before width and y before x.
  CREATESTRUCTA cs{param, VeskCurrentModule(), menuOrId, parent, height, width, y, x,
                   static_cast<LONG>(style), windowName, className, exStyle};
  // An override may change cs, so the creation below reads its values from there. On refusal
  // PostNcDestroy still runs, so an object that frees itself there is freed; no member may be
  // touched after it.
  if (!PreCreateWindow(cs)) {
    PostNcDestroy();
    return FALSE;
  }
  // Set only after PreCreateWindow, so that a window created inside an override is not taken for
  // this one.
  t_wndInit = this;
  HWND hwnd = ::CreateWindowExA(cs.dwExStyle, cs.lpszClass, cs.lpszName, static_cast<DWORD>(cs.style), cs.x, cs.y,
                                cs.cx, cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
  // Still set if creation failed before the create hook ran; left so, the next window made on this
  // thread would be attached to this object. Only the pointer is compared, as the object may have
  // been deleted during a failed creation.
  if (t_wndInit == this) t_wndInit = nullptr;
  return hwnd != NULL;
}

BOOL CWnd::PreCreateWindow(CREATESTRUCTA& cs) {
  if (!cs.lpszClass) {
    // The framework's plain window class.
    static const char kClass[] = "AfxWnd42s";
    WNDCLASSA wc{};
    // The class is registered on first use and found by this query afterwards. Its procedure is
    // the plain default one, since the create hook puts WndProc in front of it.
    if (!::GetClassInfoA(NULL, kClass, &wc)) {
      // Without this style Windows' rules give the window no double-click messages, only a second
      // button press.
      wc.style = CS_DBLCLKS;
      wc.lpfnWndProc = ::DefWindowProcA;
      wc.hCursor = ::LoadCursorA(NULL, IDC_ARROW);
      wc.lpszClassName = kClass;
      ::RegisterClassA(&wc);
    }
    cs.lpszClass = kClass;
  }
  return TRUE;
}

BOOL CWnd::DestroyWindow() { return m_hWnd ? ::DestroyWindow(m_hWnd) : FALSE; }

void CWnd::PostNcDestroy() {}

// --- message processing ---------------------------------------------------------

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
  return result;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_pfnSuper) return ::CallWindowProcA(m_pfnSuper, m_hWnd, message, wParam, lParam);
  return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

// Passes on the message as it arrived. A handler that calls its base with changed arguments
// therefore does not change what the old procedure receives.
LRESULT CWnd::Default() { return DefWindowProc(t_lastMsg.message, t_lastMsg.wParam, t_lastMsg.lParam); }

// Points at the live record, which a nested message overwrites for its duration; copy it to keep
// it.
const MSG* CWnd::GetCurrentMessage() { return &t_lastMsg; }

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

BOOL CWnd::WalkPreTranslateTree(HWND stop, MSG* msg) {
  for (HWND hwnd = msg->hwnd; hwnd; hwnd = ::GetParent(hwnd)) {
    CWnd* wnd = FromHandlePermanent(hwnd);
    if (wnd && wnd->PreTranslateMessage(msg)) return TRUE;
    // Tested after the window was asked, so the stop window gets its turn too. For a pop-up
    // GetParent gives the owner, and without this stop the walk would go on into the owner's
    // windows.
    if (hwnd == stop) break;
  }
  return FALSE;
}

// Offers the parent's current message to the child's own object. Only attached objects count, so a
// control without one gives FALSE and the parent handles the message. OnChildNotify gets a valid
// result pointer even when the caller passes none.
BOOL CWnd::ReflectLastMsg(HWND child, LRESULT* result) {
  CWnd* wnd = FromHandlePermanent(child);
  if (!wnd) return FALSE;
  LRESULT ignored = 0;
  return wnd->OnChildNotify(t_lastMsg.message, t_lastMsg.wParam, t_lastMsg.lParam, result ? result : &ignored);
}

BOOL CWnd::OnChildNotify(UINT, WPARAM, LPARAM, LRESULT*) { return FALSE; }

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  UINT id = LOWORD(wParam);
  HWND control = reinterpret_cast<HWND>(lParam);
  int code = HIWORD(wParam);
  if (!control) {
    // An accelerator arrives with 1 in the high word and a menu with 0. With wParam 0x00010065 the
    // id is 101 and the code becomes 0, so one handler serves both.
    code = 0;  // menus and accelerators
  } else if (ReflectLastMsg(control)) {
    return TRUE;
  }
  return OnCmdMsg(id, code, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* result) {
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  if (!header) return FALSE;
  if (ReflectLastMsg(header->hwndFrom, result)) return TRUE;
  AFX_NOTIFY notify{result, header};
  // WM_NOTIFY in the high word tells a notification from a command code, whose high word is zero.
  // NM_CLICK, which is -2, becomes 0x004EFFFE.
  return OnCmdMsg(static_cast<UINT>(header->idFrom), MAKELONG(header->code, WM_NOTIFY), &notify, nullptr);
}

// Unpacks the message and calls its virtual handler. TRUE means handled, with the answer in r;
// FALSE makes WindowProc call the default processing. Handlers without a result leave the 0 set
// here.
BOOL CWnd::OnWndMsg(UINT message, WPARAM w, LPARAM l, LRESULT* r) {
  *r = 0;
  if (vesk::win::IsCtlColorMessage(message)) {
    *r = reinterpret_cast<LRESULT>(OnCtlColor(CDC::FromHandle(reinterpret_cast<HDC>(w)),
                                              FromHandle(reinterpret_cast<HWND>(l)), message - WM_CTLCOLORMSGBOX));
    return TRUE;
  }
  switch (message) {
    case WM_CREATE: *r = OnCreate(reinterpret_cast<LPCREATESTRUCTA>(l)); return TRUE;
    case WM_DESTROY: OnDestroy(); return TRUE;
    case WM_NCDESTROY: OnNcDestroy(); return TRUE;
    case WM_CLOSE: OnClose(); return TRUE;
    case WM_SIZE: OnSize(static_cast<UINT>(w), LOWORD(l), HIWORD(l)); return TRUE;
    // Positions are signed, unlike the sizes above: a child at x = -5 arrives as 0xFFFB and would
    // read as 65531 without the cast.
    case WM_MOVE: OnMove(static_cast<short>(LOWORD(l)), static_cast<short>(HIWORD(l))); return TRUE;
    case WM_SHOWWINDOW: OnShowWindow(static_cast<BOOL>(w), static_cast<UINT>(l)); return TRUE;
    case WM_ENABLE: OnEnable(static_cast<BOOL>(w)); return TRUE;
    case WM_WINDOWPOSCHANGING: OnWindowPosChanging(reinterpret_cast<WINDOWPOS*>(l)); return TRUE;
    case WM_WINDOWPOSCHANGED: OnWindowPosChanged(reinterpret_cast<WINDOWPOS*>(l)); return TRUE;
    case WM_GETMINMAXINFO: OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(l)); return TRUE;
    case WM_NCCALCSIZE: OnNcCalcSize(static_cast<BOOL>(w), reinterpret_cast<NCCALCSIZE_PARAMS*>(l)); return TRUE;
    case WM_NCHITTEST: *r = OnNcHitTest(PointOf(l)); return TRUE;
    case WM_NCPAINT: OnNcPaint(); return TRUE;
    case WM_NCACTIVATE: *r = OnNcActivate(static_cast<BOOL>(w)); return TRUE;
    case WM_ACTIVATE: OnActivate(LOWORD(w), FromHandle(reinterpret_cast<HWND>(l)), HIWORD(w)); return TRUE;
    case WM_PAINT: OnPaint(); return TRUE;
    case WM_ERASEBKGND: *r = OnEraseBkgnd(CDC::FromHandle(reinterpret_cast<HDC>(w))); return TRUE;
    case WM_LBUTTONDOWN: OnLButtonDown(static_cast<UINT>(w), PointOf(l)); return TRUE;
    case WM_LBUTTONUP: OnLButtonUp(static_cast<UINT>(w), PointOf(l)); return TRUE;
    case WM_LBUTTONDBLCLK: OnLButtonDblClk(static_cast<UINT>(w), PointOf(l)); return TRUE;
    case WM_RBUTTONDOWN: OnRButtonDown(static_cast<UINT>(w), PointOf(l)); return TRUE;
    case WM_RBUTTONUP: OnRButtonUp(static_cast<UINT>(w), PointOf(l)); return TRUE;
    case WM_RBUTTONDBLCLK: OnRButtonDblClk(static_cast<UINT>(w), PointOf(l)); return TRUE;
    case WM_MBUTTONDOWN: OnMButtonDown(static_cast<UINT>(w), PointOf(l)); return TRUE;
    case WM_MBUTTONUP: OnMButtonUp(static_cast<UINT>(w), PointOf(l)); return TRUE;
    case WM_MOUSEMOVE: OnMouseMove(static_cast<UINT>(w), PointOf(l)); return TRUE;
    // The wheel's turn is signed: one notch towards the user is 0xFF88, that is -120.
    case WM_MOUSEWHEEL: *r = OnMouseWheel(LOWORD(w), static_cast<short>(HIWORD(w)), PointOf(l)); return TRUE;
    case WM_MOUSEACTIVATE:
      *r = OnMouseActivate(FromHandle(reinterpret_cast<HWND>(w)), LOWORD(l), HIWORD(l));
      return TRUE;
    case WM_SETCURSOR: *r = OnSetCursor(FromHandle(reinterpret_cast<HWND>(w)), LOWORD(l), HIWORD(l)); return TRUE;
    case WM_CAPTURECHANGED: OnCaptureChanged(FromHandle(reinterpret_cast<HWND>(l))); return TRUE;
    case WM_KEYDOWN: OnKeyDown(static_cast<UINT>(w), LOWORD(l), HIWORD(l)); return TRUE;
    case WM_KEYUP: OnKeyUp(static_cast<UINT>(w), LOWORD(l), HIWORD(l)); return TRUE;
    case WM_CHAR: OnChar(static_cast<UINT>(w), LOWORD(l), HIWORD(l)); return TRUE;
    case WM_SETFOCUS: OnSetFocus(FromHandle(reinterpret_cast<HWND>(w))); return TRUE;
    case WM_KILLFOCUS: OnKillFocus(FromHandle(reinterpret_cast<HWND>(w))); return TRUE;
    case WM_GETDLGCODE: *r = OnGetDlgCode(); return TRUE;
    case WM_HSCROLL:
    case WM_VSCROLL: {
      // The pointer may really be a plain CWnd, so the base handlers cast it back before using it.
      // It is null for a window's own scroll bar, where lParam is 0.
      auto* bar = reinterpret_cast<CScrollBar*>(FromHandle(reinterpret_cast<HWND>(l)));
      if (message == WM_HSCROLL) OnHScroll(LOWORD(w), static_cast<short>(HIWORD(w)), bar);
      else OnVScroll(LOWORD(w), static_cast<short>(HIWORD(w)), bar);
      return TRUE;
    }
    case WM_DRAWITEM:
      OnDrawItem(static_cast<int>(w), reinterpret_cast<LPDRAWITEMSTRUCT>(l));
      *r = TRUE;
      return TRUE;
    case WM_CONTEXTMENU: OnContextMenu(FromHandle(reinterpret_cast<HWND>(w)), PointOf(l)); return TRUE;
    case WM_PARENTNOTIFY: OnParentNotify(LOWORD(w), l); return TRUE;
    case WM_CANCELMODE: OnCancelMode(); return TRUE;
    // Returns the handler's own verdict, so a command nobody took still reaches the old procedure.
    case WM_COMMAND: return OnCommand(w, l);
    case WM_NOTIFY: return OnNotify(w, l, r);
    default: return FALSE;
  }
}

// --- default handlers ---------------------------------------------------------------

int CWnd::OnCreate(LPCREATESTRUCTA) { return static_cast<int>(Default()); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnNcDestroy() {
  HWND hwnd = m_hWnd;
  auto mine = reinterpret_cast<WNDPROC>(::GetWindowLongPtrA(hwnd, GWLP_WNDPROC));
  Default();
  // The old procedure is put back only if the one in place is the same as before Default(); a
  // change made meanwhile by someone else is kept.
  if (m_pfnSuper && reinterpret_cast<WNDPROC>(::GetWindowLongPtrA(hwnd, GWLP_WNDPROC)) == mine)
    ::SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
  m_pfnSuper = NULL;
  // Detaching comes before PostNcDestroy because an override may delete the object there. The
  // destructor then finds no handle and does not destroy the window again.
  Detach();
  PostNcDestroy();
}
void CWnd::OnClose() { Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnEnable(BOOL) { Default(); }
void CWnd::OnWindowPosChanging(WINDOWPOS*) { Default(); }
void CWnd::OnWindowPosChanged(WINDOWPOS*) { Default(); }
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
void CWnd::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS*) { Default(); }
LRESULT CWnd::OnNcHitTest(CPoint) { return Default(); }
void CWnd::OnNcPaint() { Default(); }
BOOL CWnd::OnNcActivate(BOOL) { return static_cast<BOOL>(Default()); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
void CWnd::OnPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnMButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return static_cast<BOOL>(Default()); }
int CWnd::OnMouseActivate(CWnd*, UINT, UINT) { return static_cast<int>(Default()); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return static_cast<BOOL>(Default()); }
void CWnd::OnCaptureChanged(CWnd*) { Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
UINT CWnd::OnGetDlgCode() { return static_cast<UINT>(Default()); }
void CWnd::OnHScroll(UINT, UINT, CScrollBar* bar) {
  // The control's own object gets the first chance; only when it declines does the parent's
  // default processing run.
  if (bar && ReflectLastMsg(reinterpret_cast<CWnd*>(bar)->m_hWnd)) return;
  Default();
}
void CWnd::OnVScroll(UINT, UINT, CScrollBar* bar) {
  if (bar && ReflectLastMsg(reinterpret_cast<CWnd*>(bar)->m_hWnd)) return;
  Default();
}
HBRUSH CWnd::OnCtlColor(CDC*, CWnd* wnd, UINT) {
  LRESULT result = 0;
  // A control that handles the message supplies the brush itself, and its answer is returned as it
  // stands.
  if (wnd && ReflectLastMsg(wnd->m_hWnd, &result)) return reinterpret_cast<HBRUSH>(result);
  return reinterpret_cast<HBRUSH>(Default());
}
void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT item) {
  if (item && ReflectLastMsg(item->hwndItem)) return;
  Default();
}
void CWnd::OnContextMenu(CWnd*, CPoint) { Default(); }
void CWnd::OnParentNotify(UINT, LPARAM) { Default(); }
void CWnd::OnCancelMode() { Default(); }

// --- window helpers -------------------------------------------------------------------

BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int width, int height, UINT flags) {
  return ::SetWindowPos(m_hWnd, insertAfter ? insertAfter->m_hWnd : NULL, x, y, width, height, flags);
}

CWnd* CWnd::GetTopLevelParent() const { return FromHandle(vesk::win::TopLevelOf(m_hWnd)); }

namespace {
BOOL ModifyStyleBits(HWND hwnd, int index, DWORD remove, DWORD add, UINT flags) {
  DWORD style = static_cast<DWORD>(::GetWindowLongA(hwnd, index));
  // Bits are removed first and added second, so a bit named in both ends up set: 0110 without 0010
  // and with 1000 gives 1100.
  DWORD changed = (style & ~remove) | add;
  // FALSE means that the style already was as wanted; SetWindowPos is then skipped too, whatever
  // the flags.
  if (style == changed) return FALSE;
  ::SetWindowLongA(hwnd, index, static_cast<LONG>(changed));
  // The zeros for place and size are ignored because of the NOMOVE and NOSIZE flags; the call only
  // carries the caller's flags, such as SWP_FRAMECHANGED.
  if (flags)
    ::SetWindowPos(hwnd, NULL, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
  return TRUE;
}
}  // namespace

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT flags) { return ModifyStyleBits(m_hWnd, GWL_STYLE, remove, add, flags); }
BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT flags) {
  return ModifyStyleBits(m_hWnd, GWL_EXSTYLE, remove, add, flags);
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL deep) {
  for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    ::SendMessageA(child, message, wParam, lParam);
    // The child may have been destroyed by the message just sent, and FromHandle would then give a
    // null pointer. For a child without an object it makes a temporary, so the descent does not
    // stop there.
    if (deep && ::IsWindow(child)) FromHandle(child)->SendMessageToDescendants(message, wParam, lParam, TRUE);
  }
}
