// The "COMBOBOX" control over a QComboBox. The window keeps the height of
// its closed field; the height given at creation is the dropped list's.
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>

#include "ctl_common.h"

namespace vesk::ctl {
namespace {

// Presents a QComboBox as a Win32 combo box window. ComboProc offers each message to CommonMessage
// first, then turns the combo box messages into calls on the widget, which holds the items, their
// data and the selection. In the other direction the widget reports what the user does to the
// parent through NotifyCommand. List and selection changes made by the program run under a
// QSignalBlocker, and strings cross the border as code page 932 bytes.
class ComboWidget : public QComboBox {
  Q_OBJECT
 public:
  ComboWidget(HWND hwnd, DWORD style) : hwnd_(hwnd) {
    // The low two bits hold the combo type: 1 is simple, 2 drop-down, 3 drop-down list. Type 3
    // stays non-editable and so has no lineEdit(), which later code must test for.
    setEditable((style & 3) == CBS_DROPDOWN || (style & 3) == CBS_SIMPLE);
    // Without this Qt would add typed text to the list when the user presses Enter.
    setInsertPolicy(QComboBox::NoInsert);
    // Qt emits activated for a user's choice only, so CB_SETCURSEL raises no notification here.
    connect(this, &QComboBox::activated, this, [this](int) {
      NotifyCommand(hwnd_, CBN_SELENDOK);
      NotifyCommand(hwnd_, CBN_SELCHANGE);
    });
    if (lineEdit())
      connect(lineEdit(), &QLineEdit::textEdited, this, [this] {
        NotifyCommand(hwnd_, CBN_EDITUPDATE);
        NotifyCommand(hwnd_, CBN_EDITCHANGE);
      });
  }

  void showPopup() override {
    // Sent before the list opens, so a parent that fills the list in its handler has the items
    // shown.
    NotifyCommand(hwnd_, CBN_DROPDOWN);
    QComboBox::showPopup();
  }
  void hidePopup() override {
    QComboBox::hidePopup();
    NotifyCommand(hwnd_, CBN_CLOSEUP);
  }

  // The font sets a lower bound: with a 16 pixel font, a size hint of 22 still gives 24.
  int closedHeight() const { return std::max(sizeHint().height(), fontMetrics().height() + 8); }

