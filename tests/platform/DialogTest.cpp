// Dialogs from templates: layout in dialog units, the modal loop answered
// by the test hook, and the notifications of the controls inside.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "afxcmn.h"
#include "vesk_resource_table.h"

namespace {

// Builds the compiled form of a dialog template.
class TemplateBytes {
 public:
  void Int(int32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<unsigned char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF));
  }
  // Literals of the tests are already code page 932.
  void Text(const std::string& t) {
    bytes.insert(bytes.end(), t.begin(), t.end());
    bytes.push_back(0);
  }
  std::vector<unsigned char> bytes;
};

struct ControlSpec {
  int id;
  const char* cls;
  const char* text;
  DWORD style;
  int x, y, cx, cy;
};

std::vector<unsigned char> MakeDialog(DWORD style, int cx, int cy, const std::vector<ControlSpec>& controls) {
  TemplateBytes b;
  b.Int(static_cast<int32_t>(style));
  b.Int(0);
  b.Int(0);
  b.Int(0);
  b.Int(cx);
  b.Int(cy);
  b.Int(9);
  b.Int(400);
  b.Int(0);
  b.Int(128);
  b.Text("テスト");
  b.Text("ＭＳ Ｐゴシック");
  b.Text("");
  b.Text("");
  b.Int(static_cast<int32_t>(controls.size()));
  for (const auto& c : controls) {
    b.Int(c.id);
    b.Text(c.cls);
    b.Text(c.text);
    b.Int(static_cast<int32_t>(c.style | WS_CHILD | WS_VISIBLE));
    b.Int(0);
    b.Int(c.x);
    b.Int(c.y);
    b.Int(c.cx);
    b.Int(c.cy);
  }
  return b.bytes;
}

const std::vector<unsigned char>& SampleDialog() {
  static const std::vector<unsigned char> data = MakeDialog(
      WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_MODALFRAME, 260, 170,
      {{1000, "SysListView32", "", LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 7, 7, 120, 90},
       {1001, "SysTreeView32", "", TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | WS_BORDER | WS_TABSTOP, 133, 7,
        120, 90},
       {1002, "SysTabControl32", "", WS_TABSTOP, 7, 102, 150, 40},
       {1003, "EDIT", "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 163, 104, 90, 12},
       {1004, "STATIC", "ラベル", SS_LEFT, 163, 120, 90, 10},
       {IDOK, "BUTTON", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 149, 149, 50, 14},
       {IDCANCEL, "BUTTON", "キャンセル", BS_PUSHBUTTON | WS_TABSTOP, 203, 149, 50, 14}});
  return data;
}

const std::vector<unsigned char>& CheckBoxDialog() {
  static const std::vector<unsigned char> data =
      MakeDialog(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_MODALFRAME, 140, 45,
                 {{1005, "BUTTON", "ボックス", BS_AUTOCHECKBOX | WS_TABSTOP, 5, 5, 100, 15},
                  {IDOK, "BUTTON", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 5, 25, 50, 14}});
  return data;
}

const VeskResourceEntry kEntries[] = {
    {5, nullptr, 7001, nullptr, SampleDialog().data(), static_cast<unsigned>(SampleDialog().size())},
    {5, nullptr, 7002, nullptr, CheckBoxDialog().data(), static_cast<unsigned>(CheckBoxDialog().size())}};

class DialogTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { VeskRegisterResources(&kEntries, kEntries, 2); }
  void TearDown() override {
    VeskSetModalHook(nullptr);
    VeskPumpMessages();
  }
};

std::string Cp(const char* text) { return text; }

// Records the notifications a dialog's controls send.
class RecordingDialog : public CDialog {
 public:
  RecordingDialog() : CDialog(7001u) {}
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    auto* nm = reinterpret_cast<NMHDR*>(lParam);
    codes.push_back(static_cast<int>(nm->code));
    if (nm->code == LVN_ITEMCHANGED) changes.push_back(*reinterpret_cast<NMLISTVIEW*>(lParam));
    return CDialog::OnNotify(wParam, lParam, result);
  }
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    initialised = true;
    return TRUE;
  }
  void OnOK() override {
    char text[64] = "";
    GetDlgItemTextA(m_hWnd, 1003, text, sizeof text);
    editText = text;
    CDialog::OnOK();
  }
  std::vector<int> codes;
  std::vector<NMLISTVIEW> changes;
  bool initialised = false;
  std::string editText;
};

