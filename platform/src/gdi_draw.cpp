// Lines, shapes, regions and pixels.
#include <QPolygon>
#include <algorithm>
#include <cstdlib>

#include "gdi_objects.h"
#include "gdi_paint.h"
#include "qt_app.h"
#include "window_core.h"

using vesk::qt::FromColorRef;

namespace vesk::gdi {

// Opens a painter on the DC's surface. When there is no surface or the painter can't start, the
// constructor returns early, so callers test ok() before they draw.
DcPainter::DcPainter(DC* dc) : dc_(dc), canvas_(dc) {
  if (!canvas_.valid()) return;
  ok_ = painter_.begin(&canvas_.image());
  if (!ok_) return;
  // The first row in memory is the bottom one, so y becomes height - y: in a picture 10 high, the
  // row from 0 to 1 lands on image row 9.
  if (canvas_.bottomUp()) painter_.setTransform(QTransform(1, 0, 0, -1, 0, canvas_.height()));
  QRegion clip = canvas_.clip();
  // Set after the transform, so that the clip is read in DC coordinates and flipped together with
  // the drawing.
  if (!clip.isNull()) painter_.setClipRegion(clip);
  // Other raster modes paint as a plain copy. With XOR, drawing the same thing twice restores the
  // picture.
  if (dc->state.rop2 == R2_NOT) painter_.setCompositionMode(QPainter::RasterOp_NotDestination);
  if (dc->state.rop2 == R2_XORPEN) painter_.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
}

void DcPainter::FillRect(const QRect& rect, const QColor& color) {
  if (rect.isEmpty()) return;
  painter_.fillRect(rect, color);
  // Painting reports the area it covered; Canvas uses its dirty area on destruction to decide what
  // to write back or announce.
  touched(rect);
}

namespace {
Qt::BrushStyle HatchStyle(ULONG_PTR hatch) {
  switch (hatch) {
    case HS_HORIZONTAL: return Qt::HorPattern;
    case HS_VERTICAL: return Qt::VerPattern;
    case HS_FDIAGONAL: return Qt::FDiagPattern;
    case HS_BDIAGONAL: return Qt::BDiagPattern;
    case HS_CROSS: return Qt::CrossPattern;
    default: return Qt::DiagCrossPattern;
  }
}
}  // namespace

// Fills a path with a brush handle, which may also be a system colour value. An unresolved or null
// brush paints nothing.
void DcPainter::FillWithBrush(const QPainterPath& area, HBRUSH brush) {
  const Brush* b = BrushOf(brush);
  if (!b || b->log.lbStyle == BS_NULL || area.isEmpty()) return;
  QColor color = FromColorRef(b->log.lbColor);
  if (b->log.lbStyle == BS_HATCHED) {
    // The gaps between hatch lines get the background colour in OPAQUE mode; otherwise what was
    // there shows through.
    if (dc_->state.bkMode == OPAQUE) painter_.fillPath(area, FromColorRef(dc_->state.bkColor));
    painter_.fillPath(area, QBrush(color, HatchStyle(b->log.lbHatch)));
  } else {
    painter_.fillPath(area, color);
  }
  touched(area.boundingRect().toAlignedRect());
}

void DcPainter::FillRectWithBrush(const QRect& rect, HBRUSH brush) {
  if (rect.isEmpty()) return;
  const Brush* b = BrushOf(brush);
  // The common solid case skips building a path.
  if (b && b->log.lbStyle == BS_SOLID) {
    FillRect(rect, FromColorRef(b->log.lbColor));
    return;
  }
  QPainterPath path;
  path.addRect(rect);
  FillWithBrush(path, brush);
}

// Draws a one-pixel line that includes its first point but not its last, as GDI does, so joined
// segments don't paint their shared point twice.
void DcPainter::ThinLine(QPoint from, QPoint to, const QColor& color) {
  int x0 = from.x(), y0 = from.y(), x1 = to.x(), y1 = to.y();
  const int rows = height(), columns = width();
  // A straight line keeps the same pixels inside the picture when its ends
  // are pulled in to just outside it, and its extent can no longer overflow.
  if (y0 == y1) {
    x0 = std::clamp(x0, -1, columns), x1 = std::clamp(x1, -1, columns);
    // Leftwards the rectangle starts one past the end point: from 5 to 2 it covers 3, 4 and 5.
    FillRect(x0 <= x1 ? QRect(x0, y0, x1 - x0, 1) : QRect(x1 + 1, y0, x0 - x1, 1), color);
    return;
  }
  if (x0 == x1) {
    y0 = std::clamp(y0, -1, rows), y1 = std::clamp(y1, -1, rows);
    FillRect(y0 <= y1 ? QRect(x0, y0, 1, y1 - y0) : QRect(x0, y1 + 1, 1, y0 - y1), color);
    return;
  }
  // Bresenham's walk, stopping before the end point; runs of one row are
  // filled together. Views draw lines that reach far beyond the picture:
  // rows outside it are walked but never painted, and the walk ends once it
  // has passed the picture's far side.
  long long dx = std::llabs(static_cast<long long>(x1) - x0), dy = -std::llabs(static_cast<long long>(y1) - y0);
  int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  // For a line from (0,0) to (4,2), dx is 4, dy is -2 and err starts at 2. The runs are x 0 in row
  // 0, x 1 to 2 in row 1 and x 3 in row 2; (4,2) stays unpainted.
  long long err = dx + dy;
  int runStart = x0, runY = y0, x = x0, y = y0;
  // Paints the current run, cut to the picture. Its ends are sorted first because the walk may go
  // left.
  auto flush = [&](int lastX) {
    int a = std::min(runStart, lastX), b = std::max(runStart, lastX);
    if (runY < 0 || runY >= rows || b < 0 || a >= columns) return;
    a = std::max(a, 0), b = std::min(b, columns - 1);
    FillRect(QRect(a, runY, b - a + 1, 1), color);
  };
  while (!(x == x1 && y == y1)) {
    // The step below may move to a new row, and the finished run ends at the pixel before that
    // step.
    int px = x;
    long long e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
    if (y != runY || (x == x1 && y == y1)) {
      flush(px);
      runStart = x;
      runY = y;
    }
    // Each coordinate moves in one direction only, so past the far side no later pixel can be
    // visible. The current pixel lies outside as well, and flush cuts it off.
    if ((sy > 0 ? y >= rows : y < 0) || (sx > 0 ? x >= columns : x < 0)) {
      flush(x);  // the run under way, whose visible part may be long
      return;
    }
  }
}

// Draws with the DC's selected pen. A null or missing pen draws nothing.
void DcPainter::PenLine(QPoint from, QPoint to) {
  const Pen* pen = As<Pen>(dc_->state.pen, OBJ_PEN);
  if (!pen || pen->log.lopnStyle == PS_NULL) return;
  QColor color = FromColorRef(pen->log.lopnColor);
  int width = pen->log.lopnWidth.x;
  UINT style = pen->log.lopnStyle;
  // Thin solid lines avoid QPainter's line drawing, to get exact pixels and the left-out end
  // point.
  if (width <= 1 && (style == PS_SOLID || style == PS_INSIDEFRAME)) {
    ThinLine(from, to, color);
    return;
  }
  QPen qpen(color, std::max(width, 1), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  // A cosmetic pen stays one pixel wide whatever the painter's transform.
  if (width <= 1) qpen.setCosmetic(true);
  static const Qt::PenStyle kStyles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                         Qt::DashDotDotLine};
  // The table is indexed by PS_SOLID (0) to PS_DASHDOTDOT (4). PS_INSIDEFRAME lies above that
  // range and stays solid.
  if (style <= PS_DASHDOTDOT) qpen.setStyle(kStyles[style]);
  painter_.setPen(qpen);
  painter_.drawLine(from, to);
  // The round caps and half the width reach beyond the end points, so the reported area grows by a
  // full pen width on each side.
  int grow = std::max(width, 1);
  touched(QRect(from, to).normalized().adjusted(-grow, -grow, grow, grow));
}

}  // namespace vesk::gdi

