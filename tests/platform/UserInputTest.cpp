// Input as a user makes it: mouse and keys go through Qt's window-system
// queue to the top-level window, as a device's do. A key reaches the focus
// window once, modal dialogs and message boxes with an owner take the mouse
// and Enter, a click on the menu strip opens its pop-up.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "afxcmn.h"
#include "afxdlgs.h"
#include "ModalAct.h"
#include "framework_app/FrameworkTestSupport.h"
#include "vesk_resource_table.h"
#include "vesk_window_order.h"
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

// What a button of the host does when it is clicked.
std::function<void(int id)> g_command;
// What the host hears of its controls' notifications.
std::function<void(const NMHDR*)> g_notify;
LRESULT CALLBACK HostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_COMMAND && g_command) {
    g_command(LOWORD(wParam));
    return 0;
  }
  if (msg == WM_NOTIFY && g_notify) g_notify(reinterpret_cast<const NMHDR*>(lParam));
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

std::string TextOf(HWND dialog, int id) {
  char text[64] = "";
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

class UserInputTest : public ::testing::Test {
 protected:
  void TearDown() override {
    testsupport::ForgetModalAct();
    g_command = nullptr;
    g_notify = nullptr;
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

// Space on a row of a check-box list ticks it as a click on its box does:
// the item state changes and the parent hears it; the mouse and the key
// take turns on the same rows.
TEST_F(UserInputTest, SpaceTicksTheFocusedRowOfACheckBoxListAsAClickDoes) {
  HWND top = Keep(MakeTopLevel("ticks"));
  HWND list = CreateWindowExA(WS_EX_CLIENTEDGE, "SysListView32", "", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL,
                              5, 5, 300, 200, top, reinterpret_cast<HMENU>(100), nullptr, nullptr);
  ASSERT_TRUE(list);
  ::SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
  LVCOLUMNA column{};
  column.mask = LVCF_WIDTH;
  column.cx = 200;
  ::SendMessageA(list, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
  for (const char* name : {"本体", "髪", "服"}) {
    LVITEMA item{};
    item.mask = LVIF_TEXT;
    item.iItem = 99;
    item.pszText = const_cast<char*>(name);
    ::SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
  }
  VeskPumpMessages();
  std::vector<std::pair<int, UINT>> ticks;  // row and new state image of each change heard
  g_notify = [&](const NMHDR* h) {
    auto* nm = reinterpret_cast<const NMLISTVIEW*>(h);
    if (h->code == LVN_ITEMCHANGED && ((nm->uOldState ^ nm->uNewState) & LVIS_STATEIMAGEMASK))
      ticks.emplace_back(nm->iItem, (nm->uNewState & LVIS_STATEIMAGEMASK) >> 12);
  };
  auto checked = [&](int row) {
    return (::SendMessageA(list, LVM_GETITEMSTATE, row, LVIS_STATEIMAGEMASK) >> 12) == 2;
  };
  auto rowAt = [&](int row, int left) {
    RECT r{LVIR_BOUNDS, 0, 0, 0};
    ::SendMessageA(list, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&r));
    return POINT{r.left + left, (r.top + r.bottom) / 2};
  };

  Click(list, rowAt(0, 60));  // the name, not the box
  VeskPumpMessages();
  ASSERT_EQ(::GetFocus(), list);
  EXPECT_FALSE(checked(0));
  PressKey(VK_SPACE, " ");
  VeskPumpMessages();
  EXPECT_TRUE(checked(0));
  Click(list, rowAt(2, 8));  // the box
  VeskPumpMessages();
  EXPECT_TRUE(checked(2));
  PressKey(VK_DOWN, nullptr);  // the focus moves to the middle row
  PressKey(VK_SPACE, " ");
  VeskPumpMessages();
  EXPECT_TRUE(checked(1));
  PressKey(VK_SPACE, " ");  // and a second Space takes the tick away
  VeskPumpMessages();
  EXPECT_FALSE(checked(1));
  EXPECT_TRUE(checked(0));
  EXPECT_TRUE(checked(2));
  const std::vector<std::pair<int, UINT>> heard{{0, 2}, {2, 2}, {1, 2}, {1, 1}};
  EXPECT_EQ(ticks, heard);
}

// What Qt draws itself speaks Japanese too: a text field's right-click menu
// and the file dialog's places and columns.
TEST_F(UserInputTest, QtsOwnTextsInAFieldsMenuAndTheFileDialogAreJapanese) {
  HWND top = Keep(MakeTopLevel("texts"));
  HWND edit = CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", "本体", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 10, 10, 200, 24,
                              top, reinterpret_cast<HMENU>(101), nullptr, nullptr);
  VeskPumpMessages();
  POINT at = ClientCentre(edit);
  VeskSendDeviceMouseInput(edit, WM_RBUTTONDOWN, at.x, at.y, MK_RBUTTON);
  VeskSendDeviceMouseInput(edit, WM_RBUTTONUP, at.x, at.y, 0);
  VeskPumpMessages();
  for (const char* item : {"元に戻す", "やり直す", "切り取り", "コピー", "貼り付け", "すべてを選択"})
    EXPECT_TRUE(VeskIsTextShown(item)) << item;
  EXPECT_FALSE(VeskIsTextShown("Undo"));
  PressKey(VK_ESCAPE, "\x1b");
  VeskPumpMessages();
  EXPECT_FALSE(VeskIsTextShown("元に戻す"));

  CFileDialog dialog(TRUE, "vko", nullptr, OFN_FILEMUSTEXIST, "Veskｵﾌﾞｼﾞｪｸﾄ (*.vko)|*.vko||", CWnd::FromHandle(top));
  std::vector<std::string> missing;
  testsupport::ActInNextModalLoop([&missing] {
    VeskPumpMessages();
    for (const char* text : {"コンピュータ", "名前", "サイズ", "タイプ"})
      if (!VeskIsTextShown(text)) missing.push_back(text);
    if (VeskIsTextShown("Computer")) missing.push_back("(English) Computer");
    PressKey(VK_ESCAPE, "\x1b");
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_TRUE(missing.empty()) << missing.front();
}

// A message naming a path draws it in one Japanese font, the dialogs' own:
// each backslash of the path looks the same, between kana as after "C:".
TEST_F(UserInputTest, AMessageShowsAPathInOneFont) {
  HWND top = Keep(MakeTopLevel("path"));
  VeskPumpMessages();
  const char* text = "C:\\素材\\存在しない\\欠品.bmp\nテクスチャピクチャーが見つかりません";
  char family[128] = "";
  char dialogs[128] = "";
  testsupport::ActInNextModalLoop([&] {
    VeskPumpMessages();
    VeskGetShownTextFont(text, family, sizeof family);
    PressKey(VK_RETURN, "\r");
  });
  EXPECT_EQ(MessageBoxA(top, text, "Vesk", MB_OK), IDOK);
  // The family the dialogs' font (ＭＳ Ｐゴシック) stands for.
  HWND edit = CreateWindowExA(0, "EDIT", "ＭＳ Ｐゴシック", WS_CHILD | WS_VISIBLE, 0, 0, 100, 20, top, nullptr, nullptr,
                              nullptr);
  ::SendMessageA(edit, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), TRUE);
  VeskPumpMessages();
  ASSERT_TRUE(VeskGetShownTextFont("ＭＳ Ｐゴシック", dialogs, sizeof dialogs));
  EXPECT_STREQ(family, dialogs);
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

constexpr int kList = 1010, kTree = 1011, kCheck = 1012, kEdit = 1013;

// A pop-up without a place of its own (no DS_CENTER, at 0,0): a list with
// check boxes, a tree, a check box, an edit, OK and Cancel.
const std::vector<unsigned char>& ChoiceDialog() {
  static const std::vector<unsigned char> data = [] {
    TemplateBytes b;
    for (int v : {static_cast<int>(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_MODALFRAME), 0, 0, 0, 170,
                  150, 9, 400, 0, 128})
      b.Int(v);
    b.Text("メッシュリスト");
    b.Text("ＭＳ Ｐゴシック");
    b.Text("");
    b.Text("");
    b.Int(6);
    b.Control(kList, "SysListView32", "", LVS_REPORT | WS_BORDER | WS_TABSTOP, 7, 7, 156, 40);
    b.Control(kTree, "SysTreeView32", "", TVS_HASLINES | WS_BORDER | WS_TABSTOP, 7, 50, 156, 40);
    b.Control(kCheck, "BUTTON", "反転", BS_AUTOCHECKBOX | WS_TABSTOP, 7, 94, 80, 10);
    b.Control(kEdit, "EDIT", "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 7, 108, 156, 12);
    b.Control(IDOK, "BUTTON", "決定", BS_DEFPUSHBUTTON | WS_TABSTOP, 59, 129, 50, 14);
    b.Control(IDCANCEL, "BUTTON", "キャンセル", BS_PUSHBUTTON | WS_TABSTOP, 113, 129, 50, 14);
    return b.bytes;
  }();
  return data;
}

const VeskResourceEntry kEntries[] = {
    {5, nullptr, 7101, nullptr, AnswerDialog().data(), static_cast<unsigned>(AnswerDialog().size())},
    {5, nullptr, 7102, nullptr, ChoiceDialog().data(), static_cast<unsigned>(ChoiceDialog().size())}};

class ChoiceDialogWnd : public CDialog {
 public:
  explicit ChoiceDialogWnd(CWnd* owner) : CDialog(7102u, owner) {}
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    HWND list = ::GetDlgItem(m_hWnd, kList);
    ::SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES, LVS_EX_CHECKBOXES);
    LVCOLUMNA column{};
    column.mask = LVCF_WIDTH;
    column.cx = 200;
    ::SendMessageA(list, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
    for (int i = 0; i < 2; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "obj%d", i + 1);
      LVITEMA item{};
      item.mask = LVIF_TEXT;
      item.iItem = i;
      item.pszText = name;
      ::SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    }
    for (const char* name : {"root", "arm"}) {
      TVINSERTSTRUCTA insert{};
      insert.hParent = TVI_ROOT;
      insert.hInsertAfter = TVI_LAST;
      insert.item.mask = TVIF_TEXT;
      insert.item.pszText = const_cast<char*>(name);
      ::SendMessageA(::GetDlgItem(m_hWnd, kTree), TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert));
    }
    shown = m_hWnd;
    return TRUE;
  }
  void OnOK() override {
    answered = true;
    CDialog::OnOK();
  }
  HWND shown = nullptr;
  bool answered = false;
};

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
  if (!registered) VeskRegisterResources(&kEntries, kEntries, 2);
  registered = true;
}

// Runs a modal dialog owned by a top-level window; `act` plays the user.
INT_PTR RunOwnedDialog(HWND owner, const std::function<void(HWND dialog)>& act) {
  RegisterAnswerDialog();
  CWnd* ownerWnd = CWnd::FromHandle(owner);
  AnswerDialogWnd dialog(ownerWnd);
  testsupport::ActInNextModalLoop([&dialog, &act] {
    VeskPumpMessages();
    act(dialog.shown);
    VeskPumpMessages();
    // A dialog the input did not answer must not leave the test waiting.
    if (!dialog.answered) EndDialog(dialog.shown, -2);
  });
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
    testsupport::ActInNextModalLoop([act] {
      VeskPumpMessages();
      act();
    });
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

// Client centre of a rectangle a control reports.
POINT Middle(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// A dialog opened by a click on a button runs its modal loop inside the
// button's handling of that click; the clicks inside it are a new user's
// turn and reach each control as a click of its own.
TEST_F(UserInputTest, ControlsOfADialogOpenedByAButtonClickTakeTheMouse) {
  RegisterAnswerDialog();
  HWND top = Keep(MakeTopLevel("host"));
  HWND add = CreateWindowExA(0, "BUTTON", "追加", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP, 10, 10, 80, 24,
                             top, reinterpret_cast<HMENU>(200), nullptr, nullptr);
  VeskPumpMessages();
  struct Seen {
    INT_PTR result = 0;
    UINT listState = 0;
    HTREEITEM picked = nullptr, second = nullptr;
    UINT check = 0;
    std::string typed;
  } seen;
  g_command = [&](int id) {
    if (id != 200) return;
    ChoiceDialogWnd dialog(CWnd::FromHandle(top));
    testsupport::ActInNextModalLoop([&] {
      VeskPumpMessages();
      HWND d = dialog.shown;
      HWND list = GetDlgItem(d, kList), tree = GetDlgItem(d, kTree);
      RECT r{};
      r.left = LVIR_BOUNDS;
      EXPECT_TRUE(SendMessageA(list, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r)));
      Click(list, POINT{r.left + 8, (r.top + r.bottom) / 2});  // the second object's check box
      seen.listState = static_cast<UINT>(SendMessageA(list, LVM_GETITEMSTATE, 1, LVIS_STATEIMAGEMASK));
      seen.second = reinterpret_cast<HTREEITEM>(
          SendMessageA(tree, TVM_GETNEXTITEM, TVGN_NEXT,
                       SendMessageA(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)));
      RECT item{};
      std::memcpy(&item, &seen.second, sizeof(seen.second));
      EXPECT_TRUE(SendMessageA(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&item)));
      Click(tree, Middle(item));
      seen.picked = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
      HWND check = GetDlgItem(d, kCheck);
      Click(check, ClientCentre(check));
      seen.check = IsDlgButtonChecked(d, kCheck);
      HWND edit = GetDlgItem(d, kEdit);
      Click(edit, ClientCentre(edit));
      PressKey('A', "a");
      PressKey('B', "b");
      seen.typed = TextOf(d, kEdit);
      HWND ok = GetDlgItem(d, IDOK);
      Click(ok, ClientCentre(ok));
      VeskPumpMessages();
      if (!dialog.answered) EndDialog(d, -2);  // the click on OK did not answer
    });
    seen.result = dialog.DoModal();
  };
  Click(add, ClientCentre(add));
  VeskPumpMessages();
  EXPECT_EQ(seen.result, IDOK);
  EXPECT_EQ(seen.listState, static_cast<UINT>(INDEXTOSTATEIMAGEMASK(2)));
  ASSERT_NE(seen.second, nullptr);
  EXPECT_EQ(seen.picked, seen.second);
  EXPECT_EQ(seen.check, static_cast<UINT>(BST_CHECKED));
  EXPECT_EQ(seen.typed, "ab");
  // The button's own click ended as usual: the host takes input again.
  EXPECT_TRUE(IsWindowEnabled(top));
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

// Ctrl+C (the frame's accelerator here) in a combo box with a field of its
// own stays the field's, as in a text field; in a drop-down list, which has
// no field, the frame takes it.
TEST_F(UserInputFrameworkTest, CtrlCInAComboBoxWithAFieldStaysTheFields) {
  ASSERT_TRUE(Start());
  struct Case {
    DWORD kind;
    bool frameTakesIt;
  } const cases[] = {{CBS_DROPDOWN, false}, {CBS_SIMPLE, false}, {CBS_DROPDOWNLIST, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    HWND combo = CreateWindowExA(0, "COMBOBOX", "", WS_CHILD | WS_VISIBLE | c.kind, 2, 2, 100, 80,
                                 Main()->m_wndPane.m_hWnd, reinterpret_cast<HMENU>(101), nullptr, nullptr);
    SetFocus(combo);
    Probe() = RoutingProbe{};
    VeskSendDeviceKeyInput(VK_CONTROL, TRUE, nullptr);
    PressKey('C', "\x03");
    VeskSendDeviceKeyInput(VK_CONTROL, FALSE, nullptr);
    VeskPumpMessages();
    EXPECT_EQ(!Probe().asked.empty(), c.frameTakesIt);
    DestroyWindow(combo);
  }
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

namespace {

POINT CentreOf(HWND hwnd) {
  RECT r;
  GetWindowRect(hwnd, &r);
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

}  // namespace

// A dialog made without a parent window still belongs to the main window:
// it stays above it, opens in its middle, and the main window refuses input
// until the dialog is answered.
TEST_F(UserInputFrameworkTest, DialogWithoutAParentIsOwnedByTheMainWindowWhichWaits) {
  ASSERT_TRUE(Start());
  RegisterAnswerDialog();
  HWND frame = Main()->m_hWnd;
  HWND strip = GetDlgItem(frame, 0xE8F0);  // the frame's menu strip
  ASSERT_TRUE(strip);
  ChoiceDialogWnd dialog(nullptr);
  struct {
    HWND owner = nullptr, above = nullptr;
    BOOL frameEnabled = TRUE;
    POINT centre{}, frameCentre{};
  } seen;
  g_popups.clear();
  g_frameProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&PopupWatchProc)));
  testsupport::ActInNextModalLoop([&] {
    VeskPumpMessages();
    seen.owner = GetWindow(dialog.shown, GW_OWNER);
    seen.above = VeskGetTransientOwner(dialog.shown);
    seen.frameEnabled = IsWindowEnabled(frame);
    seen.centre = CentreOf(dialog.shown);
    seen.frameCentre = CentreOf(frame);
    RECT r;
    GetClientRect(strip, &r);
    Click(strip, POINT{12, r.bottom / 2});  // refused: no menu opens
    VeskPumpMessages();
    EndDialog(dialog.shown, IDCANCEL);
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  SetWindowLongPtrA(frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_frameProc));
  EXPECT_EQ(seen.owner, frame);
  EXPECT_EQ(seen.above, frame);
  EXPECT_FALSE(seen.frameEnabled);
  EXPECT_TRUE(g_popups.empty());
  EXPECT_NEAR(seen.centre.x, seen.frameCentre.x, 1);
  EXPECT_NEAR(seen.centre.y, seen.frameCentre.y, 1);
  EXPECT_TRUE(IsWindowEnabled(frame));
}

// A message box asked for the main window while a progress window shows
// goes over the progress window, whose text would otherwise cover it.
TEST_F(UserInputFrameworkTest, MessageBoxGoesAboveAShownProgressWindow) {
  ASSERT_TRUE(Start());
  VeskSetModalHook(nullptr);
  HWND frame = Main()->m_hWnd;
  RegisterHostClass();
  HWND progress = CreateWindowExA(0, "VeskInputHost", "ファイル読み込み", WS_POPUP | WS_CAPTION | WS_VISIBLE, 100,
                                  100, 300, 90, frame, nullptr, nullptr, nullptr);
  ASSERT_TRUE(progress);
  VeskPumpMessages();
  HWND above = nullptr;
  BOOL frameEnabled = TRUE;
  testsupport::ActInNextModalLoop([&] {
    VeskPumpMessages();
    above = VeskGetTransientOwner(nullptr);
    frameEnabled = IsWindowEnabled(frame);
    PressKey(VK_RETURN, "\r");
  });
  EXPECT_EQ(AfxMessageBox("サポートする面を構成する頂点の数は３～４です。", MB_OK), IDOK);
  EXPECT_EQ(above, progress);
  EXPECT_FALSE(frameEnabled);
  EXPECT_TRUE(IsWindowEnabled(frame));
  DestroyWindow(progress);
}