TEST_F(DialogTest, ControlsAreLaidOutInDialogUnitsOfTheTemplateFont) {
  // Worked from the font's own tables: "ＭＳ Ｐゴシック" at 9 points is IPA P
  // Gothic at 12 pixels (96 dpi); its em of 2048 units holds ascent 1802
  // (10.56 pixels, 11 whole) and descent 246 (1.44, 2 whole), so a line is 13
  // pixels high, as Windows rounds them too; the 52 letters A-Z, a-z
  // advance 62998 units, 369 pixels, so the average of a pair of letters
  // is 369 / 26 = 14 and the horizontal unit (14 + 1) / 2 = 7. A dialog
  // unit is a quarter of 7 across and an eighth of 13 down, rounded.
  RecordingDialog dialog;
  ASSERT_TRUE(dialog.Create(7001u, nullptr));
  EXPECT_TRUE(dialog.initialised);
  RECT unit{0, 0, 4, 8};
  ASSERT_TRUE(MapDialogRect(dialog.m_hWnd, &unit));
  EXPECT_EQ(unit.right, 7);
  EXPECT_EQ(unit.bottom, 13);
  RECT edit, client;
  HWND e = GetDlgItem(dialog.m_hWnd, 1003);
  ASSERT_TRUE(e);
  GetWindowRect(e, &edit);
  MapWindowPoints(nullptr, dialog.m_hWnd, reinterpret_cast<POINT*>(&edit), 2);
  EXPECT_EQ(edit.left, 285);                // 163 x 7 / 4 = 285.25
  EXPECT_EQ(edit.top, 169);                 // 104 x 13 / 8
  EXPECT_EQ(edit.right - edit.left, 158);   // 90 x 7 / 4 = 157.5, half up
  EXPECT_EQ(edit.bottom - edit.top, 20);    // 12 x 13 / 8 = 19.5, half up
  GetClientRect(dialog.m_hWnd, &client);
  EXPECT_EQ(client.right, 455);   // 260 x 7 / 4
  EXPECT_EQ(client.bottom, 276);  // 170 x 13 / 8 = 276.25
  dialog.DestroyWindow();
}

TEST_F(DialogTest, ModalDialogIsAnsweredByTheHookAfterItsFieldsAreFilled) {
  std::vector<VeskModalKind> asked;
  VeskSetModalHook([&](const VeskModalRequest& r) -> INT_PTR {
    asked.push_back(r.kind);
    SetDlgItemTextA(r.hwnd, 1003, "42");
    return IDOK;
  });
  RecordingDialog dialog;
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.editText, "42");
  EXPECT_EQ(asked, std::vector<VeskModalKind>{VESK_MODAL_DIALOG});
  EXPECT_FALSE(IsWindow(dialog.m_hWnd));
}

TEST_F(DialogTest, ModalDialogTakesRealClicksWhileItsOwnerIsDisabled) {
  HWND owner = CreateWindowExA(0, "STATIC", "owner", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                               nullptr, nullptr);
  ASSERT_TRUE(owner);
  int checked = -1;
  BOOL ownerEnabled = TRUE;
  VeskSetModalHook([&](const VeskModalRequest& r) -> INT_PTR {
    if (r.kind != VESK_MODAL_DIALOG) return 0;
    HWND box = GetDlgItem(r.hwnd, 1005);
    VeskSendMouseInput(box, WM_LBUTTONDOWN, 4, 5, MK_LBUTTON, 0);
    VeskSendMouseInput(box, WM_LBUTTONUP, 4, 5, 0, 0);
    checked = static_cast<int>(SendMessageA(box, BM_GETCHECK, 0, 0));
    ownerEnabled = IsWindowEnabled(owner);
    return IDOK;
  });
  CDialog dialog(7002u, CWnd::FromHandle(owner));
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(checked, BST_CHECKED);
  EXPECT_FALSE(ownerEnabled);
  EXPECT_TRUE(IsWindowEnabled(owner));
  DestroyWindow(owner);
}

TEST_F(DialogTest, MissingTemplateGivesMinusOne) {
  CDialog dialog(9999u);
  EXPECT_EQ(dialog.DoModal(), -1);
}

