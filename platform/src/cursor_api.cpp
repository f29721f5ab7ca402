// Cursors: the standard shapes and the modules' cursor resources.
#include <QCursor>
#include <QImage>
#include <QPixmap>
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

// A cursor resource of this system: the hot spot as two little-endian
// 16-bit words, then a PNG picture.
HCURSOR FromResource(HINSTANCE module, LPCSTR name) {
  HRSRC res = FindResourceA(module, name, RT_CURSOR);
  HGLOBAL data = res ? LoadResource(module, res) : nullptr;
  const auto* bytes = data ? static_cast<const unsigned char*>(LockResource(data)) : nullptr;
  DWORD size = res ? SizeofResource(module, res) : 0;
  if (!bytes || size <= 4) return nullptr;
  int hx = bytes[0] | bytes[1] << 8, hy = bytes[2] | bytes[3] << 8;
  QImage picture = QImage::fromData(bytes + 4, static_cast<int>(size - 4), "PNG");
  if (picture.isNull()) return nullptr;
  return Add(QCursor(QPixmap::fromImage(picture), hx, hy));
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

BOOL SetCursorPos(int x, int y) {
  vesk::qt::EnsureApp();
  vesk::win::g_cursorPos = POINT{x, y};
  QCursor::setPos(x, y);
  return TRUE;
}
