// Pixel images: formats, clipped and keyed copies, fills, stored records and
// layout tables.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "FrameRect.h"
#include "PixelImage.h"

namespace {

// A 32-bit picture whose pixel (x, y) holds 0xFF000000 | y << 8 | x.
void MakeNumbered(CPixelImage& image, int w, int h) {
  CPixelFormat8888 f;
  f.SetSize(w, h);
  // ASSERT_TRUE needs a function returning void, and a failure leaves only this helper, not the
  // calling test.
  ASSERT_TRUE(image.Create(f, f));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The full top byte makes every pixel nonzero, (0, 0) included, so a copied pixel can be
      // told from an untouched zero one.
      uint32_t v = 0xFF000000u | static_cast<uint32_t>(y) << 8 | static_cast<uint32_t>(x);
      std::memcpy(image.Format().GetPixel(x, y), &v, 4);
    }
}

uint32_t Pixel32(const CPixelImage& image, int x, int y) {
  uint32_t v;
  std::memcpy(&v, image.Format().GetPixel(x, y), 4);
  return v;
}

TEST(PixelFormat, SizesRowsAndPixelOffsets) {
  CPixelFormat8888 f32;
  EXPECT_EQ(f32.SetSize(3, 2), 24);
  BYTE block[24];
  f32.SetPixels(block);
  // Rows are packed: 3 * 4 = 12 bytes each, which puts pixel (2, 1) at 12 + 2 * 4 = 20.
  EXPECT_EQ(f32.GetRow(1) - block, 12);
  EXPECT_EQ(f32.GetPixel(2, 1) - block, 20);
  CPixelFormat4444 f16;
  // 5 * 2 * 3 = 30: the 10-byte rows are not padded to a multiple of four.
  EXPECT_EQ(f16.SetSize(5, 3), 30);
  EXPECT_EQ(f16.GetMask(3), 0xF000u);
  // A size past the limit is refused rather than wrapped.
  EXPECT_EQ(f32.SetSize(100000, 100000), 0);
}

TEST(PixelImage, OnlySixteenAndThirtyTwoBitPicturesHoldPixels) {
  CPixelImage image;
  CPixelFormat888 f24;
  f24.SetSize(4, 4);
  EXPECT_EQ(image.Create(f24, f24), 0);
  EXPECT_EQ(image.GetPixels(), nullptr);
  CPixelFormat4444 f16;
  f16.SetSize(4, 4);
  EXPECT_EQ(image.Create(f16, f16), 1);
  EXPECT_EQ(image.GetSize().x, 4);
}

TEST(PixelImage, BlitClipsAgainstBothPictures) {
  struct Case {
    // Destination position and requested size; the source origin passed to Blit is (0, 0) in each
    // case.
    int dx, dy, w, h;
    int copied, firstX, firstY;  // the pixel written at the block's top-left
    int atX, atY;
  } cases[] = {
      {-1, -2, 4, 4, 1, 1, 2, 0, 0},  // 3 x 2 at (0, 0) from (1, 2)
      {6, 6, 4, 4, 1, 0, 0, 6, 6},    // 2 x 2 at (6, 6)
      {9, 0, 4, 4, 0, 0, 0, 0, 0},    // wholly outside
  };
  for (const Case& c : cases) {
    CPixelImage src, dst;
    MakeNumbered(src, 4, 4);
    CPixelFormat8888 f;
    f.SetSize(8, 8);
    dst.Create(f, f);
    EXPECT_EQ(src.Blit(c.dx, c.dy, dst, 0, 0, c.w, c.h, 0), c.copied);
    // Counting over the whole destination also catches pixels written outside the clipped block.
    // It relies on Create giving zeroed pixels.
    int written = 0;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) written += Pixel32(dst, x, y) != 0;
    if (!c.copied) {
      EXPECT_EQ(written, 0);
      continue;
    }
    EXPECT_EQ(Pixel32(dst, c.atX, c.atY), 0xFF000000u | static_cast<uint32_t>(c.firstY) << 8 | c.firstX);
    // A 4 x 4 block at (-1, -2) loses one column and two rows, leaving 3 * 2 = 6 pixels; at (6, 6)
    // in an 8 x 8 picture 2 * 2 = 4 remain.
    EXPECT_EQ(written, c.dx < 0 ? 6 : 4);
  }
  CPixelImage a, b;
  MakeNumbered(a, 2, 2);
  CPixelFormat4444 f16;
  f16.SetSize(2, 2);
  b.Create(f16, f16);
  EXPECT_EQ(a.Blit(0, 0, b, 0, 0, 2, 2, 0), 0);  // differing depths
}