using namespace vesk::gdi;

namespace {

bool PenIsNull(DC* dc) {
  const Pen* pen = As<Pen>(dc->state.pen, OBJ_PEN);
  return !pen || pen->log.lopnStyle == PS_NULL;
}

int PenWidth(DC* dc) {
  const Pen* pen = As<Pen>(dc->state.pen, OBJ_PEN);
  // Pens of width 0, such as the stock ones, still draw one pixel.
  return pen ? std::max<int>(pen->log.lopnWidth.x, 1) : 1;
}

}  // namespace

BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT previous) {
  DC* dc = FindDC(hdc);
  if (!dc) return FALSE;
  if (previous) *previous = dc->state.pos;
  dc->state.pos = POINT{x, y};
  // While a path is open, a move starts a new subpath instead of just setting the position.
  if (dc->pathOpen) dc->path.moveTo(x, y);
  return TRUE;
}

BOOL GetCurrentPositionEx(HDC hdc, LPPOINT point) {
  DC* dc = FindDC(hdc);
  if (!dc || !point) return FALSE;
  *point = dc->state.pos;
  return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y) {
  DC* dc = FindDC(hdc);
  if (!dc) return FALSE;
  QPoint from(dc->state.pos.x, dc->state.pos.y);
  // The position advances even when nothing can be painted.
  dc->state.pos = POINT{x, y};
  if (dc->pathOpen) {
    // The move may have come before BeginPath, which empties the path; without this the line would
    // start at (0,0).
    if (dc->path.elementCount() == 0) dc->path.moveTo(from);
    dc->path.lineTo(x, y);
    return TRUE;
  }
  DcPainter p(dc);
  if (p.ok()) p.PenLine(from, QPoint(x, y));
  return TRUE;
}

