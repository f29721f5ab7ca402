// Key codes, and input made on behalf of a user (tests, automation).
#include "window_input.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QFontInfo>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWindow>
#include <cstdio>
#include <string>
#include <utility>

#include "qt_app.h"
#include "vesk_window_order.h"
#include "window_core.h"
#include "window_widgets.h"

namespace vesk::win {
namespace {

// Translates between Windows and Qt key codes, makes mouse, key and input-method events, and
// answers questions about what is on screen. Input takes one of two roads: the plain calls send an
// event straight to the widget of a window, while the device calls hand it to the top-level
// QWindow, where Qt picks the receiver and applies modal blocking. Key input aims at the focus
// window and falls back to the active one; the device road puts an active modal widget before
// both. This table is searched from either side and the first match wins, so a repeated code would
// hide the later row.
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
  // Qt's codes for letters and digits are their ASCII values, as are the Windows ones, so they
  // need no row in the table.
  if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) return key;
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return VK_F1 + (key - Qt::Key_F1);
  // The keypad Enter and Backtab share a Windows code with Return and Tab. They are handled here
  // and not in the table, so the way back gives plain Return and Tab.
  if (key == Qt::Key_Enter) return VK_RETURN;
  if (key == Qt::Key_Backtab) return VK_TAB;
  for (auto [vk, qt] : kKeys)
    if (qt == key) return vk;
  return 0;
}

int QtKeyFromVirtualKey(int vk) {
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return vk;
  // Covers F1 to F24: VK_F1 + 4 becomes Qt::Key_F5. A code with no row ends as Key_unknown.
  if (vk >= VK_F1 && vk <= VK_F1 + 23) return Qt::Key_F1 + (vk - VK_F1);
  for (auto [v, qt] : kKeys)
    if (v == vk) return qt;
  return Qt::Key_unknown;
}

}  // namespace vesk::win

// Qt's own entries for input made on behalf of a device (what QTest uses):
// the event takes the road of real input, modal blocking included.
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global,
                                      Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type,
                                      Qt::KeyboardModifiers mods, int timestamp);
// Declared by hand, so the parameter types must match those of the linked Qt; a difference shows
// up as a link error.
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* window, QEvent::Type type, int key, Qt::KeyboardModifiers mods,
                                    const QString& text, bool autorep, ushort count);

using namespace vesk::win;

