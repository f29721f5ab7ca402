// The Qt widgets of a window and the translation of Qt input into messages.
#include "window_widgets.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWheelEvent>
#include <QWindow>

#include "qt_app.h"
#include "window_core.h"
#include "window_input.h"
#include "window_internal.h"
#include "window_nonclient.h"

namespace vesk::win {

// Turns Qt events on a window's widgets into window messages and paints the frame around the
// client area. Client and control input passes through TranslateInput to a mouse, wheel, key or
// focus handler, which updates the shared cursor, key or focus state before it sends anything.
// Most messages leave through DeliverFromQt, whose true result leaves the event to Qt, so the
// handlers return the opposite: true for consumed. The frame widget reports moves, closing and
// activation on its own path. A message handler may destroy its window, so handles are checked
// again between messages.
bool DeliverFromQt(MSG& msg, const QEvent* event, bool* filtered = nullptr);

namespace {

QColor Sys(int index) { return vesk::qt::FromColorRef(GetSysColor(index)); }

// Two-colour frame lines of the classic look, one pixel wide.
void Edge(QPainter& p, QRect r, const QColor& topLeft, const QColor& bottomRight) {
  // The top and left lines stop one pixel short, which gives the top right and bottom left corner
  // pixels to the bottomRight colour.
  p.fillRect(QRect(r.left(), r.top(), r.width() - 1, 1), topLeft);
  p.fillRect(QRect(r.left(), r.top(), 1, r.height() - 1), topLeft);
  p.fillRect(QRect(r.right(), r.top(), 1, r.height()), bottomRight);
  p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), bottomRight);
}

void PaintNonClient(QPainter& p, Window* w, QRect outer) {
  RECT sys = SystemFrameInsets(w);
  // Without system insets at the left and top, the frame and caption are drawn here.
  bool drawsFrame = sys.left == 0 && sys.top == 0;
  if (drawsFrame) {
    if (w->style & WS_THICKFRAME || w->style & WS_DLGFRAME || w->exStyle & WS_EX_DLGMODALFRAME) {
      p.fillRect(outer, Sys(COLOR_BTNFACE));
      Edge(p, outer, Sys(COLOR_3DLIGHT), Sys(COLOR_3DDKSHADOW));
      Edge(p, outer.adjusted(1, 1, -1, -1), Sys(COLOR_BTNHIGHLIGHT), Sys(COLOR_BTNSHADOW));
    } else if (w->style & WS_BORDER) {
      Edge(p, outer, Sys(COLOR_WINDOWFRAME), Sys(COLOR_WINDOWFRAME));
    }
  }
  // The inner rectangle is the client area with its scroll bars and sunken edge, in widget
  // coordinates, hence the subtracted system insets. With a left inset of 4, an edge of 2 and no
  // system frame it starts at x = 2; a client width of 100 and a 16 pixel scroll bar make it 120
  // wide.
  RECT frameOnly = NonClientInsets(w, true);
  int e = 0;
  if (w->exStyle & WS_EX_CLIENTEDGE) e += 2;
  if (w->exStyle & WS_EX_STATICEDGE) e += 1;
  int scrollRight = (w->style & WS_VSCROLL) ? GetSystemMetrics(SM_CXVSCROLL) : 0;
  int scrollBottom = (w->style & WS_HSCROLL) ? GetSystemMetrics(SM_CYHSCROLL) : 0;
  QRect inner(frameOnly.left - e - sys.left, frameOnly.top - e - sys.top,
              w->ClientWidth() + 2 * e + scrollRight, w->ClientHeight() + 2 * e + scrollBottom);
  if (drawsFrame) PaintCaption(p, w);
  if (w->exStyle & WS_EX_CLIENTEDGE) {
    Edge(p, inner, Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNHIGHLIGHT));
    Edge(p, inner.adjusted(1, 1, -1, -1), Sys(COLOR_3DDKSHADOW), Sys(COLOR_3DLIGHT));
  } else if (w->exStyle & WS_EX_STATICEDGE) {
    Edge(p, inner, Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNHIGHLIGHT));
  }
  // Only two scroll bars together leave a square in the corner that neither covers. QRect::right()
  // and bottom() name the last pixel inside, hence the + 1.
  if (scrollRight && scrollBottom)
    p.fillRect(QRect(inner.right() - e - scrollRight + 1, inner.bottom() - e - scrollBottom + 1, scrollRight,
                     scrollBottom),
               Sys(COLOR_BTNFACE));
}

// Relies on the message numbers: for each button, up is down + 1 and double-click is down + 2. A
// class without CS_DBLCLKS gets a double-click as a second plain press.
UINT ButtonMessage(QEvent::Type type, Qt::MouseButton button, bool dblclks) {
  int base = button == Qt::RightButton ? WM_RBUTTONDOWN : button == Qt::MiddleButton ? WM_MBUTTONDOWN : WM_LBUTTONDOWN;
  if (type == QEvent::MouseButtonRelease) return base + 1;
  if (type == QEvent::MouseButtonDblClick && dblclks) return base + 2;
  return base;
}

