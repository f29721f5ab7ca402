// DIB images, the BMP reader (well-formed and malformed files) and DIB
// surfaces with their copies to and from pixel images.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DibSurface.h"
#include "PixelImage.h"
#include "TempFolder.h"

namespace {

// Builds small BMP files in memory, loads them through CBMPLoader, and moves pixels between DIB
// surfaces, pixel images and memory DCs. A BmpLayout describes a file, MakeBmp turns it into bytes
// with the little-endian writers Put16 and Put32, and WriteTemp stores it and returns the path for
// LoadFile. The rows differ in colour or value, so a swapped row order shows up as a wrong pixel.
void Put16(std::vector<BYTE>& v, size_t at, uint32_t x) {
  v[at] = x & 0xFF;
  v[at + 1] = (x >> 8) & 0xFF;
}
void Put32(std::vector<BYTE>& v, size_t at, uint32_t x) {
  for (int i = 0; i < 4; ++i) v[at + i] = (x >> (8 * i)) & 0xFF;
}

// The defaults give a valid 2 by 2 file. The malformed cases fill this struct by position, so
// reordering the fields would change what they test.
struct BmpLayout {
  int32_t width = 2, height = 2;
  uint16_t bits = 24;
  uint32_t compression = 0, colorsUsed = 0;
  int32_t offBitsDelta = 0;  // added to the right offset
  int32_t cut = 0;           // bytes removed from the end
};

// A BMP file whose stored rows are: first blue, then red (each whole row).
std::vector<BYTE> MakeBmp(const BmpLayout& s) {
  // Only 8-bit files carry a palette, four bytes an entry: 0 colours makes 1024 bytes. A count of
  // 300 gets its full 1200, so the count alone is wrong there.
  size_t table = s.bits == 8 ? (s.colorsUsed ? s.colorsUsed : 256) * 4 : 0;
  int rows = s.height < 0 ? -s.height : s.height;
  // Rows are padded to four bytes: 2 pixels of 24 bits are 48 bits, (48 + 31) / 32 = 2 words, so 8
  // bytes of which 6 hold pixels.
  size_t stride = ((static_cast<size_t>(s.width) * s.bits + 31) / 32) * 4;
  size_t offBits = 14 + 40 + table;
  std::vector<BYTE> f(offBits + stride * rows, 0);
  f[0] = 'B', f[1] = 'M';
  Put32(f, 2, static_cast<uint32_t>(f.size()));
  // A negative delta wraps in unsigned arithmetic and still comes out right: 54 - 20 is stored as
  // 34, inside the 54 header bytes.
  Put32(f, 10, static_cast<uint32_t>(offBits + s.offBitsDelta));
  Put32(f, 14, 40);
  Put32(f, 18, static_cast<uint32_t>(s.width));
  Put32(f, 22, static_cast<uint32_t>(s.height));
  Put16(f, 26, 1);
  Put16(f, 28, s.bits);
  Put32(f, 30, s.compression);
  Put32(f, 46, s.colorsUsed);
  // Entries are stored blue, green, red, reserved, so the low byte is blue. Both entries fit only
  // if colorsUsed is 0 or at least 3.
  if (s.bits == 8) {
    Put32(f, 54 + 4, 0x000000FF);  // entry 1: blue
    Put32(f, 54 + 8, 0x00FF0000);  // entry 2: red
  }
  // Pixels of 24 bits are also blue first: offset 0 colours the first stored row blue, offset 2
  // the later ones red. Four-bit files match neither loop and keep zero pixels.
  for (int r = 0; r < rows && s.bits != 8; ++r)
    for (int x = 0; x < s.width && s.bits == 24; ++x) f[offBits + stride * r + x * 3 + (r == 0 ? 0 : 2)] = 0xFF;
  for (int r = 0; r < rows && s.bits == 8; ++r)
    for (int x = 0; x < s.width; ++x) f[offBits + stride * r + x] = r == 0 ? 1 : 2;
  // Cut last, so the size and height in the header still promise the removed bytes.
  f.resize(f.size() - static_cast<size_t>(s.cut));
  return f;
}

// The folder is static, so all calls share it and a repeated name overwrites the earlier file. The
// stream is a temporary that closes at the end of its statement, so the bytes are written out
// before the path is returned.
std::string WriteTemp(const std::vector<BYTE>& bytes, const char* name) {
  static const testsupport::TempFolder folder("vesk_dib_");
  std::filesystem::path p = folder.Path() / name;
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                           static_cast<std::streamsize>(bytes.size()));
  return p.string();
}

