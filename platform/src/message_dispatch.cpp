// Sending, posting and default processing of window messages.
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QThread>
#include <algorithm>
#include <cstring>

#include "gdi_objects.h"
#include "qt_app.h"
#include "window_core.h"
#include "window_internal.h"
#include "window_nonclient.h"

namespace vesk::win {
namespace {

MessageFilter g_filter = nullptr;
// The Qt event behind the message being delivered on this thread; null for posted messages outside
// such a delivery.
thread_local const QEvent* t_qtEvent = nullptr;
// Set by LetQtHandle and read by DeliverFromQt once the window procedure is done.
thread_local bool t_letQt = false;

// The posted-message queue rides on Qt's event queue.
class PostedMessage : public QEvent {
 public:
  explicit PostedMessage(const MSG& m) : QEvent(Type()), msg(m) {}
  static QEvent::Type Type() {
    // Registered once, on first use, so every posted message shares one event type.
    static const int type = QEvent::registerEventType();
    return static_cast<QEvent::Type>(type);
  }
  MSG msg;
};

class Poster : public QObject {
 public:
  bool event(QEvent* e) override {
    if (e->type() != PostedMessage::Type()) return QObject::event(e);
    MSG msg = static_cast<PostedMessage*>(e)->msg;
    // A message whose window was destroyed after the post is dropped. One without a window still
    // goes on, so the filter can see it.
    if (!msg.hwnd || IsWindow(msg.hwnd)) DeliverQueued(msg);
    return true;
  }
};

Poster* poster() {
  static Poster* p = [] {
    vesk::qt::EnsureApp();
    auto* object = new Poster;
    // The first caller may be on any thread; Qt runs an object's events on the thread it belongs
    // to, so it is moved to the application's.
    object->moveToThread(QCoreApplication::instance()->thread());
    return object;
  }();
  return p;
}

struct KeyStates {
  BYTE down[256] = {};
  BYTE toggled[256] = {};
};
KeyStates& keys() {
  static KeyStates k;
  return k;
}

bool IsEditOrList(UINT msg) { return msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX; }

// The part of the window rectangle a screen point falls in.
LRESULT HitTest(Window* w, int sx, int sy) {
  RECT wr;
  GetWindowRect(w->hwnd, &wr);
  // The right and bottom edges are outside: a window from 0 to 100 ends at 99.
  if (sx < wr.left || sy < wr.top || sx >= wr.right || sy >= wr.bottom) return HTNOWHERE;
  QPoint origin = ClientOrigin(w);
  int cx = sx - origin.x(), cy = sy - origin.y();
  if (cx >= 0 && cy >= 0 && cx < w->ClientWidth() && cy < w->ClientHeight()) return HTCLIENT;
  // The scroll bars lie just past the client area, in the strip to its right and the one below it.
  // The corner where the strips meet is neither.
  if ((w->style & WS_VSCROLL) && cx >= w->ClientWidth() && cy >= 0 && cy < w->ClientHeight()) return HTVSCROLL;
  if ((w->style & WS_HSCROLL) && cy >= w->ClientHeight() && cx >= 0 && cx < w->ClientWidth()) return HTHSCROLL;
  if (int caption = CaptionHitTest(w, QPoint(sx - wr.left, sy - wr.top))) return caption;
  if (int edge = SizingHitTest(w, QPoint(sx - wr.left, sy - wr.top))) return edge;
  // WS_CAPTION is two bits, one of them shared with WS_BORDER, so both must be compared.
  if ((w->style & WS_CAPTION) == WS_CAPTION && cy < 0 && sy >= wr.top + GetSystemMetrics(SM_CYFRAME)) return HTCAPTION;
  return HTBORDER;
}

// Text copied into a buffer without cutting a two-byte character in half.
int CopyText(const std::string& text, char* buffer, size_t size) {
  if (!buffer || size == 0) return 0;
  // One byte is kept for the NUL. With a buffer of 4 and two two-byte characters n is 3: the first
  // fits, the second would end at 4, so 2 bytes are copied.
  size_t n = std::min(size - 1, text.size());
  size_t end = 0;
  while (end < n) {
    unsigned char c = static_cast<unsigned char>(text[end]);
    // These ranges are the lead bytes of code page 932.
    size_t len = ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) ? 2 : 1;
    if (end + len > n) break;
    end += len;
  }
  std::memcpy(buffer, text.data(), end);
  buffer[end] = '\0';
  return static_cast<int>(end);
}

}  // namespace

