// Window geometry: non-client areas, positions, visibility and enabling.
#include <QScrollBar>
#include <algorithm>
#include <cstring>

#include "gdi_objects.h"
#include "window_core.h"
#include "window_internal.h"
#include "window_widgets.h"

namespace vesk::win {

// Keeps each window's stored rectangles and style in step with the Qt widgets that show it.
// SetWindowPos is the centre: MoveWindow and ShowWindow go through it, and it sends the position
// messages, stores the result and has ApplyGeometry pass it on to the frame, client and control
// widgets. A child's rect is relative to its parent's client area, a top-level window's to the
// screen. A message handler may destroy the window, so its pointer is looked up again after a Send
// before further use. The flag is set while ApplyGeometry moves widgets, so that a SetWindowPos
// made meanwhile does not apply the geometry again.
bool g_applyingGeometry = false;

namespace {

// The frame of a window: sizing frame, dialog frame or border, and caption.
RECT FrameInsets(DWORD style, DWORD exStyle) {
  int f = 0;
  // The order matters: WS_CAPTION contains the WS_DLGFRAME and WS_BORDER bits, so a captioned
  // window without a sizing frame takes the dialog frame width.
  if (style & WS_THICKFRAME) f = GetSystemMetrics(SM_CXFRAME);
  else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME)) f = GetSystemMetrics(SM_CXDLGFRAME);
  else if (style & WS_BORDER) f = GetSystemMetrics(SM_CXBORDER);
  RECT r{f, f, f, f};
  // WS_CAPTION is two bits. Testing for either one alone would give a caption to a window that has
  // only a border.
  if ((style & WS_CAPTION) == WS_CAPTION)
    r.top += GetSystemMetrics((exStyle & WS_EX_TOOLWINDOW) ? SM_CYSMCAPTION : SM_CYCAPTION);
  return r;
}

// Edges and standard scroll bars, always drawn by the layer.
RECT InnerInsets(DWORD style, DWORD exStyle) {
  // The two edge styles add up when both are set. The scroll bars then take their room from the
  // right and the bottom only.
  int e = 0;
  if (exStyle & WS_EX_CLIENTEDGE) e += GetSystemMetrics(SM_CXEDGE);
  if (exStyle & WS_EX_STATICEDGE) e += GetSystemMetrics(SM_CXBORDER);
  RECT r{e, e, e, e};
  if (style & WS_VSCROLL) r.right += GetSystemMetrics(SM_CXVSCROLL);
  if (style & WS_HSCROLL) r.bottom += GetSystemMetrics(SM_CYHSCROLL);
  return r;
}

RECT Add(RECT a, RECT b) { return RECT{a.left + b.left, a.top + b.top, a.right + b.right, a.bottom + b.bottom}; }

// For these windows the frame widget's geometry leaves the frame and caption out, while rect still
// includes them.
bool HasSystemFrame(const Window* w) { return !w->IsChild() && (w->style & WS_CAPTION) == WS_CAPTION; }

}  // namespace

RECT SystemFrameInsets(const Window* w) {
  return HasSystemFrame(w) ? FrameInsets(w->style, w->exStyle) : RECT{0, 0, 0, 0};
}

RECT NonClientInsets(const Window* w, bool includeSystemFrame) {
  RECT frame = FrameInsets(w->style, w->exStyle);
  // Drops only the frame and caption; edges and scroll bars lie inside the frame widget and count
  // either way.
  if (!includeSystemFrame && HasSystemFrame(w)) frame = RECT{0, 0, 0, 0};
  return Add(frame, InnerInsets(w->style, w->exStyle));
}

POINT ClientOriginInParent(const Window* w) { return POINT{w->rect.left + w->client.left, w->rect.top + w->client.top}; }

// Climbs through the parents until a top-level window, whose rect is already in screen
// coordinates. A child at left 10 with client.left 2, in a parent whose client origin is x = 100,
// gives 112.
QPoint ClientOrigin(const Window* w) {
  QPoint origin(w->rect.left + w->client.left, w->rect.top + w->client.top);
  if (w->IsChild())
    if (Window* p = Find(w->parent)) origin += ClientOrigin(p);
  return origin;
}

