// GDI objects and device contexts: creation, selection, state.
#include <QGuiApplication>
#include <QPolygon>
#include <algorithm>
#include <cstring>

#include "gdi_objects.h"
#include "qt_app.h"
#include "window_core.h"

using namespace vesk::gdi;

namespace {

// Counts which contexts hold an object, so that it is not deleted from under
// them.
void Hold(HGDIOBJ h, int delta) {
  // A handle that Lookup does not know is skipped, so an empty slot in a state needs no special
  // case.
  if (Object* o = Lookup(h)) o->selected += delta;
}

void HoldState(const DcState& s, int delta) {
  // Clip regions are not counted here, because the state holds a copy of the region and not its
  // handle.
  for (HGDIOBJ h : {s.pen, s.brush, s.font, s.bitmap, s.palette}) Hold(h, delta);
}

int RegionKind(const QRegion& r) {
  // An empty region is tested first, as its rectangle count would otherwise class it as complex.
  if (r.isEmpty()) return NULLREGION;
  return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

QRect NormalRect(int l, int t, int r, int b) {
  // Accepts corners in either order and leaves out the right and bottom edges, as GDI does: (10,
  // 5, 2, 9) becomes x 2, y 5, width 8, height 4.
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  return QRect(l, t, r - l, b - t);
}

}  // namespace

namespace vesk::gdi {

// A context with the defaults of Windows selected.
HDC NewDC(DcKind kind, HWND hwnd) {
  auto* dc = new DC(kind);
  dc->hwnd = hwnd;
  dc->state.pen = GetStockObject(BLACK_PEN);
  dc->state.brush = GetStockObject(WHITE_BRUSH);
  dc->state.font = GetStockObject(SYSTEM_FONT);
  dc->state.palette = GetStockObject(DEFAULT_PALETTE);
  if (kind == DcKind::Memory) dc->state.bitmap = DefaultBitmap();
  // Comes after all slots are filled, so that each default is counted once. Every later change of
  // a slot has to keep the counts in step, or DeleteObject would refuse a free object or destroy
  // one in use.
  HoldState(dc->state, 1);
  return static_cast<HDC>(Register(dc));
}

void FreeDC(DC* dc) {
  HoldState(dc->state, -1);
  // Saved states hold their objects too, so a context freed without RestoreDC must release those
  // as well.
  for (const DcState& s : dc->saved) HoldState(s, -1);
  Destroy(dc);
}

}  // namespace vesk::gdi

// --- Contexts ------------------------------------------------------------------

HDC CreateCompatibleDC(HDC hdc) {
  // Null is accepted and means the screen. A given handle is only checked; the new context starts
  // from the defaults and takes no state from it.
  if (hdc && !FindDC(hdc)) return nullptr;
  return NewDC(DcKind::Memory, nullptr);
}

BOOL DeleteDC(HDC hdc) {
  DC* dc = FindDC(hdc);
  if (!dc) return FALSE;
  FreeDC(dc);
  return TRUE;
}

// Finds the slot for the object's type, swaps the handle and returns the old one, which callers
// keep to restore later. The holds move with the handle, so the selected object cannot be deleted
// while it is in use.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
  DC* dc = FindDC(hdc);
  Object* o = Lookup(object);
  if (!dc || !o) return nullptr;
  HGDIOBJ* slot = nullptr;
  switch (o->type) {
    case OBJ_PEN: slot = &dc->state.pen; break;
    case OBJ_BRUSH: slot = &dc->state.brush; break;
    case OBJ_FONT: slot = &dc->state.font; break;
    case OBJ_BITMAP:
      if (dc->kind != DcKind::Memory) return nullptr;
      // A bitmap lives in one memory context at a time.
      if (o->selected > 0 && dc->state.bitmap != object && !o->stock) return nullptr;
      slot = &dc->state.bitmap;
      break;
    // For a region the result is its kind carried in a handle, not a previous object, and must not
    // be selected back.
    case OBJ_REGION: return reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(SelectClipRgn(hdc, (HRGN)object)));
    default: return nullptr;
  }
  HGDIOBJ old = *slot;
  // Selecting the current object again leaves its count unchanged.
  if (old != object) {
    Hold(object, 1);
    Hold(old, -1);
    *slot = object;
  }
  return old;
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
  DC* dc = FindDC(hdc);
  if (!dc) return nullptr;
  switch (type) {
    case OBJ_PEN: return dc->state.pen;
    case OBJ_BRUSH: return dc->state.brush;
    case OBJ_FONT: return dc->state.font;
    case OBJ_BITMAP: return dc->state.bitmap;
    case OBJ_PAL: return dc->state.palette;
    default: return nullptr;
  }
}