TEST_F(DialogTest, MessageBoxAndMenuAreAnsweredByTheHook) {
  VeskSetModalHook([](const VeskModalRequest& r) -> INT_PTR {
    if (r.kind == VESK_MODAL_MESSAGEBOX) return (r.type & MB_TYPEMASK) == MB_YESNO ? IDNO : IDOK;
    return 2025;
  });
  EXPECT_EQ(MessageBoxA(nullptr, "x", "y", MB_YESNO), IDNO);
  HMENU menu = CreatePopupMenu();
  AppendMenuA(menu, MF_STRING, 2024, "a");
  AppendMenuA(menu, MF_STRING | MF_GRAYED, 2025, "b");
  AppendMenuA(menu, MF_STRING, 2026, "c");
  // A greyed item cannot be chosen.
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, nullptr, nullptr), 0);
  EnableMenuItem(menu, 2025, MF_ENABLED);
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, nullptr, nullptr), 2025);
  DestroyMenu(menu);
}

TEST_F(DialogTest, CheckBoxListAnnouncesStateChangesOfRefillsAndClicks) {
  RecordingDialog dialog;
  ASSERT_TRUE(dialog.Create(7001u, nullptr));
  CListCtrl list;
  list.SubclassDlgItem(1000, &dialog);
  list.SetExtendedStyle(LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
  list.InsertColumn(0, "A", LVCFMT_LEFT, 60);
  list.InsertColumn(1, "B", LVCFMT_LEFT, 60);
  dialog.changes.clear();
  dialog.codes.clear();
  list.InsertItem(0, "r0");
  list.InsertItem(1, "r1");
  // Each new row gets the unchecked state image, and the parent hears it.
  ASSERT_EQ(dialog.changes.size(), 2u);
  EXPECT_EQ(dialog.changes[0].uNewState, static_cast<UINT>(INDEXTOSTATEIMAGEMASK(1)));
  EXPECT_EQ(dialog.codes.front(), static_cast<int>(LVN_INSERTITEM));

  dialog.changes.clear();
  list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);  // no change, no notice
  ASSERT_EQ(dialog.changes.size(), 1u);

  // A click on the second row's label: the first row loses the selection
  // and focus, then the second gains both; NM_CLICK follows.
  CRect cell;
  ASSERT_TRUE(list.GetSubItemRect(1, 1, LVIR_LABEL, cell));
  dialog.changes.clear();
  dialog.codes.clear();
  VeskSendMouseInput(list.m_hWnd, WM_LBUTTONDOWN, cell.CenterPoint().x, cell.CenterPoint().y, MK_LBUTTON, 0);
  VeskSendMouseInput(list.m_hWnd, WM_LBUTTONUP, cell.CenterPoint().x, cell.CenterPoint().y, 0, 0);
  ASSERT_GE(dialog.changes.size(), 2u);
  EXPECT_EQ(dialog.changes.front().iItem, 0);
  EXPECT_EQ(dialog.changes.front().uNewState & LVIS_SELECTED, 0u);
  EXPECT_EQ(dialog.changes.back().iItem, 1);
  EXPECT_EQ(dialog.changes.back().uNewState & (LVIS_SELECTED | LVIS_FOCUSED),
            static_cast<UINT>(LVIS_SELECTED | LVIS_FOCUSED));
  EXPECT_EQ(dialog.codes.back(), static_cast<int>(NM_CLICK));
  LVHITTESTINFO hit{};
  hit.pt = cell.CenterPoint();
  EXPECT_EQ(list.SubItemHitTest(&hit), 1);
  EXPECT_EQ(hit.iSubItem, 1);
  EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 1);
  list.UnsubclassWindow();
  dialog.DestroyWindow();
}

// A dialog whose OK and Cancel only write down that they ran, and whose
// data exchange checks the edit's number against a range.
class KeyDialog : public CDialog {
 public:
  KeyDialog() : CDialog(7001u) {}
  void OnOK() override { answers.push_back(IDOK); }
  void OnCancel() override { answers.push_back(IDCANCEL); }
  void DoDataExchange(CDataExchange* dx) override {
    DDX_Text(dx, 1003, number);
    DDV_MinMaxInt(dx, number, 0, 100);
  }
  std::vector<int> answers;
  int number = 7;
};