int ButtonKey(Qt::MouseButton button) {
  return button == Qt::RightButton ? VK_RBUTTON : button == Qt::MiddleButton ? VK_MBUTTON : VK_LBUTTON;
}

void NoteModifiers(Qt::KeyboardModifiers m) {
  SetKeyDown(VK_SHIFT, m & Qt::ShiftModifier);
  SetKeyDown(VK_CONTROL, m & Qt::ControlModifier);
  SetKeyDown(VK_MENU, m & Qt::AltModifier);
}

// The QPointer becomes null when the widget is destroyed, so a later cursor change finds no
// dangling widget.
QPointer<QWidget> g_hoverWidget;

bool HandleMouse(HWND hwnd, QMouseEvent* e, QWidget* receiver) {
  QPoint g = e->globalPosition().toPoint();
  g_cursorPos = g_messagePos = POINT{g.x(), g.y()};
  g_hoverWidget = receiver;
  Window* w = Find(hwnd);
  if (!w) return true;
  UINT msg = WM_MOUSEMOVE;
  NoteModifiers(e->modifiers());
  if (e->type() != QEvent::MouseMove) {
    bool dblclks = w->cls && (w->cls->style & CS_DBLCLKS);
    msg = ButtonMessage(e->type(), e->button(), dblclks);
    SetKeyDown(ButtonKey(e->button()), e->type() != QEvent::MouseButtonRelease);
  }
  // A capture window gets the mouse wherever it is, so the point is converted for the target and
  // can be negative: a cursor at x = 90 over a client area starting at 100 gives -10.
  HWND target = g_capture && IsWindow(g_capture) ? g_capture : hwnd;
  POINT pt = g_cursorPos;
  ScreenToClient(target, &pt);
  // Under a capture neither the activation question nor WM_SETCURSOR is sent. Otherwise both
  // precede the mouse message, and an "eat" answer drops the press.
  if (!g_capture) {
    bool press = msg != WM_MOUSEMOVE && msg != WM_LBUTTONUP && msg != WM_RBUTTONUP && msg != WM_MBUTTONUP;
    if (press) {
      LRESULT ma = Send(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(TopLevelOf(target)), MAKELPARAM(HTCLIENT, msg));
      if (ma == MA_ACTIVATEANDEAT || ma == MA_NOACTIVATEANDEAT || !IsWindow(target)) return true;
    }
    Send(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(HTCLIENT, msg));
    if (!IsWindow(target)) return true;
  }
  MSG m{target, msg, MouseKeyFlags(), MAKELPARAM(pt.x, pt.y), 0, g_messagePos};
  return !DeliverFromQt(m, e);
}

bool HandleWheel(HWND hwnd, QWheelEvent* e) {
  QPoint g = e->globalPosition().toPoint();
  g_cursorPos = g_messagePos = POINT{g.x(), g.y()};
  NoteModifiers(e->modifiers());
  int delta = e->angleDelta().y();
  if (!delta) return true;
  // The wheel goes to the focus window, not to the one under the cursor; hwnd is only the
  // fallback.
  HWND target = g_focus && IsWindow(g_focus) ? g_focus : hwnd;
  // The casts keep the sign within 16 bits: -120 becomes 0xFF88 in the high word. Unlike other
  // mouse messages, the position stays in screen coordinates.
  MSG m{target, WM_MOUSEWHEEL, MAKEWPARAM(MouseKeyFlags(), static_cast<WORD>(static_cast<short>(delta))),
        MAKELPARAM(g.x(), g.y()), 0, g_messagePos};
  return !DeliverFromQt(m, e);
}

// Keys Windows turns into no character although Qt gives them a text.
bool TypesNoCharacter(int vk) { return vk == VK_DELETE; }

