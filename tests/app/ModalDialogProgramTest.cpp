// The program's modal dialogs as a user meets them: opened from a click on a
// pane's button, answered with the mouse inside their own loop, owned by the
// main window (which waits meanwhile) and placed in its middle.
#include <functional>
#include <string>

#include "CTDockViewModeTab.h"
#include "DGImportOption.h"
#include "DockListView.h"
#include "FileIds.h"
#include "ModalAct.h"
#include "ProgramTestSupport.h"
#include "afxext.h"
#include "commctrl.h"
#include "vesk_window_order.h"

namespace {

void DeviceClick(HWND hwnd, POINT at) {
  VeskSendDeviceMouseInput(hwnd, WM_LBUTTONDOWN, at.x, at.y, MK_LBUTTON);
  VeskSendDeviceMouseInput(hwnd, WM_LBUTTONUP, at.x, at.y, 0);
  VeskPumpMessages();
}

POINT ClientMiddle(HWND hwnd) {
  RECT r;
  GetClientRect(hwnd, &r);
  return POINT{r.right / 2, r.bottom / 2};
}

POINT WindowMiddle(HWND hwnd) {
  RECT r;
  GetWindowRect(hwnd, &r);
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// What the test saw of a dialog while it ran.
struct SeenDialog {
  std::string caption;
  HWND owner = nullptr, above = nullptr;
  BOOL mainEnabled = TRUE;
  POINT middle{}, mainMiddle{};
};

class ModalDialogProgramTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    CDGInportOption_MQO::ResetStoredValues();
    // Every dialog is looked at as it shows; `onDialog_` may play the user
    // in its loop (0) or answer at once.
    VeskSetModalHook([this](const VeskModalRequest& request) -> INT_PTR {
      if (request.kind == VESK_MODAL_MESSAGEBOX) {
        boxes_.push_back(request.text ? request.text : "");
        return IDOK;
      }
      if (request.kind != VESK_MODAL_DIALOG) return 0;
      SeenDialog seen;
      seen.caption = request.caption ? request.caption : "";
      seen.owner = GetWindow(request.hwnd, GW_OWNER);
      seen.above = VeskGetTransientOwner(request.hwnd);
      seen.mainEnabled = IsWindowEnabled(Main()->m_hWnd);
      seen.middle = WindowMiddle(request.hwnd);
      seen.mainMiddle = WindowMiddle(Main()->m_hWnd);
      seen_.push_back(seen);
      return onDialog_ ? onDialog_(request) : IDCANCEL;
    });
  }
  void TearDown() override {
    testsupport::ForgetModalAct();
    VeskSetFileDialogAnswer(nullptr, nullptr);
    CDGInportOption_MQO::ResetStoredValues();
    ProgramTest::TearDown();
  }

  void ExpectOwnedByTheWaitingMainWindow(const SeenDialog& seen) {
    SCOPED_TRACE(seen.caption);
    EXPECT_EQ(seen.owner, Main()->m_hWnd);
    EXPECT_EQ(seen.above, Main()->m_hWnd);
    EXPECT_FALSE(seen.mainEnabled);
  }

  // The file dialogs choose this path.
  static int AnswerFileDialog(OPENFILENAMEA* ofn, BOOL, void* context) {
    std::snprintf(ofn->lpstrFile, ofn->nMaxFile, "%s", static_cast<ModalDialogProgramTest*>(context)->fileAnswer_.c_str());
    return IDOK;
  }

  std::function<INT_PTR(const VeskModalRequest&)> onDialog_;
  std::vector<SeenDialog> seen_;
  std::string fileAnswer_;
};

std::string ThreeObjectMqo() {
  std::string text =
      "Metasequoia Document\nFormat Text Ver 1.0\n\nMaterial 1 {\n\t\"a\" col(1.000 1.000 1.000 1.000) dif(1.000)\n}\n";
  for (const char* name : {"head", "body", "tail"})
    text += std::string("Object \"") + name +
            "\" {\n\tvisible 15\n\tvertex 3 {\n\t\t0 0 0\n\t\t1 0 0\n\t\t0 1 0\n\t}\n\tface 1 {\n\t\t3 V(0 1 2) M(0)\n\t}\n}\n";
  return text + "Eof\n";
}

}  // namespace

