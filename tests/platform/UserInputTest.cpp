// Input as a user makes it: mouse and keys go through Qt's window-system
// queue to the top-level window, as a device's do. A key reaches the focus
// window once, modal dialogs and message boxes with an owner take the mouse
// and Enter, a click on the menu strip opens its pop-up.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "afxcmn.h"
#include "framework_app/FrameworkTestSupport.h"
#include "vesk_resource_table.h"
#include "windlg.h"

namespace {

// Counts the key messages a control receives, then lets it have them.
struct KeyLog {
  int keyDowns = 0;
  std::vector<WPARAM> chars;
};
KeyLog g_keys;
WNDPROC g_treeProc = nullptr;

LRESULT CALLBACK CountingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_KEYDOWN) ++g_keys.keyDowns;
  if (msg == WM_CHAR) g_keys.chars.push_back(wParam);
  return CallWindowProcA(g_treeProc, hwnd, msg, wParam, lParam);
}

// Runs `act` from inside the next modal loop, as the user's input arrives.
std::function<void()> g_act;
LRESULT CALLBACK HostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_APP && g_act) {
    auto act = std::move(g_act);
    g_act = nullptr;
    act();
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

void RegisterHostClass() {
  static bool done = false;
  if (done) return;
  done = true;
  WNDCLASSA wc{};
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = HostProc;
  wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  wc.lpszClassName = "VeskInputHost";
  RegisterClassA(&wc);
}

HWND MakeTopLevel(const char* title) {
  RegisterHostClass();
  return CreateWindowExA(0, "VeskInputHost", title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 420, 320, nullptr,
                         nullptr, nullptr, nullptr);
}

void Click(HWND hwnd, POINT at) {
  VeskSendDeviceMouseInput(hwnd, WM_LBUTTONDOWN, at.x, at.y, MK_LBUTTON);
  VeskSendDeviceMouseInput(hwnd, WM_LBUTTONUP, at.x, at.y, 0);
}

POINT ClientCentre(HWND hwnd) {
  RECT r;
  GetClientRect(hwnd, &r);
  return POINT{r.right / 2, r.bottom / 2};
}

void PressKey(UINT vk, const char* text) {
  VeskSendDeviceKeyInput(vk, TRUE, text);
  VeskSendDeviceKeyInput(vk, FALSE, nullptr);
}

class UserInputTest : public ::testing::Test {
 protected:
  void TearDown() override {
    g_act = nullptr;
    for (HWND w : windows_)
      if (IsWindow(w)) DestroyWindow(w);
    VeskPumpMessages();
  }
  HWND Keep(HWND w) {
    windows_.push_back(w);
    return w;
  }
  std::vector<HWND> windows_;
};

TEST_F(UserInputTest, KeyInATreeInsideAChildInsideATopLevelWindowArrivesOnce) {
  HWND top = Keep(MakeTopLevel("keys"));
  HWND child = CreateWindowExA(0, "VeskInputHost", "", WS_CHILD | WS_VISIBLE, 10, 10, 300, 200, top, nullptr,
                               nullptr, nullptr);
  HWND tree = CreateWindowExA(WS_EX_CLIENTEDGE, "SysTreeView32", "", WS_CHILD | WS_VISIBLE | TVS_HASLINES, 5, 5, 200,
                              150, child, reinterpret_cast<HMENU>(100), nullptr, nullptr);
  ASSERT_TRUE(tree);
  g_treeProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(tree, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountingProc)));
  SetFocus(tree);
  VeskPumpMessages();

  // Windows types no character for Delete although Qt gives it the text 0x7F.
  struct Case {
    UINT vk;
    const char* text;
    std::vector<WPARAM> chars;
  };
  const Case cases[] = {{VK_F5, nullptr, {}}, {'N', "n", {'n'}}, {VK_DELETE, "\x7f", {}}, {VK_RETURN, "\r", {'\r'}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vk);
    g_keys = KeyLog{};
    PressKey(c.vk, c.text);
    EXPECT_EQ(g_keys.keyDowns, 1);
    EXPECT_EQ(g_keys.chars, c.chars);
  }
}

