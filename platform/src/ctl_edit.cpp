// The "EDIT" control (single line) over a QLineEdit. The text limit counts
// code page 932 bytes, as Windows' ANSI edit does, and a cut never splits a
// two-byte character.
#include <QKeyEvent>
#include <QLineEdit>

#include <cstdio>
#include <string>

#include "ctl_common.h"
#include "vesk_text.h"

namespace vesk::ctl {
namespace {

// What VeskGetUnheldEditText answers: kept per thread, as the text it
// describes was taken on that thread.
thread_local std::string gUnheld;

// <U+XXXX> for each character of the text that code page 932 cannot hold.
std::string UnheldMarks(const QString& text) {
  std::string marks;
  for (const char32_t code : text.toUcs4()) {
    const QString one = QString::fromUcs4(&code, 1);
    if (vesk::text::Utf8ToCp932(one.toStdString())) continue;
    char mark[16];
    std::snprintf(mark, sizeof(mark), "<U+%04X>", static_cast<unsigned int>(code));
    marks += mark;
  }
  return marks;
}

class EditWidget : public QLineEdit {
  Q_OBJECT
 public:
  EditWidget(HWND hwnd, DWORD style) : hwnd_(hwnd) {
    setFrame(false);
    if (style & ES_PASSWORD) setEchoMode(QLineEdit::Password);
    setReadOnly(style & ES_READONLY);
    setAlignment((style & ES_RIGHT) ? Qt::AlignRight : (style & ES_CENTER) ? Qt::AlignHCenter : Qt::AlignLeft);
    connect(this, &QLineEdit::textEdited, this, &EditWidget::UserEdited);
  }

  void SetTextQuietly(const QString& text) {
    QSignalBlocker block(this);
    setText(text);
    // A text set by the program shows from its start, as on Windows (Qt
    // puts the caret at the end, which scrolls a long text to its tail).
    setCursorPosition(0);
    modified = false;
    shown_ = this->text();
  }
  // The program changed the text in place (EM_REPLACESEL).
  void Remember() { shown_ = text(); }
  // The typing so far can no longer be undone in the field (setting the same
  // text again empties Qt's history); the caret and selection stay.
  void ForgetUndo() {
    if (!isUndoAvailable() && !isRedoAvailable()) return;
    const int start = selectionStart(), length = selectedText().size(), cursor = cursorPosition();
    QSignalBlocker block(this);
    setText(text());
    if (start >= 0 && length > 0) setSelection(cursor == start ? start + length : start, cursor == start ? -length : length);
    else setCursorPosition(cursor);
  }

  size_t limit = 30000;
  bool modified = false;

 protected:
  // Alt+Backspace undoes the typing as Ctrl+Z does, as in Windows' fields,
  // whatever key bindings Qt's platform theme has.
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Backspace && event->modifiers() == Qt::AltModifier && !isReadOnly()) {
      undo();
      return;
    }
    QLineEdit::keyPressEvent(event);
  }

 private:
  void UserEdited(const QString& text) {
    std::string bytes = FromQt(text);
    if (bytes.size() > limit) {
      int cursor = cursorPosition();
      QSignalBlocker block(this);
      setText(ToQt(CutToBytes(bytes, limit).c_str()));
      setCursorPosition(std::min(cursor, static_cast<int>(this->text().size())));
      NotifyCommand(hwnd_, EN_MAXTEXT);
      // Nothing fitted: the text is as it was, so no change is told.
      if (this->text() == shown_) return;
    }
    shown_ = this->text();
    modified = true;
    NotifyCommand(hwnd_, EN_UPDATE);
    NotifyCommand(hwnd_, EN_CHANGE);
  }

  HWND hwnd_;
  QString shown_;
};

// Byte offsets of the code page 932 text to character offsets of Qt's.
int CharIndex(const QString& text, LPARAM bytes) {
  if (bytes < 0) return static_cast<int>(text.size());
  std::string all = FromQt(text);
  std::string head = CutToBytes(all, static_cast<size_t>(bytes));
  return static_cast<int>(ToQt(head.c_str()).size());
}

int ByteIndex(const QString& text, int chars) { return static_cast<int>(FromQt(text.left(chars)).size()); }