// メッシュ tab, 追加, a file of three objects, tick two in the list with the
// mouse, 決定: the two meshes arrive.
TEST_F(ModalDialogProgramTest, AMultiObjectFileIsImportedWithTheMouseOnly) {
  ASSERT_TRUE(Start());
  CVeskDoc* doc = ActiveDoc();
  ASSERT_NE(doc, nullptr);
  const int before = doc->GetMeshContainer()->GetMeshList().GetSize();
  const std::string path = dir_ + "/work/three.mqo";
  std::ofstream(path, std::ios::binary) << ThreeObjectMqo();
  fileAnswer_ = path;
  VeskSetFileDialogAnswer(&ModalDialogProgramTest::AnswerFileDialog, this);
  bool ticked = false;
  onDialog_ = [&](const VeskModalRequest& request) -> INT_PTR {
    if (std::string(request.caption) != "メッシュリスト") return IDOK;
    HWND dialog = request.hwnd;
    testsupport::ActInNextModalLoop([dialog, &ticked] {
      VeskPumpMessages();
      HWND list = GetDlgItem(dialog, IDC_LIST_MESHSELECT);
      for (int item : {0, 2}) {
        RECT r{};
        r.left = LVIR_BOUNDS;
        EXPECT_TRUE(SendMessageA(list, LVM_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&r)));
        DeviceClick(list, POINT{r.left + 8, (r.top + r.bottom) / 2});  // the item's check box
      }
      ticked = true;
      for (int item : {0, 1, 2})
        ticked = ticked && (SendMessageA(list, LVM_GETITEMSTATE, static_cast<WPARAM>(item), LVIS_STATEIMAGEMASK) ==
                            static_cast<LRESULT>(INDEXTOSTATEIMAGEMASK(item == 1 ? 1 : 2)));
      if (!ticked) {
        EndDialog(dialog, IDCANCEL);  // the clicks did not reach the list
        return;
      }
      HWND ok = GetDlgItem(dialog, IDOK);
      DeviceClick(ok, ClientMiddle(ok));
    });
    return 0;  // the user answers inside the loop
  };
  CCTDockViewModeTab& tab = Main()->m_pDockListView->m_Tab;
  tab.SetCurSel(CCTDockViewModeTab::TAB_MESH);
  tab.OnSelchange();
  VeskPumpMessages();
  ASSERT_TRUE(IsWindowVisible(tab.m_btMeshAdd.GetSafeHwnd()));
  DeviceClick(tab.m_btMeshAdd.GetSafeHwnd(), ClientMiddle(tab.m_btMeshAdd.GetSafeHwnd()));
  EXPECT_TRUE(ticked);
  EXPECT_EQ(boxes_, (std::vector<std::string>{"複数のオブジェクトが存在します"}));
  ASSERT_EQ(doc->GetMeshContainer()->GetMeshList().GetSize(), before + 2);
  ASSERT_FALSE(seen_.empty());
  for (const SeenDialog& seen : seen_) ExpectOwnedByTheWaitingMainWindow(seen);
  EXPECT_TRUE(IsWindowEnabled(Main()->m_hWnd));
}

// The export options and the joint-load options have no parent window of
// their own: they still belong to the main window and open in its middle.
TEST_F(ModalDialogProgramTest, OptionDialogsWithoutAParentBelongToTheMainWindow) {
  ASSERT_TRUE(Start({Sample()}));
  CVeskDoc* doc = ActiveDoc();
  ASSERT_NE(doc, nullptr);
  doc->MenuExportTo((dir_ + "/Export/none.DLL").c_str(), (dir_ + "/work/out.x").c_str());
  // The joint file is read before its options are asked for.
  ASSERT_EQ(doc->SaveVkj((dir_ + "/work/joints.vkj").c_str()), 1);
  doc->LoadVkj((dir_ + "/work/joints.vkj").c_str());
  ASSERT_EQ(seen_.size(), 2u);
  EXPECT_EQ(seen_[0].caption, "エクスポートオプション");
  EXPECT_EQ(seen_[1].caption, "オプション");
  for (const SeenDialog& seen : seen_) {
    ExpectOwnedByTheWaitingMainWindow(seen);
    EXPECT_NEAR(seen.middle.x, seen.mainMiddle.x, 1) << seen.caption;
    EXPECT_NEAR(seen.middle.y, seen.mainMiddle.y, 1) << seen.caption;
  }
  EXPECT_TRUE(IsWindowEnabled(Main()->m_hWnd));
}

