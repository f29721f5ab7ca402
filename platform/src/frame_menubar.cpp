// The menu bar of a frame window: a strip child window at the top of the
// frame's client area showing the HMENU in a Qt menu bar. Pop-ups are filled
// from the HMENU each time they open, after WM_INITMENUPOPUP has let the
// frame update their items; a chosen item is posted as WM_COMMAND.
#include <QMenu>
#include <QMenuBar>
#include <map>

#include "afx_frame.h"
#include "ctl_common.h"
#include "frame_internal.h"
#include "qt_app.h"
#include "window_core.h"

namespace {

constexpr char kStripClass[] = "VeskMenuStrip";
constexpr UINT kStripId = 0xE8F0;

struct MenuBarState {
  HMENU menu = NULL;
  HWND strip = NULL;
};

std::map<HWND, MenuBarState>& Bars() {
  static std::map<HWND, MenuBarState> bars;
  return bars;
}

std::string ItemText(HMENU menu, int index) {
  char text[512];
  int n = GetMenuStringA(menu, index, text, sizeof(text), MF_BYPOSITION);
  return std::string(text, n > 0 ? n : 0);
}

void FillPopup(QMenu* qmenu, HMENU menu, HWND frame);

// Before a pop-up shows: the frame updates the HMENU, then the Qt menu is
// rebuilt from it.
void ConnectPopup(QMenu* qmenu, HMENU sub, int index, HWND frame) {
  QObject::connect(qmenu, &QMenu::aboutToShow, qmenu, [qmenu, sub, index, frame] {
    if (!IsWindow(frame) || !IsMenu(sub)) return;
    SendMessageA(frame, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(sub), MAKELPARAM(index, 0));
    FillPopup(qmenu, sub, frame);
  });
}

void FillPopup(QMenu* qmenu, HMENU menu, HWND frame) {
  qmenu->clear();
  int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    // A pop-up's state carries its item count in the high byte.
    HMENU sub = GetSubMenu(menu, i);
    UINT state = GetMenuState(menu, i, MF_BYPOSITION) & (sub ? 0xFF : 0xFFFF);
    if (state & MF_SEPARATOR) {
      qmenu->addSeparator();
      continue;
    }
    QString text = vesk::qt::FromCp932(ItemText(menu, i).c_str());
    if (sub) {
      QMenu* child = qmenu->addMenu(text);
      child->setEnabled(!(state & (MF_GRAYED | MF_DISABLED)));
      ConnectPopup(child, sub, i, frame);
      continue;
    }
    UINT id = GetMenuItemID(menu, i);
    QAction* action = qmenu->addAction(text);
    action->setEnabled(!(state & (MF_GRAYED | MF_DISABLED)));
    if (state & MF_CHECKED) {
      action->setCheckable(true);
      action->setChecked(true);
    }
    QObject::connect(action, &QAction::triggered, action,
                     [frame, id] { PostMessageA(frame, WM_COMMAND, MAKEWPARAM(id, 0), 0); });
  }
}

QMenuBar* StripBar(HWND strip) {
  vesk::win::Window* w = vesk::win::Find(strip);
  return w ? qobject_cast<QMenuBar*>(w->control.data()) : nullptr;
}

void RebuildStrip(HWND frame, const MenuBarState& state) {
  QMenuBar* bar = StripBar(state.strip);
  if (!bar) return;
  bar->clear();
  int count = GetMenuItemCount(state.menu);
  for (int i = 0; i < count; ++i) {
    HMENU sub = GetSubMenu(state.menu, i);
    UINT stateFlags = GetMenuState(state.menu, i, MF_BYPOSITION) & (sub ? 0xFF : 0xFFFF);
    if (stateFlags & MF_SEPARATOR) continue;
    QString text = vesk::qt::FromCp932(ItemText(state.menu, i).c_str());
    if (sub) {
      QMenu* qmenu = bar->addMenu(text);
      ConnectPopup(qmenu, sub, i, frame);
    } else {
      UINT id = GetMenuItemID(state.menu, i);
      QAction* action = bar->addAction(text);
      QObject::connect(action, &QAction::triggered, action,
                       [frame, id] { PostMessageA(frame, WM_COMMAND, MAKEWPARAM(id, 0), 0); });
    }
  }
}

// The strip is a built-in control: the mouse and keys that reach its default
// processing go on to the Qt menu bar, which opens the pop-ups.
LRESULT CALLBACK StripProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return vesk::ctl::ControlDefault(hwnd, msg, wParam, lParam);
}

void RegisterStripClass() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  WNDCLASSA wc{};
  wc.lpfnWndProc = StripProc;
  wc.lpszClassName = kStripClass;
  wc.hbrBackground = (HBRUSH)(COLOR_MENU + 1);
  vesk::win::RegisterBuiltinClass(wc, [](vesk::win::Window*) -> QWidget* {
    auto* bar = new QMenuBar;
    bar->setNativeMenuBar(false);
    return bar;
  });
}

void RelayoutFrame(HWND frame) {
  if (auto* wnd = dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(frame))) wnd->RecalcLayout();
}

}  // namespace

namespace vesk::afx {

HWND MenuStripOf(HWND frame) {
  auto it = Bars().find(frame);
  return it != Bars().end() && IsWindow(it->second.strip) ? it->second.strip : NULL;
}

int MenuStripHeight(HWND strip) {
  QMenuBar* bar = StripBar(strip);
  return bar ? bar->sizeHint().height() : 0;
}

void ForgetMenuBar(HWND frame) { Bars().erase(frame); }

}  // namespace vesk::afx

BOOL SetMenu(HWND hwnd, HMENU menu) {
  if (!IsWindow(hwnd) || (menu && !IsMenu(menu))) return FALSE;
  MenuBarState& state = Bars()[hwnd];
  state.menu = menu;
  if (!menu) {
    if (IsWindow(state.strip)) DestroyWindow(state.strip);
    Bars().erase(hwnd);
    RelayoutFrame(hwnd);
    return TRUE;
  }
  if (!IsWindow(state.strip)) {
    RegisterStripClass();
    RECT client;
    GetClientRect(hwnd, &client);
    state.strip = CreateWindowExA(0, kStripClass, "", WS_CHILD | WS_VISIBLE, 0, 0, client.right, 20, hwnd,
                                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kStripId)), NULL, NULL);
  }
  RebuildStrip(hwnd, state);
  RelayoutFrame(hwnd);
  return TRUE;
}

HMENU GetMenu(HWND hwnd) {
  auto it = Bars().find(hwnd);
  return it == Bars().end() ? NULL : it->second.menu;
}

BOOL DrawMenuBar(HWND hwnd) {
  auto it = Bars().find(hwnd);
  if (it == Bars().end()) return FALSE;
  RebuildStrip(hwnd, it->second);
  return TRUE;
}

BOOL VeskOpenMenuBarPopup(HWND hwnd, int index) {
  HMENU menu = GetMenu(hwnd);
  HMENU sub = menu ? GetSubMenu(menu, index) : NULL;
  if (!sub) return FALSE;
  SendMessageA(hwnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(sub), MAKELPARAM(index, 0));
  return TRUE;
}
