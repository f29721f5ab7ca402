// Keyboard focus, mouse capture and the active window.
#include "window_core.h"
#include "window_internal.h"
#include "window_widgets.h"

namespace vesk::win {

HWND g_capture = nullptr;
HWND g_focus = nullptr;
HWND g_active = nullptr;
POINT g_cursorPos{0, 0};
POINT g_messagePos{0, 0};

namespace {
Qt::FocusReason g_focusReason = Qt::OtherFocusReason;
}  // namespace

HWND SetFocusFromKeyboard(HWND hwnd, bool backwards) {
  g_focusReason = backwards ? Qt::BacktabFocusReason : Qt::TabFocusReason;
  HWND old = ::SetFocus(hwnd);
  g_focusReason = Qt::OtherFocusReason;
  // Qt marks the window so only from its own Tab handling; a click clears
  // the mark again.
  if (Window* w = Find(hwnd); w && GetFocus() == hwnd) {
    QWidget* widget = w->control ? w->control.data() : w->clientWidget.data();
    if (widget) {
      widget->window()->setAttribute(Qt::WA_KeyboardFocusChange);
      widget->update();
    }
  }
  return old;
}

}  // namespace vesk::win

using namespace vesk::win;

HWND SetFocus(HWND hwnd) {
  if (hwnd && !IsWindow(hwnd)) return nullptr;
  HWND old = g_focus && IsWindow(g_focus) ? g_focus : nullptr;
  if (hwnd == old) return old;
  g_focus = hwnd;
  if (old) Send(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  if (!hwnd || g_focus != hwnd) return old;
  if (Window* w = Find(hwnd)) {
    QWidget* widget = w->control ? w->control.data() : w->clientWidget.data();
    if (widget) {
      g_settingFocus = true;
      widget->setFocus(vesk::win::g_focusReason);
      g_settingFocus = false;
    }
  }
  Send(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  return old;
}

HWND GetFocus() { return g_focus && IsWindow(g_focus) ? g_focus : nullptr; }

HWND GetActiveWindow() { return g_active && IsWindow(g_active) ? g_active : nullptr; }

namespace {

bool TakesInput(HWND hwnd) { return IsWindowVisible(hwnd) && IsWindowEnabled(hwnd); }

bool IsOwnedBy(HWND hwnd, HWND owner) {
  for (HWND o = GetWindow(hwnd, GW_OWNER); o; o = GetWindow(o, GW_OWNER))
    if (o == owner) return true;
  return false;
}

}  // namespace

HWND vesk::win::LastActivePopup(HWND hwnd) {
  hwnd = TopLevelOf(hwnd);
  if (!hwnd) return nullptr;
  HWND active = GetActiveWindow();
  return active && IsOwnedBy(active, hwnd) && TakesInput(active) ? active : hwnd;
}

namespace {

// The last made of the shown, enabled windows the owner owns, the innermost
// first. A modal window disables every other, its own owner too: a modal
// dialog opened from a modal dialog is found through the disabled one.
HWND InnermostTakingInput(HWND owner) {
  std::vector<HWND> owned = OwnedBy(owner);
  for (auto it = owned.rbegin(); it != owned.rend(); ++it) {
    if (!IsWindowVisible(*it)) continue;
    if (HWND inner = InnermostTakingInput(*it)) return inner;
    if (IsWindowEnabled(*it)) return *it;
  }
  return nullptr;
}

}  // namespace

HWND vesk::win::PopupTakingInput(HWND root) {
  HWND active = LastActivePopup(root);
  if (active != root) return active;
  // The activation is elsewhere (another program, a window going inactive,
  // or on its way to a modal window just shown).
  HWND inner = InnermostTakingInput(root);
  return inner ? inner : root;
}

HWND vesk::win::RootOwnerOf(HWND hwnd) {
  HWND root = TopLevelOf(hwnd);
  for (HWND o = root ? GetWindow(root, GW_OWNER) : nullptr; o; o = GetWindow(o, GW_OWNER)) root = o;
  return root;
}

HWND SetCapture(HWND hwnd) {
  HWND old = g_capture && IsWindow(g_capture) ? g_capture : nullptr;
  if (!IsWindow(hwnd) || hwnd == old) return old;
  g_capture = hwnd;
  if (old) Send(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
  return old;
}

BOOL ReleaseCapture() {
  HWND old = g_capture;
  g_capture = nullptr;
  if (old && IsWindow(old)) Send(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND GetCapture() { return g_capture && IsWindow(g_capture) ? g_capture : nullptr; }
