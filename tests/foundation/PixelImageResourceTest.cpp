// The loaders that read the program's resources: "PXB" pictures, "FRD"
// layouts and bitmaps, each checked against the resource's size.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "DibSurface.h"
#include "FrameRect.h"
#include "PixelImage.h"
#include "vesk_resource_table.h"

namespace {

// Builds a 12-byte header, the descriptor and w * h four-byte pixels, then drops cut bytes from
// the end while the descriptor still claims the full size. For 2 x 2 it claims 16, so a cut of 5
// leaves 11.
std::vector<unsigned char> Pxb(int w, int h, size_t cut) {
  std::vector<unsigned char> out(12 + sizeof(PIXEL_FORMAT_DESC) + static_cast<size_t>(w) * h * 4, 0);
  std::memcpy(out.data(), "PXBFL", 6);
  out[6] = 100;
  PIXEL_FORMAT_DESC d{};
  d.byKind = 2;
  d.byBitCount = 32;
  d.lWidth = w;
  d.lHeight = h;
  d.dwByteSize = static_cast<DWORD>(w * h * 4);
  std::memcpy(out.data() + 12, &d, sizeof d);
  out[12 + sizeof d + 3] = 0xFF;  // pixel (0, 0) opaque
  out.resize(out.size() - cut);
  return out;
}

// count is what the header claims, stored is how many 40-byte records are present: Frd(500, 4)
// claims 20000 bytes of records and holds 160. The trailer follows the stored records, and its
// first four bytes are the width.
std::vector<unsigned char> Frd(uint32_t count, uint32_t stored) {
  std::vector<unsigned char> out(20 + stored * 40 + 100, 0);
  std::memcpy(out.data(), "FRAME", 6);
  std::memcpy(&out[8], &count, 4);
  uint32_t trailer = 100, width = 128;
  std::memcpy(&out[16], &trailer, 4);
  std::memcpy(&out[20 + stored * 40], &width, 4);
  return out;
}

// A packed 8-bit 2 x 1 DIB: palette entry 1 red, pixels 1 and 0.
std::vector<unsigned char> PackedDib() {
  std::vector<unsigned char> out(40 + 256 * 4 + 4, 0);
  // A biClrUsed of 0 means all 256 palette entries at 8 bits, so the pixels start at 40 + 1024.
  // Rows are padded to 4 bytes.
  BITMAPINFOHEADER h{40, 2, 1, 1, 8, BI_RGB, 0, 0, 0, 0, 0};
  std::memcpy(out.data(), &h, sizeof h);
  out[40 + 4 + 2] = 0xFF;  // entry 1: red
  out[40 + 1024] = 1;
  return out;
}

class ResourceLoaders : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Static, because the entries point into these buffers and the tests load from them after
    // set-up has returned.
    static std::vector<unsigned char> good = Pxb(2, 2, 0), cut = Pxb(2, 2, 5), frd = Frd(4, 4), lying = Frd(500, 4),
                                      dib = PackedDib();
    static const VeskResourceEntry entries[] = {
        {0, "PXB", 241, nullptr, good.data(), static_cast<unsigned>(good.size())},
        {0, "PXB", 242, nullptr, cut.data(), static_cast<unsigned>(cut.size())},
        {0, "FRD", 183, nullptr, frd.data(), static_cast<unsigned>(frd.size())},
        {0, "FRD", 184, nullptr, lying.data(), static_cast<unsigned>(lying.size())},
        {2, nullptr, 215, nullptr, dib.data(), static_cast<unsigned>(dib.size())},
    };
    VeskRegisterResources(&entries, entries, 5);
  }
};

TEST_F(ResourceLoaders, PictureRecordsAreReadWithinTheResource) {
  CPixelImage image;
  EXPECT_EQ(image.LoadPXBResource(241, nullptr), 1);
  EXPECT_EQ(image.GetSize().x, 2);
  EXPECT_EQ(image.GetPixels()[3], 0xFF);
  EXPECT_EQ(image.LoadPXBResource(242, nullptr), 0);  // pixels cut short
  EXPECT_EQ(image.LoadPXBResource(999, nullptr), 0);  // missing
}

TEST_F(ResourceLoaders, LayoutTablesCheckTheirCount) {
  CFrameRectTable table;
  EXPECT_EQ(table.LoadFRDResource(183, nullptr), 1);
  // The qualified call gives the number of records; the table's own GetSize gives a point taken
  // from the trailer.
  EXPECT_EQ(table.CArrayBuffer<FRAME_RECT>::GetSize(), 4);
  EXPECT_EQ(table.GetSize().x, 128);
  EXPECT_EQ(table.LoadFRDResource(184, nullptr), 0);
  EXPECT_EQ(table.LoadFRDResource(999, nullptr), 0);
  // Both refused loads leave the four earlier records in place.
  EXPECT_EQ(table.CArrayBuffer<FRAME_RECT>::GetSize(), 4);
}

TEST_F(ResourceLoaders, BitmapResourcesBecomeSurfacesAndBitmaps) {
  CDIBSurface surface;
  ASSERT_EQ(surface.LoadResource(215, nullptr), 1);
  EXPECT_EQ(surface.GetBitCount(), 8);
  EXPECT_EQ(surface.GetRow(0)[0], 1);
  EXPECT_EQ(surface.LoadResource(216, nullptr), 0);
  HBITMAP bitmap = LoadBitmapA(nullptr, MAKEINTRESOURCE(215));
  ASSERT_NE(bitmap, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  // Pixel (0, 0) holds index 1, so red shows that the palette was applied.
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0));
  // A bitmap still selected into a DC cannot be deleted, so the old one goes back first.
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(bitmap);
}

}  // namespace
