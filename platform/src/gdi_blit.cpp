// Block transfers between contexts: copies, stretches and mirrors.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gdi_objects.h"
#include "gdi_paint.h"
#include "window_core.h"

using namespace vesk::gdi;

namespace {

// Where the source pixels come from.
struct Source {
  const Bitmap* bitmap = nullptr;
  const QImage* image = nullptr;
  int width = 0;
  int height = 0;

  QRgb Pixel(int x, int y) const {
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    if (image) return image->pixel(x, y) | 0xFF000000u;
    if (bitmap->bpp == 32) {
      const uint8_t* p = bitmap->Row(y) + x * 4;
      return qRgb(p[2], p[1], p[0]);
    }
    COLORREF c = ReadPixel(*bitmap, x, y);
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
  }
};

bool SourceOf(DC* dc, Source& s) {
  if (dc->kind == DcKind::Memory) {
    s.bitmap = As<Bitmap>(dc->state.bitmap, OBJ_BITMAP);
    if (!s.bitmap || !s.bitmap->bits) return false;
    s.width = s.bitmap->width;
    s.height = s.bitmap->height;
    return true;
  }
  if (dc->kind == DcKind::Window) {
    s.image = vesk::win::ClientImage(dc->hwnd);
    if (!s.image || s.image->isNull()) return false;
    s.width = s.image->width();
    s.height = s.image->height();
    return true;
  }
  return false;
}

// The destination pixels of a transfer that land in `part` (a rectangle of
// the destination area, which spans |dw| x |dh|), left to right and top to
// bottom, each sampled from the source with GDI's mirroring rule: an
// extent's sign gives its direction, and a negative extent covers
// origin + extent + 1 .. origin. Only the part that reaches the destination
// is built, so an extent far beyond the picture costs nothing.
QImage BuildTile(const Source& s, int sx, int sy, int sw, int sh, int dw, int dh, const QRect& part) {
  int w = std::abs(dw), h = std::abs(dh);
  QImage tile(part.size(), QImage::Format_RGB32);
  if (tile.isNull()) return tile;
  int asw = std::abs(sw), ash = std::abs(sh);
  int stepX = sw < 0 ? -1 : 1, stepY = sh < 0 ? -1 : 1;
  std::vector<int> columns(static_cast<size_t>(part.width()));
  for (int c = 0; c < part.width(); ++c) {
    int i = dw > 0 ? part.left() + c : w - 1 - (part.left() + c);
    columns[c] = sx + static_cast<int>(static_cast<long long>(i) * asw / w) * stepX;
  }
  // An unscaled copy that is not mirrored left to right (rows may be turned
  // over: the render views' pictures are) reads whole source runs.
  bool plain = w == asw && stepX == 1 && dw > 0 && s.bitmap && (s.bitmap->bpp == 32 || s.bitmap->bpp == 24) &&
               columns.front() >= 0 && columns.back() < s.width;
  for (int r = 0; r < part.height(); ++r) {
    int i = dh > 0 ? part.top() + r : h - 1 - (part.top() + r);
    int y = sy + static_cast<int>(static_cast<long long>(i) * ash / h) * stepY;
    auto* out = reinterpret_cast<QRgb*>(tile.scanLine(r));
    if (plain && y >= 0 && y < s.height && s.bitmap->bpp == 32) {
      const auto* in = reinterpret_cast<const uint32_t*>(s.bitmap->Row(y)) + columns.front();
      for (int c = 0; c < part.width(); ++c) out[c] = in[c] | 0xFF000000u;
      continue;
    }
    if (plain && y >= 0 && y < s.height) {
      const auto* in = reinterpret_cast<const uint8_t*>(s.bitmap->Row(y)) + size_t(columns.front()) * 3;
      for (int c = 0; c < part.width(); ++c, in += 3) out[c] = 0xFF000000u | uint32_t(in[2]) << 16 | uint32_t(in[1]) << 8 | in[0];
      continue;
    }
    for (int c = 0; c < part.width(); ++c) out[c] = s.Pixel(columns[c], y);
  }
  return tile;
}

// Straight into a bitmap's memory: the common case of an unclipped copy.
bool WriteDirect(DC* dc, const QImage& tile, int left, int top) {
  Bitmap* bm = As<Bitmap>(dc->state.bitmap, OBJ_BITMAP);
  if (!bm || !bm->bits || dc->paintClip || dc->state.clip) return false;
  QRect area = QRect(left, top, tile.width(), tile.height()).intersected(QRect(0, 0, bm->width, bm->height));
  for (int y = area.top(); y <= area.bottom(); ++y) {
    const auto* in = reinterpret_cast<const QRgb*>(tile.constScanLine(y - top));
    if (bm->bpp == 32) {
      auto* out = reinterpret_cast<uint32_t*>(bm->Row(y));
      // GDI leaves the fourth byte 0.
      for (int x = area.left(); x <= area.right(); ++x) out[x] = in[x - left] & 0x00FFFFFFu;
      continue;
    }
    for (int x = area.left(); x <= area.right(); ++x) {
      QRgb c = in[x - left];
      WritePixel(*bm, x, y, RGB(qRed(c), qGreen(c), qBlue(c)));
    }
  }
  return true;
}

bool NeedsSource(DWORD rop) { return rop != BLACKNESS && rop != WHITENESS && rop != PATCOPY && rop != DSTINVERT; }

bool CompositionFor(DWORD rop, QPainter::CompositionMode* mode) {
  switch (rop) {
    case SRCCOPY: *mode = QPainter::CompositionMode_Source; return true;
    case NOTSRCCOPY: *mode = QPainter::RasterOp_NotSource; return true;
    case SRCAND: *mode = QPainter::RasterOp_SourceAndDestination; return true;
    case SRCPAINT: *mode = QPainter::RasterOp_SourceOrDestination; return true;
    case SRCINVERT: *mode = QPainter::RasterOp_SourceXorDestination; return true;
    default: return false;
  }
}

BOOL FillOperation(DC* dc, const QRect& area, DWORD rop) {
  DcPainter p(dc);
  if (!p.ok()) return TRUE;
  switch (rop) {
    case BLACKNESS: p.FillRect(area, Qt::black); break;
    case WHITENESS: p.FillRect(area, Qt::white); break;
    case PATCOPY: p.FillRectWithBrush(area, static_cast<HBRUSH>(dc->state.brush)); break;
    default:
      p.painter().setCompositionMode(QPainter::RasterOp_NotDestination);
      p.FillRect(area, Qt::black);
      break;
  }
  return TRUE;
}

}  // namespace

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                int srcHeight, DWORD rop) {
  DC* d = FindDC(dest);
  if (!d || width == 0 || height == 0) return d != nullptr;
  int left = width > 0 ? x : x + width + 1;
  int top = height > 0 ? y : y + height + 1;
  QRect area(left, top, std::abs(width), std::abs(height));
  if (!NeedsSource(rop)) return FillOperation(d, area, rop);
  QPainter::CompositionMode mode;
  if (!CompositionFor(rop, &mode)) return FALSE;
  DC* s = FindDC(src);
  Source source;
  if (!s || !SourceOf(s, source) || srcWidth == 0 || srcHeight == 0) return FALSE;
  Source destination;
  if (!SourceOf(d, destination)) return TRUE;  // nothing to draw on
  QRect visible = area.intersected(QRect(0, 0, destination.width, destination.height));
  if (visible.isEmpty()) return TRUE;
  QImage tile = BuildTile(source, srcX, srcY, srcWidth, srcHeight, width, height, visible.translated(-left, -top));
  if (tile.isNull()) return FALSE;
  if (rop == SRCCOPY && d->kind == DcKind::Memory && WriteDirect(d, tile, visible.left(), visible.top())) return TRUE;
  DcPainter p(d);
  if (!p.ok()) return TRUE;
  p.painter().setCompositionMode(mode);
  p.painter().drawImage(visible.topLeft(), tile);
  p.touched(visible);
  return TRUE;
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop) {
  return StretchBlt(dest, x, y, width, height, src, srcX, srcY, width, height, rop);
}
