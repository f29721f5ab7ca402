// The "BUTTON" control: push buttons, check boxes, radio buttons and group
// boxes over Qt's buttons; owner-drawn buttons paint through WM_DRAWITEM
// into a memory context that the widget shows.
#include <QAbstractButton>
#include <QCheckBox>
#include <QMouseEvent>
#include <QGroupBox>
#include <QPainter>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>

#include "ctl_common.h"

namespace vesk::ctl {
namespace {

// Wraps a Qt button or group box in a ButtonHost widget and drives it through ButtonProc, the
// window procedure of the control. The style at creation picks the Qt class, and ButtonState in
// the host holds check, pushed and bitmap, which messages read and change. A click through Qt's
// signal and a BM_CLICK message meet in Clicked, which updates the state, shows it on the widget
// and notifies the parent last. Owner-drawn buttons go the other way when they paint: the widget
// asks the parent for a picture.
UINT ButtonType(DWORD style) { return style & BS_TYPEMASK; }
bool IsCheckType(UINT type) {
  return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE;
}
bool IsRadioType(UINT type) { return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON; }
// The kinds left out, BS_CHECKBOX, BS_3STATE and BS_RADIOBUTTON, keep their mark on a click until
// someone sends BM_SETCHECK.
bool IsAutoType(UINT type) {
  return type == BS_AUTOCHECKBOX || type == BS_AUTO3STATE || type == BS_AUTORADIOBUTTON;
}

// The check state lives here, not in Qt, so that only the automatic kinds
// change it on a click, and the change comes before BN_CLICKED as on Windows.
struct ButtonState {
  HWND hwnd = nullptr;
  int check = BST_UNCHECKED;
  // Follows Qt's pressed and released signals and BM_SETSTATE; BM_GETSTATE reports it.
  bool pushed = false;
  // The handle is not deleted here; BM_SETIMAGE hands the previous one back to the sender.
  HBITMAP bitmap = nullptr;
};

// Unchecks the other automatic radio buttons of the group (siblings between
// WS_GROUP marks).
void UncheckGroupSiblings(HWND hwnd) {
  HWND parent = GetParent(hwnd);
  std::vector<HWND> kids = vesk::win::ChildrenOf(parent);
  auto at = std::find(kids.begin(), kids.end(), hwnd);
  if (at == kids.end()) return;
  // Walks back to the nearest child marked WS_GROUP, or to the first child if there is none. With
  // marks at 0 and 3, a click on child 2 gives first = 0, and the loop below covers 0 to 2.
  size_t first = static_cast<size_t>(at - kids.begin());
  while (first > 0 && !(StyleOf(kids[first]) & WS_GROUP)) --first;
  for (size_t i = first; i < kids.size(); ++i) {
    // The starting child may carry the mark itself, so only a later mark ends the group.
    if (i > first && (StyleOf(kids[i]) & WS_GROUP)) break;
    // Other controls and non-automatic radio buttons in the group are passed over. BM_SETCHECK
    // updates the sibling's state and widget without sending BN_CLICKED.
    if (kids[i] != hwnd && ButtonType(StyleOf(kids[i])) == BS_AUTORADIOBUTTON)
      SendMessageA(kids[i], BM_SETCHECK, BST_UNCHECKED, 0);
  }
}

void ShowCheck(QAbstractButton* b, int check) {
  // Signals are blocked so that showing a state is not reported as a change made by the user.
  QSignalBlocker block(b);
  if (auto* box = qobject_cast<QCheckBox*>(b)) box->setCheckState(check == BST_CHECKED ? Qt::Checked
                                                                 : check == BST_INDETERMINATE ? Qt::PartiallyChecked
                                                                                              : Qt::Unchecked);
  else if (b->isCheckable()) b->setChecked(check == BST_CHECKED);
}

// A click as the user makes it: the automatic kinds change state first,
// then the parent hears BN_CLICKED.
void Clicked(ButtonState& s, QAbstractButton* b) {
  UINT type = ButtonType(StyleOf(s.hwnd));
  if (IsAutoType(type)) {
    // An automatic radio button keeps this value, so clicking one that is already checked leaves
    // it checked.
    int next = BST_CHECKED;
    if (type == BS_AUTOCHECKBOX) next = s.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
    // Steps 0, 1, 2 and back to 0: unchecked, checked, indeterminate.
    if (type == BS_AUTO3STATE) next = (s.check + 1) % 3;
    s.check = next;
    if (type == BS_AUTORADIOBUTTON) UncheckGroupSiblings(s.hwnd);
  }
  // Runs for non-automatic kinds too: Qt has already toggled the widget on a mouse click, and this
  // puts the stored state back.
  if (b) ShowCheck(b, s.check);
  // Comes last so that a parent asking BM_GETCHECK in its handler gets the new state.
  NotifyCommand(s.hwnd, BN_CLICKED);
}

class OwnerDrawButton : public QAbstractButton {
 public:
  explicit OwnerDrawButton(HWND hwnd) : hwnd_(hwnd) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.drawImage(0, 0, Picture());
  }

