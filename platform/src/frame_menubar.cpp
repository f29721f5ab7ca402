// The menu bar of a frame window: a strip child window at the top of the
// frame's client area showing the HMENU in a Qt menu bar. Pop-ups are filled
// from the HMENU each time they open, after WM_INITMENUPOPUP has let the
// frame update their items; a chosen item is posted as WM_COMMAND.
#include <QMenu>
#include <QCoreApplication>
#include <QMenuBar>
#include <QResizeEvent>
#include <QMouseEvent>
#include <QPainter>
#include <map>

#include "afx_frame.h"
#include "ctl_common.h"
#include "frame_internal.h"
#include "qt_app.h"
#include "window_core.h"
#include "window_nonclient.h"

namespace {

constexpr char kStripClass[] = "VeskMenuStrip";
constexpr UINT kStripId = 0xE8F0;

struct MenuBarState {
  HMENU menu = NULL;
  HWND strip = NULL;
  HWND child = NULL;  // the maximised MDI child whose buttons the bar shows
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

// The maximised MDI child's minimise, restore and close buttons at the right
// end of the bar. A click asks the child through WM_SYSCOMMAND, posted: the
// command may take these buttons away.
class ChildButtons : public QWidget {
 public:
  explicit ChildButtons(HWND child) : child_(child) { setFixedSize(kWidth, kHeight); }
  QSize sizeHint() const override { return QSize(kWidth, kHeight); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    DWORD style = IsWindow(child_) ? static_cast<DWORD>(GetWindowLongA(child_, GWL_STYLE)) : 0;
    const vesk::win::CaptionGlyph glyphs[] = {vesk::win::CaptionGlyph::Minimize, vesk::win::CaptionGlyph::Restore,
                                              vesk::win::CaptionGlyph::Close};
    const bool enabled[] = {(style & WS_MINIMIZEBOX) != 0, true, true};
    for (int i = 0; i < 3; ++i)
      vesk::win::PaintCaptionButton(p, ButtonRect(i), glyphs[i], held_ == i && over_, enabled[i]);
  }
  void mousePressEvent(QMouseEvent* e) override {
    held_ = ButtonAt(e->position().toPoint());
    over_ = held_ >= 0;
    update();
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    bool over = held_ >= 0 && ButtonAt(e->position().toPoint()) == held_;
    if (over != over_) {
      over_ = over;
      update();
    }
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    int held = held_;
    held_ = -1;
    update();
    if (held < 0 || ButtonAt(e->position().toPoint()) != held || !IsWindow(child_)) return;
    static const WPARAM kCommands[] = {SC_MINIMIZE, SC_RESTORE, SC_CLOSE};
    if (held == 0 && !(GetWindowLongA(child_, GWL_STYLE) & WS_MINIMIZEBOX)) return;
    PostMessageA(child_, WM_SYSCOMMAND, kCommands[held], 0);
  }

 private:
  static constexpr int kButtonWidth = 16, kButtonHeight = 14, kWidth = 3 * kButtonWidth + 2 + 2, kHeight = 18;
  // Minimise and restore side by side, close apart from them, as in a caption.
  QRect ButtonRect(int i) const {
    int top = (height() - kButtonHeight) / 2;
    int x = i < 2 ? i * kButtonWidth : 2 * kButtonWidth + 2;
    return QRect(x, top, kButtonWidth, kButtonHeight);
  }
  int ButtonAt(QPoint p) const {
    for (int i = 0; i < 3; ++i)
      if (ButtonRect(i).contains(p)) return i;
    return -1;
  }
  HWND child_;
  int held_ = -1;
  bool over_ = false;
};

void ShowChildButtons(const MenuBarState& state) {
  QMenuBar* bar = StripBar(state.strip);
  if (!bar) return;
  auto* current = dynamic_cast<ChildButtons*>(bar->cornerWidget(Qt::TopRightCorner));
  if (!state.child && !current) return;
  if (current) {
    bar->setCornerWidget(nullptr, Qt::TopRightCorner);
    current->hide();
    current->deleteLater();
  }
  if (state.child) {
    auto* buttons = new ChildButtons(state.child);
    bar->setCornerWidget(buttons, Qt::TopRightCorner);
    buttons->show();
  }
  // The bar places its corner widget when it lays out its items again, as
  // after a resize.
  QResizeEvent relayout(bar->size(), bar->size());
  QCoreApplication::sendEvent(bar, &relayout);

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

void SetMenuBarChildButtons(HWND frame, HWND child) {
  auto it = Bars().find(frame);
  if (it == Bars().end() || it->second.child == child) return;
  it->second.child = child;
  ShowChildButtons(it->second);
}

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
  ShowChildButtons(state);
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
