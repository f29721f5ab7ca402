// Cursors: the standard shapes and the modules' cursor resources.
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QStringList>
#include <cstring>
#include <map>
#include <unordered_map>

#include "qt_app.h"
#include "window_core.h"
#include "window_internal.h"

namespace {

struct Cursors {
  std::unordered_map<uintptr_t, QCursor> byHandle;
  std::map<std::pair<HINSTANCE, uintptr_t>, HCURSOR> loaded;  // resource (module, id) -> handle
  std::map<uintptr_t, HCURSOR> standard;
  uintptr_t next = 0x30000;
  HCURSOR current = nullptr;
};

Cursors& cursors() {
  static Cursors c;
  return c;
}

HCURSOR Add(const QCursor& cursor) {
  Cursors& c = cursors();
  uintptr_t value = c.next;
  c.next += 4;
  c.byHandle.emplace(value, cursor);
  return reinterpret_cast<HCURSOR>(value);
}

bool StandardShape(uintptr_t id, Qt::CursorShape* shape) {
  static const std::pair<uintptr_t, Qt::CursorShape> kShapes[] = {
      {32512, Qt::ArrowCursor},     {32513, Qt::IBeamCursor},      {32514, Qt::WaitCursor},
      {32515, Qt::CrossCursor},     {32516, Qt::UpArrowCursor},    {32642, Qt::SizeFDiagCursor},
      {32643, Qt::SizeBDiagCursor}, {32644, Qt::SizeHorCursor},    {32645, Qt::SizeVerCursor},
      {32646, Qt::SizeAllCursor},   {32648, Qt::ForbiddenCursor},  {32649, Qt::PointingHandCursor},
      {32650, Qt::BusyCursor},      {32651, Qt::WhatsThisCursor}};
  for (auto [value, s] : kShapes)
    if (value == id) {
      *shape = s;
      return true;
    }
  return false;
}

QCursor CursorFromPng(const unsigned char* bytes, size_t size, int hx, int hy) {
  QImage picture = QImage::fromData(bytes, static_cast<int>(size), "PNG");
  if (picture.isNull()) return QCursor();
  // A PNG of its own carries its hot spot as the text "HotSpot" ("x,y");
  // without one the hot spot is the centre.
  if (hx < 0) {
    QStringList spot = picture.text(QStringLiteral("HotSpot")).split(QLatin1Char(','));
    bool okX = false, okY = false;
    hx = spot.size() == 2 ? spot[0].trimmed().toInt(&okX) : 0;
    hy = spot.size() == 2 ? spot[1].trimmed().toInt(&okY) : 0;
    if (!okX || !okY) hx = picture.width() / 2, hy = picture.height() / 2;
  }
  return QCursor(QPixmap::fromImage(picture), hx, hy);
}

// The first picture of a .cur file: a PNG, or a 32-bit DIB (colour rows
// over an AND mask, height doubled).
QCursor CursorFromCur(const unsigned char* bytes, size_t size) {
  auto word = [&](size_t at) { return static_cast<unsigned>(bytes[at] | bytes[at + 1] << 8); };
  auto dword = [&](size_t at) { return static_cast<size_t>(word(at) | word(at + 2) << 16); };
  if (size < 22 || word(0) != 0 || word(2) != 2 || word(4) < 1) return QCursor();
  int hx = static_cast<int>(word(10)), hy = static_cast<int>(word(12));
  size_t length = dword(14), offset = dword(18);
  if (offset > size || length > size - offset || length < 40) return QCursor();
  const unsigned char* image = bytes + offset;
  if (std::memcmp(image, "\x89PNG", 4) == 0) return CursorFromPng(image, length, hx, hy);
  auto iword = [&](size_t at) { return static_cast<unsigned>(image[at] | image[at + 1] << 8); };
  size_t header = iword(0) | iword(2) << 16;
  int width = static_cast<int>(iword(4) | iword(6) << 16);
  int height = static_cast<int>(iword(8) | iword(10) << 16) / 2;
  if (iword(14) != 32 || header < 40 || width <= 0 || height <= 0 || width > 256 || height > 256 ||
      header + static_cast<size_t>(width) * height * 4 > length)
    return QCursor();
  QImage picture(width, height, QImage::Format_ARGB32);
  for (int y = 0; y < height; ++y)
    std::memcpy(picture.scanLine(y), image + header + static_cast<size_t>(height - 1 - y) * width * 4,
                static_cast<size_t>(width) * 4);
  return QCursor(QPixmap::fromImage(picture), hx, hy);
}

// A module's cursor resource: a PNG or a .cur file, stored as it is.
HCURSOR FromResource(HINSTANCE module, LPCSTR name) {
  HRSRC res = FindResourceA(module, name, RT_CURSOR);
  HGLOBAL data = res ? LoadResource(module, res) : nullptr;
  const auto* bytes = data ? static_cast<const unsigned char*>(LockResource(data)) : nullptr;
  DWORD size = res ? SizeofResource(module, res) : 0;
  if (!bytes || size < 8) return nullptr;
  QCursor cursor = std::memcmp(bytes, "\x89PNG", 4) == 0 ? CursorFromPng(bytes, size, -1, -1)
                                                        : CursorFromCur(bytes, size);
  if (cursor.shape() != Qt::BitmapCursor) return nullptr;
  return Add(cursor);
}

}  // namespace

HCURSOR LoadCursorA(HINSTANCE module, LPCSTR name) {
  vesk::qt::EnsureApp();
  Cursors& c = cursors();
  if (!module) {
    Qt::CursorShape shape;
    uintptr_t id = reinterpret_cast<uintptr_t>(name);
    if (!IS_INTRESOURCE(name) || !StandardShape(id, &shape)) return nullptr;
    auto it = c.standard.find(id);
    if (it != c.standard.end()) return it->second;
    return c.standard[id] = Add(QCursor(shape));
  }
  if (!IS_INTRESOURCE(name)) return FromResource(module, name);
  auto key = std::make_pair(module, reinterpret_cast<uintptr_t>(name));
  auto it = c.loaded.find(key);
  if (it != c.loaded.end()) return it->second;
  HCURSOR cursor = FromResource(module, name);
  if (cursor) c.loaded[key] = cursor;
  return cursor;
}

HCURSOR SetCursor(HCURSOR cursor) {
  Cursors& c = cursors();
  HCURSOR old = c.current;
  c.current = cursor;
  auto it = c.byHandle.find(reinterpret_cast<uintptr_t>(cursor));
  if (cursor && it == c.byHandle.end()) return old;
  vesk::win::ApplyCursorToHover(cursor ? &it->second : nullptr);
  return old;
}

HCURSOR GetCursor() { return cursors().current; }

// Shared cursors (standard and loaded ones) stay, as on Windows.
BOOL DestroyCursor(HCURSOR cursor) { return cursors().byHandle.count(reinterpret_cast<uintptr_t>(cursor)) != 0; }

BOOL GetCursorPos(LPPOINT point) {
  if (!point) return FALSE;
  *point = vesk::win::g_cursorPos;
  return TRUE;
}

// Only X11 lets a program move the pointer. Elsewhere (offscreen, Wayland)
// the position is noted, but the next input comes from where the pointer
// really is, so the call answers FALSE and callers measure from there.
BOOL SetCursorPos(int x, int y) {
  vesk::qt::EnsureApp();
  vesk::win::g_cursorPos = POINT{x, y};
  QCursor::setPos(x, y);
  return QGuiApplication::platformName() == QLatin1String("xcb") ? TRUE : FALSE;
}
