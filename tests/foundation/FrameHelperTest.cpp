// The frame helpers: dialog key filtering, check marks, dock sides and
// showing a pane through its frame.
#include <gtest/gtest.h>

#include <vector>

#include "FrameHelpers.h"

namespace {

// Checks the frame helpers against real windows, with a recording CCmdUI for check marks and plain
// MSG records for key filtering. FrameBarsTest gives the bar tests a shown frame; each test
// destroys its own bars before TearDown destroys that frame. The filter returns 1 to let a message
// pass and 0 to stop it.
TEST(FrameHelperTest, OnlyTheKeyDownOfEnterAndEscapeIsStopped) {
  struct Case {
    UINT message;
    WPARAM key;
    BOOL pass;
  } const cases[] = {
      {WM_KEYDOWN, 13, 0}, {WM_KEYDOWN, 27, 0}, {WM_KEYUP, 13, 1},
      {WM_KEYUP, 27, 1},   {WM_KEYDOWN, 9, 1},  {WM_CHAR, 13, 1},
  };
  for (const Case& c : cases) {
    MSG msg{};
    msg.message = c.message;
    msg.wParam = c.key;
    EXPECT_EQ(FilterDialogKeys(nullptr, &msg), c.pass) << c.message << " " << c.key;
  }
}

// CCmdUI::SetCheck takes 2 as the indeterminate state, so flags have to be reduced to 0 or 1
// before they reach it.
TEST(FrameHelperTest, CheckMarkIsOneForAnyNonZeroFlag) {
  class RecordingCmdUI : public CCmdUI {
   public:
    void SetCheck(int check) override { checks.push_back(check); }
    std::vector<int> checks;
  } ui;
  CmdUISetCheck(&ui, 0);
  CmdUISetCheck(&ui, WS_VISIBLE);
  CmdUISetCheck(&ui, -1);
  EXPECT_EQ(ui.checks, (std::vector<int>{0, 1, 1}));
}

// The frame is made with new and not deleted here, because CFrameWnd deletes itself once its
// window is destroyed.
class FrameBarsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(NULL, "frame", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300)));
    frame->ShowWindow(SW_SHOW);
  }
  void TearDown() override {
    frame->DestroyWindow();  // frames delete themselves
    VeskPumpMessages();
  }
  CFrameWnd* frame = nullptr;
};

TEST_F(FrameBarsTest, DockSideComesFromTheDockBarOrTheFrameItself) {
  // A bar inside one of the frame's dock bars: the dock bar's id tells.
  struct Case {
    int dockBarId;
    BOOL topBottom, leftRight, floating;
  } const cases[] = {
      {AFX_IDW_DOCKBAR_TOP, 1, 0, 0},   {AFX_IDW_DOCKBAR_BOTTOM, 1, 0, 0}, {AFX_IDW_DOCKBAR_LEFT, 0, 1, 0},
      {AFX_IDW_DOCKBAR_RIGHT, 0, 1, 0}, {AFX_IDW_DOCKBAR_FLOAT, 0, 0, 1},  {1234, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dockBarId);
    CWnd dock;
    // The id goes in as the child window's id, which is all that marks this plain window as a dock
    // bar. An id that is none of the four sides, such as 1234, counts as floating.
    ASSERT_TRUE(dock.Create(NULL, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 30), frame, c.dockBarId));
    CToolBar bar;
    ASSERT_TRUE(bar.Create(&dock));
    EXPECT_EQ(IsDockedTopBottom(&bar), c.topBottom);
    EXPECT_EQ(IsDockedLeftRight(&bar), c.leftRight);
    EXPECT_EQ(IsFloatingBar(&bar), c.floating);
    bar.DestroyWindow();
    dock.DestroyWindow();
  }

  // A bar the frame docks itself tells its own side.
  CToolBar bar;
  ASSERT_TRUE(bar.Create(frame, WS_CHILD | WS_VISIBLE | CBRS_LEFT));
  bar.EnableDocking(CBRS_ALIGN_ANY);
  // EnableDocking creates the frame's dock bars, so it must come before DockControlBar, which
  // looks one up by id.
  frame->EnableDocking(CBRS_ALIGN_ANY);
  frame->DockControlBar(&bar, AFX_IDW_DOCKBAR_LEFT);
  EXPECT_EQ(IsDockedLeftRight(&bar), 1);
  EXPECT_EQ(IsDockedTopBottom(&bar), 0);
  bar.DestroyWindow();
}

TEST_F(FrameBarsTest, ShowCommandGoesThroughTheFrameAndTheStyleTells) {
  CToolBar bar;
  ASSERT_TRUE(bar.Create(frame));
  EXPECT_EQ(IsWindowVisibleStyle(&bar), 1);
  EXPECT_EQ(ShowControlBarCmd(&bar, 0), 1);
  EXPECT_EQ(IsWindowVisibleStyle(&bar), 0);
  // The result tells that a frame took the command, not that the bar is now visible.
  EXPECT_EQ(ShowControlBarCmd(&bar, 2), 1);  // only 1 shows
  EXPECT_EQ(IsWindowVisibleStyle(&bar), 0);
  EXPECT_EQ(ShowControlBarCmd(&bar, 1), 1);
  EXPECT_EQ(IsWindowVisibleStyle(&bar), 1);
  bar.DestroyWindow();

  // No frame above the bar: nothing to do.
  CWnd top;
  ASSERT_TRUE(top.CreateEx(0, NULL, "top", WS_POPUP, CRect(0, 0, 50, 50), NULL, 0));
  CToolBar lonely;
  ASSERT_TRUE(lonely.Create(&top));
  EXPECT_EQ(ShowControlBarCmd(&lonely, 0), 0);
  // The popup itself is hidden, yet the answer is 1: the helper reads the bar's own style bit, not
  // whether it can be seen on screen.
  EXPECT_EQ(IsWindowVisibleStyle(&lonely), 1);
  lonely.DestroyWindow();
  top.DestroyWindow();
}

}  // namespace