bool HandleKey(HWND hwnd, QKeyEvent* e) {
  // A key the focused widget ignores travels up through its parents; the
  // focus window had its messages at the first of them.
  if (KeyDelivery::translated) return false;
  KeyDelivery::translated = true;
  bool down = e->type() == QEvent::KeyPress;
  int vk = VirtualKeyFromQt(e->key());
  NoteModifiers(e->modifiers());
  // Set after the modifiers, so that the state of the event's own key wins when that key is itself
  // a modifier.
  SetKeyDown(vk, down);
  HWND target = g_focus && IsWindow(g_focus) ? g_focus : hwnd;
  bool alt = (e->modifiers() & Qt::AltModifier) || vk == VK_F10;
  UINT msg = alt ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
  // Repeat count 1, the scan code in bits 16 to 23 and bit 29 for Alt: scan code 0x1E with Alt
  // gives 0x201E0001. A release adds bits 30 and 31, an auto-repeat bit 30 alone.
  LPARAM lp = 1 | static_cast<LPARAM>(e->nativeScanCode() & 0xFF) << 16 | (alt ? 1L << 29 : 0);
  if (!down) lp |= 3L << 30;
  else if (e->isAutoRepeat()) lp |= 1L << 30;
  MSG m{target, msg, static_cast<WPARAM>(vk), lp, 0, g_messagePos};
  bool accelerator = false;  // the message filter took it: TranslateMessage never sees it
  bool let = DeliverFromQt(m, e, &accelerator);
  if (!down || !vk || accelerator || TypesNoCharacter(vk) || e->text().isEmpty()) return !let;
  // The characters the key types, as TranslateMessage posts them.
  for (QChar c : e->text()) {
    // Control characters pass as one byte. Others go out as CP932, one message per byte with the
    // lead byte first: U+3042 becomes 0x82, then 0xA0.
    std::string bytes = c.unicode() < 0x20 || c.unicode() == 0x7F ? std::string(1, static_cast<char>(c.unicode()))
                                                                  : vesk::qt::ToCp932(QString(c));
    for (char b : bytes) {
      if (!IsWindow(target)) return true;
      // Without the unsigned char cast a byte from 0x80 up could be sign-extended in wParam.
      MSG ch{target, static_cast<UINT>(alt ? WM_SYSCHAR : WM_CHAR), static_cast<WPARAM>(static_cast<unsigned char>(b)),
             lp, 0, g_messagePos};
      // The call stands before the ||, so every byte is delivered even after an earlier message
      // was left to Qt.
      let = DeliverFromQt(ch, e) || let;
    }
  }
  return !let;
}

void HandleFocusIn(HWND hwnd) {
  if (g_settingFocus || g_focus == hwnd || !IsWindow(hwnd)) return;
  HWND old = g_focus && IsWindow(g_focus) ? g_focus : nullptr;
  // The new focus is recorded before the old window hears of it. If its WM_KILLFOCUS handler moves
  // the focus again, the check below withholds the outdated WM_SETFOCUS.
  g_focus = hwnd;
  if (old) Send(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  if (g_focus == hwnd) Send(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
}

}  // namespace

bool g_settingFocus = false;
thread_local bool KeyDelivery::translated = false;

void ApplyCursorToHover(const QCursor* cursor) {
  QWidget* target = g_hoverWidget;
  // Under a capture the cursor belongs to the capture window's control or client widget, not to
  // the widget last hovered. A null cursor hides the pointer.
  if (Window* c = Find(g_capture); c && c->clientWidget) target = c->control ? c->control.data() : c->clientWidget.data();
  if (!target) return;
  if (cursor) target->setCursor(*cursor);
  else target->setCursor(Qt::BlankCursor);
}

bool TranslateInput(HWND hwnd, QEvent* event, QWidget* receiver) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: return HandleMouse(hwnd, static_cast<QMouseEvent*>(event), receiver);
    case QEvent::Wheel: return HandleWheel(hwnd, static_cast<QWheelEvent*>(event));
    case QEvent::KeyPress:
    case QEvent::KeyRelease: return HandleKey(hwnd, static_cast<QKeyEvent*>(event));
    // The focus event is reported as not consumed, so Qt's own focus handling still runs.
    case QEvent::FocusIn: HandleFocusIn(hwnd); return false;
    default: return false;
  }
}

FrameWidget::FrameWidget(HWND hwnd, QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags), hwnd_(hwnd) {
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
  // The mouse over the frame is non-client input (a sizing frame shows its
  // cursor before a button is pressed).
  setMouseTracking(true);
}

bool FrameWidget::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
      if (hwnd_ && TranslateNonClientInput(hwnd_, static_cast<QMouseEvent*>(event))) return true;
      break;
    default: break;
  }
  return QWidget::event(event);
}

void FrameWidget::paintEvent(QPaintEvent*) {
  Window* w = Find(hwnd_);
  if (!w) return;
  QPainter p(this);
  PaintNonClient(p, w, rect());
}