// A dialog template: an edit, OK (the default button) and Cancel.
class TemplateBytes {
 public:
  void Int(int32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<unsigned char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF));
  }
  void Text(const std::string& t) {
    bytes.insert(bytes.end(), t.begin(), t.end());
    bytes.push_back(0);
  }
  void Control(int id, const char* cls, const char* text, DWORD style, int x, int y, int cx, int cy) {
    Int(id);
    Text(cls);
    Text(text);
    Int(static_cast<int32_t>(style | WS_CHILD | WS_VISIBLE));
    Int(0);
    Int(x);
    Int(y);
    Int(cx);
    Int(cy);
  }
  std::vector<unsigned char> bytes;
};

const std::vector<unsigned char>& AnswerDialog() {
  static const std::vector<unsigned char> data = [] {
    TemplateBytes b;
    for (int v : {static_cast<int>(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_MODALFRAME | DS_CENTER), 0,
                  0, 0, 160, 60, 9, 400, 0, 128})
      b.Int(v);
    b.Text("名前の入力");
    b.Text("ＭＳ Ｐゴシック");
    b.Text("");
    b.Text("");
    b.Int(3);
    b.Control(1003, "EDIT", "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 7, 7, 146, 12);
    b.Control(IDOK, "BUTTON", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 49, 39, 50, 14);
    b.Control(IDCANCEL, "BUTTON", "キャンセル", BS_PUSHBUTTON | WS_TABSTOP, 103, 39, 50, 14);
    return b.bytes;
  }();
  return data;
}

const VeskResourceEntry kEntries[] = {
    {5, nullptr, 7101, nullptr, AnswerDialog().data(), static_cast<unsigned>(AnswerDialog().size())}};

class AnswerDialogWnd : public CDialog {
 public:
  explicit AnswerDialogWnd(CWnd* owner) : CDialog(7101u, owner) {}
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    shown = m_hWnd;
    return TRUE;
  }
  void OnOK() override {
    answered = true;
    char text[64] = "";
    GetDlgItemTextA(m_hWnd, 1003, text, sizeof text);
    typed = text;
    CDialog::OnOK();
  }
  void OnCancel() override {
    answered = true;
    CDialog::OnCancel();
  }
  HWND shown = nullptr;
  bool answered = false;
  std::string typed;
};

void RegisterAnswerDialog() {
  static bool registered = false;
  if (!registered) VeskRegisterResources(&kEntries, kEntries, 1);
  registered = true;
}

// Runs a modal dialog owned by a top-level window; `act` plays the user.
INT_PTR RunOwnedDialog(HWND owner, const std::function<void(HWND dialog)>& act) {
  RegisterAnswerDialog();
  CWnd* ownerWnd = CWnd::FromHandle(owner);
  AnswerDialogWnd dialog(ownerWnd);
  g_act = [&dialog, &act] {
    VeskPumpMessages();
    act(dialog.shown);
    VeskPumpMessages();
    // A dialog the input did not answer must not leave the test waiting.
    if (!dialog.answered) EndDialog(dialog.shown, -2);
  };
  PostMessageA(owner, WM_APP, 0, 0);
  return dialog.DoModal();
}

TEST_F(UserInputTest, ModalDialogWithAnOwnerTakesAClickAndEnter) {
  HWND owner = Keep(MakeTopLevel("owner"));
  VeskPumpMessages();
  EXPECT_EQ(RunOwnedDialog(owner, [](HWND dialog) {
              HWND cancel = GetDlgItem(dialog, IDCANCEL);
              Click(cancel, ClientCentre(cancel));
            }),
            IDCANCEL);
  EXPECT_EQ(RunOwnedDialog(owner,
                           [](HWND dialog) {
                             SetFocus(GetDlgItem(dialog, 1003));
                             PressKey('A', "a");
                             char typed[16] = "";
                             GetDlgItemTextA(dialog, 1003, typed, sizeof typed);
                             EXPECT_STREQ(typed, "a");
                             PressKey(VK_RETURN, "\r");
                           }),
            IDOK);
  // The owner is given back its input when the dialog ends.
  EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(UserInputTest, MessageBoxWithAnOwnerTakesAClickAndEnter) {
  HWND owner = Keep(MakeTopLevel("owner"));
  VeskPumpMessages();
  auto ask = [owner](std::function<void()> act) {
    g_act = [act] {
      VeskPumpMessages();
      act();
    };
    PostMessageA(owner, WM_APP, 0, 0);
    return MessageBoxA(owner, "変更を保存しますか?", "ノート", MB_YESNOCANCEL | MB_ICONQUESTION);
  };
  EXPECT_EQ(ask([] {
              RECT r{};
              ASSERT_TRUE(VeskGetModalButtonRect("いいえ(&N)", &r));
              POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
              VeskSendDeviceMouseInput(nullptr, WM_LBUTTONDOWN, at.x, at.y, MK_LBUTTON);
              VeskSendDeviceMouseInput(nullptr, WM_LBUTTONUP, at.x, at.y, 0);
            }),
            IDNO);
  EXPECT_EQ(ask([] { PressKey(VK_RETURN, "\r"); }), IDYES);
  EXPECT_EQ(ask([] { PressKey(VK_ESCAPE, "\x1b"); }), IDCANCEL);
  EXPECT_TRUE(IsWindowEnabled(owner));
}

}  // namespace