TEST(PixelImage, KeyedCopiesSkipTransparentPixels) {
  CPixelImage src, dst;
  CPixelFormat8888 f;
  f.SetSize(4, 1);
  // The key is set in a copy of the descriptor and put back before Create, so that both pictures
  // are made with it.
  PIXEL_FORMAT_DESC d = f.GetDescriptor();
  d.dwColorKey = 0x00FF00FF;
  f.SetDescriptor(d);
  src.Create(f, f);
  // The four combinations of zero or full alpha with the key colour or another one.
  const uint32_t pixels[4] = {0x00123456, 0xFF123456, 0xFFFF00FF, 0x00FF00FF};
  std::memcpy(src.GetPixels(), pixels, sizeof pixels);
  struct Case {
    // The colour key ignores the top byte, so both key-coloured pixels are skipped. When both
    // flags are given the alpha test decides, and the opaque key-coloured pixel is copied.
    int flags;
    uint32_t expected[4];
  } cases[] = {
      {BLIT_ALPHAKEY, {0, 0xFF123456, 0xFFFF00FF, 0}},
      {BLIT_COLORKEY, {0x00123456, 0xFF123456, 0, 0}},
      {BLIT_ALPHAKEY | BLIT_COLORKEY, {0, 0xFF123456, 0xFFFF00FF, 0}},
      {0, {0x00123456, 0xFF123456, 0xFFFF00FF, 0x00FF00FF}},
  };
  for (const Case& c : cases) {
    // Creating the destination again clears the previous case's pixels; a skipped pixel has to
    // read 0.
    dst.Create(f, f);
    EXPECT_EQ(src.Blit(0, 0, dst, 0, 0, 4, 1, c.flags), 1);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(Pixel32(dst, x, 0), c.expected[x]) << c.flags << " " << x;
  }
}

TEST(PixelImage, FillChangesExactlyTheClippedRectangle) {
  CPixelImage image;
  MakeNumbered(image, 5, 4);
  // Right and bottom are exclusive: this covers x 2 to 3 and y 1 to 2, four pixels.
  CIntRect r(2, 1, 4, 3);
  EXPECT_EQ(image.Fill(7, &r), 1);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) {
      bool inside = x >= 2 && x <= 3 && y >= 1 && y <= 2;
      // No numbered pixel equals 7 beforehand, since each has 0xFF in its top byte.
      EXPECT_EQ(Pixel32(image, x, y) == 7, inside) << x << "," << y;
    }
  CIntRect outside(10, 10, 12, 12);
  EXPECT_EQ(image.Fill(1, &outside), 0);
  // Without a rectangle the whole picture is filled, so opposite corners are checked.
  EXPECT_EQ(image.Fill(9), 1);
  EXPECT_EQ(Pixel32(image, 0, 0), 9u);
  EXPECT_EQ(Pixel32(image, 4, 3), 9u);
}

// byteSize is what the descriptor claims and pixelBytes is what really follows it, so a case can
// make them disagree. The 0x5A filler lets a loaded picture be recognised by its first byte.
std::vector<BYTE> StoredRecord(BYTE kind, BYTE bits, int w, int h, DWORD byteSize, size_t pixelBytes) {
  PIXEL_FORMAT_DESC d{};
  d.byKind = kind;
  d.byBitCount = bits;
  d.lWidth = w;
  d.lHeight = h;
  d.dwByteSize = byteSize;
  d.dwMask[3] = 0xFF000000;
  std::vector<BYTE> out(sizeof d + pixelBytes, 0x5A);
  std::memcpy(out.data(), &d, sizeof d);
  return out;
}

