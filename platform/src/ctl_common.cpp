// Shared pieces of the built-in controls.
#include "ctl_common.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <mutex>

#include "afx_controls.h"
#include "gdi_objects.h"
#include "qt_app.h"
#include "textcodec.h"
#include "vesk_text.h"

namespace vesk::ctl {

namespace {
// Supplies what the control window procedures have in common: class registration, parent
// notifications, default processing, fonts, code page 932 text and mouse routing. Mouse events on
// a routed viewport are turned into window input, and a procedure that wants Qt to act on them
// passes the message to ControlDefault. The flag g_forwardingMouse marks events on their way to a
// Qt widget, so that they are not routed again. A control's font handle is kept as a property on
// its widget, under this name.
const char* const kFontProperty = "veskFont";

bool IsInputMessage(UINT msg) {
  return (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) || (msg >= WM_KEYFIRST && msg <= WM_KEYLAST);
}

// Feeds a viewport's mouse events to the control window as input.
class ViewportRouter : public QObject {
 public:
  ViewportRouter(HWND hwnd, QWidget* view, QObject* parent) : QObject(parent), hwnd_(hwnd), view_(view) {}

  // Returning true swallows the event, so the viewport does not act on it directly; false lets Qt
  // deliver it as usual.
  bool eventFilter(QObject* watched, QEvent* event) override {
    UINT msg = 0;
    auto* me = dynamic_cast<QMouseEvent*>(event);
    if (!me || vesk::win::g_forwardingMouse) return false;
    int button = me->button() == Qt::LeftButton ? 0 : me->button() == Qt::RightButton ? 1 : 2;
    switch (event->type()) {
      // The left, right and middle messages lie three apart: a right press is 0x201 + 3 = 0x204,
      // WM_RBUTTONDOWN.
      case QEvent::MouseButtonPress: msg = WM_LBUTTONDOWN + 3 * button; break;
      case QEvent::MouseButtonRelease: msg = WM_LBUTTONUP + 3 * button; break;
      case QEvent::MouseButtonDblClick: msg = WM_LBUTTONDBLCLK + 3 * button; break;
      case QEvent::MouseMove: msg = WM_MOUSEMOVE; break;
      default: return false;
    }
    // The window counts from the view's corner, not the viewport's: with the viewport at (0, 20),
    // a click at its (5, 0) becomes (5, 20).
    QPoint p = static_cast<QWidget*>(watched)->mapTo(view_, me->position().toPoint());
    UINT keys = 0;
    if (me->buttons() & Qt::LeftButton) keys |= MK_LBUTTON;
    if (me->buttons() & Qt::RightButton) keys |= MK_RBUTTON;
    if (me->modifiers() & Qt::ShiftModifier) keys |= MK_SHIFT;
    if (me->modifiers() & Qt::ControlModifier) keys |= MK_CONTROL;
    if (event->type() == QEvent::MouseButtonRelease) keys &= ~(button == 0 ? MK_LBUTTON : MK_RBUTTON);
    VeskSendMouseInput(hwnd_, msg, p.x(), p.y(), keys, 0);
    return true;
  }

 private:
  HWND hwnd_;
  QWidget* view_;
};
}  // namespace

void RegisterControl(const char* name, WNDPROC proc, vesk::win::WidgetFactory factory, UINT classStyle) {
  WNDCLASSA wc{};
  wc.style = classStyle | CS_GLOBALCLASS;
  wc.lpfnWndProc = proc;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.lpszClassName = name;
  vesk::win::RegisterBuiltinClass(wc, std::move(factory));
}

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE)); }

// The parent handles the message before this returns, so it may already have changed the control
// when the caller goes on.
LRESULT NotifyCommand(HWND control, UINT code) {
  HWND parent = GetParent(control);
  if (!parent) return 0;
  // The id goes into the low word and the code into the high one: id 0x3E9 with code 1 gives
  // 0x000103E9.
  return SendMessageA(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), code), reinterpret_cast<LPARAM>(control));
}

// The header must be the first member of any larger structure, since the parent casts the pointer
// back to that structure. What the parent writes there is ready for the caller on return.
LRESULT NotifyParent(HWND control, NMHDR* header, UINT code) {
  header->hwndFrom = control;
  header->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(control));
  header->code = code;
  HWND parent = GetParent(control);
  if (!parent) return 0;
  return SendMessageA(parent, WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header));
}

void TakeFocusOnClick(HWND hwnd) {
  // A control that already has the focus is left alone, so a repeated click causes no new focus
  // messages.
  if (GetFocus() != hwnd && IsWindowEnabled(hwnd)) SetFocus(hwnd);
}

