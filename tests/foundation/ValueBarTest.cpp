// The value bar: mouse-to-value mapping, its notifications and label, and
// the picture of the filled share.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ValueBar.h"

namespace {

// Messages from WM_USER up are free for private use, so this one can't be mistaken for a system
// message.
constexpr UINT kNotify = WM_USER + 7;

class OwnerWnd : public CWnd {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kNotify) notices.push_back({wParam, lParam});
    return CWnd::WindowProc(message, wParam, lParam);
  }
  std::vector<std::pair<WPARAM, LPARAM>> notices;
};

// A 32-bit memory picture the bar draws into.
class Canvas {
 public:
  Canvas(int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height makes the bitmap top-down, with row 0 at the top.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    dc = CreateCompatibleDC(NULL);
    bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, NULL, 0);
    old = SelectObject(dc, bitmap);
  }
  ~Canvas() {
    // GDI doesn't delete a bitmap that is still selected into a device context, so the old one
    // goes back in first.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  COLORREF At(int x, int y) const { return GetPixel(dc, x, y); }
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;
};

class ValueBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(owner.CreateEx(0, NULL, "owner", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200), NULL, 0));
    ASSERT_TRUE(label.Create("", WS_CHILD | WS_VISIBLE, CRect(200, 0, 300, 20), &owner));
  }
  void TearDown() override {
    bar.DestroyWindow();
    owner.DestroyWindow();
    VeskPumpMessages();
  }
  // The range and notify fields are set after Create, and m_fValue is left alone. The parameter 9
  // comes back as the wParam of each notice.
  void Make(const RECT& rect, int vertical, float minimum, float maximum) {
    ASSERT_TRUE(bar.Create(rect, &owner, vertical, WS_CHILD | WS_VISIBLE));
    bar.m_fMin = minimum;
    bar.m_fMax = maximum;
    bar.m_bNotify = 1;
    bar.m_uNotifyMessage = kNotify;
    bar.m_dwNotifyParam = 9;
    bar.m_pLabel = &label;
  }
  void Mouse(UINT message, int x, int y) {
    // Moves carry MK_LBUTTON even when no press came before, so the bar has to go by its own drag
    // state. Only the release reports the button as up.
    VeskSendMouseInput(bar.m_hWnd, message, x, y, message == WM_LBUTTONUP ? 0 : MK_LBUTTON, 0);
  }
  std::string LabelText() const {
    char text[64] = "";
    label.GetWindowText(text, sizeof text);
    return text;
  }
  // The length of the fill along a line of the bar's picture.
  int FilledLength(int vertical) {
    CRect client;
    bar.GetClientRect(&client);
    Canvas canvas(client.Width(), client.Height());
    EXPECT_EQ(bar.Draw(CDC::FromHandle(canvas.dc)), 1);
    const COLORREF fill = GetSysColor(COLOR_ACTIVECAPTION), face = GetSysColor(COLOR_BTNFACE);
    int filled = 0;
    const int length = vertical ? client.Height() : client.Width();
    for (int i = 0; i < length; ++i) {
      COLORREF c = vertical ? canvas.At(1, client.Height() - 1 - i) : canvas.At(i, 1);
      EXPECT_TRUE(c == fill || c == face);
      if (c == fill) ++filled;
    }
    return filled;
  }

  OwnerWnd owner;
  CStatic label;
  CVOQValueCtrlBarFLOAT bar;
};

TEST_F(ValueBarTest, HorizontalPressDragAndReleaseSetTheValueAndTellTheParent) {
  Make(CRect(10, 10, 110, 30), 0, 0.0f, 1.0f);
  CRect client;
  bar.GetClientRect(&client);
  // With 100 pixels for a range of 0 to 1, each pixel is worth 0.01, so x = 25 must give 0.25 and
  // a fill of 25.
  ASSERT_EQ(client.Width(), 100);

  Mouse(WM_LBUTTONDOWN, 25, 5);
  EXPECT_FLOAT_EQ(bar.m_fValue, 0.25f);
  EXPECT_EQ(bar.m_bDragging, 1);
  EXPECT_EQ(CWnd::GetCapture(), &bar);
  EXPECT_EQ(FilledLength(0), 25);
  EXPECT_EQ(LabelText(), "0.250000");

  Mouse(WM_MOUSEMOVE, -40, 5);  // beyond the left end: the minimum
  EXPECT_FLOAT_EQ(bar.m_fValue, 0.0f);
  EXPECT_EQ(FilledLength(0), 0);

  Mouse(WM_LBUTTONUP, 150, 5);  // beyond the right end: the maximum
  EXPECT_FLOAT_EQ(bar.m_fValue, 1.0f);
  EXPECT_EQ(bar.m_bDragging, 0);
  EXPECT_EQ(CWnd::GetCapture(), nullptr);
  EXPECT_EQ(FilledLength(0), 100);
  EXPECT_EQ(LabelText(), "1.000000");
  using Notice = std::pair<WPARAM, LPARAM>;
  // The wParam is m_dwNotifyParam. The lParam is 0 for the press and the move and 1 for the
  // release; each of the three changed the value, so each is reported.
  EXPECT_EQ(owner.notices, (std::vector<Notice>{{9, 0}, {9, 0}, {9, 1}}));
}

