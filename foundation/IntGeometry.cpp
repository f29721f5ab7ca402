#include "IntGeometry.h"

#include <algorithm>

CIntRect CIntRect::FromCorners(const CIntPoint& a, const CIntPoint& b) {
  return CIntRect(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
}

CIntRect& RectFromPosSize(CIntRect& out, const CIntPoint& position, const CIntPoint& size) {
  out.SetPosSize(position, size);
  return out;
}

CIntRect& SetIntRect(CIntRect& rect, int32_t l, int32_t t, int32_t r, int32_t b) {
  rect = CIntRect(l, t, r, b);
  return rect;
}

CIntPoint& GetRectSize(CIntPoint& out, const CIntRect& rect) {
  out = rect.GetSize();
  return out;
}

int PointInRect(const CIntPoint& point, const CIntRect& rect) { return rect.Contains(point.x, point.y) ? 1 : 0; }

int RectEqual(const CIntRect& a, const CIntRect& b) {
  return (a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom) ? 1 : 0;
}

namespace {
// Scale of one axis; an empty source frame maps everything onto the
// destination's origin instead of dividing by zero.
float FrameScale(int32_t destinationSize, int32_t sourceSize) {
  if (sourceSize == 0) return 0.0f;
  return static_cast<float>(destinationSize) / static_cast<float>(sourceSize);
}

// The scale is a float; the product is taken at full precision and only
// then truncated, so 18 x (56/48 as a float, just below 7/6) gives 20 and
// not the 21 that rounding the product to a float would give.
int32_t MapEdge(int32_t destinationOrigin, int32_t edge, int32_t sourceOrigin, float scale) {
  const double mapped = static_cast<double>(destinationOrigin) +
                        static_cast<double>(edge - sourceOrigin) * static_cast<double>(scale);
  // Held within the integer range, so that the truncation is always defined.
  return static_cast<int32_t>(std::clamp(mapped, -2147483648.0, 2147483647.0));
}
}  // namespace

CIntRect& MapRectBetweenFrames(CIntRect& out, const CIntRect& destination, const CIntRect& rect,
                               const CIntRect& source) {
  const float sx = FrameScale(destination.Width(), source.Width());
  const float sy = FrameScale(destination.Height(), source.Height());
  const CIntRect mapped(MapEdge(destination.left, rect.left, source.left, sx),
                        MapEdge(destination.top, rect.top, source.top, sy),
                        MapEdge(destination.left, rect.right, source.left, sx),
                        MapEdge(destination.top, rect.bottom, source.top, sy));
  out = mapped;
  return out;
}

CIntPoint& SetIntPoint(CIntPoint& point, int32_t x, int32_t y) {
  point.Set(x, y);
  return point;
}

CIntPoint& CopyIntPoint(CIntPoint& dst, const CIntPoint& src) {
  dst = src;
  return dst;
}

int IntPointDiffers(const CIntPoint& a, const CIntPoint& b) { return (a.x != b.x || a.y != b.y) ? 1 : 0; }

CIntPoint& MaxIntPoint(CIntPoint& out, const CIntPoint& a, const CIntPoint& b) {
  out.Set(std::max(a.x, b.x), std::max(a.y, b.y));
  return out;
}
