// The preview's control strip on its own: the slider's steps while playing
// and paused, the stop button, and the symbols the two buttons draw.
#include "PreviewTestSupport.h"
#include "WndHelpers.h"

namespace {

class PreviewPanelTest : public PreviewTest {
 protected:
  void TearDown() override {
    if (::IsWindow(panel_.m_hWnd)) panel_.DestroyWindow();
    PreviewTest::TearDown();
  }

  // The button drawn as the platform has it drawn (its owner-draw record
  // on a memory bitmap), and the colour at a share of its symbol box (of
  // the box where it is when not pressed).
  static COLORREF SymbolPixel(CCTPreviewButton& button, double fx, double fy, UINT state = 0) {
    RECT client;
    ::GetClientRect(button.m_hWnd, &client);
    HDC screen = ::GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
    ::ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_BUTTON;
    item.itemAction = ODA_DRAWENTIRE;
    item.itemState = state;
    item.hwndItem = button.m_hWnd;
    item.hDC = dc;
    item.rcItem = client;
    button.DrawItem(&item);
    const int side = client.bottom - 8;
    const int left = (client.right - client.bottom) / 2 + 4;
    const COLORREF color = GetPixel(dc, left + static_cast<int>(side * fx), 4 + static_cast<int>(side * fy));
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
    return color;
  }

  CDGMotionPreview_Panel panel_;
};

TEST_F(PreviewPanelTest, WhilePlayingTheFramesRunToTheLengthAndWrapToZero) {
  struct Case {
    int length;
    std::vector<int> times;  // GetTime after each Work
  };
  const Case cases[] = {
      {3, {1, 2, 3, 0, 1, 2, 3, 0, 1}},
      {0, {0, 0, 0, 0}},
      {-1, {0, 0, 0, 0}},  // a motion without keys
  };
  for (const Case& c : cases) {
    CDGMotionPreview_Panel panel;
    ASSERT_TRUE(panel.Create(Main(), c.length));
    EXPECT_EQ(panel.m_ctSlider.GetRangeMax(), c.length);
    std::vector<int> times;
    for (size_t i = 0; i < c.times.size(); ++i) {
      panel.Work();
      times.push_back(panel.GetTime());
    }
    EXPECT_EQ(times, c.times) << "length " << c.length;
    char number[16] = "";
    ::GetWindowTextA(panel.m_stFrame.m_hWnd, number, sizeof(number));
    EXPECT_EQ(std::atoi(number), c.times.back());
    panel.DestroyWindow();
  }
}

TEST_F(PreviewPanelTest, PausedTheSliderStaysWhereTheUserPutsIt) {
  ASSERT_TRUE(panel_.Create(Main(), kWalkLength));
  SetPreviewPlayState(0);
  panel_.m_ctSlider.SetPos(17);
  panel_.Work();
  panel_.Work();
  EXPECT_EQ(panel_.GetTime(), 17);
  SetPreviewPlayState(1);
  panel_.Work();
  EXPECT_EQ(panel_.GetTime(), 18);
}

TEST_F(PreviewPanelTest, StopPausesAtFrameZeroAndTheButtonsShowTheState) {
  ASSERT_TRUE(panel_.Create(Main(), kWalkLength));
  for (int i = 0; i < 5; ++i) panel_.Work();
  ASSERT_EQ(panel_.GetTime(), 5);
  // Playing: pause bars in blue, the gap between them in the face colour.
  EXPECT_EQ(SymbolPixel(panel_.m_btPlay, 0.15, 0.5), RGB(0, 0, 200));
  EXPECT_EQ(SymbolPixel(panel_.m_btPlay, 0.5, 0.5), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(SymbolPixel(panel_.m_btStop, 0.5, 0.5), RGB(100, 100, 100));
  // Pressed, the symbol moves a pixel right and down: its outline leaves
  // the box's top-left pixel.
  EXPECT_EQ(SymbolPixel(panel_.m_btStop, 0.0, 0.0), RGB(10, 10, 10));
  EXPECT_EQ(SymbolPixel(panel_.m_btStop, 0.0, 0.0, ODS_SELECTED), GetSysColor(COLOR_BTNFACE));

  Click(panel_.m_btStop.m_hWnd);
  EXPECT_EQ(GetPreviewPlayState(), 0);
  EXPECT_EQ(panel_.m_ctSlider.GetPos(), 0);
  panel_.Work();
  EXPECT_EQ(panel_.GetTime(), 0);
  // Paused: a green triangle pointing right.
  EXPECT_EQ(SymbolPixel(panel_.m_btPlay, 0.3, 0.5), RGB(0, 200, 0));
  EXPECT_EQ(SymbolPixel(panel_.m_btPlay, 0.8, 0.15), GetSysColor(COLOR_BTNFACE));

  Click(panel_.m_btPlay.m_hWnd);
  EXPECT_EQ(GetPreviewPlayState(), 1);
  panel_.Work();
  EXPECT_EQ(panel_.GetTime(), 1);
  EXPECT_EQ(SymbolPixel(panel_.m_btPlay, 0.15, 0.5), RGB(0, 0, 200));
}

TEST_F(PreviewPanelTest, TheNumberKeepsToTheRightEdgeAndTheSliderFillsTheRest) {
  ASSERT_TRUE(panel_.Create(Main(), kWalkLength));
  CIntRect number, slider, left;
  WndGetRectInParent(number, panel_.m_stFrame.m_hWnd);
  WndGetRectInParent(left, ::GetDlgItem(panel_.m_hWnd, IDC_PREVIEW_LEFTPART));
  CIntRect right;
  WndGetRectInParent(right, ::GetDlgItem(panel_.m_hWnd, IDC_PREVIEW_RIGHTPART));
  for (int width : {700, 300}) {
    panel_.MoveWindow(0, 0, width, panel_.GetPanelHeight());
    CIntRect nowNumber, nowSlider;
    WndGetRectInParent(nowNumber, panel_.m_stFrame.m_hWnd);
    WndGetRectInParent(nowSlider, panel_.m_ctSlider.m_hWnd);
    EXPECT_EQ(nowNumber.left, width - right.Width()) << width;
    EXPECT_EQ(nowNumber.top, 0);
    EXPECT_EQ(nowNumber.Width(), number.Width());
    EXPECT_EQ(nowSlider.left, left.Width());
    EXPECT_EQ(nowSlider.right, nowNumber.left);
  }
}

}  // namespace
