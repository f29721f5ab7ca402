// The bitmap button: a part of a surface stretched to the button or kept at
// the source's size, shown through BM_SETIMAGE.
#include <gtest/gtest.h>

#include <cstring>

#include "DibButton.h"

namespace {

// A 32-bit source whose left half is red and right half blue.
void MakeSource(CDIBSurface& source, int width, int height) {
  CDIBHeader header;
  header.SetSize(width, height);
  header.SetBitCount(32);
  ASSERT_TRUE(source.Create(header));
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(source.GetRow(y));
    for (int x = 0; x < width; ++x) row[x] = x < width / 2 ? 0x00FF0000u : 0x000000FFu;
  }
}

uint32_t PixelAt(const CDIBSurface& surface, int x, int y) {
  return reinterpret_cast<const uint32_t*>(surface.GetRow(y))[x] & 0x00FFFFFFu;
}

class DibButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(owner.CreateEx(0, NULL, "owner", WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 100), NULL, 0));
    ASSERT_TRUE(button.Create("", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON | BS_BITMAP, CRect(0, 0, 40, 20), &owner, 1));
    CRect client;
    button.GetClientRect(&client);
    ASSERT_EQ(client.Width(), 40);
    ASSERT_EQ(client.Height(), 20);
  }
  void TearDown() override {
    owner.DestroyWindow();
    VeskPumpMessages();
  }
  CWnd owner;
  CDIBButton button;
};

TEST_F(DibButtonTest, FitStretchesThePartToTheButton) {
  CDIBSurface source;
  MakeSource(source, 32, 16);
  // The part from (8, 0), 16 wide: its left half red, right half blue.
  ASSERT_EQ(button.SetImage(source, 1, CIntPoint(8, 0), 16, 16), 1);
  EXPECT_EQ(button.GetSurface().GetSize().x, 40);
  EXPECT_EQ(button.GetSurface().GetSize().y, 20);
  EXPECT_EQ(button.GetBitmap(), button.GetSurface().GetHBitmap());
  EXPECT_EQ(PixelAt(button.GetSurface(), 5, 10), 0x00FF0000u);
  EXPECT_EQ(PixelAt(button.GetSurface(), 35, 10), 0x000000FFu);
}

TEST_F(DibButtonTest, WithoutFitThePictureHasTheSourcesSizeAndMinusOneMeansAll) {
  CDIBSurface source;
  MakeSource(source, 32, 16);
  ASSERT_EQ(button.SetImage(source, 0, CIntPoint(-1, -1), -1, -1), 1);
  EXPECT_EQ(button.GetSurface().GetSize().x, 32);
  EXPECT_EQ(button.GetSurface().GetSize().y, 16);
  EXPECT_EQ(PixelAt(button.GetSurface(), 0, 0), 0x00FF0000u);
  EXPECT_EQ(PixelAt(button.GetSurface(), 31, 15), 0x000000FFu);
}

TEST_F(DibButtonTest, AFailedSurfaceKeepsThePreviousPicture) {
  CDIBSurface source;
  MakeSource(source, 32, 16);
  ASSERT_EQ(button.SetImage(source, 0, CIntPoint(-1, -1), -1, -1), 1);
  HBITMAP shown = button.GetBitmap();
  CDIBSurface empty;  // no header: nothing can be made from it
  EXPECT_EQ(button.SetImage(empty, 0, CIntPoint(-1, -1), -1, -1), 0);
  EXPECT_EQ(button.GetBitmap(), shown);
  EXPECT_EQ(button.GetSurface().GetSize().x, 32);
}

}  // namespace
