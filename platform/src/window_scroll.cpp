// The standard scroll bars of a window (WS_HSCROLL, WS_VSCROLL) over
// QScrollBar. As on Windows the bar does not move itself: it reports the
// user's request and the window sets the new position.
#include <QScrollBar>
#include <algorithm>

#include "window_core.h"
#include "window_internal.h"
#include "window_widgets.h"

namespace vesk::win {
namespace {

// Links the ScrollBarState entries of a Window to QScrollBar widgets in both directions.
// SetScrollInfo stores and clamps the values, decides through SetBarShown whether the bar is
// there, and UpdateScrollBarWidgets then creates, places and fills the widget. User input comes
// back through the handlers set in Connect, which send WM_HSCROLL or WM_VSCROLL; the stored pos
// changes only when the window calls a setter. Requests for SB_CTL are passed on to the control as
// messages.
DWORD StyleBit(int bar) { return bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL; }

// The last position that still shows a full page: range 0 to 99 with page 10 gives 99 - 9 = 90. A
// page of 0 or 1 leaves the maximum as it is, and the result never falls below min.
int MaxPos(const ScrollBarState& s) { return std::max(s.min, s.max - std::max<int>(static_cast<int>(s.page) - 1, 0)); }

// The handlers capture the handle, not the record, and look it up on each signal, since a widget
// can outlive its record.
void Connect(Window* w, int bar, QScrollBar* widget) {
  HWND hwnd = w->hwnd;
  // Qt emits actionTriggered after moving sliderPosition but before changing the value, so setting
  // the position back in the handler cancels Qt's own step.
  QObject::connect(widget, &QAbstractSlider::actionTriggered, widget, [hwnd, bar, widget](int action) {
    Window* win = Find(hwnd);
    if (!win) return;
    ScrollBarState& s = win->bars[bar];
    int code = -1;
    switch (action) {
      case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
      case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
      case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
      case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
      case QAbstractSlider::SliderToMinimum: code = SB_TOP; break;
      case QAbstractSlider::SliderToMaximum: code = SB_BOTTOM; break;
      case QAbstractSlider::SliderMove:
        // Keeps UpdateScrollBarWidgets from pulling the thumb away while the user drags it.
        // SB_ENDSCROLL is left to the release handler.
        s.tracking = true;
        s.trackPos = widget->sliderPosition();
        OnScrollBarAction(win, bar, SB_THUMBTRACK, s.trackPos);
        return;
      default: return;
    }
    // The window decides the new position.
    widget->setSliderPosition(s.pos);
    OnScrollBarAction(win, bar, code, 0);
    if ((win = Find(hwnd))) OnScrollBarAction(win, bar, SB_ENDSCROLL, 0);
  });
  QObject::connect(widget, &QAbstractSlider::sliderReleased, widget, [hwnd, bar] {
    Window* win = Find(hwnd);
    if (!win) return;
    int track = win->bars[bar].trackPos;
    OnScrollBarAction(win, bar, SB_THUMBPOSITION, track);
    if (!(win = Find(hwnd))) return;
    OnScrollBarAction(win, bar, SB_ENDSCROLL, 0);
    if ((win = Find(hwnd))) {
      // Cleared only after both messages, so their handlers can still read the drag position with
      // SIF_TRACKPOS. The update then puts the thumb at the stored pos: if the window ignored a
      // drag to 40, it springs back.
      win->bars[bar].tracking = false;
      UpdateScrollBarWidgets(win);
    }
  });
}

}  // namespace

// The position travels in 16 bits of wParam, so 70000 arrives as 4464; during a drag the full
// value is available from GetScrollInfo with SIF_TRACKPOS.
void OnScrollBarAction(Window* w, int bar, int code, int pos) {
  Send(w->hwnd, bar == SB_HORZ ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(code, pos), 0);
}

void UpdateScrollBarWidgets(Window* w) {
  if (!w->frame) return;
  RECT sys = SystemFrameInsets(w);
  for (int bar = SB_HORZ; bar <= SB_VERT; ++bar) {
    ScrollBarState& s = w->bars[bar];
    bool shown = (w->style & StyleBit(bar)) != 0;
    if (!shown) {
      if (s.widget) s.widget->hide();
      continue;
    }
    s.exists = true;
    if (!s.widget) {
      s.widget = new QScrollBar(bar == SB_HORZ ? Qt::Horizontal : Qt::Vertical, w->frame);
      Connect(w, bar, s.widget);
    }
    // The client rectangle is relative to the window, while the widget sits in the frame, hence
    // the subtracted insets. The vertical bar starts at the client's right edge and the horizontal
    // one at its bottom, both outside the client area.
    QRect g = bar == SB_VERT ? QRect(w->client.right - sys.left, w->client.top - sys.top,
                                     GetSystemMetrics(SM_CXVSCROLL), w->ClientHeight())
                             : QRect(w->client.left - sys.left, w->client.bottom - sys.top, w->ClientWidth(),
                                     GetSystemMetrics(SM_CYHSCROLL));
    s.widget->setGeometry(g);
    s.widget->blockSignals(true);
    // Qt's maximum is the last reachable value, whereas s.max includes the final page: 0 to 99
    // with page 10 becomes 0 to 90 here.
    s.widget->setRange(s.min, MaxPos(s));
    s.widget->setPageStep(std::max<int>(static_cast<int>(s.page), 1));
    if (!s.tracking) s.widget->setValue(s.pos);
    s.widget->blockSignals(false);
    s.widget->setEnabled(!s.disabled);
    s.widget->show();
  }
}

}  // namespace vesk::win

