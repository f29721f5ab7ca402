// The keyboard focus of a modal dialog as a user meets it: keys typed as
// soon as it shows go into the control WM_INITDIALOG left the focus in (the
// first tab stop when it returned TRUE), and the dialog gives the focus back
// to its control when it is activated again.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "afxcmn.h"
#include "DialogTemplateBytes.h"
#include "HostWindowClass.h"
#include "ModalAct.h"
#include "vesk_resource_table.h"
#include "windlg.h"

namespace {

constexpr int kFirstEdit = 1003, kSecondEdit = 1004;

// A label, two edits and the OK and Cancel buttons.
std::vector<unsigned char> FocusDialogBytes() {
  return DialogTemplateBytes("入力", 160, 80, 146,
                             {{-1, "STATIC", "名前(&N):", 0, 4},
                              {kFirstEdit, "EDIT", "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 16},
                              {kSecondEdit, "EDIT", "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 32},
                              {IDOK, "BUTTON", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 50},
                              {IDCANCEL, "BUTTON", "キャンセル", BS_PUSHBUTTON | WS_TABSTOP, 64}});
}

void RegisterFocusDialog() {
  static const std::vector<unsigned char> data = FocusDialogBytes();
  static const VeskResourceEntry entries[] = {
      {5, nullptr, 7201, nullptr, data.data(), static_cast<unsigned>(data.size())}};
  static bool registered = false;
  if (!registered) VeskRegisterResources(&entries, entries, 1);
  registered = true;
}

HWND MakeOwner() {
  RegisterPlainHostClass("VeskFocusOwner");
  return CreateWindowExA(0, "VeskFocusOwner", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 420, 320, nullptr,
                         nullptr, nullptr, nullptr);
}

class FocusDialog : public CDialog {
 public:
  FocusDialog(CWnd* owner, int initialFocus) : CDialog(7201u, owner), initialFocus_(initialFocus) {}
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    if (!initialFocus_) return TRUE;  // the first tab stop
    ::SetFocus(::GetDlgItem(m_hWnd, initialFocus_));
    return FALSE;
  }

 private:
  int initialFocus_;
};

void Type(const char* text) {
  for (const char* c = text; *c; ++c) {
    char one[2] = {*c, 0};
    VeskSendDeviceKeyInput(static_cast<UINT>(*c - 'a' + 'A'), TRUE, one);
    VeskSendDeviceKeyInput(static_cast<UINT>(*c - 'a' + 'A'), FALSE, nullptr);
  }
  VeskPumpMessages();
}

std::string TextOf(HWND dialog, int id) {
  char text[64] = "";
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

// Opens the dialog over an owner and plays the user once it shows.
void RunFocusDialog(int initialFocus, const std::function<void(HWND dialog)>& act) {
  RegisterFocusDialog();
  HWND owner = MakeOwner();
  VeskPumpMessages();
  FocusDialog dialog(CWnd::FromHandle(owner), initialFocus);
  testsupport::ActInNextModalLoop([&dialog, &act] {
    VeskPumpMessages();
    act(dialog.m_hWnd);
    EndDialog(dialog.m_hWnd, IDCANCEL);
  });
  dialog.DoModal();
  DestroyWindow(owner);
  VeskPumpMessages();
}

TEST(DialogFocus, TypingGoesIntoTheFirstTabStopWithoutAClick) {
  RunFocusDialog(0, [](HWND dialog) {
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, kFirstEdit));
    Type("ab");
    EXPECT_EQ(TextOf(dialog, kFirstEdit), "ab");
  });
}

TEST(DialogFocus, TypingGoesWhereInitDialogPutTheFocus) {
  RunFocusDialog(kSecondEdit, [](HWND dialog) {
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, kSecondEdit));
    Type("cd");
    EXPECT_EQ(TextOf(dialog, kSecondEdit), "cd");
    EXPECT_EQ(TextOf(dialog, kFirstEdit), "");
  });
}

TEST(DialogFocus, ActivationGivesTheFocusBackToTheControlThatHadIt) {
  RunFocusDialog(0, [](HWND dialog) {
    HWND second = GetDlgItem(dialog, kSecondEdit);
    SetFocus(second);
    SendMessageA(dialog, WM_ACTIVATE, WA_INACTIVE, 0);
    SetFocus(nullptr);
    SendMessageA(dialog, WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_EQ(GetFocus(), second);
    // The dialog itself never keeps the focus: it hands it to its control.
    SetFocus(dialog);
    EXPECT_EQ(GetFocus(), second);
  });
}

}  // namespace
