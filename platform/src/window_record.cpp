// Window classes, window records, creation and destruction.
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "qt_app.h"
#include "window_core.h"
#include "window_internal.h"
#include "window_widgets.h"

namespace vesk::win {
namespace {

// Keeps the window classes, the map from handle to Window record and the records themselves, and
// builds creation, destruction, parent and owner links and per-window values on them.
// CreateWindowExA finds a class, fills a record, registers it to get a handle, makes the Qt
// widgets and then sends the creation messages. DestroyWindow sends the closing messages, erases
// the handles and parks the records in the graveyard. A window procedure may destroy its own
// window during a Send, so code here keeps the HWND across the call and looks the record up again
// with Find.
struct Registry {
  std::mutex lock;  // the handle map is also read by PostMessage from other threads
  std::unordered_map<uintptr_t, Window*> windows;
  // Values only go up, by 8 per window (0x20000, 0x20008, ...), so a stale handle fails in Find
  // instead of naming a newer window.
  uintptr_t next = 0x20000;
  std::vector<std::unique_ptr<WindowClass>> classes;
  // Keyed by class atom and read once per window, in CreateWindowExA; a class with no entry gets
  // no control widget.
  std::map<ATOM, WidgetFactory> factories;
  // An atom fits in 16 bits, which is how FindClass tells an atom passed in place of a name from a
  // real string pointer.
  ATOM nextAtom = 0xC000;
  std::vector<std::unique_ptr<Window>> graveyard;
  // True while a sweep timer is pending, so records buried before it fires share one timer.
  bool sweepQueued = false;
};

Registry& registry() {
  static Registry* r = new Registry;  // used until the very end of the process
  return *r;
}

std::string Folded(const char* name) {
  std::string s(name ? name : "");
  // The cast matters: tolower is undefined for negative values, which a plain char can hold for
  // bytes from 0x80 up.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

WindowHook g_createHook = nullptr;
WindowHook g_destroyHook = nullptr;

// Records of destroyed windows are freed once the current message is done,
// so that callers up the stack never hold freed records.
void Bury(Window* w) {
  Registry& r = registry();
  r.graveyard.emplace_back(w);
  // Without an application object no event loop would run the timer. The record then waits in the
  // graveyard, and a later sweep frees it with the rest.
  if (r.sweepQueued || !QCoreApplication::instance()) return;
  r.sweepQueued = true;
  QTimer::singleShot(0, [] {
    Registry& reg = registry();
    reg.graveyard.clear();
    reg.sweepQueued = false;
  });
}

// Stores the new handle in the record and the record in the map under one lock, so another thread
// cannot find a record whose hwnd is still unset.
HWND Register(Window* w) {
  Registry& r = registry();
  std::lock_guard<std::mutex> guard(r.lock);
  auto value = r.next;
  r.next += 8;
  w->hwnd = reinterpret_cast<HWND>(value);
  r.windows[value] = w;
  return w->hwnd;
}

// From here on Find returns null for the handle, although the record itself lives on until the
// sweep started by Bury.
void Unregister(HWND hwnd) {
  Registry& r = registry();
  std::lock_guard<std::mutex> guard(r.lock);
  r.windows.erase(reinterpret_cast<uintptr_t>(hwnd));
}

// Accepts a name, compared without regard to case, or an atom. The classes are held by unique_ptr,
// so the returned pointer survives growth of the vector and stays good until the class is
// unregistered; Window::cls relies on that.
const WindowClass* FindClass(LPCSTR name) {
  Registry& r = registry();
  if (!name) return nullptr;
  if (IS_INTRESOURCE(name)) {
    ATOM atom = static_cast<ATOM>(reinterpret_cast<uintptr_t>(name));
    for (auto& c : r.classes)
      if (c->atom == atom) return c.get();
    return nullptr;
  }
  std::string key = Folded(name);
  for (auto& c : r.classes)
    if (Folded(c->name.c_str()) == key) return c.get();
  return nullptr;
}

// Stores a copy of wc and returns its atom, or 0 when the name is empty, the procedure is null or
// the name is already taken in any letter case.
ATOM AddClass(const WindowClass& wc) {
  if (wc.name.empty() || !wc.proc || FindClass(wc.name.c_str())) {
    SetLastError(1410);  // ERROR_CLASS_ALREADY_EXISTS
    return 0;
  }
  Registry& r = registry();
  auto c = std::make_unique<WindowClass>(wc);
  c->atom = r.nextAtom++;
  ATOM atom = c->atom;
  r.classes.push_back(std::move(c));
  return atom;
}

// Does nothing for a window without a parent. It edits only the parent's kids list; w->parent
// keeps its value.
void DetachFromParent(Window* w) {
  if (Window* p = Find(w->parent)) p->kids.erase(std::remove(p->kids.begin(), p->kids.end(), w->hwnd), p->kids.end());
}

// Parent first, then children. Together with SendNcDestroyAndRelease, a window A with children B
// and C sees WM_DESTROY in the order A, B, C and then WM_NCDESTROY in the order B, C, A. The kids
// list is copied because handlers may change it during the loop.
void SendDestroy(HWND hwnd) {
  Send(hwnd, WM_DESTROY, 0, 0);
  if (Window* w = Find(hwnd))
    for (HWND child : std::vector<HWND>(w->kids)) SendDestroy(child);
}

// Children go first, and each one removes itself from this window's kids list on the way, so the
// loop must run over a copy.
void SendNcDestroyAndRelease(HWND hwnd) {
  if (Window* w = Find(hwnd))
    for (HWND child : std::vector<HWND>(w->kids)) SendNcDestroyAndRelease(child);
  Send(hwnd, WM_NCDESTROY, 0, 0);
  // The hook runs while the handle can still be found; the record is unregistered only below.
  if (g_destroyHook) g_destroyHook(hwnd);
  Window* w = Find(hwnd);
  if (!w) return;
  DetachFromParent(w);
  Unregister(hwnd);
  if (w->frame) {
    w->frame->hide();
    w->frame->Forget();
    if (w->clientWidget) w->clientWidget->Forget();
    // Deletion is left to the event loop, because this call may have come from an event handler of
    // this very widget.
    w->frame->deleteLater();
  }
  Bury(w);
}

// GetParent follows the owner of a popup as well as the parent of a child, so a popup owned by
// root counts as inside the tree. root itself counts too.
bool InTree(HWND root, HWND hwnd) {
  for (HWND h = hwnd; h; h = GetParent(h))
    if (h == root) return true;
  return false;
}

Qt::WindowFlags TopLevelFlags(DWORD style, DWORD exStyle, bool owned) {
  Qt::WindowFlags f = (exStyle & WS_EX_TOOLWINDOW) || owned ? Qt::Tool : Qt::Window;
  // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so both must be set: a window with
  // WS_BORDER alone stays frameless.
  if ((style & WS_CAPTION) != WS_CAPTION) f |= Qt::FramelessWindowHint;
  // The caption's buttons are the ones the styles ask for (a dialog has
  // neither minimise nor maximise).
  f |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  if (style & WS_SYSMENU) f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (style & WS_MINIMIZEBOX) f |= Qt::WindowMinimizeButtonHint;
  if (style & WS_MAXIMIZEBOX) f |= Qt::WindowMaximizeButtonHint;
  if (exStyle & WS_EX_TOPMOST) f |= Qt::WindowStaysOnTopHint;
  return f;
}

// Needs a registered record, since both widgets are built with w->hwnd, and for a child a living
// parent. The child's frame goes inside the parent's client widget, so Qt places it relative to
// the parent's client area.
void MakeWidgets(Window* w) {
  QWidget* qtParent = nullptr;
  Qt::WindowFlags flags = Qt::Widget;
  Window* owner = nullptr;
  if (w->IsChild()) {
    qtParent = Find(w->parent)->clientWidget;
  } else {
    owner = Find(w->owner);
    flags = TopLevelFlags(w->style, w->exStyle, owner != nullptr);
  }
  auto* frame = new FrameWidget(w->hwnd, qtParent, flags);
  w->frame = frame;
  w->clientWidget = new ClientWidget(w->hwnd, frame);
  if (!w->IsChild()) frame->setWindowTitle(vesk::qt::FromCp932(w->text.c_str()));
  if (owner) SetTransientOwner(frame, owner->frame);
  if (w->style & WS_DISABLED) frame->setEnabled(false);
}

}  // namespace

// Returns null for a null, unknown or already released handle. The mutex is not recursive, so this
// must not be called with the registry lock held.
Window* Find(HWND hwnd) {
  if (!hwnd) return nullptr;
  Registry& r = registry();
  std::lock_guard<std::mutex> guard(r.lock);
  auto it = r.windows.find(reinterpret_cast<uintptr_t>(hwnd));
  return it == r.windows.end() ? nullptr : it->second;
}

// Built on first use and refused by DestroyWindow. Its record has neither class nor widgets, so
// code that takes any window must allow for null cls and frame. The initialiser must not call
// Desktop again, directly or through GetSystemMetrics, because re-entering a static's
// initialisation is undefined.
Window* Desktop() {
  static Window* desktop = [] {
    vesk::qt::EnsureApp();
    auto* w = new Window;
    QRect g = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry()
                                               : QRect(0, 0, 1024, 768);
    // The right edge is left plus width because QRect::right() is one less: a screen 1920 wide at
    // 0 gives 1920 here, not 1919. RECT edges on the right and bottom are exclusive.
    w->rect = RECT{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
    w->client = RECT{0, 0, g.width(), g.height()};
    w->style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN;
    Register(w);
    return w;
  }();
  return desktop;
}

// Returns a copy, so a caller can loop over it while windows are created or destroyed.
std::vector<HWND> ChildrenOf(HWND parent) {
  Window* w = Find(parent);
  return w ? w->kids : std::vector<HWND>();
}

// The map has no order, so the matches are sorted by handle value, which is creation order because
// handles only go up. The lock is dropped before the result is used.
std::vector<HWND> OwnedBy(HWND owner) {
  std::vector<std::pair<uintptr_t, HWND>> found;
  Registry& r = registry();
  {
    std::lock_guard<std::mutex> guard(r.lock);
    for (auto& [value, w] : r.windows)
      if (w->owner == owner) found.emplace_back(value, w->hwnd);
  }
  std::sort(found.begin(), found.end());
  std::vector<HWND> out;
  for (auto& f : found) out.push_back(f.second);
  return out;
}

// Climbs parent links until it meets a window that is not a child. Null comes back when hwnd is
// dead or a parent in the chain is gone.
HWND TopLevelOf(HWND hwnd) {
  Window* w = Find(hwnd);
  while (w && w->IsChild()) w = Find(w->parent);
  return w ? w->hwnd : nullptr;
}

// Calls the dispatcher directly and waits for the result. A dead handle gives 0, which a caller
// cannot tell from a procedure that answered 0.
LRESULT Send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window* w = Find(hwnd);
  return w ? Dispatch(w, msg, wParam, lParam) : 0;
}

// There is one slot for each hook; a new one replaces the last and null turns it off. The create
// hook runs once the widgets exist but before the first message is sent.
void SetCreateHook(WindowHook hook) { g_createHook = hook; }
void SetDestroyHook(WindowHook hook) { g_destroyHook = hook; }

// Registers as usual, then ties the factory to the new atom. The factory is consulted only at
// creation, so this must finish before the first window of the class is made.
ATOM RegisterBuiltinClass(const WNDCLASSA& wc, WidgetFactory factory) {
  ATOM atom = RegisterClassA(&wc);
  if (!atom) return 0;
  registry().factories[atom] = std::move(factory);
  for (auto& c : registry().classes)
    if (c->atom == atom) c->builtin = true;
  return atom;
}

}  // namespace vesk::win

using namespace vesk::win;

ATOM RegisterClassA(const WNDCLASSA* wc) {
  if (!wc || !wc->lpszClassName || IS_INTRESOURCE(wc->lpszClassName)) return 0;
  WindowClass c;
  c.name = wc->lpszClassName;
  c.style = wc->style;
  c.proc = wc->lpfnWndProc;
  c.clsExtra = wc->cbClsExtra;
  // CreateWindowExA casts this to size_t to size the extra bytes, where a negative count would
  // become a huge one.
  c.wndExtra = std::max(0, wc->cbWndExtra);
  c.instance = wc->hInstance;
  c.icon = wc->hIcon;
  c.cursor = wc->hCursor;
  c.background = wc->hbrBackground;
  // A menu given as an integer resource is not a string pointer and must not be read as one;
  // menuName then stays empty.
  if (wc->lpszMenuName && !IS_INTRESOURCE(wc->lpszMenuName)) c.menuName = wc->lpszMenuName;
  return AddClass(c);
}

// Checks cbSize, then passes the shared fields on in WNDCLASSA order. The small icon is dropped,
// as WNDCLASSA has no field for it.
ATOM RegisterClassExA(const WNDCLASSEXA* wc) {
  if (!wc || wc->cbSize != sizeof(WNDCLASSEXA)) return 0;
  WNDCLASSA plain{wc->style,     wc->lpfnWndProc, wc->cbClsExtra,    wc->cbWndExtra,   wc->hInstance,
                  wc->hIcon,     wc->hCursor,     wc->hbrBackground, wc->lpszMenuName, wc->lpszClassName};
  return RegisterClassA(&plain);
}

// The instance is ignored: classes are looked up by name or atom alone across the whole process.
BOOL UnregisterClassA(LPCSTR className, HINSTANCE) {
  const WindowClass* c = FindClass(className);
  if (!c) return FALSE;
  // A class with windows still alive stays.
  auto& windows = registry().windows;
  for (auto& [value, w] : windows)
    if (w->cls == c) return FALSE;
  auto& classes = registry().classes;
  classes.erase(std::remove_if(classes.begin(), classes.end(), [c](auto& p) { return p.get() == c; }), classes.end());
  return TRUE;
}

// lpszClassName points into the class record, so it is good only until the class is unregistered.
BOOL GetClassInfoA(HINSTANCE, LPCSTR className, LPWNDCLASSA wc) {
  const WindowClass* c = FindClass(className);
  if (!c || !wc) return FALSE;
  *wc = WNDCLASSA{c->style,  c->proc,   c->clsExtra,   c->wndExtra, c->instance,
                  c->icon,   c->cursor, c->background, nullptr,     c->name.c_str()};
  return TRUE;
}

int GetClassNameA(HWND hwnd, LPSTR buffer, int size) {
  Window* w = Find(hwnd);
  if (!w || !w->cls || !buffer || size <= 0) return 0;
  // Cuts the name to leave room for the terminator: \"Button\" into a buffer of 5 gives n = min(4,
  // 6) = 4, so \"Butt\" is stored and 4 returned.
  int n = std::min<int>(size - 1, static_cast<int>(w->cls->name.size()));
  std::memcpy(buffer, w->cls->name.data(), static_cast<size_t>(n));
  buffer[n] = '\0';
  return n;
}

// Messages go out in a fixed order: WM_GETMINMAXINFO (top-level only), WM_NCCREATE, WM_NCCALCSIZE,
// WM_CREATE, WM_SIZE, WM_MOVE, WM_PARENTNOTIFY to the parent of a child, and last the showing. If
// a handler destroys the window on the way, the lookup that follows notices and null is returned.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menuOrId, HINSTANCE instance, LPVOID param) {
  vesk::qt::EnsureApp();
  const WindowClass* cls = FindClass(className);
  if (!cls) {
    SetLastError(1407);  // ERROR_CANNOT_FIND_WND_CLASS
    return nullptr;
  }
  bool child = (style & WS_CHILD) != 0;
  // Null and the desktop both mean no parent here. That is fine for a top-level window, which then
  // has no owner, but a child is refused without a real parent.
  Window* parentRec = parent && parent != GetDesktopWindow() ? Find(parent) : nullptr;
  if ((parent && parent != GetDesktopWindow() && !parentRec) || (child && !parentRec)) {
    SetLastError(1400);  // ERROR_INVALID_WINDOW_HANDLE
    return nullptr;
  }
  // An overlapped window always has a caption.
  if (!child && !(style & WS_POPUP)) style |= WS_CAPTION | WS_CLIPSIBLINGS;
  auto* w = new Window;
  w->cls = cls;
  w->proc = cls->proc;
  // WS_VISIBLE is held back until ShowWindow at the end, so the creation handlers run on a hidden
  // window. The local style keeps the bit for that last test and for CREATESTRUCTA.
  w->style = style & ~WS_VISIBLE;
  w->exStyle = exStyle;
  w->instance = instance;
  w->extra.assign(static_cast<size_t>(cls->wndExtra), 0);
  if (windowName) w->text = windowName;
  if (child) {
    w->parent = parent;
    w->id = reinterpret_cast<UINT_PTR>(menuOrId);
  } else {
    // An owner is always top-level: when a button is passed as parent, the window containing it
    // becomes the owner.
    w->owner = parentRec ? TopLevelOf(parent) : nullptr;
  }
  // A default x replaces y as well, whatever y was given.
  if (x == CW_USEDEFAULT) x = y = child ? 0 : 26;
  // A default width decides the height too. A 1920 x 1080 screen gives 1440 x 810; on 800 x 600
  // the quarters come to 600 x 450 and the minimum of 640 x 480 applies.
  if (width == CW_USEDEFAULT) {
    // As Windows does, a default top-level window takes about three quarters
    // of the screen, never less than 640 x 480.
    width = child ? 0 : std::max(640, GetSystemMetrics(SM_CXSCREEN) * 3 / 4);
    height = child ? 0 : std::max(480, GetSystemMetrics(SM_CYSCREEN) * 3 / 4);
  }
  w->rect = RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
  for (auto& bar : w->bars) bar = ScrollBarState();
  // Must come before MakeWidgets, the factory and the hook, which all need the handle.
  HWND hwnd = vesk::win::Register(w);
  if (child) parentRec->kids.push_back(hwnd);
  MakeWidgets(w);
  // A child made without WS_VISIBLE stays hidden when its parent is shown
  // later (Qt would show every child not hidden on purpose with it).
  if (child) w->frame->hide();
  if (auto it = registry().factories.find(cls->atom); it != registry().factories.end()) {
    if (QWidget* control = it->second(w)) SetControlWidget(w, control);
  }
  if (g_createHook) g_createHook(hwnd);