using namespace vesk::win;

namespace {

bool StandardBar(int bar) { return bar == SB_HORZ || bar == SB_VERT; }

// Returns early if the style bit already matches, which avoids a needless frame change. Otherwise
// SWP_FRAMECHANGED has the client area worked out again with or without the bar. The handle must
// be live on entry.
void SetBarShown(HWND hwnd, int bar, bool shown) {
  Window* w = Find(hwnd);
  DWORD bit = bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL;
  if (((w->style & bit) != 0) == shown) return;
  w->style = shown ? (w->style | bit) : (w->style & ~bit);
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

}  // namespace

// Fields not named in fMask keep their stored values. The return value is the position after
// clamping, not the one asked for.
int SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO info, BOOL redraw) {
  if (bar == SB_CTL) return static_cast<int>(SendMessageA(hwnd, SBM_SETSCROLLINFO, redraw, reinterpret_cast<LPARAM>(info)));
  Window* w = Find(hwnd);
  if (!w || !info || !StandardBar(bar)) return 0;
  ScrollBarState& s = w->bars[bar];
  s.exists = true;
  if (info->fMask & SIF_RANGE) s.min = info->nMin, s.max = info->nMax;
  if (info->fMask & SIF_PAGE) s.page = info->nPage;
  if (info->fMask & SIF_POS) s.pos = info->nPos;
  // Widened because the count can exceed int: 0 to 2147483647 spans 2147483648 positions.
  long long span = static_cast<long long>(s.max) - s.min + 1;
  if (span > 0 && s.page > span) s.page = static_cast<UINT>(span);
  // With range 0 to 99 and page 10, a requested 95 becomes 90.
  s.pos = std::clamp(s.pos, s.min, std::max(s.min, s.max - std::max<int>(static_cast<int>(s.page) - 1, 0)));
  // A bar is needed only if the range exceeds one page. Range 0 to 9 with page 10 has span 10, so
  // the bar is removed, or shown disabled with SIF_DISABLENOSCROLL.
  bool needed = s.max > s.min && static_cast<long long>(s.page) < span;
  // Copied now because SetBarShown can run handlers that destroy the window, and s with it.
  int pos = s.pos;
  if (!needed && (info->fMask & SIF_DISABLENOSCROLL)) {
    s.disabled = true;
    SetBarShown(hwnd, bar, true);
  } else {
    s.disabled = false;
    SetBarShown(hwnd, bar, needed);
  }
  if ((w = Find(hwnd))) UpdateScrollBarWidgets(w);
  return pos;
}

BOOL GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info) {
  if (bar == SB_CTL) return SendMessageA(hwnd, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info)) != 0;
  Window* w = Find(hwnd);
  if (!w || !info || !StandardBar(bar)) return FALSE;
  const ScrollBarState& s = w->bars[bar];
  // Fails for a bar that was neither set up nor asked for by the window's style.
  if (!s.exists && !(w->style & (bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL))) return FALSE;
  if (info->fMask & SIF_RANGE) info->nMin = s.min, info->nMax = s.max;
  if (info->fMask & SIF_PAGE) info->nPage = s.page;
  if (info->fMask & SIF_POS) info->nPos = s.pos;
  if (info->fMask & SIF_TRACKPOS) info->nTrackPos = s.tracking ? s.trackPos : s.pos;
  return TRUE;
}

// Returns the position before the change, and goes through SetScrollInfo so that the new one is
// clamped to the stored range and page.
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
  int old = GetScrollPos(hwnd, bar);
  SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, pos, 0};
  SetScrollInfo(hwnd, bar, &si, redraw);
  return old;
}

int GetScrollPos(HWND hwnd, int bar) {
  SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, 0, 0};
  return GetScrollInfo(hwnd, bar, &si) ? si.nPos : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw) {
  SCROLLINFO si{sizeof si, SIF_RANGE, minPos, maxPos, 0, 0, 0};
  SetScrollInfo(hwnd, bar, &si, redraw);
  return IsWindow(hwnd);
}

// Either pointer may be null; on failure the ones given receive 0.
BOOL GetScrollRange(HWND hwnd, int bar, LPINT minPos, LPINT maxPos) {
  SCROLLINFO si{sizeof si, SIF_RANGE, 0, 0, 0, 0, 0};
  BOOL ok = GetScrollInfo(hwnd, bar, &si);
  if (minPos) *minPos = ok ? si.nMin : 0;
  if (maxPos) *maxPos = ok ? si.nMax : 0;
  return ok;
}

// Sets the style bit whether or not the range needs a bar. This holds until the next
// SetScrollInfo, which decides afresh.
BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show) {
  if (!IsWindow(hwnd)) return FALSE;
  if (bar == SB_HORZ || bar == SB_BOTH) SetBarShown(hwnd, SB_HORZ, show != FALSE);
  if (bar == SB_VERT || bar == SB_BOTH) SetBarShown(hwnd, SB_VERT, show != FALSE);
  if (Window* w = Find(hwnd)) UpdateScrollBarWidgets(w);
  return TRUE;
}