TEST(DibImage, StrideIsPaddedToFourBytes) {
  EXPECT_EQ(DIBStride(3, 24), 12);
  EXPECT_EQ(DIBStride(5, 8), 8);
  EXPECT_EQ(DIBStride(1, 32), 4);
}

TEST(BmpLoader, ReadsRowsTopFirstInEitherStoredOrder) {
  BmpLayout bottomUp;
  CBMPLoader bmp;
  ASSERT_EQ(bmp.LoadFile(WriteTemp(MakeBmp(bottomUp), "dib_bottomup.bmp").c_str()), 1);
  EXPECT_EQ(bmp.GetRow(0)[2], 0xFF);  // red: the second stored row is the top
  EXPECT_EQ(bmp.GetRow(1)[0], 0xFF);  // blue
  BmpLayout topDown;
  topDown.height = -2;
  ASSERT_EQ(bmp.LoadFile(WriteTemp(MakeBmp(topDown), "dib_topdown.bmp").c_str()), 1);
  EXPECT_EQ(bmp.GetRow(0)[0], 0xFF);  // blue stays on top
  // The stored height is -2; the sign only tells the row order and does not reach the size.
  EXPECT_EQ(bmp.GetSize().y, 2);

  BmpLayout palette;
  palette.bits = 8;
  ASSERT_EQ(bmp.LoadFile(WriteTemp(MakeBmp(palette), "dib_pal.bmp").c_str()), 1);
  EXPECT_EQ(bmp.GetPaletteSize(), 256);  // colours used 0 means 256
  DWORD past[2];
  // Entry 255 is the last one, so the second entry asked for lies past the table and must be
  // filled with 0.
  bmp.GetPalette(255, 2, past);
  EXPECT_EQ(past[1], 0u);
}