// Neither reads nor changes the current position. With a thin solid pen the last point stays
// unpainted, while inner points are drawn as the start of the next segment.
BOOL Polyline(HDC hdc, const POINT* points, int count) {
  DC* dc = FindDC(hdc);
  if (!dc || !points || count < 2) return FALSE;
  if (dc->pathOpen) {
    dc->path.moveTo(points[0].x, points[0].y);
    for (int i = 1; i < count; ++i) dc->path.lineTo(points[i].x, points[i].y);
    return TRUE;
  }
  DcPainter p(dc);
  if (!p.ok()) return TRUE;
  for (int i = 1; i < count; ++i)
    p.PenLine(QPoint(points[i - 1].x, points[i - 1].y), QPoint(points[i].x, points[i].y));
  return TRUE;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
  DC* dc = FindDC(hdc);
  if (!dc) return FALSE;
  // Corners may come in any order; after the swaps, right and bottom are exclusive edges.
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  if (dc->pathOpen) {
    dc->path.addRect(left, top, right - left, bottom - top);
    return TRUE;
  }
  DcPainter p(dc);
  if (!p.ok()) return TRUE;
  HBRUSH brush = static_cast<HBRUSH>(dc->state.brush);
  if (PenIsNull(dc)) {
    // Without a pen the filled area is one pixel smaller each way.
    p.FillRectWithBrush(QRect(left, top, right - left - 1, bottom - top - 1), brush);
    return TRUE;
  }
  int w = PenWidth(dc);
  // The fill leaves out the border: a 10 by 10 rectangle with a pen 3 wide gets a 4 by 4 fill at
  // offset 3.
  p.FillRectWithBrush(QRect(left + w, top + w, right - left - 2 * w, bottom - top - 2 * w), brush);
  if (w == 1) {
    // The four lines run round in a loop, each leaving its end to the next. With a thin solid pen
    // every corner is painted once, which matters in XOR mode.
    p.PenLine(QPoint(left, top), QPoint(right - 1, top));
    p.PenLine(QPoint(right - 1, top), QPoint(right - 1, bottom - 1));
    p.PenLine(QPoint(right - 1, bottom - 1), QPoint(left, bottom - 1));
    p.PenLine(QPoint(left, bottom - 1), QPoint(left, top));
    return TRUE;
  }
  // Can't be null here, since PenIsNull has already returned for a missing pen.
  const Pen* pen = As<Pen>(dc->state.pen, OBJ_PEN);
  QColor color = FromColorRef(pen->log.lopnColor);
  // A thick border is built from strips that lie wholly inside the rectangle, instead of lines
  // centred on its edge.
  p.FillRect(QRect(left, top, right - left, w), color);
  p.FillRect(QRect(left, bottom - w, right - left, w), color);
  p.FillRect(QRect(left, top, w, bottom - top), color);
  p.FillRect(QRect(right - w, top, w, bottom - top), color);
  return TRUE;
}

BOOL Polygon(HDC hdc, const POINT* points, int count) {
  DC* dc = FindDC(hdc);
  if (!dc || !points || count < 2) return FALSE;
  QPolygon polygon;
  for (int i = 0; i < count; ++i) polygon << QPoint(points[i].x, points[i].y);
  if (dc->pathOpen) {
    dc->path.addPolygon(QPolygonF(polygon));
    dc->path.closeSubpath();
    return TRUE;
  }
  DcPainter p(dc);
  if (!p.ok()) return TRUE;
  QPainterPath area;
  area.addPolygon(QPolygonF(polygon));
  // Areas enclosed an even number of times stay empty, such as the middle of a five-pointed star
  // drawn in one stroke.
  area.setFillRule(Qt::OddEvenFill);
  p.FillWithBrush(area, static_cast<HBRUSH>(dc->state.brush));
  // The modulo joins the last point to the first. The outline comes after the fill so that it lies
  // on top.
  for (int i = 0; i < count; ++i) p.PenLine(polygon[i], polygon[(i + 1) % count]);
  return TRUE;
}