 private:
  // Lets the parent draw the button into a memory bitmap.
  QImage Picture() {
    // A size of 0 is raised to 1, so the bitmap has at least one pixel.
    int w = std::max(1, width()), h = std::max(1, height());
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // Made compatible with the screen, because a fresh memory DC holds a monochrome bitmap and
    // would yield a monochrome one.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, w, h);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_BUTTON;
    item.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd_));
    item.itemAction = ODA_DRAWENTIRE;
    item.itemState = (isDown() ? ODS_SELECTED : 0) | (hasFocus() ? ODS_FOCUS : 0) | (isEnabled() ? 0 : ODS_DISABLED);
    item.hwndItem = hwnd_;
    item.hDC = dc;
    item.rcItem = RECT{0, 0, w, h};
    // The call is synchronous, so the parent must finish drawing before it returns; the item and
    // its DC do not last longer.
    SendMessageA(GetParent(hwnd_), WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
    // The bitmap is taken out of the DC before its pixels are read and before it is deleted.
    SelectObject(dc, old);
    QImage picture = ImageOfBitmap(bitmap);
    DeleteDC(dc);
    DeleteObject(bitmap);
    return picture;
  }
  HWND hwnd_;
};

// A check box or radio button takes a click anywhere in its window, as on
// Windows; Qt's own take it only on the mark and the text.
template <class Base>
class WholeFaceButton : public Base {
 public:
  using Base::Base;

 protected:
  bool hitButton(const QPoint& pos) const override { return this->rect().contains(pos); }
};

// Holds the state beside whichever Qt button shows it.
class ButtonHost : public QWidget {
  Q_OBJECT
 public:
  ButtonHost(HWND hwnd, DWORD style, const QString& text) {
    state.hwnd = hwnd;
    UINT type = ButtonType(style);
    if (type == BS_GROUPBOX) {
      auto* g = new QGroupBox(text, this);
      button = nullptr;
      group = g;
      // Mouse input passes through the frame to the controls that lie inside it.
      setAttribute(Qt::WA_TransparentForMouseEvents);
    } else if (type == BS_OWNERDRAW) {
      button = new OwnerDrawButton(hwnd);
    } else if ((style & BS_PUSHLIKE) || !(IsCheckType(type) || IsRadioType(type))) {
      // Check and radio kinds with BS_PUSHLIKE come here too and become checkable push buttons;
      // this is why the test stands before the radio and check box branches.
      auto* p = new QPushButton(text);
      p->setCheckable(IsCheckType(type) || IsRadioType(type));
      // Keeps Qt from making the button a dialog's default on its own; the default mark follows
      // the BS_DEFPUSHBUTTON style.
      p->setAutoDefault(false);
      p->setDefault(type == BS_DEFPUSHBUTTON);
      button = p;
    } else if (IsRadioType(type)) {
      auto* r = new WholeFaceButton<QRadioButton>(text);
      // Qt's exclusivity is off because UncheckGroupSiblings decides the group from the WS_GROUP
      // marks.
      r->setAutoExclusive(false);
      button = r;
    } else {
      auto* c = new WholeFaceButton<QCheckBox>(text);
      c->setTristate(type == BS_3STATE || type == BS_AUTO3STATE);
      button = c;
    }
    // A group box has no button, so it gets no focus, key filter or click signals.
    if (button) {
      button->setParent(this);
      RouteViewportInput(hwnd, this, button);
      button->setFocusPolicy(Qt::StrongFocus);
      // Focus given to the host lands on the inner button, which is the widget that handles keys.
      setFocusProxy(button);
      button->installEventFilter(this);
      // Qt's own toggling is undone; the state above decides.
      connect(button, &QAbstractButton::clicked, this, [this] { Clicked(state, button); });
      connect(button, &QAbstractButton::pressed, this, [this] { state.pushed = true; });
      connect(button, &QAbstractButton::released, this, [this] { state.pushed = false; });
    }
  }