int GetDeviceCaps(HDC hdc, int index) {
  if (hdc && !FindDC(hdc)) return 0;
  RECT screen{};
  GetWindowRect(GetDesktopWindow(), &screen);
  switch (index) {
    case TECHNOLOGY: return DT_RASDISPLAY;
    case HORZRES: return screen.right - screen.left;
    case VERTRES: return screen.bottom - screen.top;
    // Millimetres at 96 dots per inch: 25.4 / 96 written as 254 / 960 to stay in integers. A width
    // of 1920 pixels gives 508. This has to agree with the LOGPIXELS values below.
    case HORZSIZE: return (screen.right - screen.left) * 254 / 960;
    case VERTSIZE: return (screen.bottom - screen.top) * 254 / 960;
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    // -1 is GDI's answer for a display with more than 8 bits per pixel.
    case NUMCOLORS: return -1;
    case RASTERCAPS: return RC_BITBLT | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case SIZEPALETTE: return 0;
    default: return 0;
  }
}

int SaveDC(HDC hdc) {
  DC* dc = FindDC(hdc);
  if (!dc) return 0;
  dc->saved.push_back(dc->state);
  // The copy on the stack needs holds of its own, so that an object replaced in the live state
  // cannot be deleted before RestoreDC brings it back.
  HoldState(dc->state, 1);
  // The level counts from 1, which leaves 0 free to mean failure.
  return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC hdc, int savedDC) {
  DC* dc = FindDC(hdc);
  if (!dc) return FALSE;
  int n = static_cast<int>(dc->saved.size());
  // Negative values count back from the newest level. With three saved states, -1 gives 3 + 1 - 1
  // = 3, the newest, and -3 gives 1.
  int level = savedDC < 0 ? n + 1 + savedDC : savedDC;
  if (level < 1 || level > n) return FALSE;
  HoldState(dc->state, -1);
  dc->state = dc->saved[level - 1];
  // The restored level passes its holds on to the live state, so only the levels above it are
  // released. Restoring level 1 of 3 releases saved[1] and saved[2], then empties the stack.
  for (int i = level; i < n; ++i) HoldState(dc->saved[i], -1);
  dc->saved.resize(level - 1);
  return TRUE;
}

// Logical and device units are the same here, so both conversions leave the points unchanged and
// only check the handle.
BOOL DPtoLP(HDC hdc, LPPOINT, int) { return FindDC(hdc) != nullptr; }
BOOL LPtoDP(HDC hdc, LPPOINT, int) { return FindDC(hdc) != nullptr; }

// Defines a setter and getter pair over one field of the state. The setter returns the previous
// value and stores the new one unchecked; both return the failure value for an unknown context.
#define VESK_DC_FIELD(getter, setter, type, field, failure)  \
  type setter(HDC hdc, type value) {                        \
    DC* dc = FindDC(hdc);                                   \
    if (!dc) return failure;                                \
    type old = dc->state.field;                             \
    dc->state.field = value;                                \
    return old;                                             \
  }                                                         \
  type getter(HDC hdc) {                                    \
    DC* dc = FindDC(hdc);                                   \
    return dc ? dc->state.field : failure;                  \
  }

