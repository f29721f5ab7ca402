// Key codes, and input made on behalf of a user (tests, automation).
#include "window_input.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <utility>

#include "qt_app.h"
#include "window_core.h"
#include "window_widgets.h"

namespace vesk::win {
namespace {

constexpr std::pair<int, int> kKeys[] = {
    {VK_BACK, Qt::Key_Backspace}, {VK_TAB, Qt::Key_Tab},         {VK_CLEAR, Qt::Key_Clear},
    {VK_RETURN, Qt::Key_Return},  {VK_SHIFT, Qt::Key_Shift},     {VK_CONTROL, Qt::Key_Control},
    {VK_MENU, Qt::Key_Alt},       {VK_PAUSE, Qt::Key_Pause},     {VK_CAPITAL, Qt::Key_CapsLock},
    {VK_ESCAPE, Qt::Key_Escape},  {VK_SPACE, Qt::Key_Space},     {VK_PRIOR, Qt::Key_PageUp},
    {VK_NEXT, Qt::Key_PageDown},  {VK_END, Qt::Key_End},         {VK_HOME, Qt::Key_Home},
    {VK_LEFT, Qt::Key_Left},      {VK_UP, Qt::Key_Up},           {VK_RIGHT, Qt::Key_Right},
    {VK_DOWN, Qt::Key_Down},      {VK_INSERT, Qt::Key_Insert},   {VK_DELETE, Qt::Key_Delete},
    {VK_HELP, Qt::Key_Help},      {VK_MULTIPLY, Qt::Key_Asterisk}, {VK_ADD, Qt::Key_Plus},
    {VK_SUBTRACT, Qt::Key_Minus}, {VK_DECIMAL, Qt::Key_Period},  {VK_DIVIDE, Qt::Key_Slash},
    {VK_NUMLOCK, Qt::Key_NumLock}, {VK_SCROLL, Qt::Key_ScrollLock}, {VK_OEM_1, Qt::Key_Semicolon},
    {VK_OEM_COMMA, Qt::Key_Comma}, {VK_OEM_2, Qt::Key_Question}, {VK_OEM_3, Qt::Key_At},
    {VK_OEM_4, Qt::Key_BracketLeft}, {VK_OEM_5, Qt::Key_Backslash}, {VK_OEM_6, Qt::Key_BracketRight},
    {VK_OEM_7, Qt::Key_Apostrophe}, {VK_CONVERT, Qt::Key_Henkan}, {VK_NONCONVERT, Qt::Key_Muhenkan},
    {VK_KANA, Qt::Key_Hiragana_Katakana}, {VK_KANJI, Qt::Key_Zenkaku_Hankaku},
};

}  // namespace

int VirtualKeyFromQt(int key) {
  if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) return key;
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return VK_F1 + (key - Qt::Key_F1);
  if (key == Qt::Key_Enter) return VK_RETURN;
  if (key == Qt::Key_Backtab) return VK_TAB;
  for (auto [vk, qt] : kKeys)
    if (qt == key) return vk;
  return 0;
}

int QtKeyFromVirtualKey(int vk) {
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return vk;
  if (vk >= VK_F1 && vk <= VK_F1 + 23) return Qt::Key_F1 + (vk - VK_F1);
  for (auto [v, qt] : kKeys)
    if (v == vk) return qt;
  return Qt::Key_unknown;
}

}  // namespace vesk::win

using namespace vesk::win;

namespace {

QWidget* InputWidget(Window* w) { return w->control ? w->control.data() : w->clientWidget.data(); }

Qt::KeyboardModifiers Modifiers(UINT keys) {
  Qt::KeyboardModifiers m;
  if (keys & MK_SHIFT) m |= Qt::ShiftModifier;
  if (keys & MK_CONTROL) m |= Qt::ControlModifier;
  return m;
}

Qt::MouseButtons Buttons(UINT keys) {
  Qt::MouseButtons b;
  if (keys & MK_LBUTTON) b |= Qt::LeftButton;
  if (keys & MK_RBUTTON) b |= Qt::RightButton;
  if (keys & MK_MBUTTON) b |= Qt::MiddleButton;
  return b;
}

}  // namespace

BOOL VeskSendMouseInput(HWND hwnd, UINT msg, int x, int y, UINT keys, int wheelDelta) {
  Window* w = Find(hwnd);
  QWidget* widget = w ? InputWidget(w) : nullptr;
  if (!widget) return FALSE;
  POINT screen{x, y};
  ClientToScreen(hwnd, &screen);
  QPointF local(x, y), global(screen.x, screen.y);
  if (msg == WM_MOUSEWHEEL) {
    QWheelEvent e(local, global, QPoint(), QPoint(0, wheelDelta), Buttons(keys), Modifiers(keys), Qt::NoScrollPhase,
                  false);
    QCoreApplication::sendEvent(widget, &e);
    return TRUE;
  }
  QEvent::Type type = QEvent::MouseMove;
  Qt::MouseButton button = Qt::NoButton;
  Qt::MouseButtons buttons = Buttons(keys);
  switch (msg) {
    case WM_MOUSEMOVE: break;
    case WM_LBUTTONDOWN: case WM_RBUTTONDOWN: case WM_MBUTTONDOWN: type = QEvent::MouseButtonPress; break;
    case WM_LBUTTONUP: case WM_RBUTTONUP: case WM_MBUTTONUP: type = QEvent::MouseButtonRelease; break;
    case WM_LBUTTONDBLCLK: case WM_RBUTTONDBLCLK: case WM_MBUTTONDBLCLK: type = QEvent::MouseButtonDblClick; break;
    default: return FALSE;
  }
  if (type != QEvent::MouseMove) {
    int base = (msg - WM_LBUTTONDOWN) / 3;
    button = base == 0 ? Qt::LeftButton : base == 1 ? Qt::RightButton : Qt::MiddleButton;
    if (type == QEvent::MouseButtonRelease) buttons &= ~button;
    else buttons |= button;
  }
  QMouseEvent e(type, local, local, global, button, buttons, Modifiers(keys));
  QCoreApplication::sendEvent(widget, &e);
  return TRUE;
}

BOOL VeskSendKeyInput(UINT virtualKey, BOOL down, LPCSTR text) {
  HWND target = g_focus && IsWindow(g_focus) ? g_focus : g_active;
  Window* w = Find(target);
  QWidget* widget = w ? InputWidget(w) : nullptr;
  if (!widget) return FALSE;
  Qt::KeyboardModifiers m;
  if (GetKeyState(VK_SHIFT) < 0) m |= Qt::ShiftModifier;
  if (GetKeyState(VK_CONTROL) < 0) m |= Qt::ControlModifier;
  QKeyEvent e(down ? QEvent::KeyPress : QEvent::KeyRelease, QtKeyFromVirtualKey(static_cast<int>(virtualKey)), m,
              text ? vesk::qt::FromCp932(text) : QString());
  QCoreApplication::sendEvent(widget, &e);
  return TRUE;
}