LRESULT ControlDefault(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (IsInputMessage(msg)) vesk::win::LetQtHandle();
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

HFONT ControlFont(HWND hwnd) {
  vesk::win::Window* w = vesk::win::Find(hwnd);
  if (!w || !w->control) return nullptr;
  // A property that was never set converts to 0, hence a null handle.
  return reinterpret_cast<HFONT>(w->control->property(kFontProperty).value<qulonglong>());
}

QFont ControlQFont(HWND hwnd) {
  HFONT font = ControlFont(hwnd);
  return vesk::gdi::QFontOf(font ? font : GetStockObject(DEFAULT_GUI_FONT));
}

// *result is written only when the answer is true; on false the caller goes on with its own
// handling.
bool CommonMessage(HWND hwnd, QWidget* widget, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (!widget) return false;
  switch (msg) {
    case WM_SETFONT: {
      // Must come before setFont, because ControlQFont reads the handle back from this property. A
      // zero wParam therefore selects the default GUI font.
      widget->setProperty(kFontProperty, QVariant::fromValue<qulonglong>(static_cast<qulonglong>(wParam)));
      widget->setFont(ControlQFont(hwnd));
      if (LOWORD(lParam)) widget->update();
      *result = 0;
      return true;
    }
    case WM_GETFONT: *result = reinterpret_cast<LRESULT>(ControlFont(hwnd)); return true;
    case WM_ENABLE:
      widget->setEnabled(wParam != 0);
      *result = 0;
      return true;
    default: return false;
  }
}

QString ToQt(const char* cp932) { return cp932 ? vesk::qt::FromCp932(cp932) : QString(); }
std::string FromQt(const QString& text) { return vesk::qt::ToCp932(text); }

// Walks from the start, as a trail byte can look like an ordinary character when seen alone. For
// "A" plus a two-byte character and a limit of 2, the second step would reach 3, so only "A" is
// kept.
std::string CutToBytes(const std::string& text, size_t limit) {
  size_t at = 0;
  while (at < text.size()) {
    // A lead byte that ends the text has no partner and counts as one byte.
    size_t width = vesk::text::IsCp932LeadByte(static_cast<unsigned char>(text[at])) && at + 1 < text.size() ? 2 : 1;
    if (at + width > limit) break;
    at += width;
  }
  return text.substr(0, at);
}

LRESULT CopyOut(const std::string& text, char* buffer, size_t size) {
  if (!buffer || size == 0) return 0;
  // One byte is reserved for the terminator: three two-byte characters into a buffer of 4 leave a
  // limit of 3, so one character is copied and 2 returned.
  std::string cut = CutToBytes(text, size - 1);
  std::memcpy(buffer, cut.data(), cut.size());
  buffer[cut.size()] = '\0';
  return static_cast<LRESULT>(cut.size());
}

QImage ImageOfBitmap(HBITMAP bitmap) {
  auto* bm = vesk::gdi::As<vesk::gdi::Bitmap>(bitmap, OBJ_BITMAP);
  if (!bm || bm->width <= 0 || bm->height <= 0) return QImage();
  QImage out(bm->width, bm->height, QImage::Format_RGB32);
  for (int y = 0; y < bm->height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < bm->width; ++x) {
      COLORREF c = vesk::gdi::ReadPixel(*bm, x, y);
      // COLORREF keeps red in the lowest byte and QRgb keeps blue there, so the components are
      // moved one by one: 0x000000FF becomes 0xFFFF0000.
      row[x] = qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
    }
  }
  return out;
}

POINT ScreenToControl(HWND hwnd, POINT screen) {
  ScreenToClient(hwnd, &screen);
  return screen;
}

void RouteViewportInput(HWND hwnd, QWidget* view, QWidget* viewport) {
  // The viewport is the router's QObject parent and deletes it along with itself.
  viewport->installEventFilter(new ViewportRouter(hwnd, view, viewport));
}

void ForwardMouse(QWidget* host, QEvent* event, QWidget* target) {
  auto* me = dynamic_cast<QMouseEvent*>(event);
  if (!me || !target) return;
  // A forwarded event the widget ignored (a release outside the button)
  // propagates back to its host: it ends here instead of going round again.
  if (vesk::win::g_forwardingMouse) {
    me->accept();
    return;
  }
  // mapFrom needs `host` to be an ancestor of `target`.
  QPointF local = target->mapFrom(host, me->position().toPoint());
  QMouseEvent copy(me->type(), local, me->scenePosition(), me->globalPosition(), me->button(), me->buttons(),
                   me->modifiers());
  bool saved = vesk::win::g_forwardingMouse;
  // While this is set ViewportRouter lets mouse events through, so the copy reaches the Qt widget
  // instead of becoming window input again.
  vesk::win::g_forwardingMouse = true;
  // sendEvent delivers before it returns, so the copy may live on the stack and the flag covers
  // the whole delivery.
  QCoreApplication::sendEvent(target, &copy);
  vesk::win::g_forwardingMouse = saved;
}

HWND CreateLabelEditor(HWND view, const char* text, const RECT& r, WNDPROC proc, WNDPROC* super) {
  HWND edit = CreateWindowExA(0, "EDIT", text, WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, r.left, r.top,
                              r.right - r.left, r.bottom - r.top, view, nullptr, nullptr, nullptr);
  if (!edit) return nullptr;
  SendMessageA(edit, WM_SETFONT, reinterpret_cast<WPARAM>(ControlFont(view)), 0);
  *super = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc)));
  return edit;
}

void FocusLabelEditor(HWND edit) {
  // An end of -1 stands for the end of the text.
  SendMessageA(edit, EM_SETSEL, 0, -1);
  SetFocus(edit);
}

}  // namespace vesk::ctl

void VeskRegisterControlClasses() {
  static std::once_flag once;
  // Reached at load and from both InitCommonControls functions; the registrations run for the
  // first call alone.
  std::call_once(once, [] {
    using namespace vesk::ctl;
    RegisterEditClass();
    RegisterButtonClass();
    RegisterStaticClass();
    RegisterComboClass();
    RegisterListViewClass();
    RegisterTreeViewClass();
    RegisterTabClass();
    RegisterTrackbarClasses();
    RegisterDialogClass();
  });
}

void InitCommonControls() { VeskRegisterControlClasses(); }
// The requested set of classes is not read, as all are registered together.
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX*) {
  VeskRegisterControlClasses();
  return TRUE;
}

namespace {
// The classes exist as soon as the layer is loaded, as Windows' do, so that
// CreateWindowEx of "EDIT" or "SysTreeView32" works without a prior call.
const bool g_registered = (VeskRegisterControlClasses(), true);
}  // namespace