// The keys that reach a subclassed edit's own procedure.
WNDPROC g_editProc = nullptr;
std::vector<WPARAM> g_editKeys;
LRESULT CALLBACK KeyRecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_KEYDOWN) g_editKeys.push_back(wParam);
  return CallWindowProcA(g_editProc, hwnd, msg, wParam, lParam);
}

MSG KeyDown(HWND hwnd, UINT key) {
  MSG msg{};
  msg.hwnd = hwnd;
  msg.message = WM_KEYDOWN;
  msg.wParam = key;
  return msg;
}

TEST_F(DialogTest, TabWalksTheTabStopsAndEnterAndEscapeAnswerTheDialog) {
  KeyDialog dialog;
  ASSERT_TRUE(dialog.Create(7001u, nullptr));
  dialog.ShowWindow(SW_SHOW);
  HWND first = GetDlgItem(dialog.m_hWnd, 1000);
  SetFocus(first);
  std::vector<int> order;
  for (int i = 0; i < 7; ++i) {
    MSG tab = KeyDown(GetFocus(), VK_TAB);
    ASSERT_TRUE(IsDialogMessageA(dialog.m_hWnd, &tab));
    order.push_back(GetDlgCtrlID(GetFocus()));
  }
  EXPECT_EQ(order, (std::vector<int>{1001, 1002, 1003, IDOK, IDCANCEL, 1000, 1001}));
  // Shift+Tab goes back.
  VeskSendKeyInput(VK_SHIFT, TRUE, nullptr);
  MSG back = KeyDown(GetFocus(), VK_TAB);
  IsDialogMessageA(dialog.m_hWnd, &back);
  VeskSendKeyInput(VK_SHIFT, FALSE, nullptr);
  EXPECT_EQ(GetDlgCtrlID(GetFocus()), 1000);

  // Enter in the edit presses the default button, Escape Cancel; other keys
  // are the control's: handed to it there, and so processed too.
  HWND edit = GetDlgItem(dialog.m_hWnd, 1003);
  g_editKeys.clear();
  g_editProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&KeyRecordingProc)));
  SetFocus(edit);
  MSG enter = KeyDown(GetFocus(), VK_RETURN), escape = KeyDown(GetFocus(), VK_ESCAPE), letter = KeyDown(GetFocus(), 'A');
  EXPECT_TRUE(IsDialogMessageA(dialog.m_hWnd, &enter));
  EXPECT_TRUE(IsDialogMessageA(dialog.m_hWnd, &escape));
  EXPECT_TRUE(IsDialogMessageA(dialog.m_hWnd, &letter));
  EXPECT_EQ(dialog.answers, (std::vector<int>{IDOK, IDCANCEL}));
  EXPECT_EQ(g_editKeys, (std::vector<WPARAM>{'A'}));
  SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_editProc));
  dialog.DestroyWindow();
}

// A panel inside the dialog that is a control parent gives its tab stops
// in its place, its push button and check box too, both ways; disabled, it
// gives none, as a hidden one does.
TEST_F(DialogTest, TabEntersAnEnabledControlParentPanelOnlyAndShiftTabWalksBack) {
  static bool registered = false;
  if (!registered) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "VeskTabPanel";
    RegisterClassA(&wc);
    registered = true;
  }
  KeyDialog dialog;
  ASSERT_TRUE(dialog.Create(7001u, nullptr));
  dialog.ShowWindow(SW_SHOW);
  HWND panel = CreateWindowExA(WS_EX_CONTROLPARENT, "VeskTabPanel", "", WS_CHILD | WS_VISIBLE, 0, 0, 100, 40,
                               dialog.m_hWnd, reinterpret_cast<HMENU>(2000), nullptr, nullptr);
  CreateWindowExA(0, "BUTTON", "push", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 0, 40, 16, panel,
                  reinterpret_cast<HMENU>(2001), nullptr, nullptr);
  CreateWindowExA(0, "BUTTON", "check", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 20, 40, 16, panel,
                  reinterpret_cast<HMENU>(2002), nullptr, nullptr);
  auto walk = [&dialog](bool back, int steps) {
    std::vector<int> order;
    if (back) VeskSendKeyInput(VK_SHIFT, TRUE, nullptr);
    for (int i = 0; i < steps; ++i) {
      MSG tab = KeyDown(GetFocus(), VK_TAB);
      IsDialogMessageA(dialog.m_hWnd, &tab);
      order.push_back(GetDlgCtrlID(GetFocus()));
    }
    if (back) VeskSendKeyInput(VK_SHIFT, FALSE, nullptr);
    return order;
  };
  SetFocus(GetDlgItem(dialog.m_hWnd, IDCANCEL));
  EXPECT_EQ(walk(false, 3), (std::vector<int>{2001, 2002, 1000}));
  EXPECT_EQ(walk(true, 4), (std::vector<int>{2002, 2001, IDCANCEL, IDOK}));
  EnableWindow(panel, FALSE);
  SetFocus(GetDlgItem(dialog.m_hWnd, IDCANCEL));
  EXPECT_EQ(walk(false, 1), std::vector<int>{1000});
  EXPECT_EQ(walk(true, 1), std::vector<int>{IDCANCEL});
  dialog.DestroyWindow();
}