namespace {

// Every command the main window receives, caught before it runs.
WNDPROC g_mainProc = nullptr;
std::vector<UINT>* g_commands = nullptr;
LRESULT CALLBACK CatchCommands(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if ((msg == WM_COMMAND || msg == WM_INITMENUPOPUP) && g_commands) {
    g_commands->push_back(msg == WM_COMMAND ? LOWORD(wParam) : 0xFFFFu);  // a menu opens
    return 0;
  }
  return CallWindowProcA(g_mainProc, hwnd, msg, wParam, lParam);
}

void Keys(std::initializer_list<UINT> held, UINT key) {
  for (UINT k : held) VeskSendDeviceKeyInput(k, TRUE, nullptr);
  VeskSendDeviceKeyInput(key, TRUE, nullptr);
  VeskSendDeviceKeyInput(key, FALSE, nullptr);
  for (UINT k : held) VeskSendDeviceKeyInput(k, FALSE, nullptr);
  VeskPumpMessages();
}

}  // namespace

// While a modal dialog runs, no window of the program runs a command of the
// main window: not its keys (typed in the dialog or sent to the floating
// mode panel), not its menu bar or toolbar, not the mode panel's buttons.
// Once the dialog is closed, the same click on the mode panel works.
TEST_F(ModalDialogProgramTest, NoCommandOfTheMainWindowRunsWhileAModalDialogIsOpen) {
  ASSERT_TRUE(Start({Sample()}));
  CVeskDoc* doc = ActiveDoc();
  ASSERT_NE(doc, nullptr);
  CComMode* hub = doc->GetComMode();
  hub->SetComMode(COMMODE_EDITJOINT);
  VeskPumpMessages();
  CWNDModePanel& panel = *Main()->m_pWNDModePanel;
  CButton& motionMode = panel.m_btMode[1];
  CToolBar& bar = Main()->m_wndToolBarSystem;
  const int newButton = bar.CommandToIndex(ID_FILE_NEW);
  ASSERT_GE(newButton, 0);
  HWND strip = nullptr;
  for (HWND child = GetWindow(Main()->m_hWnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    char name[32] = "";
    GetClassNameA(child, name, sizeof name);
    if (std::string(name) == "VeskMenuStrip") strip = child;
  }
  ASSERT_NE(strip, nullptr);

  std::vector<UINT> commands;
  bool acted = false, panelEnabled = true;
  onDialog_ = [&](const VeskModalRequest& request) -> INT_PTR {
    HWND dialog = request.hwnd;
    testsupport::ActInNextModalLoop([&, dialog] {
      VeskPumpMessages();
      panelEnabled = IsWindowEnabled(panel.m_hWnd) != FALSE;
      g_commands = &commands;
      g_mainProc = reinterpret_cast<WNDPROC>(
          SetWindowLongPtrA(Main()->m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CatchCommands)));
      Keys({VK_CONTROL}, 'N');  // in the dialog
      Keys({VK_CONTROL}, 'Z');
      ::SetFocus(motionMode.m_hWnd);  // the mode panel, if it took the keyboard
      Keys({VK_CONTROL}, 'S');
      Keys({}, VK_F6);
      DeviceClick(motionMode.m_hWnd, ClientMiddle(motionMode.m_hWnd));
      RECT item;
      bar.GetItemRect(newButton, &item);
      DeviceClick(bar.m_hWnd, POINT{(item.left + item.right) / 2, (item.top + item.bottom) / 2});
      DeviceClick(strip, POINT{12, 8});  // ﾌｧｲﾙ
      if (!commands.empty() && commands.back() == 0xFFFFu) Keys({}, VK_ESCAPE);
      acted = true;
      SetWindowLongPtrA(Main()->m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_mainProc));
      g_commands = nullptr;
      EndDialog(dialog, IDCANCEL);
    });
    return 0;
  };
  Main()->SendMessage(WM_COMMAND, ID_APP_ABOUT);
  VeskPumpMessages();
  EXPECT_TRUE(acted);
  EXPECT_FALSE(panelEnabled);
  EXPECT_EQ(commands, std::vector<UINT>{});
  EXPECT_EQ(hub->GetComMode(), COMMODE_EDITJOINT);
  EXPECT_EQ(Docs().size(), 1u);

  EXPECT_TRUE(IsWindowEnabled(panel.m_hWnd));
  DeviceClick(motionMode.m_hWnd, ClientMiddle(motionMode.m_hWnd));
  EXPECT_EQ(hub->GetComMode(), COMMODE_EDITMOTION);
}