VESK_DC_FIELD(GetBkColor, SetBkColor, COLORREF, bkColor, CLR_INVALID)
VESK_DC_FIELD(GetTextColor, SetTextColor, COLORREF, textColor, CLR_INVALID)
VESK_DC_FIELD(GetTextAlign, SetTextAlign, UINT, textAlign, GDI_ERROR)
VESK_DC_FIELD(GetROP2, SetROP2, int, rop2, 0)
VESK_DC_FIELD(GetStretchBltMode, SetStretchBltMode, int, stretchMode, 0)
#undef VESK_DC_FIELD

int SetBkMode(HDC hdc, int mode) {
  DC* dc = FindDC(hdc);
  // The mode is checked, which is why this pair does not come from the macro. Both valid modes are
  // non-zero, so 0 can only mean failure.
  if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  int old = dc->state.bkMode;
  dc->state.bkMode = mode;
  return old;
}

int GetBkMode(HDC hdc) {
  DC* dc = FindDC(hdc);
  return dc ? dc->state.bkMode : 0;
}

int SelectClipRgn(HDC hdc, HRGN region) {
  DC* dc = FindDC(hdc);
  if (!dc) return ERROR;
  if (!region) {
    // No clip at all differs from an empty region: the first lets everything through, the second
    // nothing.
    dc->state.clip.reset();
    return SIMPLEREGION;
  }
  Region* r = As<Region>(region, OBJ_REGION);
  if (!r) return ERROR;
  // The region is copied, so the caller may change or delete its own afterwards without affecting
  // the context.
  dc->state.clip = r->region;
  return RegionKind(r->region);
}

int GetClipBox(HDC hdc, LPRECT rect) {
  DC* dc = FindDC(hdc);
  if (!dc || !rect) return ERROR;
  Canvas canvas(dc);
  // A context with nothing to draw on gives an empty box, reported as NULLREGION.
  QRect box = canvas.valid() ? QRect(0, 0, canvas.width(), canvas.height()) : QRect();
  QRegion clip = canvas.clip();
  // A null clip means unrestricted, so the whole canvas stays. The edges are then formed as left
  // plus width, because QRect::right() is one less than the exclusive edge a RECT holds.
  if (!clip.isNull()) box = clip.boundingRect().intersected(box);
  *rect = RECT{box.left(), box.top(), box.left() + box.width(), box.top() + box.height()};
  return box.isEmpty() ? NULLREGION : SIMPLEREGION;
}

// What the thread drew has reached the screen once the window system has
// taken every request sent to it.
BOOL GdiFlush() {
  // sync() needs a running GUI application; without one there is nothing to wait for and the call
  // still succeeds.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) QGuiApplication::sync();
  return TRUE;
}

// --- Objects -----------------------------------------------------------------

BOOL DeleteObject(HGDIOBJ object) {
  Object* o = Lookup(object);
  // Contexts are freed through DeleteDC, which also releases the objects they hold.
  if (!o || o->type == OBJ_DC || o->type == OBJ_MEMDC) return FALSE;
  // Stock objects are shared, so deleting one reports success and leaves it in place.
  if (o->stock) return TRUE;
  // Refused while a context, live or in a saved state, still has the object selected.
  if (o->selected > 0) return FALSE;
  Destroy(o);
  return TRUE;
}

DWORD GetObjectType(HGDIOBJ object) {
  Object* o = Lookup(object);
  return o ? o->type : 0;
}

