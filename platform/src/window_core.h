// The layer's windows: one record per HWND with the Qt widgets that back it,
// its class, procedure, styles, geometry, update region and scroll bars.
// Everything here runs on the user-interface thread.
//
// Geometry is kept in the record (Windows' coordinates) and pushed to Qt:
// the frame widget covers the window rectangle (for a top-level window the
// area inside the system's own frame), the client widget covers the client
// rectangle and shows the client image that window device contexts draw
// into. Child windows' frame widgets are children of the parent's client
// widget.
//
// Built-in controls (the ctl_*.cpp files) register their classes with
// RegisterBuiltinClass and put their Qt widget into the client area with
// SetControlWidget; Qt input on that widget first becomes the window's
// messages, and what the window procedure leaves to the default processing
// is handed back to the widget (LetQtHandle).
#pragma once

#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "window_widgets.h"
#include "winuser.h"

class QScrollBar;
class QEvent;

namespace vesk::win {

struct WindowClass {
  std::string name;  // as registered (code page 932)
  UINT style = 0;
  WNDPROC proc = nullptr;
  int clsExtra = 0;
  int wndExtra = 0;
  HINSTANCE instance = nullptr;
  HICON icon = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  std::string menuName;
  ATOM atom = 0;
  bool builtin = false;
};

struct ScrollBarState {
  int min = 0;
  int max = 100;
  UINT page = 0;
  int pos = 0;
  int trackPos = 0;
  bool tracking = false;
  bool disabled = false;
  bool exists = false;  // made by the style or by a SetScrollInfo
  QScrollBar* widget = nullptr;
};

struct Window {
  HWND hwnd = nullptr;
  const WindowClass* cls = nullptr;
  WNDPROC proc = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  UINT_PTR id = 0;
  HWND parent = nullptr;  // child windows
  HWND owner = nullptr;   // pop-up and overlapped windows
  std::vector<HWND> kids;  // child windows, first created first (the dialog order)
  HINSTANCE instance = nullptr;
  LONG_PTR userData = 0;
  std::vector<char> extra;  // cbWndExtra bytes
  std::string text;         // code page 932
  RECT rect{};              // window rectangle: parent client coordinates, screen for top-level
  RECT client{};            // client rectangle in window coordinates
  QRegion update;           // update region, client coordinates
  bool erase = false;       // the update region asks for WM_ERASEBKGND
  bool destroying = false;
  bool inPaint = false;
  bool maximized = false;
  bool activeCaption = false;  // a caption the layer draws shows the active colours
  RECT restored{};  // the rectangle before maximising
  ScrollBarState bars[2];
  QPointer<FrameWidget> frame;
  QPointer<ClientWidget> clientWidget;
  QPointer<QWidget> control;  // a built-in control's Qt widget
  QImage image;               // what the client area shows

  bool IsChild() const { return (style & WS_CHILD) != 0; }
  int ClientWidth() const { return client.right - client.left; }
  int ClientHeight() const { return client.bottom - client.top; }
};

Window* Find(HWND hwnd);
// The desktop window: the screen, no widget.
Window* Desktop();
std::vector<HWND> ChildrenOf(HWND parent);
// Top-level windows owned by a window.
std::vector<HWND> OwnedBy(HWND owner);
HWND TopLevelOf(HWND hwnd);

// The client picture of a window, sized to its client area.
QImage* ClientImage(HWND hwnd);
// Window-context drawing changed these client pixels: show them.
void ClientImageChanged(HWND hwnd, const QRect& rect);
// The screen offset of a window's client origin.
QPoint ClientOrigin(const Window* w);

// Messages.
inline bool IsCtlColorMessage(UINT msg) { return msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC; }
LRESULT Dispatch(Window* w, UINT msg, WPARAM wParam, LPARAM lParam);
// Runs a message that came from Qt input or the post queue through the
// message filter, then dispatches it. TRUE when the filter ate it.
bool DeliverQueued(MSG& msg);
// The framework's PreTranslateMessage road; NULL passes everything.
using MessageFilter = BOOL (*)(MSG*);
MessageFilter SetMessageFilter(MessageFilter filter);
// From inside the filter: the message goes to its window now, as its own
// dispatch would (Qt's handling of the event included), and the filter's
// TRUE then means it was dispatched there, not eaten (IsDialogMessage).
void DispatchFromFilter(const MSG& msg);
// Called right after a window's record exists, before its first message
// (the framework attaches its CWnd there), and after its last one.
using WindowHook = void (*)(HWND);
void SetCreateHook(WindowHook hook);
void SetDestroyHook(WindowHook hook);

// Built-in controls.
using WidgetFactory = std::function<QWidget*(Window*)>;
ATOM RegisterBuiltinClass(const WNDCLASSA& wc, WidgetFactory factory);
void SetControlWidget(Window* w, QWidget* widget);
// Inside the window procedure of a message made from Qt input: the message
// reached the default processing, so Qt's own handling of the event goes on.
void LetQtHandle();
const QEvent* CurrentQtEvent();

// A built-in control is handing a mouse event on to the Qt widget inside it
// (the copy must not come back as the control's message again).
extern thread_local bool g_forwardingMouse;

// The input state belongs to the event being handled: the Qt event whose
// message runs, whether Qt's handling follows, whether a key was translated,
// whether a control is forwarding a click, which window holds the mouse. A
// modal loop started by a handler of that event (a dialog opened by a button
// click) is a new user's turn: it runs from a clean state, and the handler
// gets its own back when the loop ends.
class NestedInputState {
 public:
  NestedInputState();
  ~NestedInputState();
  NestedInputState(const NestedInputState&) = delete;
  NestedInputState& operator=(const NestedInputState&) = delete;

 private:
  const QEvent* event_;
  bool letQt_;
  bool translated_;
  bool forwarding_;
};

// Painting.
void Invalidate(Window* w, const QRegion& region, bool erase);
void SendPaintIfNeeded(Window* w);

// Geometry.
void ApplyGeometry(Window* w);
RECT NonClientInsets(const Window* w, bool includeSystemFrame);
void UpdateScrollBarWidgets(Window* w);
// Sends a scroll request from a standard scroll bar.
void OnScrollBarAction(Window* w, int bar, int code, int pos);

// The owned pop-up of the window's top-level window that is active (a
// running dialog), else that top-level window: Windows' GetLastActivePopup
// for a program whose activation is all it knows of.
HWND LastActivePopup(HWND hwnd);
// The window a click on the disabled root activates: its active pop-up, else
// the innermost shown and enabled window it owns (the modal dialog while the
// activation is elsewhere); the root itself when none.
HWND PopupTakingInput(HWND root);
// The window at the root of a top-level window's owners.
HWND RootOwnerOf(HWND hwnd);
// SetFocus as Tab or Shift+Tab makes it: Qt then shows the focus of controls
// that show it only for the keyboard's moves (a combo box's frame).
HWND SetFocusFromKeyboard(HWND hwnd, bool backwards);

// Input state shared by the event translation and the API.
extern HWND g_capture;
extern HWND g_focus;
extern HWND g_active;
extern POINT g_cursorPos;
extern POINT g_messagePos;
void SetKeyDown(int vk, bool down);
UINT MouseKeyFlags();

}  // namespace vesk::win
