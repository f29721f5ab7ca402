// The help commands: every command and window of the program has a page in
// the user's guide, the four help commands are live, and F1, the help
// menu and context help open the right page through the help entry point.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "ProgramTestSupport.h"
#include "afxext.h"
#include "vesk_resource_data.h"
#include "winhelp.h"

namespace {

std::string HelpFile() {
  char path[4096];
  DWORD n = GetModuleFileNameA(NULL, path, sizeof(path));
  return std::string(path, n) + ".HLP";
}

// The page a context opens, checked against the guide's folder.
bool HasPage(DWORD context) {
  std::string page = VeskHelpTopic(HelpFile().c_str(), context);
  if (page.empty()) return false;
  return std::filesystem::is_regular_file(VeskHelpFolder(HelpFile().c_str()) + "/" + page.substr(0, page.find('#')));
}

void CollectMenu(HMENU menu, std::set<UINT>& ids) {
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    if (HMENU sub = GetSubMenu(menu, i)) CollectMenu(sub, ids);
    else if (UINT id = GetMenuItemID(menu, i); id != 0 && id != (UINT)-1) ids.insert(id);
  }
}

class EnableProbe : public CCmdUI {
 public:
  void Enable(BOOL on) override { enabled = on; }
  BOOL enabled = TRUE;
};

class HelpTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    VeskSetHelpHook([this](const std::string& url) { opened_.push_back(url); });
  }
  void TearDown() override {
    VeskEndContextHelp();
    VeskSetHelpHook(nullptr);
    ProgramTest::TearDown();
  }
  // The page part of the last address opened ("" when none).
  std::string LastPage() const {
    if (opened_.empty()) return "";
    const std::string& url = opened_.back();
    size_t at = url.rfind("/help/");
    return at == std::string::npos ? url : url.substr(at + 6);
  }
  void Key(UINT vk, bool shift = false) {
    if (shift) VeskSendDeviceKeyInput(VK_SHIFT, TRUE, nullptr);
    VeskSendDeviceKeyInput(vk, TRUE, nullptr);
    VeskSendDeviceKeyInput(vk, FALSE, nullptr);
    if (shift) VeskSendDeviceKeyInput(VK_SHIFT, FALSE, nullptr);
    VeskPumpMessages();
  }
  void Click(HWND hwnd, int x, int y) {
    VeskSendDeviceMouseInput(hwnd, WM_LBUTTONDOWN, x, y, MK_LBUTTON);
    VeskSendDeviceMouseInput(hwnd, WM_LBUTTONUP, x, y, 0);
    VeskPumpMessages();
  }
  std::vector<std::string> opened_;
};

}  // namespace

TEST(HelpGuide, EveryCommandDialogAndFrameOfTheProgramHasAPage) {
  HMODULE module = AfxGetResourceHandle();
  std::set<UINT> commands, windows;
  for (UINT id = 1; id < 0x10000; ++id) {
    LPCSTR name = MAKEINTRESOURCE(id);
    if (FindResourceA(module, name, RT_DIALOG)) windows.insert(id);
    if (FindResourceA(module, name, RT_MENU)) {
      windows.insert(id);  // a frame's menu: the frame's own page
      HMENU menu = LoadMenuA(module, name);
      CollectMenu(menu, commands);
      DestroyMenu(menu);
    }
    if (HRSRC res = FindResourceA(module, name, RT_TOOLBAR)) {
      VeskResourceReader data(LockResource(LoadResource(module, res)), SizeofResource(module, res));
      data.Int();  // version
      data.Int();  // button width
      data.Int();  // button height
      for (LONG i = 0, count = data.Int(); i < count; ++i)
        if (LONG id = data.Int()) commands.insert(static_cast<UINT>(id));
    }
    if (HACCEL table = LoadAcceleratorsA(module, name)) {
      ACCEL entries[64];
      int n = CopyAcceleratorTableA(table, entries, 64);
      for (int i = 0; i < n; ++i) commands.insert(entries[i].cmd);
      DestroyAcceleratorTable(table);
    }
  }
  // The sample of what must be found: the frames, a dialog of each layer,
  // the help commands themselves.
  for (UINT id : {IDR_MAINFRAME, IDR_VESKTYPE, IDD_ABOUTBOX, 216, 151, 230}) EXPECT_TRUE(windows.count(id)) << id;
  for (UINT id : std::initializer_list<UINT>{ID_HELP_FINDER, ID_HELP, ID_CONTEXT_HELP, ID_FILE_OPEN, ID_BT_OUTPUT_LOG}) EXPECT_TRUE(commands.count(id)) << id;
  for (UINT id : commands) EXPECT_TRUE(HasPage(HID_BASE_COMMAND + id)) << "command " << id;
  for (UINT id : windows) EXPECT_TRUE(HasPage(HID_BASE_RESOURCE + id)) << "window " << id;
  EXPECT_TRUE(HasPage(HID_BASE_COMMAND + ID_DEFAULT_HELP));
  // The pages a context does not name stay unknown.
  EXPECT_FALSE(HasPage(HID_BASE_COMMAND + 1));
}

