// Integer points, sizes and rectangles for window and image geometry.
#pragma once

#include <cstdint>

// A point, or a size (x = width, y = height). A plain pair: lists and arrays
// copy it as raw bytes.
struct CIntPoint {
  int32_t x;
  int32_t y;

  CIntPoint() : x(0), y(0) {}
  CIntPoint(int32_t px, int32_t py) : x(px), y(py) {}

  void SetZero() { x = 0; y = 0; }
  void Set(int32_t px, int32_t py) { x = px; y = py; }
};
static_assert(sizeof(CIntPoint) == 8, "CIntPoint is two 32-bit integers");

// Edges as plain coordinates: the width is right - left, and point tests
// include all four edges.
struct CIntRect {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;

  CIntRect() : left(0), top(0), right(0), bottom(0) {}
  CIntRect(int32_t l, int32_t t, int32_t r, int32_t b) : left(l), top(t), right(r), bottom(b) {}
  CIntRect(const CIntPoint& position, const CIntPoint& size) { SetPosSize(position, size); }
  // The rectangle spanned by two corners, in either order.
  static CIntRect FromCorners(const CIntPoint& a, const CIntPoint& b);

  void SetPosSize(const CIntPoint& position, const CIntPoint& size) {
    left = position.x;
    top = position.y;
    right = position.x + size.x;
    bottom = position.y + size.y;
  }
  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
  CIntPoint GetSize() const { return CIntPoint(Width(), Height()); }
  CIntPoint GetTopLeft() const { return CIntPoint(left, top); }
  void Inflate(int32_t dx, int32_t dy) {
    left -= dx;
    top -= dy;
    right += dx;
    bottom += dy;
  }
  void Offset(int32_t dx, int32_t dy) {
    left += dx;
    top += dy;
    right += dx;
    bottom += dy;
  }
  bool Contains(int32_t x, int32_t y) const { return left <= x && x <= right && top <= y && y <= bottom; }
};
static_assert(sizeof(CIntRect) == 16, "CIntRect is four 32-bit integers");

CIntRect& RectFromPosSize(CIntRect& out, const CIntPoint& position, const CIntPoint& size);
CIntRect& SetIntRect(CIntRect& rect, int32_t l, int32_t t, int32_t r, int32_t b);
inline int32_t RectWidth(const CIntRect& rect) { return rect.Width(); }
inline int32_t RectHeight(const CIntRect& rect) { return rect.Height(); }
CIntPoint& GetRectSize(CIntPoint& out, const CIntRect& rect);
int PointInRect(const CIntPoint& point, const CIntRect& rect);
int RectEqual(const CIntRect& a, const CIntRect& b);
// Maps rect, given in the coordinates of the frame source, proportionally into
// the frame destination; each edge is truncated toward zero.
CIntRect& MapRectBetweenFrames(CIntRect& out, const CIntRect& destination, const CIntRect& rect,
                               const CIntRect& source);

CIntPoint& SetIntPoint(CIntPoint& point, int32_t x, int32_t y);
CIntPoint& CopyIntPoint(CIntPoint& dst, const CIntPoint& src);
int IntPointDiffers(const CIntPoint& a, const CIntPoint& b);
CIntPoint& MaxIntPoint(CIntPoint& out, const CIntPoint& a, const CIntPoint& b);
