// System metrics and colours of the classic Windows look at 96 dots per
// inch, and the rectangle helpers.
#include <algorithm>

#include "gdi_objects.h"
#include "window_core.h"

// Answers queries for system metrics and colours and does plain rectangle arithmetic. Metrics are
// fixed numbers except those based on the screen size, which is taken from the desktop record, so
// the first call may create that record and the application. Colours come from a table, and
// GetSysColorBrush wraps them in brushes cached for later calls. The rectangle functions treat
// right and bottom as exclusive and accept null pointers, and an unlisted metric gives 0.
int GetSystemMetrics(int index) {
  const RECT& screen = vesk::win::Desktop()->rect;
  int cx = screen.right - screen.left, cy = screen.bottom - screen.top;
  switch (index) {
    case SM_CXSCREEN: return cx;
    case SM_CYSCREEN: return cy;
    case SM_CXVSCROLL: case SM_CYHSCROLL: case SM_CYVSCROLL: case SM_CXHSCROLL: return 16;
    case SM_CYVTHUMB: case SM_CXHTHUMB: return 16;
    case SM_CYCAPTION: return 19;
    case SM_CXBORDER: case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME: case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME: case SM_CYFRAME: return 4;
    case SM_CXEDGE: case SM_CYEDGE: return 2;
    case SM_CXICON: case SM_CYICON: case SM_CXCURSOR: case SM_CYCURSOR: return 32;
    case SM_CXSMICON: case SM_CYSMICON: return 16;
    case SM_CYMENU: return 19;
    case SM_CXFULLSCREEN: return cx;
    // The screen height less the 19 of SM_CYCAPTION: 1080 gives 1061. The two numbers must change
    // together.
    case SM_CYFULLSCREEN: return cy - 19;
    case SM_MOUSEPRESENT: return 1;
    case SM_CMOUSEBUTTONS: return 3;
    case SM_CXMIN: case SM_CXMINTRACK: return 112;
    case SM_CYMIN: case SM_CYMINTRACK: return 27;
    case SM_CXSIZE: case SM_CYSIZE: return 18;
    case SM_CYSMCAPTION: return 15;
    case SM_CXSMSIZE: case SM_CYSMSIZE: return 13;
    case SM_CXDOUBLECLK: case SM_CYDOUBLECLK: case SM_CXDRAG: case SM_CYDRAG: return 4;
    default: return 0;
  }
}

// The index is the position in the table, so the order of entries must follow the COLOR_
// constants. Out of range gives 0, which is also the value of black.
DWORD GetSysColor(int index) {
  static const COLORREF kColors[] = {
      RGB(212, 208, 200), RGB(58, 110, 165),  RGB(10, 36, 106),   RGB(128, 128, 128), RGB(212, 208, 200),
      RGB(255, 255, 255), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(255, 255, 255),
      RGB(212, 208, 200), RGB(212, 208, 200), RGB(128, 128, 128), RGB(10, 36, 106),   RGB(255, 255, 255),
      RGB(212, 208, 200), RGB(128, 128, 128), RGB(128, 128, 128), RGB(0, 0, 0),       RGB(212, 208, 200),
      RGB(255, 255, 255), RGB(64, 64, 64),    RGB(212, 208, 200), RGB(0, 0, 0),       RGB(255, 255, 225)};
  if (index < 0 || index >= static_cast<int>(std::size(kColors))) return 0;
  return kColors[index];
}

// Each brush is made on first request and the same handle is returned afterwards, so callers share
// it. An index outside the table gives null.
HBRUSH GetSysColorBrush(int index) {
  static HBRUSH brushes[COLOR_INFOBK + 1] = {};
  if (index < 0 || index > COLOR_INFOBK) return nullptr;
  if (!brushes[index]) {
    auto* b = new vesk::gdi::Brush;
    b->log = LOGBRUSH{BS_SOLID, GetSysColor(index), 0};
    b->stock = true;
    brushes[index] = static_cast<HBRUSH>(vesk::gdi::Register(b));
  }
  return brushes[index];
}

BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom) {
  if (!rect) return FALSE;
  *rect = RECT{left, top, right, bottom};
  return TRUE;
}

BOOL SetRectEmpty(LPRECT rect) { return SetRect(rect, 0, 0, 0, 0); }

BOOL CopyRect(LPRECT dest, const RECT* src) {
  if (!dest || !src) return FALSE;
  *dest = *src;
  return TRUE;
}

// Every side moves, so the width grows by twice dx: (10, 10, 20, 20) with 2 and 2 becomes (8, 8,
// 22, 22). Negative values shrink, and too large a shrink leaves crossed edges, which IsRectEmpty
// reports as empty.
BOOL InflateRect(LPRECT rect, int dx, int dy) {
  if (!rect) return FALSE;
  rect->left -= dx, rect->top -= dy, rect->right += dx, rect->bottom += dy;
  return TRUE;
}

BOOL OffsetRect(LPRECT rect, int dx, int dy) {
  if (!rect) return FALSE;
  rect->left += dx, rect->top += dy, rect->right += dx, rect->bottom += dy;
  return TRUE;
}

// Null and crossed edges count as empty, as does zero width or height.
BOOL IsRectEmpty(const RECT* rect) { return !rect || rect->right <= rect->left || rect->bottom <= rect->top; }

// Left and top belong to the rectangle, right and bottom do not: with edges 0 and 10, 9 is inside
// and 10 is not.
BOOL PtInRect(const RECT* rect, POINT p) {
  return rect && p.x >= rect->left && p.x < rect->right && p.y >= rect->top && p.y < rect->bottom;
}

BOOL IntersectRect(LPRECT dest, const RECT* a, const RECT* b) {
  if (!dest || !a || !b) return FALSE;
  // Built in a local, so dest may be the same rectangle as a or b. (0, 0, 10, 10) and (5, 5, 20,
  // 20) give (5, 5, 10, 10); rectangles that only touch give an empty result, stored as all zeros.
  RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
         std::min(a->bottom, b->bottom)};
  if (IsRectEmpty(&r)) {
    SetRectEmpty(dest);
    return FALSE;
  }
  *dest = r;
  return TRUE;
}

// Gives the smallest rectangle around both, gaps included: (0, 0, 10, 10) and (20, 20, 30, 30)
// give (0, 0, 30, 30). An empty input is ignored, so its coordinates do not stretch the result; if
// both are empty the answer is FALSE.
BOOL UnionRect(LPRECT dest, const RECT* a, const RECT* b) {
  if (!dest || !a || !b) return FALSE;
  if (IsRectEmpty(a)) return CopyRect(dest, b) && !IsRectEmpty(b);
  if (IsRectEmpty(b)) return CopyRect(dest, a);
  *dest = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
               std::max(a->bottom, b->bottom)};
  return TRUE;
}

// Compares edges only, so two empty rectangles at different places are not equal. A null on either
// side gives FALSE.
BOOL EqualRect(const RECT* a, const RECT* b) {
  return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}