TEST_F(HelpTest, TheFourHelpCommandsAreEnabledAndOpenTheirPages) {
  ASSERT_TRUE(Start({Sample()}));
  for (UINT id : std::initializer_list<UINT>{ID_HELP_FINDER, ID_HELP, ID_CONTEXT_HELP, ID_DEFAULT_HELP}) {
    EnableProbe probe;
    probe.m_nID = id;
    probe.DoUpdate(Main(), TRUE);
    EXPECT_TRUE(probe.enabled) << id;
  }
  Main()->SendMessage(WM_COMMAND, ID_HELP_FINDER);
  EXPECT_EQ(LastPage(), "index.html");
  Main()->SendMessage(WM_COMMAND, ID_DEFAULT_HELP);
  EXPECT_EQ(LastPage(), "index.html");
  EXPECT_EQ(opened_.size(), 2u);
  EXPECT_EQ(opened_[0].rfind("file://", 0), 0u) << opened_[0];
  // The help command opens the page of the window that has the keyboard.
  ::SetFocus(Main()->m_pDockListView->m_hWnd);
  Main()->SendMessage(WM_COMMAND, ID_HELP);
  EXPECT_EQ(LastPage(), "list-pane.html");
  Main()->SendMessage(WM_COMMAND, ID_CONTEXT_HELP);
  EXPECT_TRUE(VeskInContextHelp());
}

TEST_F(HelpTest, F1OpensThePageOfTheActiveWindow) {
  ASSERT_TRUE(Start({Sample()}));
  CView* view = Main()->GetActiveFrame()->GetActiveView();
  ASSERT_NE(view, nullptr);
  view->SetFocus();
  Key(VK_F1);
  EXPECT_EQ(LastPage(), "document-window.html");
  ::SetFocus(Main()->m_pDockTimeTableView->m_hWnd);
  Key(VK_F1);
  EXPECT_EQ(LastPage(), "keyframe-pane.html");
  ::SetFocus(Main()->m_hWnd);
  Key(VK_F1);
  EXPECT_EQ(LastPage(), "main-window.html");
}