LRESULT CALLBACK EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* e = WidgetOf<EditWidget>(hwnd);
  LRESULT result = 0;
  if (CommonMessage(hwnd, e, msg, wParam, lParam, &result)) return result;
  if (!e) return ControlDefault(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_SETTEXT:
      DefWindowProcA(hwnd, msg, wParam, lParam);
      e->SetTextQuietly(ToQt(reinterpret_cast<const char*>(lParam)));
      NotifyCommand(hwnd, EN_UPDATE);
      NotifyCommand(hwnd, EN_CHANGE);
      return TRUE;
    case WM_GETTEXT:
      gUnheld = UnheldMarks(e->text());
      return CopyOut(FromQt(e->text()), reinterpret_cast<char*>(lParam), wParam);
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(FromQt(e->text()).size());
    case WM_SETFOCUS:
      NotifyCommand(hwnd, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      NotifyCommand(hwnd, EN_KILLFOCUS);
      return 0;
    case WM_GETDLGCODE: return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // The click gives the edit the keyboard, whatever the window it sits
      // in did with the activation before (a pane takes the focus there).
      TakeFocusOnClick(hwnd);
      return ControlDefault(hwnd, msg, wParam, lParam);
    case EM_LIMITTEXT: e->limit = wParam ? wParam : 0x7FFFFFFE; return 0;
    case EM_GETLIMITTEXT: return static_cast<LRESULT>(e->limit);
    case EM_GETMODIFY: return e->modified;
    case EM_SETMODIFY: e->modified = wParam != 0; return 0;
    case EM_SETREADONLY:
      e->setReadOnly(wParam != 0);
      SetWindowLongA(hwnd, GWL_STYLE, static_cast<LONG>(wParam ? StyleOf(hwnd) | ES_READONLY : StyleOf(hwnd) & ~ES_READONLY));
      return TRUE;
    case EM_SETSEL: {
      QString text = e->text();
      if (static_cast<int>(wParam) == -1) {
        e->deselect();
        return 0;
      }
      int start = CharIndex(text, static_cast<LPARAM>(static_cast<int>(wParam)));
      int end = CharIndex(text, static_cast<int>(lParam));
      if (end < start) std::swap(start, end);
      e->setSelection(start, end - start);
      return 0;
    }
    case EM_GETSEL: {
      QString text = e->text();
      int start = e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
      int end = e->hasSelectedText() ? e->selectionEnd() : start;
      DWORD s = static_cast<DWORD>(ByteIndex(text, start)), en = static_cast<DWORD>(ByteIndex(text, end));
      if (wParam) *reinterpret_cast<DWORD*>(wParam) = s;
      if (lParam) *reinterpret_cast<DWORD*>(lParam) = en;
      return MAKELRESULT(s, en);
    }
    case EM_SCROLLCARET: return TRUE;  // the line edit keeps its caret in view
    case EM_REPLACESEL:
      e->insert(ToQt(reinterpret_cast<const char*>(lParam)));
      e->Remember();
      NotifyCommand(hwnd, EN_UPDATE);
      NotifyCommand(hwnd, EN_CHANGE);
      return 0;
    case EM_GETLINECOUNT: return 1;
    case EM_CANUNDO: return e->isUndoAvailable();
    case EM_UNDO:
      if (!e->isUndoAvailable()) return FALSE;
      e->undo();
      return TRUE;
    case EM_EMPTYUNDOBUFFER: e->ForgetUndo(); return 0;
    default: return ControlDefault(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

void RegisterEditClass() {
  RegisterControl("EDIT", EditProc, [](vesk::win::Window* w) -> QWidget* {
    auto* e = new EditWidget(w->hwnd, w->style);
    e->SetTextQuietly(ToQt(w->text.c_str()));
    return e;
  }, CS_DBLCLKS);
}

}  // namespace vesk::ctl

int VeskGetUnheldEditText(LPSTR buffer, int size) {
  if (!buffer || size <= 0) return 0;
  const int copied = static_cast<int>(vesk::ctl::CopyOut(vesk::ctl::gUnheld, buffer, static_cast<size_t>(size)));
  vesk::ctl::gUnheld.clear();
  return copied;
}

#include "ctl_edit.moc"