// The procedure may destroy the window, so w is not touched after the call.
LRESULT Dispatch(Window* w, UINT msg, WPARAM wParam, LPARAM lParam) {
  WNDPROC proc = w->proc;
  HWND hwnd = w->hwnd;
  return proc ? proc(hwnd, msg, wParam, lParam) : DefaultProcessing(w, msg, wParam, lParam);
}

MessageFilter SetMessageFilter(MessageFilter filter) {
  MessageFilter old = g_filter;
  g_filter = filter;
  return old;
}

namespace {
thread_local bool t_dispatchedInFilter = false;

void DispatchToWindow(const MSG& msg) {
  if (Window* w = Find(msg.hwnd)) Dispatch(w, msg.message, msg.wParam, msg.lParam);
}
}  // namespace

// For a filter that delivers the message itself: the flag tells DeliverQueued that the window has
// had it.
void DispatchFromFilter(const MSG& msg) {
  DispatchToWindow(msg);
  t_dispatchedInFilter = true;
}

// Returns true only when the filter took the message without dispatching it; false means that it
// went on to its window.
bool DeliverQueued(MSG& msg) {
  if (!msg.time) msg.time = GetTickCount();
  // A position of 0, 0 stands for not set, as PostMessageA leaves it from other threads.
  if (!msg.pt.x && !msg.pt.y) msg.pt = g_messagePos;
  if (g_filter) {
    // The filter can run a nested delivery, so the outer call's flag is kept and put back.
    const bool saved = t_dispatchedInFilter;
    t_dispatchedInFilter = false;
    const bool took = g_filter(&msg);
    const bool dispatched = t_dispatchedInFilter;
    t_dispatchedInFilter = saved;
    if (took) return !dispatched;
  }
  DispatchToWindow(msg);
  return false;
}

void LetQtHandle() { t_letQt = true; }
const QEvent* CurrentQtEvent() { return t_qtEvent; }

thread_local bool g_forwardingMouse = false;

// Gives a nested message loop a clean input state and restores the old one on destruction. It must
// live around the whole loop, on one thread, and nested ones must end in reverse order.
NestedInputState::NestedInputState()
    : event_(t_qtEvent), letQt_(t_letQt), translated_(KeyDelivery::translated), forwarding_(g_forwardingMouse) {
  t_qtEvent = nullptr;
  t_letQt = false;
  KeyDelivery::translated = false;
  g_forwardingMouse = false;
  // Windows cancels a capture when its window loses the activation to the
  // dialog; a capture left set would take every click of the dialog.
  if (g_capture && IsWindow(g_capture)) {
    // Copied first, so that WM_CANCELMODE still has its target after the release.
    HWND capture = g_capture;
    ReleaseCapture();
    Send(capture, WM_CANCELMODE, 0, 0);
  }
}

// The capture released at the start is not taken again.
NestedInputState::~NestedInputState() {
  t_qtEvent = event_;
  t_letQt = letQt_;
  KeyDelivery::translated = translated_;
  g_forwardingMouse = forwarding_;
}

// Runs a message made from a Qt event; TRUE when Qt's own handling of the
// event must still run.
bool DeliverFromQt(MSG& msg, const QEvent* event, bool* filtered) {
  // A window procedure can cause further Qt events, so the outer event and flag are saved and put
  // back.
  const QEvent* savedEvent = t_qtEvent;
  bool savedLet = t_letQt;
  t_qtEvent = event;
  t_letQt = false;
  bool eaten = DeliverQueued(msg);
  if (filtered) *filtered = eaten;
  // Qt goes on only if the window procedure asked for it and the filter did not eat the message.
  bool let = !eaten && t_letQt;
  t_qtEvent = savedEvent;
  t_letQt = savedLet;
  return let;
}

