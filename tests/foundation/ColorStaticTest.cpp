// The colour static: caption colours by default, its answer to the parent's
// colour request, and repainting only when asked.
#include <gtest/gtest.h>

#include "ColorStatic.h"

namespace {

// GetObjectA returns the number of bytes it filled in, so a dead handle fails the check here
// instead of passing as colour 0.
COLORREF BrushColor(HBRUSH brush) {
  LOGBRUSH info{};
  EXPECT_EQ(GetObjectA(brush, sizeof info, &info), static_cast<int>(sizeof info));
  return info.lbColor;
}

class ColorStaticTest : public ::testing::Test {
 protected:
  // The owner must exist before the label can become its child. Messages are pumped so that the
  // first paint is over before a test looks for a pending one.
  void SetUp() override {
    ASSERT_TRUE(owner.CreateEx(0, NULL, "owner", WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 100), NULL, 0));
    ASSERT_TRUE(label.Create("", WS_CHILD | SS_LEFT, CRect(0, 0, 120, 24), &owner, 1009));
    VeskPumpMessages();
  }
  void TearDown() override {
    // Destroying the owner also destroys its child window, so the label needs no call of its own.
    owner.DestroyWindow();
    VeskPumpMessages();
  }
  // The parent's colour request for the static, as the static's painting
  // asks it; the brush answered.
  HBRUSH AskColors(HDC dc) {
    return reinterpret_cast<HBRUSH>(
        owner.SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(label.m_hWnd)));
  }
  // Only asks: FALSE sends no erase, and GetUpdateRect does not validate the region, so asking
  // twice gives the same answer.
  BOOL NeedsPaint() const { return GetUpdateRect(label.m_hWnd, NULL, FALSE); }

  CWnd owner;
  CColorStatic label;
};

TEST_F(ColorStaticTest, AnswersTheColourRequestWithItsColours) {
  EXPECT_TRUE(label.IsWindowVisible());
  EXPECT_EQ(label.GetTextColor(), GetSysColor(COLOR_CAPTIONTEXT));
  EXPECT_EQ(label.GetBkColor(), GetSysColor(COLOR_ACTIVECAPTION));

  const COLORREF text = RGB(10, 20, 30), back = RGB(200, 100, 50);
  label.SetColors(text, back, 0);
  // A memory DC is enough, since the answer is read back as DC settings and a brush. The brush is
  // the label's, so only the DC is deleted.
  HDC dc = CreateCompatibleDC(NULL);
  HBRUSH brush = AskColors(dc);
  EXPECT_EQ(brush, label.GetBrush());
  EXPECT_EQ(BrushColor(brush), back);
  EXPECT_EQ(GetBkColor(dc), back);
  EXPECT_EQ(GetTextColor(dc), text);
  DeleteDC(dc);
}

TEST_F(ColorStaticTest, NewBackgroundReplacesTheBrushAndRepaintsOnlyWhenAsked) {
  ASSERT_FALSE(NeedsPaint());
  label.SetBkColor(RGB(1, 2, 3), 0);
  EXPECT_EQ(BrushColor(label.GetBrush()), RGB(1, 2, 3));
  EXPECT_FALSE(NeedsPaint());
  label.SetTextColor(RGB(4, 5, 6), 0);
  EXPECT_FALSE(NeedsPaint());
  // The colour is the one already set, so the repaint comes from the last argument and not from a
  // change.
  label.SetTextColor(RGB(4, 5, 6), 1);
  EXPECT_TRUE(NeedsPaint());
  // Works off the pending paint, so the next check can only see the request made by SetBkColor.
  VeskPumpMessages();
  label.SetBkColor(RGB(7, 8, 9), 1);
  EXPECT_TRUE(NeedsPaint());
  EXPECT_EQ(BrushColor(label.GetBrush()), RGB(7, 8, 9));
}

}  // namespace