TEST(PixelImage, StoredRecordsAreCheckedAgainstTheirSize) {
  // Kind 2 loads with 32 bits and kind 1 with 16. The refused records have, in order, kind 3, kind
  // 2 with 16 bits, a byteSize of 12 where 2 * 2 * 4 = 16 is needed, 15 stored bytes for 16
  // claimed, and a negative width.
  struct Case {
    BYTE kind, bits;
    int w, h;
    DWORD byteSize;
    size_t pixelBytes;
    bool loads;
  } cases[] = {
      {2, 32, 2, 2, 16, 16, true},  {1, 16, 3, 1, 6, 6, true},    {3, 32, 2, 2, 16, 16, false},
      {2, 16, 2, 2, 8, 8, false},   {2, 32, 2, 2, 12, 16, false}, {2, 32, 2, 2, 16, 15, false},
      {2, 32, -2, 2, 0, 16, false},
  };
  for (const Case& c : cases) {
    std::vector<BYTE> record = StoredRecord(c.kind, c.bits, c.w, c.h, c.byteSize, c.pixelBytes);
    CPixelImage image;
    const BYTE* end = image.LoadRecord(record.data(), record.size());
    EXPECT_EQ(end != nullptr, c.loads) << int(c.kind) << " " << c.byteSize << " " << c.pixelBytes;
    if (c.loads) {
      // A successful load returns the address just past the record's last pixel byte.
      EXPECT_EQ(end, record.data() + record.size());
      EXPECT_EQ(image.GetSize().x, c.w);
      EXPECT_EQ(image.GetPixels()[0], 0x5A);
    } else {
      EXPECT_EQ(image.GetPixels(), nullptr);
    }
  }
}

// The 20-byte header holds the count at 8, the records' byte size at 12 and the trailer length at
// 16. Record i starts with i + 1 and trailer byte i is i + 1, so a value tells where it was read
// from. A count above recordsStored makes a header that promises too much.
std::vector<BYTE> FrdData(uint32_t count, uint32_t recordsStored, uint32_t trailerLength) {
  std::vector<BYTE> out(20 + recordsStored * 40 + trailerLength, 0);
  std::memcpy(out.data(), "FRAME", 6);
  std::memcpy(&out[8], &count, 4);
  uint32_t bytes = count * 40;
  std::memcpy(&out[12], &bytes, 4);
  std::memcpy(&out[16], &trailerLength, 4);
  for (uint32_t i = 0; i < recordsStored; ++i) {
    int32_t x = static_cast<int32_t>(i + 1);
    std::memcpy(&out[20 + i * 40], &x, 4);
  }
  for (uint32_t i = 0; i < trailerLength; ++i) out[20 + recordsStored * 40 + i] = static_cast<BYTE>(i + 1);
  return out;
}

TEST(FrameRectTable, LoadsRecordsAndAtMostAHundredTrailerBytes) {
  CFrameRectTable table;
  std::vector<BYTE> data = FrdData(3, 3, 120);
  ASSERT_EQ(table.LoadRecord(data.data(), data.size()), 1);
  EXPECT_EQ(table.CArrayBuffer<FRAME_RECT>::GetSize(), 3);
  FRAME_RECT r;
  table.GetRect(r, 2);
  EXPECT_EQ(r.x, 3);
  table.GetRect(r, 3);  // past the end: all zero
  EXPECT_EQ(r.x, 0);
  // Byte 99 holds 100 and is the last one kept of the 120 supplied.
  EXPECT_EQ(table.GetTrailer()[99], 100);
  // The trailer starts 1, 2, 3, 4, which reads as this value in little-endian order.
  EXPECT_EQ(table.GetSize().x, 0x04030201);

  // A count that the data cannot hold leaves the table as it was.
  std::vector<BYTE> lying = FrdData(1000, 2, 100);
  // 1000 records need 40000 bytes, while two records and the trailer supply 180.
  EXPECT_EQ(table.LoadRecord(lying.data(), lying.size()), 0);
  EXPECT_EQ(table.CArrayBuffer<FRAME_RECT>::GetSize(), 3);
}

TEST(BitHelpers, CountAndFindBits) {
  EXPECT_EQ(CountBits(0xF000, 0, 32), 4);
  // The end bit is exclusive: of the set bits 12 to 15 only 13 and 14 are counted.
  EXPECT_EQ(CountBits(0xF000, 13, 15), 2);
  EXPECT_EQ(FindFirstBit(0x0F00, 0), 8);
  // The search goes upward from bit 12, past the set bits 8 to 11, and finds nothing.
  EXPECT_EQ(FindFirstBit(0x0F00, 12), -1);
  FLOAT2 p;
  CIntPoint q;
  // Conversion truncates toward zero, so -2.7 becomes -2 and not -3.
  FloatPointToIntPoint(q, SetFloatPoint(p, -2.7f, 3.9f));
  EXPECT_EQ(q.x, -2);
  EXPECT_EQ(q.y, 3);
}

}  // namespace