  if (!child) {
    MINMAXINFO info{};
    DefaultMinMaxInfo(&info);
    Send(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  }
  // The structure lists height before width and y before x. The values are the resolved ones,
  // after defaults and added style bits.
  CREATESTRUCTA cs{param, instance, menuOrId, parent, height, width, y, x, static_cast<LONG>(style), windowName,
                   className, exStyle};
  // A zero answer cancels the creation. If the handler has already destroyed the window, Send or
  // the procedure may also yield 0, and DestroyWindow then just returns FALSE on the dead handle.
  if (!Send(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  if (!(w = Find(hwnd))) return nullptr;
  // Goes out as the whole window rectangle in the coordinates of w->rect, and the procedure
  // shrinks it to the client area.
  RECT client = w->rect;
  Send(hwnd, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&client));
  if (!(w = Find(hwnd))) return nullptr;
  // Makes the client area relative to the window's corner: a window at (100, 50, 500, 350)
  // answered with (104, 73, 496, 346) stores (4, 23, 396, 296).
  w->client = RECT{client.left - w->rect.left, client.top - w->rect.top, client.right - w->rect.left,
                   client.bottom - w->rect.top};
  ApplyGeometry(w);
  // Only -1 cancels here, unlike WM_NCCREATE, where 0 does.
  if (Send(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  if (!(w = Find(hwnd))) return nullptr;
  Send(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(w->ClientWidth(), w->ClientHeight()));
  if (!(w = Find(hwnd))) return nullptr;
  POINT origin = ClientOriginInParent(w);
  Send(hwnd, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
  if (child && !(exStyle & WS_EX_NOPARENTNOTIFY))
    Send(parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, w->id), reinterpret_cast<LPARAM>(hwnd));
  if (IsWindow(hwnd) && (style & WS_VISIBLE)) ShowWindow(hwnd, (style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : SW_SHOW);
  return IsWindow(hwnd) ? hwnd : nullptr;
}

// Destroys owned windows first, then hides the window, tells the parent, gives up capture, focus
// and activation, and finally runs the two message passes over the tree. The destroying flag makes
// a nested call from a handler return FALSE instead of starting over.
BOOL DestroyWindow(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w || w == Desktop() || w->destroying) return FALSE;
  w->destroying = true;
  for (HWND owned : OwnedBy(hwnd)) DestroyWindow(owned);
  // The style bit is tested too, so a window marked visible is hidden even if IsWindowVisible says
  // no.
  if (IsWindowVisible(hwnd) || (Find(hwnd) && (Find(hwnd)->style & WS_VISIBLE)))
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // A handler run by the steps above may have finished the job already, which counts as success.
  if (!(w = Find(hwnd))) return TRUE;
  if (w->IsChild() && !(w->exStyle & WS_EX_NOPARENTNOTIFY))
    Send(w->parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_DESTROY, w->id), reinterpret_cast<LPARAM>(hwnd));
  if (g_capture && InTree(hwnd, g_capture)) ReleaseCapture();
  if (g_focus && InTree(hwnd, g_focus)) {
    HWND old = g_focus;
    // Cleared before the message, so the handler of WM_KILLFOCUS already finds no focused window.
    g_focus = nullptr;
    Send(old, WM_KILLFOCUS, 0, 0);
  }
  if (g_active == hwnd) g_active = nullptr;
  SendDestroy(hwnd);
  SendNcDestroyAndRelease(hwnd);
  return TRUE;
}

BOOL IsWindow(HWND hwnd) { return Find(hwnd) != nullptr; }

// True for descendants at any depth, but not for the window itself. The climb stops at the first
// top-level window, so owner links do not count, unlike in InTree.
BOOL IsChild(HWND parent, HWND hwnd) {
  Window* w = Find(hwnd);
  while (w && w->IsChild()) {
    if (w->parent == parent) return TRUE;
    w = Find(w->parent);
  }
  return FALSE;
}

// An owned window without WS_POPUP reports null here; GetWindow with GW_OWNER still gives its
// owner.
HWND GetParent(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w) return nullptr;
  if (w->IsChild()) return w->parent;
  return (w->style & WS_POPUP) ? w->owner : nullptr;
}

// Works only on child windows and refuses a new parent that is the window itself or one of its
// descendants, which would close a loop in the tree. Null means failure.
HWND SetParent(HWND hwnd, HWND newParent) {
  Window* w = Find(hwnd);
  Window* p = Find(newParent);
  if (!w || !p || !w->IsChild() || w == p || IsChild(hwnd, newParent)) return nullptr;
  HWND old = w->parent;
  DetachFromParent(w);
  w->parent = newParent;
  p->kids.push_back(hwnd);
  // Read before the move, because QWidget::setParent hides the widget and it must be shown again
  // afterwards.
  bool visible = w->frame && !w->frame->isHidden();
  if (w->frame) {
    w->frame->setParent(p->clientWidget);
    ApplyGeometry(w);
    if (visible) w->frame->show();
  }
  return old;
}

// Sibling order is the order in which children were attached. With kids A, B, C, the next of B is
// C, the previous is A, and the next of C is null. A top-level window has no parent record, so
// sibling queries on it give null.
HWND GetWindow(HWND hwnd, UINT command) {
  Window* w = Find(hwnd);
  if (!w) return nullptr;
  if (command == GW_CHILD) return w->kids.empty() ? nullptr : w->kids.front();
  if (command == GW_OWNER) return w->IsChild() ? nullptr : w->owner;
  Window* p = Find(w->parent);
  if (!p) return nullptr;
  const auto& sib = p->kids;
  auto it = std::find(sib.begin(), sib.end(), hwnd);
  switch (command) {
    case GW_HWNDFIRST: return sib.front();
    case GW_HWNDLAST: return sib.back();
    case GW_HWNDNEXT: return it + 1 < sib.end() ? *(it + 1) : nullptr;
    case GW_HWNDPREV: return it > sib.begin() ? *(it - 1) : nullptr;
    default: return nullptr;
  }
}

HWND GetDesktopWindow() { return Desktop()->hwnd; }

int GetDlgCtrlID(HWND hwnd) {
  Window* w = Find(hwnd);
  return w && w->IsChild() ? static_cast<int>(w->id) : 0;
}

// Looks at direct children only and returns the first attached one when ids repeat. The id is cut
// to int for the comparison, so a control with id -1 is found.
HWND GetDlgItem(HWND parent, int id) {
  Window* p = Find(parent);
  if (!p) return nullptr;
  for (HWND child : p->kids)
    if (Window* c = Find(child); c && static_cast<int>(c->id) == id) return child;
  return nullptr;
}

namespace {

// index is a byte offset and the whole value must fit: with 8 extra bytes, a 4-byte read works at
// 4 (4 + 4 = 8) but gives 0 at 5. memcpy is used because the offset need not be aligned.
LONG_PTR ReadExtra(Window* w, int index, size_t size) {
  if (index < 0 || static_cast<size_t>(index) + size > w->extra.size()) return 0;
  LONG_PTR v = 0;
  if (size == sizeof(LONG)) {
    LONG l;
    std::memcpy(&l, w->extra.data() + index, sizeof l);
    // Widening through LONG keeps the sign, so a stored -1 reads back as -1.
    v = l;
  } else {
    std::memcpy(&v, w->extra.data() + index, sizeof v);
  }
  return v;
}

// Returns the previous value. Out of range nothing is written and 0 comes back.
LONG_PTR WriteExtra(Window* w, int index, size_t size, LONG_PTR value) {
  if (index < 0 || static_cast<size_t>(index) + size > w->extra.size()) return 0;
  LONG_PTR old = ReadExtra(w, index, size);
  if (size == sizeof(LONG)) {
    LONG l = static_cast<LONG>(value);
    std::memcpy(w->extra.data() + index, &l, sizeof l);
  } else {
    std::memcpy(w->extra.data() + index, &value, sizeof value);
  }
  return old;
}

// The named indices are negative constants; any other index is an offset into the extra bytes, and
// only there does extraSize matter. Styles pass through LONG, so one with the top bit set, such as
// WS_POPUP, reads as negative.
LONG_PTR GetLong(HWND hwnd, int index, size_t extraSize) {
  Window* w = Find(hwnd);
  if (!w) return 0;
  switch (index) {
    case GWL_STYLE: return static_cast<LONG>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG>(w->exStyle);
    case GWLP_ID: return static_cast<LONG_PTR>(w->id);
    case GWLP_USERDATA: return w->userData;
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>(w->IsChild() ? w->parent : w->owner);
    default: return ReadExtra(w, index, extraSize);
  }
}

// The handler of WM_STYLECHANGING may edit ss.styleNew, so the value stored is read back from ss
// and not taken from the argument. The caller must pass a live handle.
void ChangeStyle(HWND hwnd, int index, DWORD value) {
  Window* w = Find(hwnd);
  STYLESTRUCT ss{index == GWL_STYLE ? w->style : w->exStyle, value};
  Send(hwnd, WM_STYLECHANGING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
  if (!(w = Find(hwnd))) return;
  DWORD old = index == GWL_STYLE ? w->style : w->exStyle;
  (index == GWL_STYLE ? w->style : w->exStyle) = ss.styleNew;
  // The XOR is nonzero only if WS_DISABLED flipped, so other style changes leave the widget's
  // enabled state alone.
  if (index == GWL_STYLE && ((old ^ ss.styleNew) & WS_DISABLED) && w->frame)
    w->frame->setEnabled(!(ss.styleNew & WS_DISABLED));
  ss.styleOld = old;
  Send(hwnd, WM_STYLECHANGED, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
}

LONG_PTR SetLong(HWND hwnd, int index, LONG_PTR value, size_t extraSize) {
  Window* w = Find(hwnd);
  if (!w) return 0;
  LONG_PTR old = GetLong(hwnd, index, extraSize);
  switch (index) {
    case GWL_STYLE:
    // The handlers run by this call may destroy the window, so w is not used after it.
    case GWL_EXSTYLE: ChangeStyle(hwnd, index, static_cast<DWORD>(value)); break;
    case GWLP_ID: w->id = static_cast<UINT_PTR>(value); break;
    case GWLP_USERDATA: w->userData = value; break;
    case GWLP_WNDPROC: w->proc = reinterpret_cast<WNDPROC>(value); break;
    case GWLP_HINSTANCE: w->instance = reinterpret_cast<HINSTANCE>(value); break;
    case GWLP_HWNDPARENT:
      // For a child this index changes nothing; SetParent is the way to move one.
      if (!w->IsChild()) {
        w->owner = reinterpret_cast<HWND>(value);
        Window* owner = Find(w->owner);
        SetTransientOwner(w->frame, owner ? owner->frame.data() : nullptr);
      }
      break;
    default: return WriteExtra(w, index, extraSize, value);
  }
  return old;
}

}  // namespace

// The LONG forms read and write 4 extra bytes and cut named values to 32 bits, so pointers need
// the Ptr forms where they are wider.
LONG GetWindowLongA(HWND hwnd, int index) { return static_cast<LONG>(GetLong(hwnd, index, sizeof(LONG))); }
LONG SetWindowLongA(HWND hwnd, int index, LONG value) {
  return static_cast<LONG>(SetLong(hwnd, index, value, sizeof(LONG)));
}
LONG_PTR GetWindowLongPtrA(HWND hwnd, int index) { return GetLong(hwnd, index, sizeof(LONG_PTR)); }
LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value) {
  return SetLong(hwnd, index, value, sizeof(LONG_PTR));
}

BOOL SetWindowTextA(HWND hwnd, LPCSTR text) {
  if (!IsWindow(hwnd)) return FALSE;
  return Send(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) != 0;
}

int GetWindowTextA(HWND hwnd, LPSTR buffer, int size) {
  if (!buffer || size <= 0) return 0;
  // Emptied first, so the caller gets a valid empty string even if the window is dead or its
  // procedure writes nothing.
  buffer[0] = '\0';
  return static_cast<int>(Send(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthA(HWND hwnd) { return static_cast<int>(Send(hwnd, WM_GETTEXTLENGTH, 0, 0)); }
