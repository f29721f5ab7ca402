/*
 * Keeps the process-wide table that turns handle values into GDI objects, and gives painting code
 * an image to draw on for each DC. Register enters an object and assigns its handle, Lookup and
 * FindDC resolve handles, and Destroy removes the entry, frees the object and then tells the MFC
 * wrappers. Stock objects are built on first request and go through the same table. Canvas picks
 * or builds the image when constructed, and its destructor passes the changed area back to the
 * bitmap or window. One recursive lock guards the table itself, not the objects found through it.
 */
#include "gdi_objects.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "qt_app.h"
#include "window_core.h"

namespace vesk::gdi {
namespace {

// The lock is recursive because StockObject holds it while calling Register, which takes it again.
struct Table {
  std::recursive_mutex lock;
  std::unordered_map<uintptr_t, Object*> objects;
  // Serial numbers start high so that no handle looks like a system colour
  // brush value (COLOR_* + 1).
  uintptr_t next = 0x10000;
};

Table& table() {
  static Table* t = new Table;  // lives for the process: handles may be used during exit
  return *t;
}

Object* MakeStock(int index);

}  // namespace

Object* StockObject(int index) {
  static Object* stock[DEFAULT_GUI_FONT + 1] = {};
  if (index < 0 || index > DEFAULT_GUI_FONT) return nullptr;
  std::lock_guard<std::recursive_mutex> guard(table().lock);
  // Created once under the lock, so every caller gets the same object and handle. An index
  // MakeStock doesn't know stays null.
  if (!stock[index]) {
    stock[index] = MakeStock(index);
    if (stock[index]) {
      stock[index]->stock = true;
      Register(stock[index]);
    }
  }
  return stock[index];
}

namespace {

Pen* NewPen(UINT style, int width, COLORREF color) {
  auto* p = new Pen;
  p->log.lopnStyle = style;
  p->log.lopnWidth.x = width;
  p->log.lopnColor = color;
  return p;
}

Brush* NewBrush(UINT style, COLORREF color, ULONG_PTR hatch) {
  auto* b = new Brush;
  b->log.lbStyle = style;
  b->log.lbColor = color;
  b->log.lbHatch = hatch;
  return b;
}

Font* NewFont(LONG height, LONG weight, BYTE charSet, const char* faceUtf8) {
  auto* f = new Font;
  f->log.lfHeight = height;
  f->log.lfWeight = weight;
  f->log.lfCharSet = charSet;
  // LOGFONTA holds the face name as code page 932 bytes, so the UTF-8 literal is converted before
  // it is cut to size.
  std::string face = vesk::qt::ToCp932(QString::fromUtf8(faceUtf8));
  std::strncpy(f->log.lfFaceName, face.c_str(), LF_FACESIZE - 1);
  return f;
}

Object* MakeStock(int index) {
  switch (index) {
    case WHITE_BRUSH: return NewBrush(BS_SOLID, RGB(255, 255, 255), 0);
    case LTGRAY_BRUSH: return NewBrush(BS_SOLID, RGB(192, 192, 192), 0);
    case GRAY_BRUSH: return NewBrush(BS_SOLID, RGB(128, 128, 128), 0);
    case DKGRAY_BRUSH: return NewBrush(BS_SOLID, RGB(64, 64, 64), 0);
    case BLACK_BRUSH: return NewBrush(BS_SOLID, RGB(0, 0, 0), 0);
    case NULL_BRUSH: return NewBrush(BS_NULL, 0, 0);
    // Width 0 still draws a line one pixel wide.
    case WHITE_PEN: return NewPen(PS_SOLID, 0, RGB(255, 255, 255));
    case BLACK_PEN: return NewPen(PS_SOLID, 0, RGB(0, 0, 0));
    case NULL_PEN: return NewPen(PS_NULL, 0, 0);
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    // A positive height means the cell height, unlike the negative character height of the GUI
    // font below.
    case SYSTEM_FIXED_FONT: return NewFont(16, FW_NORMAL, SHIFTJIS_CHARSET, "ＭＳ ゴシック");
    case ANSI_VAR_FONT:
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT: return NewFont(16, FW_BOLD, SHIFTJIS_CHARSET, "System");
    // The GUI font of the Japanese system: 9 points at 96 dots per inch.
    case DEFAULT_GUI_FONT: return NewFont(-12, FW_NORMAL, SHIFTJIS_CHARSET, "ＭＳ Ｐゴシック");
    case DEFAULT_PALETTE: {
      // The twenty static colours of the system palette.
      static const BYTE kColors[20][3] = {
          {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
          {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
          {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
          {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
      auto* p = new Palette;
      for (auto& c : kColors) p->entries.push_back(PALETTEENTRY{c[0], c[1], c[2], 0});
      return p;
    }
    default: return nullptr;
  }
}

}  // namespace

// The bits must come from malloc or calloc, or be null, because they are released with free.
Bitmap::~Bitmap() { std::free(bits); }

// Enters the object and stores the handle in it, which Destroy needs later to find the entry.
HGDIOBJ Register(Object* object) {
  Table& t = table();
  std::lock_guard<std::recursive_mutex> guard(t.lock);
  uintptr_t value = t.next;
  // Values go up by 4 (0x10000, 0x10004, ...) and aren't handed out again after Destroy, so an old
  // handle doesn't resolve to a newer object.
  t.next += 4;
  t.objects[value] = object;
  object->handle = reinterpret_cast<HGDIOBJ>(value);
  return object->handle;
}

// Gives null for a null, unknown or destroyed handle. The pointer is good until the object is
// destroyed.
Object* Lookup(HGDIOBJ handle) {
  if (!handle) return nullptr;
  Table& t = table();
  std::lock_guard<std::recursive_mutex> guard(t.lock);
  auto it = t.objects.find(reinterpret_cast<uintptr_t>(handle));
  return it == t.objects.end() ? nullptr : it->second;
}

DC* FindDC(HDC hdc) {
  Object* o = Lookup(hdc);
  // The type is checked before the cast, since any kind of handle may be passed in.
  return o && (o->type == OBJ_DC || o->type == OBJ_MEMDC) ? static_cast<DC*>(o) : nullptr;
}

void Destroy(Object* object) {
  // Copied first, because the object that holds it is gone by the time the wrappers are told.
  void* handle = object->handle;
  {
    Table& t = table();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    // Taken out before the delete, so that Lookup can't return an object being freed.
    t.objects.erase(reinterpret_cast<uintptr_t>(handle));
  }
  delete object;
  // Runs last and outside the lock; it clears and drops the temporary wrappers of this handle.
  NotifyHandleGone(handle);
}

// One shared 1 by 1 bitmap of 32 bits, zeroed and marked as stock, made on the first call.
HGDIOBJ DefaultBitmap() {
  static HGDIOBJ handle = [] {
    auto* bm = new Bitmap;
    bm->width = bm->height = 1;
    bm->bpp = 32;
    bm->stride = 4;
    bm->bits = static_cast<uint8_t*>(std::calloc(1, 4));
    bm->stock = true;
    return Register(bm);
  }();
  return handle;
}

bool IsSysColorBrushValue(HBRUSH brush) {
  uintptr_t v = reinterpret_cast<uintptr_t>(brush);
  // These small values can't clash with real handles, which start at 0x10000.
  return v >= 1 && v <= COLOR_INFOBK + 1;
}

const Brush* BrushOf(HBRUSH brush) {
  // The value is the colour index plus one, so COLOR_WINDOW (5) arrives as 6 and is looked up as
  // 5.
  if (IsSysColorBrushValue(brush)) brush = GetSysColorBrush(static_cast<int>(reinterpret_cast<uintptr_t>(brush)) - 1);
  return As<Brush>(brush, OBJ_BRUSH);
}

// Test isNull before using the colour: a BS_NULL brush still returns its stored colour. For
// hatched brushes this is the colour of the lines.
QColor BrushColor(HBRUSH brush, bool* isNull) {
  const Brush* b = BrushOf(brush);
  *isNull = !b || b->log.lbStyle == BS_NULL;
  return b ? vesk::qt::FromColorRef(b->log.lbColor) : QColor();
}

// Does no bounds check; callers keep x and y inside the bitmap.
COLORREF ReadPixel(const Bitmap& bm, int x, int y) {
  const uint8_t* row = bm.Row(y);
  switch (bm.bpp) {
    case 32: {
      const uint8_t* p = row + x * 4;
      // The bytes lie in memory as blue, green, red.
      return RGB(p[2], p[1], p[0]);
    }
    case 24: {
      const uint8_t* p = row + x * 3;
      return RGB(p[2], p[1], p[0]);
    }
    case 16: {
      uint16_t v = static_cast<uint16_t>(row[x * 2] | row[x * 2 + 1] << 8);
      int r, g, b;
      if (bm.Is565()) {
        r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
        // Repeating the top bits in the low ones spreads the values over the full range: 31
        // becomes 248 | 7 = 255 and 16 becomes 128 | 4 = 132.
        return RGB(r << 3 | r >> 2, g << 2 | g >> 4, b << 3 | b >> 2);
      }
      r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
      return RGB(r << 3 | r >> 2, g << 3 | g >> 2, b << 3 | b >> 2);
    }
    case 8: {
      const RGBQUAD& q = bm.colors[row[x]];
      return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
    }
    default: return 0;
  }
}

namespace {
// The colour-table index nearest to a colour (squared distance).
uint8_t NearestIndex(const Bitmap& bm, COLORREF c) {
  int best = 0;
  long bestDistance = -1;
  // Without a stated colour count all 256 entries are searched.
  int n = bm.colorCount > 0 ? bm.colorCount : 256;
  for (int i = 0; i < n; ++i) {
    const RGBQUAD& q = bm.colors[i];
    long dr = q.rgbRed - GetRValue(c), dg = q.rgbGreen - GetGValue(c), db = q.rgbBlue - GetBValue(c);
    long d = dr * dr + dg * dg + db * db;
    // The strict comparison keeps the lowest index when several entries are equally near.
    if (bestDistance < 0 || d < bestDistance) {
      bestDistance = d;
      best = i;
      if (d == 0) break;
    }
  }
  return static_cast<uint8_t>(best);
}
}  // namespace

void WritePixel(Bitmap& bm, int x, int y, COLORREF c) {
  uint8_t* row = bm.Row(y);
  switch (bm.bpp) {
    case 32: {
      uint8_t* p = row + x * 4;
      p[0] = GetBValue(c), p[1] = GetGValue(c), p[2] = GetRValue(c), p[3] = 0;
      break;
    }
    case 24: {
      uint8_t* p = row + x * 3;
      p[0] = GetBValue(c), p[1] = GetGValue(c), p[2] = GetRValue(c);
      break;
    }
    case 16: {
      // The low bits are dropped, so a colour may read back changed: red 200 is stored as 25 and
      // read as 206.
      uint16_t v = bm.Is565() ? static_cast<uint16_t>((GetRValue(c) >> 3) << 11 | (GetGValue(c) >> 2) << 5 |
                                                      GetBValue(c) >> 3)
                              : static_cast<uint16_t>((GetRValue(c) >> 3) << 10 | (GetGValue(c) >> 3) << 5 |
                                                      GetBValue(c) >> 3);
      row[x * 2] = v & 0xFF;
      row[x * 2 + 1] = v >> 8;
      break;
    }
    case 8: row[x] = NearestIndex(bm, c); break;
    default: break;
  }
}

// --- Canvas ------------------------------------------------------------------

namespace {
// Names the Qt format with the same memory layout as the bitmap. Format_Invalid tells Canvas to
// work on a converted copy.
QImage::Format ViewFormat(const Bitmap& bm) {
  switch (bm.bpp) {
    case 32: return QImage::Format_RGB32;
    case 24: return QImage::Format_BGR888;
    case 16: return bm.Is565() ? QImage::Format_RGB16 : QImage::Format_RGB555;
    default: return QImage::Format_Invalid;
  }
}
}  // namespace

Canvas::Canvas(DC* dc) : dc_(dc) {
  if (dc->kind == DcKind::Window) {
    // Drawing goes straight into the window's own image.
    target_ = vesk::win::ClientImage(dc->hwnd);
    return;
  }
  if (dc->kind != DcKind::Memory) return;
  bitmap_ = As<Bitmap>(dc->state.bitmap, OBJ_BITMAP);
  if (!bitmap_ || !bitmap_->bits) return;
  bottomUp_ = bitmap_->bottomUp;
  QImage::Format f = ViewFormat(*bitmap_);
  if (f != QImage::Format_Invalid) {
    // This QImage wraps the bitmap's memory without copying, so painting changes the bitmap
    // directly, and the bits must outlive the canvas.
    own_ = QImage(bitmap_->bits, bitmap_->width, bitmap_->height, bitmap_->stride, f);
    target_ = &own_;
    return;
  }
  // A palette picture: painted as true colour, then mapped back.
  converted_ = true;
  // The copy is filled and written back through Bitmap::Row, so the painter needs no flip.
  bottomUp_ = false;
  own_ = QImage(bitmap_->width, bitmap_->height, QImage::Format_RGB32);
  target_ = &own_;
  for (int y = 0; y < bitmap_->height; ++y) {
    auto* out = reinterpret_cast<QRgb*>(own_.scanLine(y));
    for (int x = 0; x < bitmap_->width; ++x) {
      COLORREF c = ReadPixel(*bitmap_, x, y);
      out[x] = qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
    }
  }
}

// Combines the clip of the paint cycle with the one selected into the DC. A pixel must lie in both
// when both are set.
QRegion Canvas::clip() const {
  QRegion r;
  bool any = false;
  if (dc_->paintClip) {
    r = *dc_->paintClip;
    any = true;
  }
  if (dc_->state.clip) {
    r = any ? r.intersected(*dc_->state.clip) : *dc_->state.clip;
    any = true;
  }
  if (!any) return QRegion();
  // An empty clip must still clip everything away, yet an empty QRegion
  // reads as "no clip" (isNull is isEmpty): one pixel outside any picture.
  return r.isEmpty() ? QRegion(-1, -1, 1, 1) : r;
}

Canvas::~Canvas() {
  if (!valid()) return;
  // Shapes may report areas beyond the picture, and the loops below touch memory directly, so the
  // area is cut to the image first.
  QRect d = dirty_.intersected(QRect(0, 0, width(), height()));
  if (d.isEmpty()) return;
  if (dc_->kind == DcKind::Window) {
    vesk::win::ClientImageChanged(dc_->hwnd, d);
    return;
  }
  if (!bitmap_) return;
  if (converted_) {
    // Mapping back just the changed area leaves the other pixels with their exact index, even
    // where the colour table holds a colour twice.
    for (int y = d.top(); y <= d.bottom(); ++y) {
      auto* in = reinterpret_cast<const QRgb*>(own_.constScanLine(y));
      for (int x = d.left(); x <= d.right(); ++x) WritePixel(*bitmap_, x, y, vesk::qt::ToColorRef(in[x]));
    }
    return;
  }
  if (bitmap_->bpp == 32 && bitmap_->dibSection) {
    // GDI leaves the fourth byte of a 32-bit DIB section 0.
    for (int y = d.top(); y <= d.bottom(); ++y) {
      // Qt sets this byte to 255 when it paints in Format_RGB32, so it is cleared again wherever
      // painting took place.
      uint8_t* row = bitmap_->Row(y);
      for (int x = d.left(); x <= d.right(); ++x) row[x * 4 + 3] = 0;
    }
  }
}

}  // namespace vesk::gdi

HGDIOBJ GetStockObject(int index) {
  vesk::gdi::Object* o = vesk::gdi::StockObject(index);
  // An index outside the range or without a stock object gives a null handle.
  return o ? o->handle : nullptr;
}