TEST_F(HelpTest, ContextHelpOpensThePageOfTheNextWindowOrCommandClicked) {
  ASSERT_TRUE(Start({Sample()}));
  // Shift+F1: the help cursor, and a click on a pane opens the pane's page
  // instead of acting on it.
  ::SetFocus(Main()->m_hWnd);
  Key(VK_F1, true);
  ASSERT_TRUE(VeskInContextHelp());
  EXPECT_EQ(GetCursor(), LoadCursor(NULL, IDC_HELP));
  EXPECT_TRUE(opened_.empty());
  CRect rect;
  Main()->m_pDockEditView->GetClientRect(&rect);
  Click(Main()->m_pDockEditView->m_hWnd, rect.Width() / 2, rect.Height() / 2);
  EXPECT_FALSE(VeskInContextHelp());
  EXPECT_EQ(LastPage(), "edit-pane.html");

  // The toolbar's "?" button, then a toolbar button: the command's page, and
  // the command does not run (the key-frame pane stays shown).
  CToolBar& system = Main()->m_wndToolBarSystem;
  CRect button;
  system.GetItemRect(system.CommandToIndex(ID_CONTEXT_HELP), &button);
  Click(system.m_hWnd, button.CenterPoint().x, button.CenterPoint().y);
  ASSERT_TRUE(VeskInContextHelp());
  CToolBar& window = Main()->m_wndToolBarWindow;
  bool shown = Main()->m_pDockTimeTableView->IsWindowVisible();
  window.GetItemRect(window.CommandToIndex(ID_BT_SHOW_MOTION_TIMETABLE), &button);
  Click(window.m_hWnd, button.CenterPoint().x, button.CenterPoint().y);
  EXPECT_FALSE(VeskInContextHelp());
  EXPECT_EQ(LastPage(), "keyframe-pane.html");
  EXPECT_EQ(Main()->m_pDockTimeTableView->IsWindowVisible(), shown);

  // Escape leaves the mode: the next click acts again and opens nothing.
  size_t count = opened_.size();
  ::SetFocus(Main()->m_hWnd);
  Key(VK_F1, true);
  ASSERT_TRUE(VeskInContextHelp());
  Key(VK_ESCAPE);
  EXPECT_FALSE(VeskInContextHelp());
  EXPECT_NE(GetCursor(), LoadCursor(NULL, IDC_HELP));
  Click(Main()->m_pDockEditView->m_hWnd, rect.Width() / 2, rect.Height() / 2);
  EXPECT_EQ(opened_.size(), count);
}

TEST_F(HelpTest, F1InADialogOpensTheDialogsPage) {
  ASSERT_TRUE(Start());
  CDialog about(IDD_ABOUTBOX, Main());
  ASSERT_TRUE(about.Create(IDD_ABOUTBOX, Main()));
  about.ShowWindow(SW_SHOW);
  about.GetDlgItem(IDOK)->SetFocus();
  VeskPumpMessages();
  Key(VK_F1);
  EXPECT_EQ(LastPage(), "dlg-about.html");
  about.DestroyWindow();
}

// Where no program opens the guide, every help command says so: F1 (in the
// main window and in a pane) as the help menu and Shift+F1 do.
TEST_F(HelpTest, EveryHelpCommandSaysSoWhenNoProgramOpensTheGuide) {
  ASSERT_TRUE(Start({Sample()}));
  VeskSetHelpHook(nullptr);
  // Nothing to launch: no browser named, nothing on the search path.
  const char* path = std::getenv("PATH");
  const std::string savedPath = path ? path : "";
  const char* browser = std::getenv("BROWSER");
  const std::string savedBrowser = browser ? browser : "";
  setenv("PATH", dir_.c_str(), 1);
  unsetenv("BROWSER");
  const std::string message = "ヘルプを起動できませんでした。";
  auto said = [&](const char* how) {
    VeskPumpMessages();
    bool found = std::count(boxes_.begin(), boxes_.end(), message) == 1;
    boxes_.clear();
    EXPECT_TRUE(found) << how;
  };

  Main()->GetActiveFrame()->GetActiveView()->SetFocus();
  Key(VK_F1);
  said("F1 in a view");
  Main()->m_pDockTimeTableView->SetFocus();
  Key(VK_F1);
  said("F1 in the key-frame pane");
  Key(VK_F1);
  said("a second F1 there");
  Main()->SendMessage(WM_COMMAND, ID_HELP_FINDER);
  said("ヘルプ, トピックの検索");
  Key(VK_F1, true);
  CRect rect;
  Main()->m_pDockEditView->GetClientRect(&rect);
  Click(Main()->m_pDockEditView->m_hWnd, rect.Width() / 2, rect.Height() / 2);
  said("Shift+F1 and a click on a pane");

  setenv("PATH", savedPath.c_str(), 1);
  if (!savedBrowser.empty()) setenv("BROWSER", savedBrowser.c_str(), 1);
}