TEST_F(ValueBarTest, VerticalBarFillsFromTheBottom) {
  Make(CRect(0, 0, 20, 80), 1, -1.0f, 1.0f);
  // Values grow upwards: y = 20 in a height of 80 lies 60 pixels above the bottom, a share of
  // 0.75, and -1 + 0.75 * 2 = 0.5.
  Mouse(WM_LBUTTONDOWN, 5, 20);
  EXPECT_FLOAT_EQ(bar.m_fValue, 0.5f);
  EXPECT_EQ(FilledLength(1), 60);
  Mouse(WM_LBUTTONUP, 5, 80);
  EXPECT_FLOAT_EQ(bar.m_fValue, -1.0f);
  EXPECT_EQ(FilledLength(1), 0);
}

TEST_F(ValueBarTest, NothingHappensWithoutARealChange) {
  Make(CRect(10, 10, 110, 30), 0, 0.0f, 1.0f);
  Mouse(WM_MOUSEMOVE, 60, 5);  // no button pressed
  EXPECT_FLOAT_EQ(bar.m_fValue, 0.0f);
  Mouse(WM_LBUTTONDOWN, 0, 5);  // where the value already is
  Mouse(WM_LBUTTONUP, 0, 5);
  EXPECT_TRUE(owner.notices.empty());
  // The label is still empty as well, because it is written only on a change and not when the bar
  // is created or pressed.
  EXPECT_EQ(LabelText(), "");
  // Without the notify flag the parent hears nothing, but the value moves.
  bar.m_bNotify = 0;
  Mouse(WM_LBUTTONDOWN, 50, 5);
  EXPECT_FLOAT_EQ(bar.m_fValue, 0.5f);
  EXPECT_TRUE(owner.notices.empty());
}

TEST_F(ValueBarTest, EmptyRangeShowsNoFillAndYieldsTheMinimum) {
  // Minimum and maximum are equal, so the width of the range is 0 and no share can be computed by
  // dividing by it. The value 5 lies outside on purpose; the press brings it to 2.
  Make(CRect(10, 10, 110, 30), 0, 2.0f, 2.0f);
  bar.m_fValue = 5.0f;
  EXPECT_EQ(FilledLength(0), 0);
  Mouse(WM_LBUTTONDOWN, 70, 5);
  EXPECT_FLOAT_EQ(bar.m_fValue, 2.0f);
}

TEST_F(ValueBarTest, ThePictureOnScreenFollowsTheMouse) {
  Make(CRect(10, 10, 110, 30), 0, 0.0f, 1.0f);
  // The first pump lets the bar paint its starting state. The second, after the press, delivers
  // any pending paint before the pixels are read.
  VeskPumpMessages();
  Mouse(WM_LBUTTONDOWN, 50, 5);
  VeskPumpMessages();
  HDC dc = GetDC(bar.m_hWnd);
  // A value of 0.5 fills 50 of the 100 pixels, so x = 10 lies inside the fill and x = 90 beyond
  // it.
  EXPECT_EQ(GetPixel(dc, 10, 5), GetSysColor(COLOR_ACTIVECAPTION));
  EXPECT_EQ(GetPixel(dc, 90, 5), GetSysColor(COLOR_BTNFACE));
  ReleaseDC(bar.m_hWnd, dc);
  // Ends the drag, so the bar doesn't still hold the mouse capture when it is destroyed.
  Mouse(WM_LBUTTONUP, 50, 5);
}

}  // namespace