TEST(BmpLoader, MalformedFilesAreRefusedAndLeaveTheImageEmpty) {
  struct Case {
    const char* what;
    BmpLayout layout;
  } cases[] = {
      {"four bits", {2, 2, 4, 0, 0, 0, 0}},
      {"compressed", {2, 2, 24, 1, 0, 0, 0}},
      {"too many colours", {2, 2, 8, 0, 300, 0, 0}},
      {"rows past the end", {2, 2, 24, 0, 0, 0, 3}},
      {"offset past the end", {2, 2, 24, 0, 0, 1000, 0}},
      {"offset inside the header", {2, 2, 24, 0, 0, -20, 0}},
      {"height that overflows", {2, INT32_MIN, 24, 0, 0, 0, 0}},
      {"huge picture", {1 << 20, 1 << 20, 24, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    BmpLayout s = c.layout;
    std::vector<BYTE> file;
    // These sizes are patched into a small valid file: MakeBmp could not negate INT32_MIN, and the
    // huge picture would need 3 * 2^40 bytes, a product that wraps to 0 in 32 bits.
    if (s.height == INT32_MIN || s.width == (1 << 20)) {
      BmpLayout small;
      file = MakeBmp(small);
      Put32(file, 18, static_cast<uint32_t>(s.width));
      Put32(file, 22, static_cast<uint32_t>(s.height));
    } else {
      file = MakeBmp(s);
    }
    CBMPLoader bmp;
    BmpLayout good;
    // A good picture is loaded first, so a size of 0 afterwards proves that the failed load
    // cleared it.
    bmp.LoadFile(WriteTemp(MakeBmp(good), "dib_good.bmp").c_str());
    EXPECT_EQ(bmp.LoadFile(WriteTemp(file, "dib_bad.bmp").c_str()), 0) << c.what;
    EXPECT_EQ(bmp.GetSize().x, 0) << c.what;
  }
  CBMPLoader bmp;
  EXPECT_EQ(bmp.LoadFile(WriteTemp(std::vector<BYTE>(30, 0), "dib_short.bmp").c_str()), 0);
  EXPECT_EQ(bmp.LoadFile("/nonexistent/p2.bmp"), 0);
}

TEST(DibSurface, CopiesToAndFromPixelImages) {
  CPixelImage image;
  CPixelFormat8888 f;
  f.SetSize(3, 4);
  ASSERT_TRUE(image.Create(f, f));
  for (int y = 0; y < 4; ++y) {
    uint32_t v = 0xFF000000u | static_cast<uint32_t>(y + 1) * 0x10;
    for (int x = 0; x < 3; ++x) std::memcpy(image.Format().GetPixel(x, y), &v, 4);
  }
  CDIBSurface surface;
  ASSERT_EQ(surface.CreateFromImage(image, CIntPoint(-1, -1), 1), 1);
  uint32_t v;
  std::memcpy(&v, surface.GetRow(0), 4);
  EXPECT_EQ(v, 0x10u);  // alpha cleared, colour bytes kept
  DIBSECTION ds{};
  // GetObject fills a whole DIBSECTION only for a bitmap made as a DIB section; a plain bitmap
  // would return the smaller BITMAP size.
  ASSERT_EQ(GetObjectA(surface.GetHBitmap(), sizeof ds, &ds), static_cast<int>(sizeof ds));
  EXPECT_LT(ds.dsBmih.biHeight, 0);  // rows top first
  EXPECT_EQ(ds.dsBm.bmBits, surface.GetRow(0));

  CPixelImage back;
  ASSERT_EQ(back.CreateFromDIB(surface, CIntPoint(-1, -1)), 1);
  // This copy turns the rows over, while CreateFromImage above kept their order. Unflipped, image
  // row 3 would hold 0x40.
  ASSERT_EQ(back.CopyFromDIB(CIntPoint(0, 0), surface, CIntPoint(0, 0), CIntPoint(3, 4)), 1);
  std::memcpy(&v, back.Format().GetPixel(0, 3), 4);
  EXPECT_EQ(v, 0x10u);  // surface row 0 lands in image row 3

  CPixelFormat4444 f16;
  f16.SetSize(3, 4);
  CPixelImage other;
  other.Create(f16, f16);
  // The size fits, but 16-bit pixels are refused rather than converted to the surface's 32 bits.
  EXPECT_EQ(surface.CopyFromImage(CIntPoint(0, 0), other, CIntPoint(0, 0), CIntPoint(3, 4)), 0);
}

TEST(DibSurface, DrawFlipVerticalPutsTheTopRowAtTheBottom) {
  CDIBHeader32 h;
  h.SetSize(1, 10);
  CDIBSurface source, target;
  ASSERT_EQ(source.Create(h), 1);
  for (int y = 0; y < 10; ++y) {
    uint32_t v = static_cast<uint32_t>(y + 1);
    std::memcpy(source.GetRow(y), &v, 4);
  }
  CDIBHeader32 t;
  t.SetSize(20, 10);
  ASSERT_EQ(target.Create(t), 1);
  CGdiMemoryDC dc(target);
  EXPECT_TRUE(source.DrawFlipVertical(CIntRect(0, 0, 20, 10), dc, CIntRect(0, 0, 1, 10)));
  uint32_t bottom, top;
  // The one-pixel column is stretched to 20, so reading column 19 also checks that the stretch
  // reaches the right edge.
  std::memcpy(&bottom, target.GetRow(9) + 19 * 4, 4);
  std::memcpy(&top, target.GetRow(0), 4);
  EXPECT_EQ(bottom, 1u);
  EXPECT_EQ(top, 10u);
}

TEST(DibSurface, PaletteSectionsAndConversions) {
  BmpLayout layout;
  layout.bits = 8;
  CBMPLoader bmp;
  ASSERT_EQ(bmp.LoadFile(WriteTemp(MakeBmp(layout), "dib_pal2.bmp").c_str()), 1);
  CDIBSurface surface;
  ASSERT_EQ(surface.CreateFromDib(bmp), 1);
  CGdiMemoryDC dc(surface);
  EXPECT_EQ(GetPixel(dc.GetHDC(), 0, 0), RGB(255, 0, 0));  // top row: entry 2
  EXPECT_EQ(GetPixel(dc.GetHDC(), 1, 1), RGB(0, 0, 255));
  CGdiPalette palette;
  EXPECT_EQ(surface.CreatePalette(palette, 0, -1), 1);
  RGBQUAD entries[3];
  EXPECT_EQ(palette.GetEntries(0, 3, entries), 3);
  EXPECT_EQ(entries[2].rgbRed, 255);

  CPixelImage image;
  ASSERT_EQ(image.CreateFromDibImage(bmp, 1), 1);
  uint32_t v;
  std::memcpy(&v, image.Format().GetPixel(0, 0), 4);
  // Index 2 is looked up in the palette and comes out as red with full alpha.
  EXPECT_EQ(v, 0xFFFF0000u);
  CDIBHeader h;
  h.SetBitCount(4);
  h.SetSize(2, 2);
  // A refused header also drops the bitmap the surface held before.
  EXPECT_EQ(surface.Create(h), 0);
  EXPECT_EQ(surface.GetHBitmap(), nullptr);
}

}  // namespace
