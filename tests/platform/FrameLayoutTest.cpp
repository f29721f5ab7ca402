// Layout of the note application's frames: docked bars, the 2 x 2 splitter,
// menus following the active document, and a picture of the main window.
#include "framework_app/FrameworkTestSupport.h"

using FrameLayoutTest = FrameworkAppTest;

namespace {

// A client rectangle starts at (0, 0), so comparing two of these compares sizes, not positions on
// screen.
CRect ClientOf(HWND hwnd) {
  CRect rect;
  ::GetClientRect(hwnd, &rect);
  return rect;
}

}  // namespace

TEST_F(FrameLayoutTest, HidingTheDockingPaneGivesItsWidthToTheClient) {
  ASSERT_TRUE(Start());
  CRect shown = ClientOf(Main()->m_hWndMDIClient);
  EXPECT_EQ(Main()->m_wndPane.GetDockSide(), (DWORD)CBRS_ALIGN_LEFT);
  CRect pane;
  Main()->m_wndPane.GetWindowRect(&pane);
  EXPECT_EQ(pane.Width(), 120);

  // SendMessage returns only after the command was handled, so the new layout can be measured
  // right away.
  Main()->SendMessage(WM_COMMAND, ID_VIEW_NOTEPANE);
  EXPECT_FALSE(Main()->m_wndPane.GetStyle() & WS_VISIBLE);
  CRect hidden = ClientOf(Main()->m_hWndMDIClient);
  EXPECT_EQ(hidden.Width(), shown.Width() + 120);
  EXPECT_EQ(hidden.Height(), shown.Height());

  Main()->ShowControlBar(&Main()->m_wndPane, TRUE, FALSE);
  EXPECT_EQ(ClientOf(Main()->m_hWndMDIClient), shown);

  // Dragging its edge wider takes the width from the client.
  Main()->m_wndPane.SetDockedExtent(170);
  // The pane grows from 120 to 170, so the client loses 50.
  EXPECT_EQ(ClientOf(Main()->m_hWndMDIClient).Width(), shown.Width() - 50);
}

TEST_F(FrameLayoutTest, StaticSplitterGivesFourViewsOfHalfTheClient) {
  ASSERT_TRUE(Start());
  // The cast is unchecked and relies on Start leaving a note document's frame active.
  auto* child = static_cast<CNoteChildFrame*>(Main()->MDIGetActive());
  CSplitterWnd& splitter = child->m_wndSplitter;
  CRect client = ClientOf(child->m_hWnd);
  // The pane sizes below are all worked out from this rectangle, so the test stops here if the
  // splitter does not fill the frame.
  ASSERT_EQ(ClientOf(splitter.m_hWnd), client);
  int halfX = client.Width() / 2, halfY = client.Height() / 2;
  // The first row and column get the rounded-down half, the last ones what remains after the bar.
  // A width of 401 with a bar of 7 would give 200 and 194.
  EXPECT_EQ(ClientOf(splitter.GetPane(0, 0)->m_hWnd), CRect(0, 0, halfX, halfY));
  EXPECT_EQ(ClientOf(splitter.GetPane(1, 1)->m_hWnd),
            CRect(0, 0, client.Width() - halfX - splitter.m_cxSplitter, client.Height() - halfY - splitter.m_cySplitter));
  for (int row = 0; row < 2; ++row)
    for (int col = 0; col < 2; ++col) EXPECT_NE(dynamic_cast<CNoteView*>(splitter.GetPane(row, col)), nullptr);

  // Dragging the vertical bar 30 pixels right widens the left column.
  VeskSendMouseInput(splitter.m_hWnd, WM_LBUTTONDOWN, halfX + 2, 10, MK_LBUTTON, 0);
  // The press was 2 pixels right of the left pane's edge and the move ends at 32, so the bar
  // travels 30.
  VeskSendMouseInput(splitter.m_hWnd, WM_MOUSEMOVE, halfX + 32, 10, MK_LBUTTON, 0);
  VeskSendMouseInput(splitter.m_hWnd, WM_LBUTTONUP, halfX + 32, 10, 0, 0);
  EXPECT_EQ(ClientOf(splitter.GetPane(0, 0)->m_hWnd).Width(), halfX + 30);
  // The lower pane shares the column, so it must widen by the same amount.
  EXPECT_EQ(ClientOf(splitter.GetPane(1, 0)->m_hWnd).Width(), halfX + 30);
}

TEST_F(FrameLayoutTest, MenuFollowsWhetherADocumentIsOpen) {
  ASSERT_TRUE(Start());
  // Kept to check at the end that a new document brings back this same menu handle.
  HMENU documentMenu = ::GetMenu(Main()->m_hWnd);
  EXPECT_NE(documentMenu, Main()->m_hMenuDefault);
  EXPECT_EQ(GetMenuItemCount(documentMenu), 4);
  theNoteApp.CloseAllDocuments(FALSE);
  VeskPumpMessages();
  EXPECT_EQ(::GetMenu(Main()->m_hWnd), Main()->m_hMenuDefault);
  char title[256];
  Main()->GetWindowText(title, sizeof(title));
  EXPECT_STREQ(title, "ノート -Test-");
  // Ctrl+N makes a new document through the accelerator table.
  ::SetFocus(Main()->m_hWnd);
  VeskSendKeyInput(VK_CONTROL, TRUE, NULL);
  // Control must still be down when N arrives for the accelerator to match, so it is released
  // last.
  VeskSendKeyInput('N', TRUE, NULL);
  VeskSendKeyInput('N', FALSE, NULL);
  VeskSendKeyInput(VK_CONTROL, FALSE, NULL);
  VeskPumpMessages();
  EXPECT_EQ(Docs().size(), 1u);
  EXPECT_EQ(::GetMenu(Main()->m_hWnd), documentMenu);
}

TEST_F(FrameLayoutTest, MainWindowPicture) {
  std::string path = WriteFile("shown.fwt", "最初の行\nsecond line\n");
  ASSERT_TRUE(Start({path}));
  // MFC updates toolbar and status bar states during idle time, so one idle pass runs before the
  // picture is taken.
  theNoteApp.OnIdle(0);
  VeskPumpMessages();
  const char* out = std::getenv("VESK_FRAMEWORK_PNG");
  // Without the environment variable the picture goes into the test's own folder. Only the saving
  // is checked, not the pixels.
  std::string png = out ? out : dir_ + "/main.png";
  ASSERT_TRUE(VeskSaveWindowImage(Main()->m_hWnd, png.c_str()));
}
