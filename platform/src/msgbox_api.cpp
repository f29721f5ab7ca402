// MessageBox over QMessageBox, answered by the test hook when one is set.
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include "ctl_common.h"
#include "dlg_template.h"
#include "gdi_objects.h"
#include "qt_app.h"
#include "window_core.h"
#include "window_widgets.h"

namespace {

struct Choice {
  int id;
  const char* label;  // UTF-8
};

std::vector<Choice> ChoicesOf(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, "OK"}, {IDCANCEL, "キャンセル"}};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, "中止(&A)"}, {IDRETRY, "再試行(&R)"}, {IDIGNORE, "無視(&I)"}};
    case MB_YESNOCANCEL: return {{IDYES, "はい(&Y)"}, {IDNO, "いいえ(&N)"}, {IDCANCEL, "キャンセル"}};
    case MB_YESNO: return {{IDYES, "はい(&Y)"}, {IDNO, "いいえ(&N)"}};
    case MB_RETRYCANCEL: return {{IDRETRY, "再試行(&R)"}, {IDCANCEL, "キャンセル"}};
    default: return {{IDOK, "OK"}};
  }
}

QMessageBox::Icon IconOf(UINT type) {
  switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONASTERISK: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

}  // namespace

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  return vesk::dlg::ShowMessageBox(owner, vesk::ctl::ToQt(text ? text : ""), caption, type);
}

int vesk::dlg::MessageBoxUtf8(HWND owner, const std::string& text, LPCSTR caption, UINT type) {
  return ShowMessageBox(owner, QString::fromStdString(text), caption, type);
}

int vesk::dlg::ShowMessageBox(HWND owner, const QString& text, LPCSTR caption, UINT type) {
  vesk::qt::EnsureApp();
  bool present = false;
  // The test hook reads the system's text: what has no code page 932 form
  // shows there as '?'.
  std::string systemText = vesk::ctl::FromQt(text);
  VeskModalRequest request{VESK_MODAL_MESSAGEBOX, owner, caption ? caption : "", systemText.c_str(), type, nullptr};
  if (INT_PTR id = vesk::dlg::AskModalHook(request, &present)) return static_cast<int>(id);

  vesk::win::NestedInputState input;
  // The box goes over the window on top of its owner (a progress window or
  // a dialog the owner runs), so nothing of the program covers its text; a
  // box without an owner goes over the program's main window.
  HWND top = owner ? vesk::dlg::ModalOwner(owner) : vesk::dlg::DefaultOwner();
  vesk::win::Window* w = top ? vesk::win::Find(top) : nullptr;
  QWidget* parent = w && w->frame ? reinterpret_cast<QWidget*>(w->frame.data()) : nullptr;
  // Owned, not parented: the owner is disabled while the box runs.
  QMessageBox box(IconOf(type), caption ? vesk::ctl::ToQt(caption) : QString::fromUtf8("エラー"),
                  text, QMessageBox::NoButton, nullptr);
  vesk::win::SetTransientOwner(&box, parent);
  // The text in the dialogs' Japanese font, whole: left to Qt's fallback,
  // each script run takes a font of its own, and a '\' between kana is drawn
  // by a font that shows it as '¥' while the one after "C:" shows '\'.
  if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
    label->setFont(vesk::gdi::QFontOf(GetStockObject(DEFAULT_GUI_FONT)));
  std::vector<Choice> choices = ChoicesOf(type);
  std::vector<QPushButton*> buttons;
  for (const Choice& c : choices) buttons.push_back(box.addButton(QString::fromUtf8(c.label), QMessageBox::AcceptRole));
  size_t def = std::min<size_t>((type & MB_DEFMASK) >> 8, buttons.size() - 1);
  box.setDefaultButton(buttons[def]);
  // Escape and the window's close button answer Cancel, or the only button;
  // a box without either has to be answered with one of its buttons.
  for (size_t i = 0; i < choices.size(); ++i)
    if (choices[i].id == IDCANCEL || choices.size() == 1) box.setEscapeButton(buttons[i]);
  vesk::dlg::OwnerLock lock(top);
  // The box is a Qt child of the owner's frame, which Qt disabled along with
  // the owner; as on Windows, the box itself takes input.
  box.setEnabled(true);
  box.exec();
  lock.Release();
  auto* clicked = box.clickedButton();
  for (size_t i = 0; i < buttons.size(); ++i)
    if (buttons[i] == clicked) return choices[i].id;
  // Closed without a button: Cancel when there is one, else the only button.
  for (const Choice& c : choices)
    if (c.id == IDCANCEL) return IDCANCEL;
  return choices.size() == 1 ? choices[0].id : IDCANCEL;
}

BOOL MessageBeep(UINT) {
  vesk::qt::EnsureApp();
  QApplication::beep();
  return TRUE;
}
