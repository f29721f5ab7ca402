// Icons of RT_ICON resources (the picture file as stored) and the caption
// icon of frame windows.
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <map>

#include "frame_internal.h"
#include "window_core.h"

namespace {

// Icons live as long as the process, as shared resource icons do on Windows.
std::map<HICON, QIcon>& Icons() {
  static std::map<HICON, QIcon> icons;
  return icons;
}

}  // namespace

HICON LoadIconA(HINSTANCE module, LPCSTR name) {
  HRSRC resource = FindResourceA(module, name, RT_ICON);
  if (!resource) return NULL;
  const auto* data = static_cast<const uchar*>(LockResource(LoadResource(module, resource)));
  QImage image;
  if (!data || !image.loadFromData(data, static_cast<int>(SizeofResource(module, resource)))) return NULL;
  static uintptr_t next = 0x71C0000;
  auto handle = reinterpret_cast<HICON>(next++);
  Icons()[handle] = QIcon(QPixmap::fromImage(image));
  return handle;
}

namespace vesk::afx {

void SetWindowIcon(HWND hwnd, HICON icon) {
  auto it = Icons().find(icon);
  vesk::win::Window* w = vesk::win::Find(hwnd);
  if (it == Icons().end() || !w || !w->frame) return;
  w->frame->setWindowIcon(it->second);
}

}  // namespace vesk::afx