namespace {
int CopyOut(const void* record, int recordSize, int size, LPVOID buffer) {
  // Without a buffer the answer is the size the caller must provide. Otherwise the record is cut
  // to the caller's size, and a zero or negative size copies nothing.
  if (!buffer) return recordSize;
  int n = std::min(size, recordSize);
  if (n <= 0) return 0;
  std::memcpy(buffer, record, static_cast<size_t>(n));
  return n;
}

// A plain bitmap yields a BITMAP with no pixel pointer. A DIB section yields the full DIBSECTION
// if the buffer has room for it, and otherwise only the BITMAP part with the pointer to its bits.
int BitmapObject(const Bitmap& bm, int size, LPVOID buffer) {
  DIBSECTION ds{};
  ds.dsBm.bmType = 0;
  ds.dsBm.bmWidth = bm.width;
  ds.dsBm.bmHeight = bm.height;
  ds.dsBm.bmWidthBytes = bm.stride;
  ds.dsBm.bmPlanes = 1;
  ds.dsBm.bmBitsPixel = static_cast<WORD>(bm.bpp);
  ds.dsBm.bmBits = bm.dibSection ? bm.bits : nullptr;
  if (!bm.dibSection) return CopyOut(&ds.dsBm, sizeof(BITMAP), size, buffer);
  ds.dsBmih = bm.header;
  std::memcpy(ds.dsBitfields, bm.masks, sizeof ds.dsBitfields);
  if (!buffer) return sizeof(DIBSECTION);
  if (size >= static_cast<int>(sizeof(DIBSECTION))) return CopyOut(&ds, sizeof(DIBSECTION), size, buffer);
  return CopyOut(&ds.dsBm, sizeof(BITMAP), size, buffer);
}
}  // namespace

int GetObjectA(HANDLE object, int size, LPVOID buffer) {
  Object* o = Lookup(object);
  if (!o) return 0;
  switch (o->type) {
    case OBJ_PEN: return CopyOut(&static_cast<Pen*>(o)->log, sizeof(LOGPEN), size, buffer);
    case OBJ_BRUSH: return CopyOut(&static_cast<Brush*>(o)->log, sizeof(LOGBRUSH), size, buffer);
    case OBJ_FONT: return CopyOut(&static_cast<Font*>(o)->log, sizeof(LOGFONTA), size, buffer);
    case OBJ_BITMAP: return BitmapObject(*static_cast<Bitmap*>(o), size, buffer);
    case OBJ_PAL: {
      // A palette reports only its number of entries, as a WORD; the colours come from
      // GetPaletteEntries.
      WORD count = static_cast<WORD>(static_cast<Palette*>(o)->entries.size());
      return CopyOut(&count, sizeof count, size, buffer);
    }
    default: return 0;
  }
}

HPEN CreatePen(int style, int width, COLORREF color) {
  // The width goes into the x of the point, and y is unused. A negative style becomes a huge
  // unsigned value, so the range check in CreatePenIndirect refuses it.
  LOGPEN log{static_cast<UINT>(style), POINT{width, 0}, color};
  return CreatePenIndirect(&log);
}

HPEN CreatePenIndirect(const LOGPEN* log) {
  if (!log || log->lopnStyle > PS_INSIDEFRAME) return nullptr;
  auto* p = new Pen;
  p->log = *log;
  return static_cast<HPEN>(Register(p));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* log) {
  if (!log || log->lbStyle > BS_HATCHED) return nullptr;
  // The hatch is checked for hatched brushes alone, since other styles give lbHatch no hatch
  // index. A hatch of -1 becomes a huge unsigned value here and is refused.
  if (log->lbStyle == BS_HATCHED && log->lbHatch > HS_DIAGCROSS) return nullptr;
  auto* b = new Brush;
  b->log = *log;
  return static_cast<HBRUSH>(Register(b));
}

HBRUSH CreateSolidBrush(COLORREF color) {
  LOGBRUSH log{BS_SOLID, color, 0};
  return CreateBrushIndirect(&log);
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
  LOGBRUSH log{BS_HATCHED, color, static_cast<ULONG_PTR>(hatch)};
  return CreateBrushIndirect(&log);
}

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  auto* r = new Region;
  r->region = QRegion(NormalRect(left, top, right, bottom));
  return static_cast<HRGN>(Register(r));
}

HRGN CreateRectRgnIndirect(const RECT* rect) {
  return rect ? CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom) : nullptr;
}

HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode) {
  // Fewer than two points or an unknown fill mode gives null before anything is allocated.
  if (!points || count < 2 || (fillMode != ALTERNATE && fillMode != WINDING)) return nullptr;
  QPolygon polygon;
  for (int i = 0; i < count; ++i) polygon << QPoint(points[i].x, points[i].y);
  auto* r = new Region;
  r->region = QRegion(polygon, fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
  return static_cast<HRGN>(Register(r));
}

int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode) {
  Region* d = As<Region>(dest, OBJ_REGION);
  Region* a = As<Region>(src1, OBJ_REGION);
  // RGN_COPY uses only the first source, so src2 may be null then; b is set to a to pass the check
  // below.
  Region* b = mode == RGN_COPY ? a : As<Region>(src2, OBJ_REGION);
  if (!d || !a || !b) return ERROR;
  // The destination must already exist but may also be a source, because each result is complete
  // before it is assigned. An unknown mode leaves it unchanged.
  switch (mode) {
    case RGN_AND: d->region = a->region.intersected(b->region); break;
    case RGN_OR: d->region = a->region.united(b->region); break;
    case RGN_XOR: d->region = a->region.xored(b->region); break;
    case RGN_DIFF: d->region = a->region.subtracted(b->region); break;
    case RGN_COPY: d->region = a->region; break;
    default: return ERROR;
  }
  return RegionKind(d->region);
}

int OffsetRgn(HRGN region, int dx, int dy) {
  Region* r = As<Region>(region, OBJ_REGION);
  if (!r) return ERROR;
  r->region.translate(dx, dy);
  return RegionKind(r->region);
}

int GetRgnBox(HRGN region, LPRECT rect) {
  Region* r = As<Region>(region, OBJ_REGION);
  if (!r || !rect) return ERROR;
  QRect b = r->region.boundingRect();
  *rect = RECT{b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
  return RegionKind(r->region);
}

BOOL PtInRegion(HRGN region, int x, int y) {
  Region* r = As<Region>(region, OBJ_REGION);
  // Right and bottom edges lie outside: a region made from (0, 0, 10, 10) contains (9, 9) but not
  // (10, 10).
  return r && r->region.contains(QPoint(x, y));
}

HPALETTE CreatePalette(const LOGPALETTE* log) {
  if (!log || log->palVersion != 0x300 || log->palNumEntries == 0) return nullptr;
  auto* p = new Palette;
  // palPalEntry is declared with one element but runs on past the structure, so the caller's
  // memory must hold palNumEntries entries.
  p->entries.assign(log->palPalEntry, log->palPalEntry + log->palNumEntries);
  return static_cast<HPALETTE>(Register(p));
}

HPALETTE SelectPalette(HDC hdc, HPALETTE palette, BOOL) {
  DC* dc = FindDC(hdc);
  // Null is refused as well, so a context keeps a valid palette at all times once it has one.
  if (!dc || !As<Palette>(palette, OBJ_PAL)) return nullptr;
  HPALETTE old = static_cast<HPALETTE>(dc->state.palette);
  if (old != palette) {
    // The same exchange of holds as in SelectObject, which has no case for palettes.
    Hold(palette, 1);
    Hold(old, -1);
    dc->state.palette = palette;
  }
  return old;
}

// A true-colour display maps nothing into a system palette.
UINT RealizePalette(HDC hdc) { return FindDC(hdc) ? 0 : GDI_ERROR; }

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, LPPALETTEENTRY entries) {
  Palette* p = As<Palette>(palette, OBJ_PAL);
  if (!p) return 0;
  UINT size = static_cast<UINT>(p->entries.size());
  // Without a buffer the total is returned, whatever start and count say.
  if (!entries) return size;
  if (start >= size) return 0;
  // start is below size here, so the subtraction cannot wrap. With 16 entries, start 10 and count
  // 20, the result is 6.
  UINT n = std::min(count, size - start);
  std::copy_n(p->entries.begin() + start, n, entries);
  return n;
}

UINT SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries) {
  Palette* p = As<Palette>(palette, OBJ_PAL);
  if (!p || !entries) return 0;
  UINT size = static_cast<UINT>(p->entries.size());
  if (start >= size) return 0;
  UINT n = std::min(count, size - start);
  // Entries are overwritten in place and the palette never grows. Contexts keep its handle, not a
  // copy, so they refer to the changed entries.
  std::copy_n(entries, n, p->entries.begin() + start);
  return n;
}