using UserInputFrameworkTest = FrameworkAppTest;

// The frame's accelerator takes Ctrl+N once, and the key makes no character.
TEST_F(UserInputFrameworkTest, CtrlNInATreeMakesOneDocument) {
  ASSERT_TRUE(Start());
  ASSERT_EQ(Docs().size(), 1u);
  HWND tree = CreateWindowExA(0, "SysTreeView32", "", WS_CHILD | WS_VISIBLE | TVS_HASLINES, 2, 2, 100, 80,
                              Main()->m_wndPane.m_hWnd, reinterpret_cast<HMENU>(100), nullptr, nullptr);
  g_treeProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(tree, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountingProc)));
  SetFocus(tree);
  g_keys = KeyLog{};
  VeskSendDeviceKeyInput(VK_CONTROL, TRUE, nullptr);
  PressKey('N', "\x0e");
  VeskSendDeviceKeyInput(VK_CONTROL, FALSE, nullptr);
  VeskPumpMessages();
  EXPECT_EQ(Docs().size(), 2u);
  EXPECT_TRUE(g_keys.chars.empty());
  DestroyWindow(tree);
}

WNDPROC g_frameProc = nullptr;
std::vector<int> g_popups;
LRESULT CALLBACK PopupWatchProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITMENUPOPUP) g_popups.push_back(LOWORD(lParam));
  return CallWindowProcA(g_frameProc, hwnd, msg, wParam, lParam);
}

TEST_F(UserInputFrameworkTest, ClickOnTheMenuStripOpensItsPopup) {
  ASSERT_TRUE(Start());
  HWND frame = Main()->m_hWnd;
  const int kMenuStripId = 0xE8F0;  // the frame's child that shows the menu bar
  HWND strip = GetDlgItem(frame, kMenuStripId);
  ASSERT_TRUE(strip);
  RECT r;
  GetClientRect(strip, &r);
  g_popups.clear();
  g_frameProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&PopupWatchProc)));
  Click(strip, POINT{12, r.bottom / 2});
  VeskPumpMessages();
  SetWindowLongPtrA(frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_frameProc));
  PressKey(VK_ESCAPE, "\x1b");
  PressKey(VK_ESCAPE, "\x1b");
  VeskPumpMessages();
  ASSERT_FALSE(g_popups.empty());
  EXPECT_EQ(g_popups.front(), 0);
}

// Not run by default: a modal dialog, then a message box, both owned by the
// note application's main window, wait for a real user (or xdotool under
// Xvfb, for the pictures in docs/): Enter answers the dialog, "はい" the box.
TEST_F(UserInputFrameworkTest, DISABLED_AUserAnswersADialogAndAMessageBox) {
  ASSERT_TRUE(Start());
  VeskSetModalHook(nullptr);
  RegisterAnswerDialog();
  AnswerDialogWnd dialog(Main());
  EXPECT_EQ(dialog.DoModal(), IDOK);
  std::printf("typed into the dialog: %s\n", dialog.typed.c_str());
  EXPECT_EQ(MessageBoxA(Main()->m_hWnd, "ノート1 への変更を保存しますか?", "ノート", MB_YESNOCANCEL | MB_ICONQUESTION),
            IDYES);
}