  // Qt's button takes Tab for its own focus chain before the key could
  // travel up to this control: Tab goes on as a key of the window, so the
  // dialog moves the focus as it does from any other control.
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched == button && (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease)) {
      const int key = static_cast<QKeyEvent*>(e)->key();
      // Qt reports Shift+Tab as Key_Backtab, so both directions are tested.
      if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        QCoreApplication::sendEvent(this, e);
        return true;
      }
    }
    return QWidget::eventFilter(watched, e);
  }

  void mousePressEvent(QMouseEvent* e) override { ForwardMouse(this, e, button); }
  void mouseReleaseEvent(QMouseEvent* e) override { ForwardMouse(this, e, button); }
  void mouseDoubleClickEvent(QMouseEvent* e) override { ForwardMouse(this, e, button); }
  void mouseMoveEvent(QMouseEvent* e) override { ForwardMouse(this, e, button); }

  void resizeEvent(QResizeEvent*) override {
    if (button) button->setGeometry(rect());
    if (group) group->setGeometry(rect());
  }

  ButtonState state;
  QAbstractButton* button = nullptr;
  QGroupBox* group = nullptr;
};

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* host = WidgetOf<ButtonHost>(hwnd);
  LRESULT result = 0;
  // The shared handling sees a message first and may answer it; what it leaves goes to the switch
  // below.
  if (host && host->button && CommonMessage(hwnd, host->button, msg, wParam, lParam, &result)) return result;
  if (host && host->group && CommonMessage(hwnd, host->group, msg, wParam, lParam, &result)) return result;
  // Without a host there is no state to work on, so the message gets the default handling.
  if (!host) return ControlDefault(hwnd, msg, wParam, lParam);
  ButtonState& s = host->state;
  UINT type = ButtonType(StyleOf(hwnd));
  switch (msg) {
    case WM_SETTEXT:
      // The default procedure stores the window text; the lines after it update what the widget
      // shows.
      DefWindowProcA(hwnd, msg, wParam, lParam);
      if (host->button) host->button->setText(ToQt(reinterpret_cast<const char*>(lParam)));
      if (host->group) host->group->setTitle(ToQt(reinterpret_cast<const char*>(lParam)));
      return TRUE;
    // Tells the dialog code what kind of button this is, for arrow keys among radio buttons and
    // for moving the default mark.
    case WM_GETDLGCODE:
      if (type == BS_GROUPBOX) return DLGC_STATIC;
      if (IsRadioType(type)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
      if (type == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
      if (type == BS_PUSHBUTTON || type == BS_OWNERDRAW) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
      return DLGC_BUTTON;
    case BM_GETCHECK: return (IsCheckType(type) || IsRadioType(type)) ? s.check : 0;
    case BM_SETCHECK:
      if (!(IsCheckType(type) || IsRadioType(type))) return 0;
      s.check = static_cast<int>(wParam) & 3;
      // Kinds with two states cannot hold indeterminate: a 2 sent to a BS_AUTOCHECKBOX is stored
      // as 1.
      if (s.check == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE) s.check = BST_CHECKED;
      if (host->button) ShowCheck(host->button, s.check);
      return 0;
    // Packs the state into bits: a checked button held down without focus gives 1 | 4 = 5.
    case BM_GETSTATE: return s.check | (s.pushed ? BST_PUSHED : 0) | (GetFocus() == hwnd ? BST_FOCUS : 0);
    case BM_SETSTATE:
      s.pushed = wParam != 0;
      // setDown changes the look without emitting clicked, so the parent is not notified.
      if (host->button) host->button->setDown(s.pushed);
      return 0;
    case BM_CLICK:
      // A disabled button ignores the message. The check change and BN_CLICKED are the same as for
      // a mouse click.
      if (IsWindowEnabled(hwnd)) Clicked(s, host->button);
      return 0;
    case BM_SETSTYLE: {
      // Replaces the low 16 bits, where the BS_ styles are, and keeps the WS_ bits above:
      // 0x50010000 with wParam 1 becomes 0x50010001. The Qt widget stays the class chosen at
      // creation.
      DWORD style = (StyleOf(hwnd) & ~0xFFFFu) | (static_cast<DWORD>(wParam) & 0xFFFF);
      SetWindowLongA(hwnd, GWL_STYLE, static_cast<LONG>(style));
      if (auto* p = qobject_cast<QPushButton*>(host->button)) p->setDefault(ButtonType(style) == BS_DEFPUSHBUTTON);
      return 0;
    }
    case BM_SETIMAGE: {
      if (wParam != IMAGE_BITMAP) return 0;
      HBITMAP old = s.bitmap;
      s.bitmap = reinterpret_cast<HBITMAP>(lParam);
      if (host->button) {
        QImage picture = ImageOfBitmap(s.bitmap);
        host->button->setIcon(QIcon(QPixmap::fromImage(picture)));
        host->button->setIconSize(picture.size());
        // With BS_BITMAP the picture stands alone, so the widget's caption is cleared; the stored
        // window text is not touched.
        if (StyleOf(hwnd) & BS_BITMAP) host->button->setText(QString());
      }
      return reinterpret_cast<LRESULT>(old);
    }
    case BM_GETIMAGE: return wParam == IMAGE_BITMAP ? reinterpret_cast<LRESULT>(s.bitmap) : 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // A group box does not take the focus when clicked.
      if (type != BS_GROUPBOX) TakeFocusOnClick(hwnd);
      return ControlDefault(hwnd, msg, wParam, lParam);
    // Focus notices go out only with BS_NOTIFY, whereas BN_CLICKED needs no such style.
    case WM_SETFOCUS: if (StyleOf(hwnd) & BS_NOTIFY) NotifyCommand(hwnd, BN_SETFOCUS); return 0;
    case WM_KILLFOCUS: if (StyleOf(hwnd) & BS_NOTIFY) NotifyCommand(hwnd, BN_KILLFOCUS); return 0;
    case WM_PAINT:
      // update() queues a Qt repaint; for an owner-drawn button that leads to paintEvent and a new
      // WM_DRAWITEM.
      host->update();
      if (host->button) host->button->update();
      return ControlDefault(hwnd, msg, wParam, lParam);
    default: return ControlDefault(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

// Must run before a "BUTTON" window is created. The factory builds the host from the style and
// text the window has at that moment, and CS_DBLCLKS lets the class receive WM_LBUTTONDBLCLK,
// which ButtonProc treats like a button press.
void RegisterButtonClass() {
  RegisterControl("BUTTON", ButtonProc, [](vesk::win::Window* w) -> QWidget* {
    return new ButtonHost(w->hwnd, w->style, ToQt(w->text.c_str()));
  }, CS_DBLCLKS);
}

}  // namespace vesk::ctl

#include "ctl_button.moc"
