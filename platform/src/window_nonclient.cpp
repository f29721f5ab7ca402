// The caption of windows whose frame the layer draws (the window system
// draws top-level captions): its buttons, its painting, and what the mouse
// does on it. A press on the caption starts a move that follows the mouse
// until the button is released; a press on a caption button tracks the
// button and sends its system command when released over it. Windows runs
// both as modal loops inside DefWindowProc; here they ride on the press's
// implicit mouse grab, so the event loop (and a test) is never held up.
#include "window_nonclient.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "qt_app.h"
#include "window_internal.h"
#include "window_widgets.h"

namespace vesk::win {

bool DeliverFromQt(MSG& msg, const QEvent* event, bool* filtered = nullptr);

namespace {

QColor Sys(int index) { return vesk::qt::FromColorRef(GetSysColor(index)); }

bool IsMaximized(const Window* w) { return (w->style & WS_MAXIMIZE) != 0; }
bool IsMinimized(const Window* w) { return (w->style & WS_MINIMIZE) != 0; }

int ClientEdge(const Window* w) {
  int e = 0;
  if (w->exStyle & WS_EX_CLIENTEDGE) e += GetSystemMetrics(SM_CXEDGE);
  if (w->exStyle & WS_EX_STATICEDGE) e += GetSystemMetrics(SM_CXBORDER);
  return e;
}

int CaptionHeight(const Window* w) {
  return GetSystemMetrics((w->exStyle & WS_EX_TOOLWINDOW) ? SM_CYSMCAPTION : SM_CYCAPTION);
}

bool ButtonEnabled(const Window* w, int hit) {
  switch (hit) {
    case HTMINBUTTON: return (w->style & WS_MINIMIZEBOX) != 0;
    case HTMAXBUTTON: return (w->style & WS_MAXIMIZEBOX) != 0;
    case HTCLOSE: return !(w->cls && (w->cls->style & CS_NOCLOSE));
    default: return false;
  }
}

CaptionGlyph GlyphOf(const Window* w, int hit) {
  if (hit == HTCLOSE) return CaptionGlyph::Close;
  if (hit == HTMAXBUTTON) return IsMaximized(w) ? CaptionGlyph::Restore : CaptionGlyph::Maximize;
  return IsMinimized(w) ? CaptionGlyph::Restore : CaptionGlyph::Minimize;
}

// What releasing the mouse over a caption button asks for.
WPARAM CommandOf(const Window* w, int hit) {
  if (hit == HTCLOSE) return SC_CLOSE;
  if (hit == HTMAXBUTTON) return IsMaximized(w) ? SC_RESTORE : SC_MAXIMIZE;
  return IsMinimized(w) ? SC_RESTORE : SC_MINIMIZE;
}

bool IsSizingHit(int hit) { return hit >= HTLEFT && hit <= HTBOTTOMRIGHT; }

// The move, sizing or button press that a press on the frame started.
struct Tracking {
  HWND hwnd = nullptr;
  int hit = HTNOWHERE;  // HTCAPTION: a move; HTLEFT ... HTBOTTOMRIGHT: sizing; else the button held
  bool pressed = false;  // the held button is drawn pushed in (the mouse is over it)
  QPoint grab;           // screen point of the press
  RECT start{};          // window rectangle at the press (parent client coordinates)
};
Tracking g_tracking;

QPoint WindowPointOf(const Window* w, QPoint screen) {
  RECT wr;
  GetWindowRect(w->hwnd, &wr);
  return screen - QPoint(wr.left, wr.top);
}

void RepaintFrame(HWND hwnd) {
  if (Window* w = Find(hwnd); w && w->frame) w->frame->update();
}

void StartButton(Window* w, int hit) {
  if (!ButtonEnabled(w, hit)) return;
  g_tracking = Tracking{w->hwnd, hit, true, QPoint(g_cursorPos.x, g_cursorPos.y), w->rect};
  RepaintFrame(w->hwnd);
}

void StartMove(Window* w, int hit) {
  // Only the mouse moves or sizes a window here (no keyboard move), and a
  // maximised window stays where it is.
  if (GetKeyState(VK_LBUTTON) >= 0 || IsMaximized(w)) return;
  g_tracking = Tracking{w->hwnd, hit, false, QPoint(g_cursorPos.x, g_cursorPos.y), w->rect};
  Send(w->hwnd, WM_ENTERSIZEMOVE, 0, 0);
}

// The rectangle a sizing drag gives: the dragged edges follow the mouse,
// down to the window's minimum tracking size.
RECT SizedRect(HWND hwnd, int hit, const RECT& start, QPoint delta) {
  MINMAXINFO info{};
  DefaultMinMaxInfo(&info);
  Send(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  RECT r = start;
  bool left = hit == HTLEFT || hit == HTTOPLEFT || hit == HTBOTTOMLEFT;
  bool right = hit == HTRIGHT || hit == HTTOPRIGHT || hit == HTBOTTOMRIGHT;
  bool top = hit == HTTOP || hit == HTTOPLEFT || hit == HTTOPRIGHT;
  bool bottom = hit == HTBOTTOM || hit == HTBOTTOMLEFT || hit == HTBOTTOMRIGHT;
  int minWidth = info.ptMinTrackSize.x, minHeight = info.ptMinTrackSize.y;
  if (left) r.left = std::min<LONG>(start.left + delta.x(), start.right - minWidth);
  if (right) r.right = std::max<LONG>(start.right + delta.x(), start.left + minWidth);
  if (top) r.top = std::min<LONG>(start.top + delta.y(), start.bottom - minHeight);
  if (bottom) r.bottom = std::max<LONG>(start.bottom + delta.y(), start.top + minHeight);
  return r;
}

Qt::CursorShape SizingCursor(int hit) {
  switch (hit) {
    case HTLEFT: case HTRIGHT: return Qt::SizeHorCursor;
    case HTTOP: case HTBOTTOM: return Qt::SizeVerCursor;
    case HTTOPLEFT: case HTBOTTOMRIGHT: return Qt::SizeFDiagCursor;
    case HTTOPRIGHT: case HTBOTTOMLEFT: return Qt::SizeBDiagCursor;
    default: return Qt::ArrowCursor;
  }
}

// The cursor stays over the parent's client area while a child is moved, so
// its caption can always be reached again.
QPoint ClampToParent(const Window* w, QPoint screen) {
  if (!w->IsChild()) return screen;
  RECT area;
  if (!GetClientRect(w->parent, &area)) return screen;
  POINT origin{0, 0};
  ClientToScreen(w->parent, &origin);
  int x = std::clamp(screen.x(), static_cast<int>(origin.x), static_cast<int>(origin.x + area.right - 1));
  int y = std::clamp(screen.y(), static_cast<int>(origin.y), static_cast<int>(origin.y + area.bottom - 1));
  return QPoint(x, y);
}

void FollowTracking(QMouseEvent* e) {
  Tracking& t = g_tracking;
  Window* w = Find(t.hwnd);
  if (!w) {
    t = Tracking{};
    return;
  }
  QPoint screen = e->globalPosition().toPoint();
  bool release = e->type() == QEvent::MouseButtonRelease && e->button() == Qt::LeftButton;
  if (t.hit == HTCAPTION || IsSizingHit(t.hit)) {
    QPoint delta = ClampToParent(w, screen) - t.grab;
    if (e->type() == QEvent::MouseMove || release) {
      if (t.hit == HTCAPTION) {
        SetWindowPos(t.hwnd, nullptr, t.start.left + delta.x(), t.start.top + delta.y(), 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      } else {
        RECT r = SizedRect(t.hwnd, t.hit, t.start, delta);
        SetWindowPos(t.hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
      }
    }
    if (release) {
      HWND hwnd = t.hwnd;
      t = Tracking{};
      Send(hwnd, WM_EXITSIZEMOVE, 0, 0);
    }
    return;
  }
  bool over = CaptionHitTest(w, WindowPointOf(w, screen)) == t.hit;
  if (over != t.pressed) {
    t.pressed = over;
    RepaintFrame(t.hwnd);
  }
  if (!release) return;
  Tracking done = t;
  t = Tracking{};
  RepaintFrame(done.hwnd);
  if (done.pressed)
    Send(done.hwnd, WM_SYSCOMMAND, CommandOf(w, done.hit), MAKELPARAM(screen.x(), screen.y()));
}

UINT NonClientMessage(QEvent::Type type, Qt::MouseButton button) {
  if (type == QEvent::MouseMove) return WM_NCMOUSEMOVE;
  bool right = button == Qt::RightButton;
  if (type == QEvent::MouseButtonRelease) return right ? WM_NCRBUTTONUP : WM_NCLBUTTONUP;
  if (type == QEvent::MouseButtonDblClick && !right) return WM_NCLBUTTONDBLCLK;
  return right ? WM_NCRBUTTONDOWN : WM_NCLBUTTONDOWN;
}

void Line(QPainter& p, int x1, int y1, int x2, int y2) { p.drawLine(x1, y1, x2, y2); }

// The glyph in a 16 x 14 button, drawn with one-pixel lines from its origin.
void DrawGlyph(QPainter& p, QPoint o, CaptionGlyph glyph) {
  int x = o.x(), y = o.y();
  switch (glyph) {
    case CaptionGlyph::Minimize:
      p.fillRect(x + 4, y + 9, 6, 2, p.pen().color());
      break;
    case CaptionGlyph::Maximize:
      p.fillRect(x + 3, y + 2, 9, 2, p.pen().color());
      p.drawRect(x + 3, y + 2, 8, 8);
      break;
    case CaptionGlyph::Restore:
      p.fillRect(x + 5, y + 1, 6, 2, p.pen().color());
      Line(p, x + 10, y + 1, x + 10, y + 6);
      Line(p, x + 9, y + 6, x + 10, y + 6);
      Line(p, x + 5, y + 1, x + 5, y + 3);
      p.fillRect(x + 2, y + 4, 6, 2, p.pen().color());
      p.drawRect(x + 2, y + 4, 5, 5);
      break;
    case CaptionGlyph::Close:
      for (int i = 0; i < 7; ++i) {
        p.fillRect(x + 4 + i, y + 3 + i, 2, 1, p.pen().color());
        p.fillRect(x + 10 - i, y + 3 + i, 2, 1, p.pen().color());
      }
      break;
  }
}

void Edge(QPainter& p, QRect r, const QColor& topLeft, const QColor& bottomRight) {
  p.fillRect(QRect(r.left(), r.top(), r.width() - 1, 1), topLeft);
  p.fillRect(QRect(r.left(), r.top(), 1, r.height() - 1), topLeft);
  p.fillRect(QRect(r.right(), r.top(), 1, r.height()), bottomRight);
  p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), bottomRight);
}

}  // namespace

QRect CaptionRect(const Window* w) {
  if ((w->style & WS_CAPTION) != WS_CAPTION) return QRect();
  RECT sys = SystemFrameInsets(w);
  if (sys.left || sys.top) return QRect();  // the window system's caption
  RECT insets = NonClientInsets(w, true);
  int e = ClientEdge(w);
  int frame = insets.left - e;
  int height = CaptionHeight(w);
  int width = w->rect.right - w->rect.left - 2 * frame;
  return QRect(frame, insets.top - e - height, std::max(0, width), height - 1);
}

QRect CaptionButtonRect(const Window* w, int hit) {
  QRect caption = CaptionRect(w);
  if (caption.isEmpty() || !(w->style & WS_SYSMENU)) return QRect();
  bool tool = (w->exStyle & WS_EX_TOOLWINDOW) != 0;
  bool boxes = !tool && (w->style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
  if (hit != HTCLOSE && !boxes) return QRect();
  int height = caption.height() - 4, width = height + 2;
  QRect close(caption.right() - 1 - width, caption.top() + 2, width, height);
  if (hit == HTCLOSE) return close;
  QRect max = close.translated(-width - 2, 0);
  if (hit == HTMAXBUTTON) return max;
  return hit == HTMINBUTTON ? max.translated(-width, 0) : QRect();
}

int SizingHitTest(const Window* w, QPoint point) {
  if (!(w->style & WS_THICKFRAME) || IsMaximized(w) || IsMinimized(w)) return HTNOWHERE;
  RECT sys = SystemFrameInsets(w);
  if (sys.left || sys.top) return HTNOWHERE;  // the window system's frame
  int width = w->rect.right - w->rect.left, height = w->rect.bottom - w->rect.top;
  int frame = GetSystemMetrics(SM_CXFRAME);
  if (point.x() < 0 || point.y() < 0 || point.x() >= width || point.y() >= height) return HTNOWHERE;
  bool left = point.x() < frame, right = point.x() >= width - frame;
  bool top = point.y() < frame, bottom = point.y() >= height - frame;
  if (!left && !right && !top && !bottom) return HTNOWHERE;
  // Near a corner, the frame sizes both ways, as Windows' corners do.
  int corner = GetSystemMetrics(SM_CYCAPTION);
  bool nearLeft = point.x() < corner, nearRight = point.x() >= width - corner;
  bool nearTop = point.y() < corner, nearBottom = point.y() >= height - corner;
  if ((top && nearLeft) || (left && nearTop)) return HTTOPLEFT;
  if ((top && nearRight) || (right && nearTop)) return HTTOPRIGHT;
  if ((bottom && nearLeft) || (left && nearBottom)) return HTBOTTOMLEFT;
  if ((bottom && nearRight) || (right && nearBottom)) return HTBOTTOMRIGHT;
  return left ? HTLEFT : right ? HTRIGHT : top ? HTTOP : HTBOTTOM;
}

int CaptionHitTest(const Window* w, QPoint point) {
  QRect caption = CaptionRect(w);
  if (caption.isEmpty() || !caption.adjusted(0, 0, 0, 1).contains(point)) return HTNOWHERE;
  for (int hit : {HTCLOSE, HTMAXBUTTON, HTMINBUTTON})
    if (CaptionButtonRect(w, hit).contains(point)) return hit;
  return HTCAPTION;
}

void PaintCaptionButton(QPainter& p, const QRect& r, CaptionGlyph glyph, bool pressed, bool enabled) {
  p.fillRect(r, Sys(COLOR_BTNFACE));
  if (pressed) {
    Edge(p, r, Sys(COLOR_3DDKSHADOW), Sys(COLOR_BTNHIGHLIGHT));
    Edge(p, r.adjusted(1, 1, -1, -1), Sys(COLOR_BTNSHADOW), Sys(COLOR_3DLIGHT));
  } else {
    Edge(p, r, Sys(COLOR_3DLIGHT), Sys(COLOR_3DDKSHADOW));
    Edge(p, r.adjusted(1, 1, -1, -1), Sys(COLOR_BTNHIGHLIGHT), Sys(COLOR_BTNSHADOW));
  }
  // The glyph is made for a 16 x 14 button; others centre it.
  QPoint origin(r.left() + (r.width() - 16) / 2, r.top() + (r.height() - 14) / 2);
  if (pressed) origin += QPoint(1, 1);
  p.save();
  if (!enabled) {
    p.setPen(Sys(COLOR_BTNHIGHLIGHT));
    DrawGlyph(p, origin + QPoint(1, 1), glyph);
  }
  p.setPen(Sys(enabled ? COLOR_BTNTEXT : COLOR_BTNSHADOW));
  DrawGlyph(p, origin, glyph);
  p.restore();
}

void PaintCaption(QPainter& p, const Window* w) {
  QRect caption = CaptionRect(w);
  if (caption.isEmpty()) return;
  bool active = w->activeCaption;
  p.fillRect(caption, Sys(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
  int textRight = caption.right() - 2;
  for (int hit : {HTMINBUTTON, HTMAXBUTTON, HTCLOSE}) {
    QRect button = CaptionButtonRect(w, hit);
    if (button.isEmpty()) continue;
    textRight = std::min(textRight, button.left() - 2);
    bool held = g_tracking.hwnd == w->hwnd && g_tracking.hit == hit && g_tracking.pressed;
    PaintCaptionButton(p, button, GlyphOf(w, hit), held, ButtonEnabled(w, hit));
  }
  p.save();
  QFont font = p.font();
  font.setBold(true);
  p.setFont(font);
  p.setPen(Sys(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
  QRect textRect(caption.left() + 3, caption.top(), std::max(0, textRight - caption.left() - 3), caption.height());
  QString text = p.fontMetrics().elidedText(vesk::qt::FromCp932(w->text.c_str()), Qt::ElideRight, textRect.width());
  p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, text);
  p.restore();
}

bool TranslateNonClientInput(HWND hwnd, QMouseEvent* e) {
  QPoint g = e->globalPosition().toPoint();
  g_cursorPos = g_messagePos = POINT{g.x(), g.y()};
  if (e->type() != QEvent::MouseMove) {
    int vk = e->button() == Qt::RightButton ? VK_RBUTTON : e->button() == Qt::MiddleButton ? VK_MBUTTON : VK_LBUTTON;
    SetKeyDown(vk, e->type() != QEvent::MouseButtonRelease);
  }
  // A double click's second press ends what the first one started.
  if (e->type() == QEvent::MouseButtonDblClick) g_tracking = Tracking{};
  // A move or press whose release went elsewhere (the grab was lost) ends
  // with the first motion seen without the button.
  if (g_tracking.hwnd && e->type() == QEvent::MouseMove && !(e->buttons() & Qt::LeftButton)) {
    HWND hwnd = g_tracking.hwnd;
    bool moving = g_tracking.hit == HTCAPTION || IsSizingHit(g_tracking.hit);
    g_tracking = Tracking{};
    RepaintFrame(hwnd);
    if (moving && IsWindow(hwnd)) Send(hwnd, WM_EXITSIZEMOVE, 0, 0);
  }
  if (g_tracking.hwnd) {
    FollowTracking(e);
    return true;
  }
  if (e->button() == Qt::MiddleButton) return true;
  LPARAM pos = MAKELPARAM(g.x(), g.y());
  LRESULT hit = Send(hwnd, WM_NCHITTEST, 0, pos);
  if (!IsWindow(hwnd)) return true;
  UINT msg = NonClientMessage(e->type(), e->button());
  bool press = msg == WM_NCLBUTTONDOWN || msg == WM_NCLBUTTONDBLCLK || msg == WM_NCRBUTTONDOWN;
  if (press) {
    LRESULT ma = Send(hwnd, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(TopLevelOf(hwnd)), MAKELPARAM(hit, msg));
    if (ma == MA_ACTIVATEANDEAT || ma == MA_NOACTIVATEANDEAT || !IsWindow(hwnd)) return true;
  }
  Send(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(hit, msg));
  if (!IsWindow(hwnd)) return true;
  // The sizing frame shows which way it sizes.
  if (Window* w = Find(hwnd); w && w->frame) {
    if (IsSizingHit(static_cast<int>(hit))) w->frame->setCursor(SizingCursor(static_cast<int>(hit)));
    else w->frame->unsetCursor();
  }
  MSG m{hwnd, msg, static_cast<WPARAM>(hit), pos, 0, g_messagePos};
  DeliverFromQt(m, e);
  return true;
}

bool NonClientDefault(Window* w, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  HWND hwnd = w->hwnd;
  *result = 0;
  switch (msg) {
    case WM_NCACTIVATE:
      if (w->activeCaption != (wParam != FALSE)) {
        w->activeCaption = wParam != FALSE;
        RepaintFrame(hwnd);
      }
      *result = TRUE;
      return true;
    case WM_NCLBUTTONDOWN:
      switch (wParam) {
        case HTCAPTION:
          // A click on a child's caption activates it (an MDI child comes
          // to the top), then the press may move it.
          if (w->IsChild()) Send(hwnd, WM_CHILDACTIVATE, 0, 0);
          if ((w = Find(hwnd))) Send(hwnd, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, lParam);
          return true;
        case HTLEFT: case HTRIGHT: case HTTOP: case HTTOPLEFT:
        case HTTOPRIGHT: case HTBOTTOM: case HTBOTTOMLEFT: case HTBOTTOMRIGHT:
          if (w->IsChild()) Send(hwnd, WM_CHILDACTIVATE, 0, 0);
          // The low bits name the edge (WMSZ_LEFT ... WMSZ_BOTTOMRIGHT).
          if ((w = Find(hwnd))) Send(hwnd, WM_SYSCOMMAND, SC_SIZE | (wParam - HTLEFT + 1), lParam);
          return true;
        case HTCLOSE:
        case HTMAXBUTTON:
        case HTMINBUTTON:
          if (w->IsChild()) Send(hwnd, WM_CHILDACTIVATE, 0, 0);
          if ((w = Find(hwnd))) StartButton(w, static_cast<int>(wParam));
          return true;
        default: return true;
      }
    case WM_NCLBUTTONDBLCLK:
      if (wParam != HTCAPTION) return NonClientDefault(w, WM_NCLBUTTONDOWN, wParam, lParam, result);
      if (w->style & WS_MAXIMIZEBOX)
        Send(hwnd, WM_SYSCOMMAND, IsMaximized(w) || IsMinimized(w) ? SC_RESTORE : SC_MAXIMIZE, lParam);
      return true;
    case WM_STYLECHANGED:
      RepaintFrame(hwnd);  // the caption buttons follow the maximised and minimised states
      return true;
    case WM_NCMOUSEMOVE:
    case WM_NCLBUTTONUP:
    case WM_NCRBUTTONDOWN:
    case WM_NCRBUTTONUP:
    case WM_CHILDACTIVATE:
      return true;
    case WM_SYSCOMMAND:
      switch (wParam & 0xFFF0) {
        case SC_CLOSE: Send(hwnd, WM_CLOSE, 0, 0); return true;
        case SC_MOVE: StartMove(w, HTCAPTION); return true;
        case SC_SIZE:
          if ((wParam & 0xF) >= 1 && (wParam & 0xF) <= 8) StartMove(w, HTLEFT + static_cast<int>(wParam & 0xF) - 1);
          return true;
        case SC_MAXIMIZE: ShowWindow(hwnd, SW_SHOWMAXIMIZED); return true;
        case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); return true;
        case SC_MINIMIZE:
          if (!w->IsChild() && w->frame) w->frame->showMinimized();
          return true;
        default: return true;
      }
    default: return false;
  }
}

}  // namespace vesk::win
