// A QPainter over a context's picture, set up as the context says: the
// bottom-up row order of DIB sections, the clip region and the raster
// operation of the pen. Drawing routines report the pixels they touched.
#pragma once

#include <QPainter>

#include "gdi_objects.h"

namespace vesk::gdi {

class DcPainter {
 public:
  explicit DcPainter(DC* dc);
  bool ok() const { return ok_; }
  QPainter& painter() { return painter_; }
  DC* dc() const { return dc_; }
  int width() { return canvas_.width(); }
  int height() { return canvas_.height(); }
  void touched(const QRect& rect) { canvas_.touched(rect); }
  void touchedAll() { canvas_.touched(QRect(0, 0, canvas_.width(), canvas_.height())); }

  // Pixel-exact fills of whole pixels.
  void FillRect(const QRect& rect, const QColor& color);
  // Fills with a brush (solid or hatched; nothing for the null brush).
  void FillWithBrush(const QPainterPath& area, HBRUSH brush);
  void FillRectWithBrush(const QRect& rect, HBRUSH brush);
  // A one-pixel line with GDI's rule: the end point is not drawn.
  void ThinLine(QPoint from, QPoint to, const QColor& color);
  // A line with the context's pen.
  void PenLine(QPoint from, QPoint to);

 private:
  DC* dc_;
  Canvas canvas_;  // declared before the painter: the painter ends first
  QPainter painter_;
  bool ok_ = false;
};

}  // namespace vesk::gdi