COLORREF BackgroundColor(const Window* w) {
  // Stays true when the window has no class or the class no brush, so both cases fall back to the
  // button face colour.
  bool isNull = true;
  QColor c;
  if (w->cls && w->cls->background) c = vesk::gdi::BrushColor(w->cls->background, &isNull);
  return isNull ? GetSysColor(COLOR_BTNFACE) : RGB(c.red(), c.green(), c.blue());
}

void ResizeClientImage(Window* w) {
  // A window that has not drawn yet gets its picture when it first draws or
  // shows (ClientImage): a window that is made and gone again without either,
  // as a progress window often is, never takes the memory.
  if (w->image.isNull()) return;
  MakeClientImage(w);
}

void MakeClientImage(Window* w) {
  int cw = std::max(0, w->ClientWidth()), ch = std::max(0, w->ClientHeight());
  // An unchanged size keeps the picture as it is. A window with no client area and no picture also
  // ends here, as a null image measures 0 by 0.
  if (w->image.width() == cw && w->image.height() == ch) return;
  QImage image(cw, ch, QImage::Format_RGB32);
  // No memory for the picture: the window keeps the one it has (drawn
  // clipped) rather than copy into nothing.
  if (image.isNull() && cw > 0 && ch > 0) return;
  COLORREF bg = BackgroundColor(w);
  image.fill(QColor(GetRValue(bg), GetGValue(bg), GetBValue(bg)));
  if (!w->image.isNull()) {
    // Format_RGB32 takes 4 bytes a pixel. Going from 200x100 to 300x80 copies 80 rows of 800
    // bytes; the 100 new columns keep the background colour.
    int h = std::min(ch, w->image.height()), n = std::min(cw, w->image.width()) * 4;
    // A window sized to no width has no rows to copy (and no row pointers).
    if (n > 0)
      for (int y = 0; y < h; ++y) std::memcpy(image.scanLine(y), w->image.constScanLine(y), static_cast<size_t>(n));
  }
  w->image = image;
}

void ApplyGeometry(Window* w) {
  if (!w->frame) return;
  // Nothing between here and the reset at the end may return early: with the flag left set,
  // SetWindowPos would no longer move any widget.
  g_applyingGeometry = true;
  RECT sys = SystemFrameInsets(w);
  // Qt's geometry of a top-level widget excludes the system's frame, so the insets come off each
  // side. A rect starting at 100 with a 4 pixel frame puts the widget at 104.
  QRect frame(w->rect.left + sys.left, w->rect.top + sys.top,
              std::max(0L, static_cast<long>(w->rect.right - w->rect.left - sys.left - sys.right)),
              std::max(0L, static_cast<long>(w->rect.bottom - w->rect.top - sys.top - sys.bottom)));
  // A top-level window without a sizing frame cannot be sized by the user:
  // the window system then offers no size grip and no maximise button.
  if (!w->IsChild() && !(w->style & WS_THICKFRAME) && (w->style & WS_CAPTION) == WS_CAPTION)
    w->frame->setFixedSize(frame.size());
  if (w->frame->geometry() != frame) w->frame->setGeometry(frame);
  // The client rectangle is stored relative to the outer corner of the window, but the client
  // widget sits in the frame widget, which begins inside the system frame. A client.left of 6 with
  // a 4 pixel system frame becomes 2.
  QRect client(w->client.left - sys.left, w->client.top - sys.top, std::max(0, w->ClientWidth()),
               std::max(0, w->ClientHeight()));
  if (w->clientWidget && w->clientWidget->geometry() != client) w->clientWidget->setGeometry(client);
  if (w->control) w->control->setGeometry(0, 0, client.width(), client.height());
  ResizeClientImage(w);
  UpdateScrollBarWidgets(w);
  g_applyingGeometry = false;
}

