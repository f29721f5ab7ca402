// The layer's GDI objects and device contexts. Handles are serial numbers
// looked up in one table, so a stale handle is refused instead of reaching
// freed memory.
#pragma once

#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QRegion>
#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <vector>

#include "wingdi.h"
#include "winuser.h"

namespace vesk::gdi {

struct Object {
  explicit Object(DWORD t) : type(t) {}
  virtual ~Object() = default;
  DWORD type;
  bool stock = false;
  // Contexts that have this object selected; such an object is not deleted.
  // The stock objects are selected into every new DC, and DCs are made on
  // several threads at once (the render workers' scenes).
  std::atomic<int> selected{0};
  HGDIOBJ handle = nullptr;
};

struct Pen : Object {
  Pen() : Object(OBJ_PEN) {}
  LOGPEN log{};
};

struct Brush : Object {
  Brush() : Object(OBJ_BRUSH) {}
  LOGBRUSH log{};
};

struct Font : Object {
  Font() : Object(OBJ_FONT) {}
  LOGFONTA log{};
  QFont qfont;
};

struct Region : Object {
  Region() : Object(OBJ_REGION) {}
  QRegion region;
};

struct Palette : Object {
  Palette() : Object(OBJ_PAL) {}
  std::vector<PALETTEENTRY> entries;
};

// A bitmap: a DIB section (plain memory in the DIB layout) or a
// device-compatible bitmap (32 bits, top row first).
struct Bitmap : Object {
  Bitmap() : Object(OBJ_BITMAP) {}
  ~Bitmap() override;
  int width = 0;
  int height = 0;  // always positive
  int bpp = 32;
  int stride = 0;
  bool bottomUp = false;
  bool dibSection = false;
  uint8_t* bits = nullptr;
  BITMAPINFOHEADER header{};
  DWORD masks[3] = {0, 0, 0};
  std::array<RGBQUAD, 256> colors{};
  int colorCount = 0;

  // Start of picture row y (0 = top), whatever the memory order.
  uint8_t* Row(int y) const { return bits + static_cast<size_t>(bottomUp ? height - 1 - y : y) * stride; }
  bool Is565() const { return bpp == 16 && header.biCompression == BI_BITFIELDS && masks[1] == 0x07E0; }
};

struct DcState {
  HGDIOBJ pen = nullptr;
  HGDIOBJ brush = nullptr;
  HGDIOBJ font = nullptr;
  HGDIOBJ bitmap = nullptr;
  HGDIOBJ palette = nullptr;
  int bkMode = OPAQUE;
  COLORREF bkColor = RGB(255, 255, 255);
  COLORREF textColor = RGB(0, 0, 0);
  UINT textAlign = TA_TOP | TA_LEFT;
  int rop2 = R2_COPYPEN;
  int stretchMode = BLACKONWHITE;
  POINT pos{0, 0};
  std::optional<QRegion> clip;
};

enum class DcKind { Window, Memory, Screen };

struct DC : Object {
  explicit DC(DcKind k) : Object(k == DcKind::Memory ? OBJ_MEMDC : OBJ_DC), kind(k) {}
  DcKind kind;
  HWND hwnd = nullptr;
  DcState state;
  // The update region of a painting pass; drawing stays inside it.
  std::optional<QRegion> paintClip;
  bool pathOpen = false;
  QPainterPath path;
  std::vector<DcState> saved;
};

// Handle table.
HGDIOBJ Register(Object* object);
Object* Lookup(HGDIOBJ handle);
template <class T>
T* As(HGDIOBJ handle, DWORD type) {
  Object* o = Lookup(handle);
  return o && o->type == type ? static_cast<T*>(o) : nullptr;
}
DC* FindDC(HDC hdc);
// Removes and frees an object (callers check that it may go).
void Destroy(Object* object);
Object* StockObject(int index);
// A context with Windows' default objects selected, and its end.
HDC NewDC(DcKind kind, HWND hwnd);
void FreeDC(DC* dc);
// The stock bitmap that a new memory context holds.
HGDIOBJ DefaultBitmap();

// Objects that a context uses, with system colour brushes resolved.
QColor BrushColor(HBRUSH brush, bool* isNull);
const Brush* BrushOf(HBRUSH brush);
QFont QFontOf(HGDIOBJ font);
// The window colour of a system colour brush given as COLOR_* + 1.
bool IsSysColorBrushValue(HBRUSH brush);

// The picture a context draws on: a window's client image or a bitmap's
// pixels in a form QPainter can paint on. Release writes back what must be
// (8-bit palettes, the alpha byte of 32-bit DIB sections) and shows window
// changes.
class Canvas {
 public:
  explicit Canvas(DC* dc);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  bool valid() const { return target_ && !target_->isNull(); }
  QImage& image() { return *target_; }
  int width() const { return target_->width(); }
  int height() const { return target_->height(); }
  bool bottomUp() const { return bottomUp_; }
  // The clip of the context in picture coordinates (null region: none).
  QRegion clip() const;
  void touched(const QRect& rect) { dirty_ |= rect; }

 private:
  DC* dc_;
  Bitmap* bitmap_ = nullptr;
  // The window's own client image, or own_ over a bitmap's pixels.
  QImage* target_ = nullptr;
  QImage own_;
  bool bottomUp_ = false;
  bool converted_ = false;
  QRect dirty_;
};

// Reads and writes single pixels of a bitmap as COLORREF values.
COLORREF ReadPixel(const Bitmap& bm, int x, int y);
void WritePixel(Bitmap& bm, int x, int y, COLORREF color);

// Called when a handle goes away, so that the framework can drop its
// temporary wrappers.
void NotifyHandleGone(void* handle);

}  // namespace vesk::gdi