BOOL FillRgn(HDC hdc, HRGN region, HBRUSH brush) {
  DC* dc = FindDC(hdc);
  Region* r = As<Region>(region, OBJ_REGION);
  if (!dc || !r) return FALSE;
  DcPainter p(dc);
  if (!p.ok()) return TRUE;
  // A QRegion iterates as rectangles that don't overlap, so no pixel is filled twice.
  for (const QRect& rect : r->region) p.FillRectWithBrush(rect, brush);
  return TRUE;
}

BOOL PaintRgn(HDC hdc, HRGN region) {
  DC* dc = FindDC(hdc);
  // The test of dc must come first, as the brush is read from its state.
  return dc && FillRgn(hdc, region, static_cast<HBRUSH>(dc->state.brush));
}

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
  DC* dc = FindDC(hdc);
  // BrushOf also accepts COLOR_* + 1 values in place of a handle.
  if (!dc || !rect || !BrushOf(brush)) return 0;
  DcPainter p(dc);
  // An empty or reversed rectangle paints nothing but still counts as success.
  if (p.ok() && rect->right > rect->left && rect->bottom > rect->top)
    p.FillRectWithBrush(QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top), brush);
  return 1;
}

int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush) {
  DC* dc = FindDC(hdc);
  if (!dc || !rect || !BrushOf(brush)) return 0;
  int l = rect->left, t = rect->top, r = rect->right, b = rect->bottom;
  if (r <= l || b <= t) return 1;
  DcPainter p(dc);
  if (!p.ok()) return 1;
  // The frame is one pixel wide and lies inside the rectangle: with top 0 and bottom 10 the lower
  // strip is row 9.
  p.FillRectWithBrush(QRect(l, t, r - l, 1), brush);
  p.FillRectWithBrush(QRect(l, b - 1, r - l, 1), brush);
  p.FillRectWithBrush(QRect(l, t, 1, b - t), brush);
  p.FillRectWithBrush(QRect(r - 1, t, 1, b - t), brush);
  return 1;
}

COLORREF GetPixel(HDC hdc, int x, int y) {
  DC* dc = FindDC(hdc);
  if (!dc) return CLR_INVALID;
  // Memory DCs are read straight from the bitmap's bits, windows from their client image; other
  // kinds give CLR_INVALID.
  if (dc->kind == DcKind::Memory) {
    Bitmap* bm = As<Bitmap>(dc->state.bitmap, OBJ_BITMAP);
    if (!bm || x < 0 || y < 0 || x >= bm->width || y >= bm->height) return CLR_INVALID;
    return ReadPixel(*bm, x, y);
  }
  QImage* img = dc->kind == DcKind::Window ? vesk::win::ClientImage(dc->hwnd) : nullptr;
  if (!img || !img->valid(x, y)) return CLR_INVALID;
  return vesk::qt::ToColorRef(img->pixel(x, y));
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
  DC* dc = FindDC(hdc);
  if (!dc) return CLR_INVALID;
  DcPainter p(dc);
  if (!p.ok() || x < 0 || y < 0 || x >= p.width() || y >= p.height()) return CLR_INVALID;
  // Painting through DcPainter applies the clip, the raster mode and the flip. The result is the
  // requested colour, even where the bitmap stores a coarser one.
  p.FillRect(QRect(x, y, 1, 1), FromColorRef(color));
  return color;
}

BOOL BeginPath(HDC hdc) {
  DC* dc = FindDC(hdc);
  if (!dc) return FALSE;
  // Until EndPath or AbortPath, the line and shape calls that test this flag add to the path
  // instead of painting.
  dc->pathOpen = true;
  dc->path = QPainterPath();
  return TRUE;
}

BOOL EndPath(HDC hdc) {
  DC* dc = FindDC(hdc);
  if (!dc || !dc->pathOpen) return FALSE;
  // The collected path is kept, while AbortPath throws it away.
  dc->pathOpen = false;
  return TRUE;
}

BOOL AbortPath(HDC hdc) {
  DC* dc = FindDC(hdc);
  if (!dc) return FALSE;
  dc->pathOpen = false;
  dc->path = QPainterPath();
  return TRUE;
}