 private:
  HWND hwnd_;
};

// Searches circularly and tests the item at `after` last: with 5 items and `after` 3 the order is
// 4, 0, 1, 2, 3. A negative `after` starts at item 0. An empty list never enters the loop, so the
// modulo cannot divide by zero.
int FindItem(ComboWidget* c, int after, const char* text, bool exact) {
  QString wanted = ToQt(text);
  int n = c->count();
  for (int k = 1; k <= n; ++k) {
    int i = (after + k) % n;
    if (after < 0) i = k - 1;
    QString item = c->itemText(i);
    if (exact ? item.compare(wanted, Qt::CaseInsensitive) == 0 : item.startsWith(wanted, Qt::CaseInsensitive))
      return i;
  }
  return CB_ERR;
}

int InsertAt(ComboWidget* c, HWND hwnd, int index, const char* text) {
  QSignalBlocker block(c);
  QString t = ToQt(text);
  if (index < 0 || index > c->count()) index = c->count();
  if (StyleOf(hwnd) & CBS_SORT) {
    // Equal strings go behind those already there: "pear" added to "apple", "Pear" lands at 2.
    index = 0;
    while (index < c->count() && c->itemText(index).compare(t, Qt::CaseInsensitive) <= 0) ++index;
  }
  // Read before the insertion, because Qt may move the current index itself. With item 2 current,
  // an insertion at 1 makes it 3.
  int current = c->currentIndex();
  c->insertItem(index, t, QVariant::fromValue<qlonglong>(0));
  // An insertion never selects an item by itself.
  c->setCurrentIndex(current < 0 ? -1 : (current >= index ? current + 1 : current));
  return index;
}

LRESULT CALLBACK ComboProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* c = WidgetOf<ComboWidget>(hwnd);
  LRESULT result = 0;
  if (CommonMessage(hwnd, c, msg, wParam, lParam, &result)) return result;
  if (!c) return ControlDefault(hwnd, msg, wParam, lParam);
  int index = static_cast<int>(wParam);
  bool valid = index >= 0 && index < c->count();
  switch (msg) {
    case WM_WINDOWPOSCHANGING: {
      auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
      // Any resize keeps the requested width but gets the closed height; a pure move passes
      // unchanged.
      if (!(pos->flags & SWP_NOSIZE)) pos->cy = c->closedHeight();
      return 0;
    }
    case WM_CREATE: {
      RECT r;
      GetWindowRect(hwnd, &r);
      SetWindowPos(hwnd, nullptr, 0, 0, r.right - r.left, c->closedHeight(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_SETTEXT:
      DefWindowProcA(hwnd, msg, wParam, lParam);
      // setText does not emit textEdited, so the parent gets no CBN_EDITCHANGE for text set by the
      // program.
      if (c->lineEdit()) c->lineEdit()->setText(ToQt(reinterpret_cast<const char*>(lParam)));
      return TRUE;
    case WM_GETTEXT: return CopyOut(FromQt(c->currentText()), reinterpret_cast<char*>(lParam), wParam);
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(FromQt(c->currentText()).size());
    case WM_GETDLGCODE: return DLGC_WANTCHARS | DLGC_WANTARROWS;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      TakeFocusOnClick(hwnd);
      return ControlDefault(hwnd, msg, wParam, lParam);
    case WM_SETFOCUS: NotifyCommand(hwnd, CBN_SETFOCUS); return 0;
    case WM_KILLFOCUS: NotifyCommand(hwnd, CBN_KILLFOCUS); return 0;
    case CB_ADDSTRING: return InsertAt(c, hwnd, -1, reinterpret_cast<const char*>(lParam));
    case CB_INSERTSTRING: return InsertAt(c, hwnd, index, reinterpret_cast<const char*>(lParam));
    case CB_DELETESTRING: {
      if (!valid) return CB_ERR;
      QSignalBlocker block(c);
      c->removeItem(index);
      return c->count();
    }
    case CB_RESETCONTENT: {
      QSignalBlocker block(c);
      c->clear();
      return 0;
    }
    case CB_GETCOUNT: return c->count();
    case CB_GETCURSEL: return c->currentIndex() < 0 ? CB_ERR : c->currentIndex();
    case CB_SETCURSEL: {
      QSignalBlocker block(c);
      // An index out of range, -1 included, clears the selection and answers CB_ERR.
      c->setCurrentIndex(valid ? index : -1);
      return valid ? index : CB_ERR;
    }
    case CB_GETITEMDATA: return valid ? static_cast<LRESULT>(c->itemData(index).value<qlonglong>()) : CB_ERR;
    case CB_SETITEMDATA:
      if (!valid) return CB_ERR;
      c->setItemData(index, QVariant::fromValue<qlonglong>(static_cast<qlonglong>(lParam)));
      return TRUE;
    case CB_GETLBTEXT: {
      if (!valid || !lParam) return CB_ERR;
      std::string text = FromQt(c->itemText(index));
      // The message carries no buffer size: the caller must provide CB_GETLBTEXTLEN bytes plus one
      // for the terminator.
      std::memcpy(reinterpret_cast<char*>(lParam), text.c_str(), text.size() + 1);
      return static_cast<LRESULT>(text.size());
    }
    case CB_GETLBTEXTLEN: return valid ? static_cast<LRESULT>(FromQt(c->itemText(index)).size()) : CB_ERR;
    case CB_FINDSTRING: return FindItem(c, index, reinterpret_cast<const char*>(lParam), false);
    case CB_FINDSTRINGEXACT: return FindItem(c, index, reinterpret_cast<const char*>(lParam), true);
    case CB_SELECTSTRING: {
      int found = FindItem(c, index, reinterpret_cast<const char*>(lParam), false);
      if (found != CB_ERR) {
        QSignalBlocker block(c);
        c->setCurrentIndex(found);
      }
      return found;
    }
    case CB_SHOWDROPDOWN:
      if (wParam) c->showPopup();
      else c->hidePopup();
      return TRUE;
    case CB_GETDROPPEDSTATE: return c->view() && c->view()->isVisible();
    case CB_LIMITTEXT: if (c->lineEdit()) c->lineEdit()->setMaxLength(wParam ? static_cast<int>(wParam) : 30000); return TRUE;
    case CB_GETITEMHEIGHT: return c->fontMetrics().height() + 2;
    default: return ControlDefault(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

void RegisterComboClass() {
  // CS_DBLCLKS makes the second press of a double click arrive as WM_LBUTTONDBLCLK, which
  // ComboProc treats like a single press.
  RegisterControl("COMBOBOX", ComboProc, [](vesk::win::Window* w) -> QWidget* {
    // A combo box's scroll bar styles are for its drop-down list, which Qt's
    // pop-up gives a scroll bar of its own; the field beside it has none.
    w->style &= ~(WS_VSCROLL | WS_HSCROLL);
    return new ComboWidget(w->hwnd, w->style);
  }, CS_DBLCLKS);
}

}  // namespace vesk::ctl

#include "ctl_combo.moc"