void SetKeyDown(int vk, bool down) {
  if (vk <= 0 || vk > 255) return;
  KeyStates& k = keys();
  // Only a fresh press flips the toggle: down, down (a repeat), up, down flips it twice, back to
  // 0.
  if (down && !k.down[vk]) k.toggled[vk] ^= 1;
  k.down[vk] = down;
}

// Mouse buttons come from the same table as keys, so SetKeyDown must have recorded them for the
// flags to be right.
UINT MouseKeyFlags() {
  KeyStates& k = keys();
  UINT flags = 0;
  if (k.down[VK_LBUTTON]) flags |= MK_LBUTTON;
  if (k.down[VK_RBUTTON]) flags |= MK_RBUTTON;
  if (k.down[VK_MBUTTON]) flags |= MK_MBUTTON;
  if (k.down[VK_SHIFT]) flags |= MK_SHIFT;
  if (k.down[VK_CONTROL]) flags |= MK_CONTROL;
  return flags;
}

LRESULT DefaultProcessing(Window* w, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND hwnd = w->hwnd;
  if (IsCtlColorMessage(msg)) {
    HDC hdc = reinterpret_cast<HDC>(wParam);
    int back = IsEditOrList(msg) ? COLOR_WINDOW : COLOR_BTNFACE;
    SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
    // The text background has the colour of the brush returned, so the text does not stand out in
    // a box.
    SetBkColor(hdc, GetSysColor(back));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(back));
  }
  // The non-client code goes first; what it handles does not reach the switch.
  if (LRESULT result = 0; NonClientDefault(w, msg, wParam, lParam, &result)) return result;
  switch (msg) {
    case WM_NCCREATE: return TRUE;
    // Turns the window rectangle into the client rectangle in place; insets larger than the window
    // give a zero size, not a negative one.
    case WM_NCCALCSIZE: {
      RECT* r = reinterpret_cast<RECT*>(lParam);  // rgrc[0] leads NCCALCSIZE_PARAMS too
      RECT in = NonClientInsets(w, true);
      r->left += in.left, r->top += in.top, r->right -= in.right, r->bottom -= in.bottom;
      if (r->right < r->left) r->right = r->left;
      if (r->bottom < r->top) r->bottom = r->top;
      return 0;
    }
    case WM_NCHITTEST: return HitTest(w, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    case WM_SETTEXT: {
      w->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
      if (w->frame) {
        if (!w->IsChild()) w->frame->setWindowTitle(vesk::qt::FromCp932(w->text.c_str()));
        else w->frame->update();
      }
      return TRUE;
    }
    case WM_GETTEXT: return CopyText(w->text, reinterpret_cast<char*>(lParam), wParam);
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->text.size());
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: {
      // 0 tells the sender that the background was not erased.
      if (!w->cls || !w->cls->background) return 0;
      RECT r;
      GetClientRect(hwnd, &r);
      FillRect(reinterpret_cast<HDC>(wParam), &r, w->cls->background);
      return 1;
    }
    case WM_SETCURSOR: {
      // The parent is asked first, and a TRUE from it ends the search before this window's class
      // cursor is tried.
      if (w->IsChild() && Send(w->parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
      if (LOWORD(lParam) == HTCLIENT) {
        if (!w->cls || !w->cls->cursor) return FALSE;
        SetCursor(w->cls->cursor);
        return TRUE;
      }
      // HTERROR is negative, while LOWORD gives an unsigned value, hence the cast to short.
      if (static_cast<short>(LOWORD(lParam)) == HTERROR) return FALSE;
      SetCursor(LoadCursorA(nullptr, IDC_ARROW));
      return TRUE;
    }
    case WM_MOUSEACTIVATE:
      if (w->IsChild()) {
        LRESULT r = Send(w->parent, WM_MOUSEACTIVATE, wParam, lParam);
        if (r) return r;
      }
      return MA_ACTIVATE;
    case WM_MOUSEWHEEL:
    case WM_CONTEXTMENU:
      return w->IsChild() ? Send(w->parent, msg, wParam, lParam) : 0;
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_WINDOWPOSCHANGED: {
      const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
      // Each of the two bits tested here holds back one message, first WM_MOVE and then WM_SIZE.
      if (!(pos->flags & 0x1000)) {
        POINT o = ClientOriginInParent(w);
        Send(hwnd, WM_MOVE, 0, MAKELPARAM(o.x, o.y));
      }
      // The WM_MOVE handler may have destroyed the window, so it is looked up again before its
      // size is read.
      if (!(pos->flags & 0x0800) && (w = Find(hwnd)))
        Send(hwnd, WM_SIZE,
             (w->style & WS_MINIMIZE) ? SIZE_MINIMIZED
             : (w->maximized || (w->style & WS_MAXIMIZE)) ? SIZE_MAXIMIZED
                                                          : SIZE_RESTORED,
             MAKELPARAM(w->ClientWidth(), w->ClientHeight()));
      return 0;
    }
    case WM_ACTIVATE:
      // Focus stays where it is if this window or a child already has it, and a minimized window
      // (high word set) does not take it.
      if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam) && !(g_focus && (g_focus == hwnd || IsChild(hwnd, g_focus))))
        SetFocus(hwnd);
      return 0;
    case WM_CANCELMODE:
      if (g_capture == hwnd) ReleaseCapture();
      return 0;
    default: return 0;
  }
}

}  // namespace vesk::win