void DefaultMinMaxInfo(MINMAXINFO* info) {
  int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
  int f = GetSystemMetrics(SM_CXFRAME);
  // A maximised window hangs over the screen by its frame on every side: with a 1920 wide screen
  // and a frame of 4 it is 1928 wide and starts at -4.
  info->ptMaxSize = POINT{cx + 2 * f, cy + 2 * f};
  info->ptMaxPosition = POINT{-f, -f};
  info->ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
  info->ptMaxTrackSize = POINT{cx + 2 * f + 12, cy + 2 * f + 12};
}

}  // namespace vesk::win

using namespace vesk::win;

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
  Window* w = Find(hwnd);
  if (!w || !rect) return FALSE;
  *rect = RECT{0, 0, std::max(0, w->ClientWidth()), std::max(0, w->ClientHeight())};
  return TRUE;
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
  Window* w = Find(hwnd);
  if (!w || !rect) return FALSE;
  *rect = w->rect;
  // A child's rect is relative to the parent's client area, so the parent's client origin is added
  // to reach screen coordinates.
  if (w->IsChild())
    if (Window* p = Find(w->parent)) {
      QPoint o = ClientOrigin(p);
      OffsetRect(rect, o.x(), o.y());
    }
  return TRUE;
}

int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
  // A null window stands for the screen, whose origin is the (0, 0) these points start with.
  QPoint a, b;
  if (from) {
    Window* w = Find(from);
    if (!w) return 0;
    a = ClientOrigin(w);
  }
  if (to) {
    Window* w = Find(to);
    if (!w) return 0;
    b = ClientOrigin(w);
  }
  // From an origin of (100, 50) to one of (30, 20) each point moves by (70, 30). The return value
  // packs the low 16 bits of both, x in the low word; it is 0 for an unknown window and also when
  // the origins coincide.
  int dx = a.x() - b.x(), dy = a.y() - b.y();
  for (UINT i = 0; points && i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  return MAKELONG(dx, dy);
}

BOOL ClientToScreen(HWND hwnd, LPPOINT point) {
  // The window must be checked here, because MapWindowPoints would take null for the screen and
  // leave the point unchanged.
  if (!IsWindow(hwnd) || !point) return FALSE;
  MapWindowPoints(hwnd, nullptr, point, 1);
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT point) {
  if (!IsWindow(hwnd) || !point) return FALSE;
  MapWindowPoints(nullptr, hwnd, point, 1);
  return TRUE;
}

BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle) {
  if (!rect) return FALSE;
  // A style that is neither child nor popup means an overlapped window, which has a caption even
  // if the caller did not ask for one.
  if (!(style & (WS_CHILD | WS_POPUP))) style |= WS_CAPTION;
  Window probe;
  probe.style = style;
  probe.exStyle = exStyle;
  // The insets depend on the two styles alone, so a temporary Window carrying just those is
  // enough. The system frame is included because the caller wants the full outer size.
  RECT in = NonClientInsets(&probe, true);
  rect->left -= in.left;
  rect->top -= in.top + (menu ? GetSystemMetrics(SM_CYMENU) : 0);
  rect->right += in.right;
  rect->bottom += in.bottom;
  return TRUE;
}

