// The status bar's panes as a user sees them: every indicator lies whole
// inside the bar, the last one clear of the size grip's corner.
#include "WindowPicture.h"
#include "framework_app/FrameworkTestSupport.h"

using StatusBarLayoutTest = FrameworkAppTest;

TEST_F(StatusBarLayoutTest, EveryIndicatorFitsInsideTheBarBesideTheSizeGrip) {
  ASSERT_TRUE(Start());
  CStatusBar& bar = Main()->m_wndStatusBar;
  CRect client;
  bar.GetClientRect(&client);
  ASSERT_EQ(bar.GetCount(), 5);
  CRect last;
  bar.GetItemRect(bar.GetCount() - 1, &last);
  EXPECT_LE(last.right, client.right - GetSystemMetrics(SM_CXVSCROLL) / 2);  // room for the grip
  int previousRight = 0;
  for (int i = 1; i < bar.GetCount(); ++i) {
    SCOPED_TRACE(i);
    CRect r;
    bar.GetItemRect(i, &r);
    EXPECT_GT(r.Width(), 0);
    EXPECT_GE(r.left, previousRight);  // side by side, in order
    EXPECT_LE(r.right, client.right);
    previousRight = r.right;
  }
  // The last pane's sunken frame is drawn whole: its right edge shows.
  WindowPicture picture(bar.m_hWnd);
  ASSERT_TRUE(picture.ok());
  int middle = (last.top + last.bottom) / 2;
  COLORREF face = picture.At(last.left + last.Width() / 2, middle);
  EXPECT_NE(picture.At(last.right - 1, middle), face);
}
