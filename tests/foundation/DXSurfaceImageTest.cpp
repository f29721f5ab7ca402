// Pixel images into textures and surface pixels back into images, over
// recording fakes (the loads themselves go through the platform's D3DX).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "DXFakeDevice.h"
#include "DXSurface.h"
#include "DXTexture.h"
#include "PixelImage.h"

namespace {

using DXSurfaceImage = dxfake::AttachedDevice;

// A picture of the format at the size, with its colour key and pixels.
void MakeImage(CPixelImage& image, CPixelFormat& format, int width, int height, DWORD colourKey,
               const std::vector<uint32_t>& pixels) {
  format.SetSize(width, height);
  PIXEL_FORMAT_DESC desc = format.GetDescriptor();
  desc.dwColorKey = colourKey;
  format.SetDescriptor(desc);
  ASSERT_EQ(image.Create(format, format), 1);
  const int bytes = format.GetBitCount() / 8;
  for (size_t i = 0; i < pixels.size(); ++i) std::memcpy(image.GetPixels() + i * bytes, &pixels[i], bytes);
}

TEST_F(DXSurfaceImage, TextureFormatFollowsTheImagesFormat) {
  CPixelFormat4444 argb4444;
  CPixelFormat4444 argb1555;
  argb1555.SetMask(0, 0x7C00), argb1555.SetMask(1, 0x03E0), argb1555.SetMask(2, 0x001F), argb1555.SetMask(3, 0x8000);
  CPixelFormat8888 argb8888;
  struct Case {
    CPixelFormat* format;
    const char* call;
  } cases[] = {
      {&argb4444, "CreateTexture(2,2,0,0,26,1)"},
      {&argb1555, "CreateTexture(2,2,0,0,25,1)"},
      {&argb8888, "CreateTexture(2,2,0,0,21,1)"},
  };
  for (const Case& c : cases) {
    CPixelImage image;
    MakeImage(image, *c.format, 2, 2, 0, {});
    CDXTexture texture;
    fake.log.calls.clear();
    EXPECT_EQ(texture.CreateFromImage(device, image, CIntPoint(2, 2), 0, 0, 0), 1);
    EXPECT_EQ(fake.log.calls.front(), c.call);
  }
  // A picture of another depth asks for the unknown format, which the device refuses.
  CPixelImage empty;
  CDXTexture texture;
  fake.log.calls.clear();
  EXPECT_EQ(texture.CreateFromImage(device, empty, CIntPoint(2, 2), 0, 0, 1), 0);
  EXPECT_EQ(fake.log.calls.front(), "CreateTexture(2,2,0,0,0,1)");
}

TEST_F(DXSurfaceImage, ColourKeyedUploadsMarkTransparencyInTheAlphaBits) {
  const DWORD key = 0x00FF00FF;
  struct Case {
    int colourKey;
    std::vector<uint32_t> expected;
  } cases[] = {
      {1, {0xFF123456, 0x00000000, 0xFFABCDEF}},  // key-coloured: 0; others opaque
      {0, {0x00123456, 0x00FF00FF, 0x80ABCDEF}},  // without the key: as they are
  };
  for (const Case& c : cases) {
    CPixelImage image;
    CPixelFormat8888 format;
    MakeImage(image, format, 3, 1, key, {0x00123456, key, 0x80ABCDEF});
    CDXTexture texture;
    ASSERT_EQ(texture.CreateFromImage(device, image, CIntPoint(3, 1), c.colourKey, 0, 1), 1);
    const uint8_t* pixels = fake.textures.back()->level.pixels.data();
    for (int i = 0; i < 3; ++i) {
      uint32_t p;
      std::memcpy(&p, pixels + 4 * i, 4);
      EXPECT_EQ(p, c.expected[i]) << "key mode " << c.colourKey << " pixel " << i;
    }
    EXPECT_EQ(fake.textures.back()->level.locks, 0);
  }
  // 16 bits: key-coloured pixels stay, the others get the alpha nibble.
  CPixelImage image;
  CPixelFormat4444 format;
  MakeImage(image, format, 2, 1, 0x0F0F, {0x0F0F, 0x0123});
  CDXTexture texture;
  ASSERT_EQ(texture.CreateFromImage(device, image, CIntPoint(2, 1), 1, 0, 1), 1);
  uint16_t p[2];
  std::memcpy(p, fake.textures.back()->level.pixels.data(), 4);
  EXPECT_EQ(p[0], 0x0F0F);
  EXPECT_EQ(p[1], 0xF123);
}

TEST_F(DXSurfaceImage, SurfacePixelsCopyByteForByteIntoTheImage) {
  dxfake::Surface raw(fake.log, 64, 64, D3DFMT_X8R8G8B8);
  for (uint32_t y = 0; y < 64; ++y)
    for (uint32_t x = 0; x < 64; ++x) {
      const uint32_t value = x | (y << 8);
      std::memcpy(raw.pixels.data() + (y * 64 + x) * 4, &value, 4);
    }
  CDXSurface surface;
  surface.Attach(&raw, 0);
  CPixelImage image;
  ASSERT_EQ(image.CreateForSurface(surface, CIntPoint(40, 20)), 1);
  ASSERT_EQ(image.CopyFromSurface(surface, CIntRect(10, 10, 50, 30), CIntRect(0, 0, 40, 20)), 1);
  uint32_t corner, last;
  std::memcpy(&corner, image.Format().GetPixel(0, 0), 4);
  std::memcpy(&last, image.Format().GetPixel(39, 19), 4);
  EXPECT_EQ(corner, 10u | (10u << 8));
  EXPECT_EQ(last, 49u | (29u << 8));
  EXPECT_EQ(raw.locks, 0);
  EXPECT_EQ(fake.log.Count("LockRect(32768)"), 1u);  // the whole surface, no dirty update

  // The clip's bounds: the whole surface as the source, the picture as the target.
  CBlitBounds bounds;
  bounds.SetSurfaceAndImage(surface, image);
  auto corners = [](const CIntRect& r) { return std::vector<int>{r.left, r.top, r.right, r.bottom}; };
  EXPECT_EQ(corners(bounds.GetSrcBounds()), (std::vector<int>{0, 0, 64, 64}));
  EXPECT_EQ(corners(bounds.GetDestBounds()), (std::vector<int>{0, 0, 40, 20}));
  // The program's device reads its pictures back through the same copy.
  CPixelImage again;
  ASSERT_EQ(SetupImageForSurface(again, surface, CIntPoint(-1, -1)), 1);
  ASSERT_EQ(CopySurfaceToImage(again, surface, CIntRect(-1, -1, -1, -1), CIntRect(-1, -1, -1, -1)), 1);
  std::memcpy(&last, again.Format().GetPixel(63, 63), 4);
  EXPECT_EQ(last, 63u | (63u << 8));
  ASSERT_EQ(CopySurfaceToImage(again, surface, CIntRect(5, 6, 9, 8), CIntRect(0, 0, 4, 2)), 1);
  std::memcpy(&corner, again.Format().GetPixel(0, 0), 4);
  EXPECT_EQ(corner, 5u | (6u << 8));

  // Whole: the image's size from (0, 0).
  ASSERT_EQ(image.CopyFromSurface(surface, CIntRect(-1, -1, -1, -1), CIntRect(-1, -1, -1, -1)), 1);
  std::memcpy(&last, image.Format().GetPixel(39, 19), 4);
  EXPECT_EQ(last, 39u | (19u << 8));

  // Only both rectangles at (-1, -1, -1, -1) mean the whole picture: a
  // (-1) source with a rectangle to copy to is an empty block.
  EXPECT_EQ(image.CopyFromSurface(surface, CIntRect(-1, -1, -1, -1), CIntRect(0, 0, 40, 20)), 0);
  EXPECT_EQ(raw.locks, 0);

  // Nothing left after clipping: 0, and the lock is let go all the same.
  EXPECT_EQ(image.CopyFromSurface(surface, CIntRect(100, 100, 120, 120), CIntRect(0, 0, 20, 20)), 0);
  EXPECT_EQ(raw.locks, 0);

  // No conversion: a 16-bit picture does not take 32-bit pixels.
  CPixelImage small;
  CPixelFormat4444 format;
  MakeImage(small, format, 4, 4, 0, {});
  fake.log.calls.clear();
  EXPECT_EQ(small.CopyFromSurface(surface, CIntRect(-1, -1, -1, -1), CIntRect(-1, -1, -1, -1)), 0);
  EXPECT_EQ(fake.log.Count("LockRect"), 0u);
}

TEST_F(DXSurfaceImage, ImagesForSurfacesTakeTheSurfacesLayout) {
  struct Case {
    D3DFORMAT format;
    int bits;  // 0: no picture
    DWORD red, alpha;
  } cases[] = {{D3DFMT_A8R8G8B8, 32, 0xFF0000, 0xFF000000},
               {D3DFMT_X8R8G8B8, 32, 0xFF0000, 0},
               {D3DFMT_R5G6B5, 16, 0xF800, 0},
               {D3DFMT_A4R4G4B4, 16, 0x0F00, 0xF000},
               {D3DFMT_P8, 0, 0, 0}};
  for (const Case& c : cases) {
    dxfake::Surface raw(fake.log, 8, 4, c.format);
    CDXSurface surface;
    surface.Attach(&raw, 0);
    CPixelImage image;
    EXPECT_EQ(image.CreateForSurface(surface, CIntPoint(-1, -1)), c.bits ? 1 : 0) << c.format;
    if (!c.bits) continue;
    EXPECT_EQ(image.Format().GetBitCount(), c.bits);
    EXPECT_EQ(image.GetSize().x, 8);
    EXPECT_EQ(image.GetSize().y, 4);
    EXPECT_EQ(image.Format().GetMask(0), c.red);
    EXPECT_EQ(image.Format().GetMask(3), c.alpha);
    // Only (-1, -1) means the surface's own size; one -1 is a size of its
    // own, which a picture takes as empty.
    for (const CIntPoint& size : {CIntPoint(-1, 2), CIntPoint(3, -1)}) {
      CPixelImage other;
      EXPECT_EQ(other.CreateForSurface(surface, size), 1);
      EXPECT_EQ(other.GetSize().x, 0) << size.x << "," << size.y;
      EXPECT_EQ(other.GetSize().y, 0) << size.x << "," << size.y;
    }
  }
}

}  // namespace