namespace {
constexpr UINT kNoClientSize = 0x0800;  // Windows' own flags for WM_WINDOWPOSCHANGED
constexpr UINT kNoClientMove = 0x1000;

void Restack(Window* w, HWND insertAfter) {
  if (!w->frame) return;
  // HWND_TOP is null, so a caller that passes nullptr and does not want the window raised must set
  // SWP_NOZORDER.
  if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST) {
    w->frame->raise();
  } else if (insertAfter == HWND_BOTTOM) {
    w->frame->lower();
  } else if (Window* after = Find(insertAfter); after && after->frame) {
    w->frame->stackUnder(after->frame);
  }
}
}  // namespace

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
  Window* w = Find(hwnd);
  if (!w || w == Desktop()) return FALSE;
  // From here on the size, position and z-order come from pos and not from the arguments, since
  // the WM_WINDOWPOSCHANGING handler may change them. The current values are filled in first for
  // whatever the flags exclude.
  WINDOWPOS pos{hwnd, insertAfter, x, y, width, height, flags};
  if (flags & SWP_NOMOVE) pos.x = w->rect.left, pos.y = w->rect.top;
  if (flags & SWP_NOSIZE) pos.cx = w->rect.right - w->rect.left, pos.cy = w->rect.bottom - w->rect.top;
  if (!(flags & SWP_NOSENDCHANGING)) Send(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
  if (!(w = Find(hwnd))) return FALSE;
  // Copied before the new values are stored: the old size and origin decide below what is redrawn
  // and which flags are reported.
  RECT oldRect = w->rect, oldClient = w->client;
  POINT oldOrigin = ClientOriginInParent(w);
  RECT newRect{pos.x, pos.y, pos.x + std::max(pos.cx, 0), pos.y + std::max(pos.cy, 0)};
  bool sized = (newRect.right - newRect.left) != (oldRect.right - oldRect.left) ||
               (newRect.bottom - newRect.top) != (oldRect.bottom - oldRect.top);
  if (sized || (pos.flags & SWP_FRAMECHANGED)) {
    // On the way in the first rectangle is the new window rectangle; on return the handler has
    // turned it into the new client rectangle. The other two carry the old window and client
    // rectangles in the same coordinates.
    NCCALCSIZE_PARAMS params{};
    params.rgrc[0] = newRect;
    params.rgrc[1] = oldRect;
    params.rgrc[2] = RECT{oldRect.left + oldClient.left, oldRect.top + oldClient.top, oldRect.left + oldClient.right,
                          oldRect.top + oldClient.bottom};
    params.lppos = &pos;
    Send(hwnd, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&params));
    if (!(w = Find(hwnd))) return FALSE;
    const RECT& c = params.rgrc[0];
    // Stored relative to the window's own corner, so a plain move need not touch it. With
    // newRect.left 100 and c.left 104, client.left is 4.
    w->client = RECT{c.left - newRect.left, c.top - newRect.top, c.right - newRect.left, c.bottom - newRect.top};
  }
  w->rect = newRect;
  POINT newOrigin = ClientOriginInParent(w);
  bool clientSized = w->ClientWidth() != oldClient.right - oldClient.left ||
                     w->ClientHeight() != oldClient.bottom - oldClient.top;
  // When the call comes from within ApplyGeometry the widgets are already being placed, so only
  // the picture has to follow the size.
  if (!g_applyingGeometry) ApplyGeometry(w);
  else ResizeClientImage(w);
  if (clientSized && !(pos.flags & SWP_NOREDRAW)) Invalidate(w, QRegion(0, 0, w->ClientWidth(), w->ClientHeight()), true);
  if (!(pos.flags & SWP_NOZORDER)) Restack(w, pos.hwndInsertAfter);
  // Showing comes after the geometry is applied, so the window appears in its new place. Only a
  // real change of WS_VISIBLE touches the frame.
  if ((pos.flags & SWP_SHOWWINDOW) && !(w->style & WS_VISIBLE)) {
    w->style |= WS_VISIBLE;
    Invalidate(w, QRegion(0, 0, w->ClientWidth(), w->ClientHeight()), true);
    if (w->frame) w->frame->show();
  } else if ((pos.flags & SWP_HIDEWINDOW) && (w->style & WS_VISIBLE)) {
    w->style &= ~WS_VISIBLE;
    if (w->frame) w->frame->hide();
  }
  if (!clientSized) pos.flags |= kNoClientSize;
  if (newOrigin.x == oldOrigin.x && newOrigin.y == oldOrigin.y) pos.flags |= kNoClientMove;
  // The handler gets what was really stored, with negative sizes raised to 0.
  pos.x = newRect.left, pos.y = newRect.top;
  pos.cx = newRect.right - newRect.left, pos.cy = newRect.bottom - newRect.top;
  Send(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
  return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  // The null insertAfter is ignored thanks to SWP_NOZORDER. Without repaint, a changed client size
  // does not invalidate the client area.
  return SetWindowPos(hwnd, nullptr, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL ShowWindow(HWND hwnd, int command) {
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  BOOL was = (w->style & WS_VISIBLE) ? TRUE : FALSE;
  if (!w->IsChild() && (command == SW_SHOWMAXIMIZED || command == SW_RESTORE || command == SW_SHOWNORMAL)) {
    bool maximize = command == SW_SHOWMAXIMIZED;
    if (maximize != w->maximized) {
      RECT target = w->restored;
      if (maximize) {
        // Must be saved before SetWindowPos overwrites rect; it is the target when the window is
        // restored.
        w->restored = w->rect;
        RECT in = SystemFrameInsets(w);
        target = Desktop()->rect;
        // Grows the target by the system frame so that the frame falls outside the desktop. With a
        // 1920x1080 desktop, sides of 4 and a top of 30 it runs from (-4, -30) to (1924, 1084),
        // and ApplyGeometry takes the insets off again, which leaves the frame widget at exactly
        // 1920x1080.
        target.left -= in.left, target.top -= in.top, target.right += in.right, target.bottom += in.bottom;
        w->style |= WS_MAXIMIZE;
      } else {
        w->style &= ~WS_MAXIMIZE;
      }
      w->maximized = maximize;
      SetWindowPos(hwnd, nullptr, target.left, target.top, target.right - target.left, target.bottom - target.top,
                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
      if (!(w = Find(hwnd))) return was;
    }
  }
  bool show = command != SW_HIDE && command != SW_MINIMIZE;
  // No change of visibility means no WM_SHOWWINDOW and no activation. SW_MINIMIZE counts as
  // hiding.
  if (show == static_cast<bool>(was)) return was;
  Send(hwnd, WM_SHOWWINDOW, show, 0);
  if (!IsWindow(hwnd)) return was;
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
  if ((w = Find(hwnd)) && show && !w->IsChild() && command != SW_SHOWNA && command != SW_SHOWNOACTIVATE &&
      w->frame) {
    w->frame->activateWindow();
  }
  return was;
}

BOOL IsWindowVisible(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  // A child is visible only if its whole chain of parents is. The walk stops at the top-level
  // window, so a hidden owner does not count.
  for (; w; w = w->IsChild() ? Find(w->parent) : nullptr)
    if (!(w->style & WS_VISIBLE)) return FALSE;
  return TRUE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  BOOL wasDisabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
  // Enabling an enabled window, or disabling a disabled one, sends no message. The return value is
  // the earlier disabled state, not success.
  if (static_cast<bool>(enable) == !wasDisabled) return wasDisabled;
  if (enable) w->style &= ~WS_DISABLED;
  else w->style |= WS_DISABLED;
  if (w->frame) w->frame->setEnabled(enable != FALSE);
  // Qt disables a widget's child windows with it, and owned windows are Qt
  // children of their owner's frame; on Windows they keep their own state,
  // so that a modal dialog still takes input while its owner is disabled.
  if (!enable && w->frame) {
    for (HWND owned : OwnedBy(hwnd)) {
      Window* o = Find(owned);
      // Qt lets a child that is a window of its own be enabled under a disabled parent. Those
      // disabled by their own style stay so.
      if (o && o->frame && !(o->style & WS_DISABLED)) o->frame->setEnabled(true);
    }
  }
  // A disabled window must not keep the keyboard, nor may a window inside it. The focus goes
  // before WM_ENABLE is sent, so the handler already sees it gone.
  if (!enable && g_focus && (g_focus == hwnd || IsChild(hwnd, g_focus))) SetFocus(nullptr);
  Send(hwnd, WM_ENABLE, enable != FALSE, 0);
  return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd) {
  Window* w = Find(hwnd);
  // Looks at the window's own style only; a disabled parent does not make its children report as
  // disabled.
  return w && !(w->style & WS_DISABLED);
}