TEST_F(DialogTest, RangeChecksOfTheDataExchangeRefuseAndSayWhy) {
  std::vector<std::string> said;
  VeskSetModalHook([&](const VeskModalRequest& r) -> INT_PTR {
    if (r.kind == VESK_MODAL_MESSAGEBOX) said.push_back(r.text ? r.text : "");
    return IDOK;
  });
  KeyDialog dialog;
  ASSERT_TRUE(dialog.Create(7001u, nullptr));
  HWND edit = GetDlgItem(dialog.m_hWnd, 1003);
  char shown[16] = "";
  GetWindowTextA(edit, shown, sizeof shown);
  EXPECT_STREQ(shown, "7");  // OnInitDialog showed the member

  // As in MFC, the exchange stores a number before its range is checked;
  // text that is no number leaves the member as it was.
  struct Case {
    const char* text;
    BOOL accepted;
    int number;
  } const cases[] = {{"42", TRUE, 42}, {"150", FALSE, 150}, {"-1", FALSE, -1}, {"abc", FALSE, -1}, {"100", TRUE, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    said.clear();
    SetFocus(GetDlgItem(dialog.m_hWnd, IDOK));
    SetWindowTextA(edit, c.text);
    EXPECT_EQ(dialog.UpdateData(TRUE), c.accepted);
    EXPECT_EQ(dialog.number, c.number);
    EXPECT_EQ(said.size(), c.accepted ? 0u : 1u);
    // A refused value leaves the focus in the field to correct it.
    if (!c.accepted) { EXPECT_EQ(GetFocus(), edit); }
  }
  dialog.DestroyWindow();
}

TEST_F(DialogTest, SavesAPictureWithListTreeTabAndJapaneseLabels) {
  RecordingDialog dialog;
  ASSERT_TRUE(dialog.Create(7001u, nullptr));
  HWND list = GetDlgItem(dialog.m_hWnd, 1000), tree = GetDlgItem(dialog.m_hWnd, 1001),
       tab = GetDlgItem(dialog.m_hWnd, 1002);
  std::string names[] = {Cp("名前"), Cp("モーション"), Cp("ジョイント"), Cp("メッシュ")};
  LVCOLUMNA col{LVCF_TEXT | LVCF_WIDTH, 0, 90, names[0].data(), 0, 0, 0, 0};
  SendMessageA(list, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&col));
  for (int i = 0; i < 3; ++i) {
    LVITEMA item{LVIF_TEXT, i, 0, 0, 0, names[i + 1].data(), 0, 0, 0, 0};
    SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
  }
  TVINSERTSTRUCTA ins{TVI_ROOT, TVI_LAST, {TVIF_TEXT, nullptr, 0, 0, names[2].data(), 0, 0, 0, 0, 0}};
  auto root = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&ins)));
  ins.hParent = root;
  ins.item.pszText = names[3].data();
  SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&ins));
  SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(root));
  for (int i = 0; i < 2; ++i) {
    TCITEMA item{TCIF_TEXT, 0, 0, names[i + 1].data(), 0, 0, 0};
    SendMessageA(tab, TCM_INSERTITEMA, i, reinterpret_cast<LPARAM>(&item));
  }
  ShowWindow(dialog.m_hWnd, SW_SHOW);
  VeskPumpMessages();
  const testsupport::TempFolder folder("vesk_dialog_");
  EXPECT_TRUE(VeskSaveWindowImage(dialog.m_hWnd, (folder.Path() / "dialog-controls.png").c_str()));
  dialog.DestroyWindow();
}

}  // namespace