namespace {
// A top-level window moved or sized by the user: the record follows.
void FollowQtGeometry(FrameWidget* f) {
  Window* w = Find(f->hwnd());
  // Geometry being applied by the program itself must not come back as a user's move.
  if (!w || w->IsChild() || g_applyingGeometry) return;
  RECT sys = SystemFrameInsets(w);
  QRect g = f->geometry();
  // The widget's geometry leaves out the system frame, so its insets are added back: a 300 x 200
  // widget at (108, 130) with insets 8, 30, 8, 8 gives (100, 100, 416, 338).
  RECT r{g.left() - sys.left, g.top() - sys.top, g.left() + g.width() + sys.right, g.top() + g.height() + sys.bottom};
  if (EqualRect(&r, &w->rect)) return;
  SetWindowPos(w->hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
}
}  // namespace

void FrameWidget::resizeEvent(QResizeEvent*) { FollowQtGeometry(this); }
void FrameWidget::moveEvent(QMoveEvent*) { FollowQtGeometry(this); }

void FrameWidget::closeEvent(QCloseEvent* event) {
  // Ignoring the event keeps Qt from closing the widget; the WM_CLOSE handler decides.
  event->ignore();
  if (hwnd_) Send(hwnd_, WM_CLOSE, 0, 0);
}

void FrameWidget::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() != QEvent::ActivationChange || !hwnd_ || !isWindow()) return;
  // A handler may destroy this widget, so the code after each Send uses only this local copy.
  HWND self = hwnd_;
  if (isActiveWindow() && g_active != self && !IsWindowEnabled(self)) {
    // A click on a window that a modal window disables (or the window
    // manager's focus given to it) activates that modal window instead, as
    // Windows activates the root owner's last active pop-up.
    HWND popup = PopupTakingInput(RootOwnerOf(self));
    Window* target = popup && IsWindowEnabled(popup) ? Find(popup) : nullptr;
    if (target && target->frame) {
      QPointer<FrameWidget> frame = target->frame;
      // Queued, so the activation runs after the current change event; the QPointer covers a frame
      // destroyed meanwhile. Returning here leaves g_active alone and sends the disabled window no
      // activation messages.
      QMetaObject::invokeMethod(
          frame,
          [frame] {
            if (!frame) return;
            frame->raise();
            frame->activateWindow();
          },
          Qt::QueuedConnection);
      return;
    }
  }
  if (isActiveWindow() && g_active != self) {
    HWND old = g_active;
    // Updated before the messages, so handlers see the new state and a repeated change event sends
    // nothing twice.
    g_active = self;
    Send(self, WM_NCACTIVATE, TRUE, 0);
    Send(self, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(old));
  } else if (!isActiveWindow() && g_active == self) {
    g_active = nullptr;
    Send(self, WM_NCACTIVATE, FALSE, 0);
    Send(self, WM_ACTIVATE, WA_INACTIVE, 0);
  }
}

ClientWidget::ClientWidget(HWND hwnd, QWidget* parent) : QWidget(parent), hwnd_(hwnd) {
  // Without tracking, Qt reports moves only while a button is held.
  setMouseTracking(true);
  // Its own cursor, never the one its frame shows over a sizing edge.
  setCursor(Qt::ArrowCursor);
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Windows never hands a window's mouse input on to its parent: an event
  // the window left to Qt must not come back as the parent's message (or,
  // under a capture, as the capture window's message once more).
  setAttribute(Qt::WA_NoMousePropagation);
}

void ClientWidget::paintEvent(QPaintEvent* event) {
  Window* w = Find(hwnd_);
  if (!w) return;
  // Painting may destroy the window, so w is not used afterwards and the handle is looked up
  // again.
  SendPaintIfNeeded(w);
  // A window that showed before anything drew in it shows its background.
  const QImage* image = Find(hwnd_) ? ClientImage(hwnd_) : nullptr;
  if (!image) return;
  QPainter p(this);
  p.drawImage(event->rect().topLeft(), *image, event->rect());
}

bool ClientWidget::event(QEvent* event) {
  if (hwnd_ && TranslateInput(hwnd_, event, this)) return true;
  return QWidget::event(event);
}

bool ControlFilter::eventFilter(QObject* watched, QEvent* event) {
  auto* widget = qobject_cast<QWidget*>(watched);
  // True stops the event before the control sees it; false lets the control handle it as usual.
  return widget && IsWindow(hwnd_) && TranslateInput(hwnd_, event, widget);
}

void SetTransientOwner(QWidget* window, QWidget* owner) {
  if (!window) return;
  window->winId();  // makes the QWindow that carries the relation
  QWindow* ownerWindow = nullptr;
  if (owner) {
    owner->window()->winId();
    ownerWindow = owner->window()->windowHandle();
  }
  if (QWindow* handle = window->windowHandle()) handle->setTransientParent(ownerWindow);
}

void SetControlWidget(Window* w, QWidget* widget) {
  if (!w->clientWidget || !widget) return;
  widget->setParent(w->clientWidget);
  widget->setGeometry(0, 0, std::max(0, w->ClientWidth()), std::max(0, w->ClientHeight()));
  // The widget owns the filter, which is deleted with it.
  widget->installEventFilter(new ControlFilter(w->hwnd, widget));
  // setParent hides a widget, so it has to be shown again.
  widget->show();
  widget->setAttribute(Qt::WA_NoMousePropagation);
  w->control = widget;
}

}  // namespace vesk::win
