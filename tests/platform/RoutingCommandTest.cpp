// Command routing and update-UI on the note application.
#include "framework_app/FrameworkTestSupport.h"

using RoutingCommandTest = FrameworkAppTest;

namespace {

UINT StateOf(HMENU menu, UINT id) { return GetMenuState(menu, id, MF_BYCOMMAND); }

}  // namespace

TEST_F(RoutingCommandTest, CommandGoesToViewDocumentChildMainFrameThenApplication) {
  ASSERT_TRUE(Start());
  // Nobody takes it: every target is asked once, in routing order.
  Main()->SendMessage(WM_COMMAND, ID_NOTE_ROUTED);
  EXPECT_EQ(Probe().asked, (std::vector<std::string>{"view", "doc", "child", "main", "app"}));

  // The first that takes it ends the routing.
  const char* takers[] = {"view", "doc", "child", "main", "app"};
  for (size_t i = 0; i < 5; ++i) {
    Probe() = RoutingProbe{{}, takers[i]};
    Main()->SendMessage(WM_COMMAND, ID_NOTE_ROUTED);
    EXPECT_EQ(Probe().asked.size(), i + 1) << takers[i];
  }
}

TEST_F(RoutingCommandTest, MenuUpdateDisablesCommandsNobodyHandles) {
  ASSERT_TRUE(Start());
  HMENU menu = ::GetMenu(Main()->m_hWnd);
  ASSERT_TRUE(VeskOpenMenuBarPopup(Main()->m_hWnd, 1));  // 編集
  HMENU edit = GetSubMenu(menu, 1);
  EXPECT_FALSE(StateOf(edit, ID_NOTE_ADDLINE) & MF_GRAYED);    // the view handles it
  EXPECT_TRUE(StateOf(edit, ID_NOTE_UNHANDLED) & MF_GRAYED);   // nobody does
  // An enabled item chosen from the menu runs in the view.
  Main()->SendMessage(WM_COMMAND, ID_NOTE_ADDLINE);
  EXPECT_EQ(ActiveDoc()->m_lines.size(), 1u);

  // Check marks follow the bars' visibility.
  ASSERT_TRUE(VeskOpenMenuBarPopup(Main()->m_hWnd, 2));  // 表示
  HMENU view = GetSubMenu(menu, 2);
  EXPECT_TRUE(StateOf(view, ID_VIEW_TOOLBAR) & MF_CHECKED);
  Main()->SendMessage(WM_COMMAND, ID_VIEW_TOOLBAR);
  VeskOpenMenuBarPopup(Main()->m_hWnd, 2);
  EXPECT_FALSE(StateOf(view, ID_VIEW_TOOLBAR) & MF_CHECKED);
}

TEST_F(RoutingCommandTest, ToolbarButtonsFollowTheUpdateAtIdle) {
  ASSERT_TRUE(Start());
  CToolBar& bar = Main()->m_wndToolBar;
  int save = bar.CommandToIndex(ID_FILE_SAVE);
  theNoteApp.OnIdle(0);
  EXPECT_FALSE(bar.GetButtonStyle(save) & TBBS_DISABLED);
  // Without a document nobody handles save.
  theNoteApp.CloseAllDocuments(FALSE);
  VeskPumpMessages();
  theNoteApp.OnIdle(0);
  EXPECT_TRUE(bar.GetButtonStyle(save) & TBBS_DISABLED);
  EXPECT_FALSE(bar.GetButtonStyle(bar.CommandToIndex(ID_FILE_NEW)) & TBBS_DISABLED);

  // A pressed button posts its command to the frame.
  ASSERT_TRUE(bar.PressButton(bar.CommandToIndex(ID_FILE_NEW)));
  VeskPumpMessages();
  EXPECT_EQ(Docs().size(), 1u);
}

TEST_F(RoutingCommandTest, WindowMenuListsTheDocumentsAndActivatesOne) {
  ASSERT_TRUE(Start());
  theNoteApp.OnFileNew();
  CDocument* second = ActiveDoc();
  HMENU menu = ::GetMenu(Main()->m_hWnd);
  ASSERT_TRUE(VeskOpenMenuBarPopup(Main()->m_hWnd, 3));  // ｳｨﾝﾄﾞｳ
  HMENU window = GetSubMenu(menu, 3);
  char text[100];
  ASSERT_GT(GetMenuStringA(window, AFX_IDM_FIRST_MDICHILD, text, sizeof(text), MF_BYCOMMAND), 0);
  EXPECT_STREQ(text, "&1 新規1");
  EXPECT_TRUE(StateOf(window, AFX_IDM_FIRST_MDICHILD + 1) & MF_CHECKED);
  Main()->SendMessage(WM_COMMAND, AFX_IDM_FIRST_MDICHILD);
  EXPECT_NE(ActiveDoc(), second);
  EXPECT_STREQ(ActiveDoc()->GetTitle(), "新規1");
}

TEST_F(RoutingCommandTest, StatusBarShowsIdleTextAndTheIndicators) {
  ASSERT_TRUE(Start());
  CStatusBar& status = Main()->m_wndStatusBar;
  ASSERT_EQ(status.GetCount(), 5);
  EXPECT_EQ(status.GetPaneText(0), "ﾍﾙﾌﾟを表示するには [F1] を押してください。");
  Main()->SetMessageText(ID_NOTE_ADDLINE);
  EXPECT_EQ(status.GetPaneText(0), "行を追加します");
  theNoteApp.OnIdle(0);
  EXPECT_EQ(status.GetItemID(1), (UINT)ID_INDICATOR_KANA);
}