using namespace vesk::win;

LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window* w = Find(hwnd);
  return w ? DefaultProcessing(w, msg, wParam, lParam) : 0;
}

LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}

LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!vesk::qt::OnUiThread()) {
    LRESULT result = 0;
    // Blocks until the user-interface thread has run the call, which is why the lambda may hold
    // references to locals. That thread must not be waiting for the caller, or neither goes on.
    QMetaObject::invokeMethod(
        poster(), [&] { result = Send(hwnd, msg, wParam, lParam); }, Qt::BlockingQueuedConnection);
    return result;
  }
  return Send(hwnd, msg, wParam, lParam);
}

BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (hwnd && !IsWindow(hwnd)) return FALSE;
  // The cursor position is the user-interface thread's; a message posted
  // from another thread takes it when it is delivered (DeliverQueued).
  const POINT pt = vesk::qt::OnUiThread() ? g_cursorPos : POINT{0, 0};
  MSG m{hwnd, msg, wParam, lParam, GetTickCount(), pt};
  // Qt owns the event from here and deletes it after delivery.
  QCoreApplication::postEvent(poster(), new PostedMessage(m));
  return TRUE;
}

BOOL SendNotifyMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!IsWindow(hwnd)) return FALSE;
  // Off the user-interface thread this does not wait: TRUE means posted, not handled.
  if (!vesk::qt::OnUiThread()) return PostMessageA(hwnd, msg, wParam, lParam);
  Send(hwnd, msg, wParam, lParam);
  return TRUE;
}

DWORD GetMessagePos() { return static_cast<DWORD>(MAKELONG(g_messagePos.x, g_messagePos.y)); }

SHORT GetKeyState(int vk) {
  if (vk <= 0 || vk > 255) return 0;
  auto& k = vesk::win::keys();
  // The high bit says down and the low bit toggled, so a key that is both gives 0x8001, negative
  // as a SHORT.
  return static_cast<SHORT>((k.down[vk] ? 0x8000 : 0) | k.toggled[vk]);
}

SHORT GetAsyncKeyState(int vk) {
  if (vk <= 0 || vk > 255) return 0;
  // Reports the down bit alone, without the toggle.
  return static_cast<SHORT>(vesk::win::keys().down[vk] ? 0x8000 : 0);
}

void VeskPumpMessages() {
  vesk::qt::EnsureApp();
  // Posted messages may post more; run until the queue is quiet.
  for (int round = 0; round < 8; ++round) {
    // Eight rounds at most, so handlers that post without end cannot keep the caller here.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
  // Objects given to deleteLater can otherwise wait for an outer event loop; this deletes them
  // before returning.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
