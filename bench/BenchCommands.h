// What the benchmarks of the running program's commands share: the clock
// they time the user's wait with, the views of a document, and the object
// list of the import answered as the user answers it.
#pragma once

#include <string>
#include <vector>

#include "FileIds.h"
#include "VeskDoc.h"
#include "VeskView.h"
#include "afxcmn.h"
#include "windlg.h"

namespace bench_commands {

// Wall-clock milliseconds: the window is frozen for that long, whatever the
// processor did meanwhile.
inline double Now() {
  LARGE_INTEGER frequency, ticks;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&ticks);
  return static_cast<double>(ticks.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

inline std::vector<CVeskView*> ViewsOf(CVeskDoc* doc) {
  std::vector<CVeskView*> views;
  for (POSITION pos = doc->GetFirstViewPosition(); pos;)
    if (auto* view = dynamic_cast<CVeskView*>(doc->GetNextView(pos))) views.push_back(view);
  return views;
}

// Ticks every object of the import's object list ("メッシュリスト") when
// the request is that dialog.
inline void TickEveryObject(const VeskModalRequest& request) {
  if (request.kind != VESK_MODAL_DIALOG || !request.caption || std::string(request.caption) != "メッシュリスト") return;
  HWND list = ::GetDlgItem(request.hwnd, IDC_LIST_MESHSELECT);
  const int items = static_cast<int>(::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < items; ++i) {
    LVITEMA change{};
    change.stateMask = LVIS_STATEIMAGEMASK;
    change.state = INDEXTOSTATEIMAGEMASK(2);
    ::SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&change));
  }
}

}  // namespace bench_commands