namespace {

// A window with a control takes its input there, otherwise in its client widget. The result is
// null if it has neither.
QWidget* InputWidget(Window* w) { return w->control ? w->control.data() : w->clientWidget.data(); }

// The MK_ flags of a mouse message have no bit for Alt, so it cannot come from here; HeldModifiers
// reads it from the key state.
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
  // The same local point serves for both kinds of widget, because ApplyGeometry puts the control
  // at (0, 0) of the client widget.
  QPointF local(x, y), global(screen.x, screen.y);
  if (msg == WM_MOUSEWHEEL) {
    // Here x and y are client coordinates for the wheel too, although a real WM_MOUSEWHEEL carries
    // screen coordinates. The delta goes in as vertical movement.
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
    // The button messages run in threes (down, up, double click) for left, right and middle.
    // WM_RBUTTONUP is WM_LBUTTONDOWN + 4, and 4 / 3 = 1 picks the right button. The switch above
    // has already turned away every message outside this run.
    int base = (msg - WM_LBUTTONDOWN) / 3;
    button = base == 0 ? Qt::LeftButton : base == 1 ? Qt::RightButton : Qt::MiddleButton;
    // Qt expects the buttons held after the event: a released button must be missing from the set
    // and a pressed one in it, whatever the caller put in keys.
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
  // GetKeyState sets the high bit of its result while the key is down, which makes the value
  // negative.
  if (GetKeyState(VK_SHIFT) < 0) m |= Qt::ShiftModifier;
  if (GetKeyState(VK_CONTROL) < 0) m |= Qt::ControlModifier;
  QKeyEvent e(down ? QEvent::KeyPress : QEvent::KeyRelease, QtKeyFromVirtualKey(static_cast<int>(virtualKey)), m,
              text ? vesk::qt::FromCp932(text) : QString());
  // Delivered before the call returns. TRUE says that there was a widget to send to, not that it
  // accepted the key.
  QCoreApplication::sendEvent(widget, &e);
  return TRUE;
}

BOOL VeskSendInputMethodText(const char* utf8) {
  HWND target = g_focus && IsWindow(g_focus) ? g_focus : g_active;
  Window* w = Find(target);
  QWidget* widget = w ? InputWidget(w) : nullptr;
  if (!widget || !utf8) return FALSE;
  QInputMethodEvent e;
  // The text arrives as already committed, with no composition stage before it.
  e.setCommitString(QString::fromUtf8(utf8));
  QCoreApplication::sendEvent(widget, &e);
  return TRUE;
}

namespace {

Qt::KeyboardModifiers HeldModifiers() {
  Qt::KeyboardModifiers m;
  if (GetKeyState(VK_SHIFT) < 0) m |= Qt::ShiftModifier;
  if (GetKeyState(VK_CONTROL) < 0) m |= Qt::ControlModifier;
  if (GetKeyState(VK_MENU) < 0) m |= Qt::AltModifier;
  return m;
}

QWindow* ShownWindowOf(QWidget* widget) {
  QWidget* top = widget ? widget->window() : nullptr;
  // A widget that is not shown may have no QWindow yet, so a hidden top level counts as no window.
  return top && top->isVisible() ? top->windowHandle() : nullptr;
}

// Device time: presses far apart unless the second of a double click.
int DeviceTime(UINT msg) {
  // Kept between calls, so the time only moves forward across all the mouse events sent.
  static int now = 0;
  bool secondPress = msg == WM_LBUTTONDBLCLK || msg == WM_RBUTTONDBLCLK || msg == WM_MBUTTONDBLCLK;
  bool press = msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN;
  // Qt tells a double click by the time between two presses. A press at 5000, its release at 5001
  // and a second press at 5011 lie close enough together, while a new plain press comes 5000 ms
  // later and starts afresh.
  now += secondPress ? 10 : press ? 5000 : 1;
  return now;
}

// Removes each ampersand, so "E&xit" and "Exit" compare equal. Both sides of a comparison have to
// pass through here.
QString WithoutMnemonic(QString text) { return text.remove(QLatin1Char('&')); }

}  // namespace

BOOL VeskSendDeviceMouseInput(HWND hwnd, UINT msg, int x, int y, UINT keys) {
  QWindow* window = nullptr;
  QPoint global(x, y);
  if (hwnd) {
    Window* w = Find(hwnd);
    if (!w || !w->clientWidget) return FALSE;
    window = ShownWindowOf(w->clientWidget);
    global = w->clientWidget->mapToGlobal(QPoint(x, y));
  } else {
    // Without a window handle the active modal widget is the target, and x and y are taken as
    // screen coordinates.
    window = ShownWindowOf(QApplication::activeModalWidget());
  }
  if (!window) return FALSE;
  Qt::MouseButtons buttons = Buttons(keys);
  Qt::MouseButton button = Qt::NoButton;
  QEvent::Type type = QEvent::MouseMove;
  if (msg >= WM_LBUTTONDOWN && msg <= WM_MBUTTONDBLCLK) {
    // WM_MBUTTONDOWN is WM_LBUTTONDOWN + 6: 6 % 3 = 0 means down and 6 / 3 = 2 means the middle
    // button.
    int kind = (msg - WM_LBUTTONDOWN) % 3;  // down, up, double click
    int which = (msg - WM_LBUTTONDOWN) / 3;
    button = which == 0 ? Qt::LeftButton : which == 1 ? Qt::RightButton : Qt::MiddleButton;
    // A double click message goes in as a plain press. Qt makes the double click itself from the
    // short step that DeviceTime gives this message.
    type = kind == 1 ? QEvent::MouseButtonRelease : QEvent::MouseButtonPress;
    if (kind == 1) buttons &= ~button;
    else buttons |= button;
  } else if (msg != WM_MOUSEMOVE) {
    return FALSE;
  }
  // Relative to the top-level window and not to the client widget, since Qt looks for the widget
  // under the point from there.
  QPointF local = window->mapFromGlobal(global);
  qt_handleMouseEvent(window, local, QPointF(global), buttons, button, type, Modifiers(keys) | HeldModifiers(),
                      DeviceTime(msg));
  return TRUE;
}

BOOL VeskSendDeviceActivation(HWND hwnd) {
  Window* w = Find(TopLevelOf(hwnd));
  QWindow* window = w && w->frame ? ShownWindowOf(w->frame) : nullptr;
  if (!window) return FALSE;
  // Only a request to the window system: the activation may come after this call has returned, so
  // the caller cannot count on it yet.
  window->requestActivate();
  return TRUE;
}

BOOL VeskSendDeviceKeyInput(UINT virtualKey, BOOL down, LPCSTR text) {
  // An active modal widget comes first, even when the focus window recorded here is another one.
  QWindow* window = ShownWindowOf(QApplication::activeModalWidget());
  if (!window) {
    HWND target = g_focus && IsWindow(g_focus) ? g_focus : g_active;
    Window* w = Find(target);
    // The focus window only decides which top-level window gets the key; within it Qt passes the
    // key to its own focus widget.
    window = w ? ShownWindowOf(w->clientWidget) : nullptr;
  }
  if (!window) return FALSE;
  qt_handleKeyEvent(window, down ? QEvent::KeyPress : QEvent::KeyRelease,
                    QtKeyFromVirtualKey(static_cast<int>(virtualKey)), HeldModifiers(),
                    text ? vesk::qt::FromCp932(text) : QString(), false, 1);
  return TRUE;
}

HWND VeskGetTransientOwner(HWND hwnd) {
  QWidget* widget = nullptr;
  if (hwnd) {
    Window* w = Find(hwnd);
    widget = w ? w->frame.data() : nullptr;
  } else {
    widget = QApplication::activeModalWidget();
  }
  QWindow* window = widget ? widget->window()->windowHandle() : nullptr;
  QWindow* parent = window ? window->transientParent() : nullptr;
  if (!parent) return nullptr;
  // Leads from the QWindow back to a window handle. An owner that is not a FrameWidget has no
  // handle to give, so the result is null.
  for (QWidget* top : QApplication::topLevelWidgets())
    if (auto* frame = dynamic_cast<FrameWidget*>(top); frame && top->windowHandle() == parent) return frame->hwnd();
  return nullptr;
}

BOOL VeskGetModalButtonRect(LPCSTR label, RECT* screen) {
  QWidget* modal = QApplication::activeModalWidget();
  if (!modal || !label || !screen) return FALSE;
  QString wanted = WithoutMnemonic(vesk::qt::FromCp932(label));
  for (QAbstractButton* button : modal->findChildren<QAbstractButton*>()) {
    // The first visible button with the same label wins. The whole label must match, unlike in
    // WidgetShowing, where the beginning is enough.
    if (!button->isVisible() || WithoutMnemonic(button->text()) != wanted) continue;
    QPoint origin = button->mapToGlobal(QPoint(0, 0));
    *screen = RECT{origin.x(), origin.y(), origin.x() + button->width(), origin.y() + button->height()};
    return TRUE;
  }
  return FALSE;
}

namespace {

// The texts a widget shows of its own: a button's, a label's, a field's, a
// menu's items, a view's column headers and first-column rows.
QStringList ShownTexts(QWidget* widget) {
  QStringList texts;
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) texts << button->text();
  if (auto* label = qobject_cast<QLabel*>(widget)) texts << label->text();
  if (auto* field = qobject_cast<QLineEdit*>(widget)) texts << field->text();
  if (auto* menu = qobject_cast<QMenu*>(widget))
    for (QAction* action : menu->actions()) texts << action->text();
  // A view may have no model set, and the reads below need one.
  if (auto* view = qobject_cast<QAbstractItemView*>(widget); view && view->model()) {
    QAbstractItemModel* model = view->model();
    // Only the rows directly under the view's root are read; the deeper levels of a tree are left
    // out.
    QModelIndex root = view->rootIndex();
    for (int c = 0; c < model->columnCount(root); ++c) texts << model->headerData(c, Qt::Horizontal).toString();
    for (int r = 0; r < model->rowCount(root); ++r) texts << model->index(r, 0, root).data().toString();
  }
  return texts;
}

// The shown widget whose text begins with `text`.
QWidget* WidgetShowing(LPCSTR text) {
  // Each string begins with the empty one, so an empty text would match the first widget that
  // shows any text at all.
  if (!text || !*text) return nullptr;
  QString wanted = WithoutMnemonic(vesk::qt::FromCp932(text));
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (!top->isVisible()) continue;
    QList<QWidget*> widgets = top->findChildren<QWidget*>();
    // findChildren goes down through all levels but leaves out the widget it starts from, so the
    // top level is added by hand.
    widgets.prepend(top);
    for (QWidget* widget : widgets) {
      if (!widget->isVisible()) continue;
      for (const QString& shown : ShownTexts(widget))
        if (WithoutMnemonic(shown).startsWith(wanted)) return widget;
    }
  }
  return nullptr;
}

}  // namespace

BOOL VeskIsTextShown(LPCSTR text) { return WidgetShowing(text) ? TRUE : FALSE; }

BOOL VeskGetShownTextFont(LPCSTR text, LPSTR family, int size) {
  QWidget* widget = WidgetShowing(text);
  if (!widget || !family || size <= 0) return FALSE;
  // QFontInfo gives the family really used for drawing, which differs from the requested one when
  // that is not installed.
  std::string name = QFontInfo(widget->font()).family().toStdString();
  // The name is UTF-8 and is cut to size - 1 bytes if need be, always with a terminating null.
  std::snprintf(family, static_cast<size_t>(size), "%s", name.c_str());
  return TRUE;
}
