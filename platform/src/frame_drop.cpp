// Files dropped on a window: Qt drops on a window that accepts files become
// WM_DROPFILES with an HDROP that lists their paths (code page 932).
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "afx_frame.h"
#include "files_path.h"
#include "window_core.h"

namespace {

struct DropList {
  std::vector<std::string> paths;
};

std::set<DropList*>& LiveDrops() {
  static std::set<DropList*> drops;
  return drops;
}

DropList* DropOf(HDROP drop) {
  auto* list = reinterpret_cast<DropList*>(drop);
  return LiveDrops().count(list) ? list : nullptr;
}

// Turns Qt's drag and drop on the frame widget into WM_DROPFILES.
class DropFilter : public QObject {
 public:
  DropFilter(HWND hwnd, QObject* parent) : QObject(parent), hwnd_(hwnd) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::DragEnter) {
      auto* drag = static_cast<QDragEnterEvent*>(event);
      if (drag->mimeData()->hasUrls()) drag->acceptProposedAction();
      return true;
    }
    if (event->type() != QEvent::Drop) return false;
    auto* drop = static_cast<QDropEvent*>(event);
    std::vector<std::string> paths;
    for (const QUrl& url : drop->mimeData()->urls()) {
      // A file whose name cannot be written in code page 932 is left out.
      if (auto path = vesk::files::ToSystemPath(url.toLocalFile().toStdString())) paths.push_back(*path);
    }
    std::vector<const char*> texts;
    for (const std::string& p : paths) texts.push_back(p.c_str());
    if (!texts.empty()) VeskDropFiles(hwnd_, texts.data(), static_cast<int>(texts.size()));
    drop->acceptProposedAction();
    return true;
  }

 private:
  HWND hwnd_;
};

}  // namespace

void DragAcceptFiles(HWND hwnd, BOOL accept) {
  vesk::win::Window* w = vesk::win::Find(hwnd);
  if (!w) return;
  if (accept)
    w->exStyle |= WS_EX_ACCEPTFILES;
  else
    w->exStyle &= ~WS_EX_ACCEPTFILES;
  if (!w->frame) return;
  static std::map<HWND, DropFilter*> filters;
  w->frame->setAcceptDrops(accept != FALSE);
  if (accept && !filters.count(hwnd)) {
    auto* filter = new DropFilter(hwnd, w->frame);
    w->frame->installEventFilter(filter);
    filters[hwnd] = filter;
    QObject::connect(filter, &QObject::destroyed, [hwnd] { filters.erase(hwnd); });
  }
}

BOOL VeskDropFiles(HWND hwnd, const char* const* paths, int count) {
  if (!IsWindow(hwnd) || !paths || count <= 0) return FALSE;
  auto* list = new DropList;
  for (int i = 0; i < count; ++i)
    if (paths[i]) list->paths.emplace_back(paths[i]);
  LiveDrops().insert(list);
  SendMessageA(hwnd, WM_DROPFILES, reinterpret_cast<WPARAM>(list), 0);
  // A window procedure that did not finish the drop leaves it to us.
  DragFinish(reinterpret_cast<HDROP>(list));
  return TRUE;
}

UINT DragQueryFileA(HDROP drop, UINT index, LPSTR buffer, UINT size) {
  DropList* list = DropOf(drop);
  if (!list) return 0;
  if (index == 0xFFFFFFFF) return static_cast<UINT>(list->paths.size());
  if (index >= list->paths.size()) return 0;
  const std::string& path = list->paths[index];
  if (!buffer) return static_cast<UINT>(path.size());
  if (size == 0) return 0;
  size_t n = path.size() < size - 1 ? path.size() : size - 1;
  path.copy(buffer, n);
  buffer[n] = '\0';
  return static_cast<UINT>(n);
}

void DragFinish(HDROP drop) {
  DropList* list = DropOf(drop);
  if (!list) return;
  LiveDrops().erase(list);
  delete list;
}
