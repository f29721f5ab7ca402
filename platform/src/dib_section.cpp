// DIB sections, compatible bitmaps and bitmap resources.
#include "dib_section.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "gdi_objects.h"
#include "winbase.h"

using namespace vesk::gdi;

namespace vesk::gdi {

// Rows are padded to whole 32-bit units: 3 pixels at 24 bits are 72 bits, which round up to 3
// units or 12 bytes. Zero means the width or depth is unusable, and the width limit keeps the
// product far from overflow.
unsigned long long DibStride(long long width, int bitCount) {
  if (width <= 0 || bitCount <= 0 || width > (1ll << 30)) return 0;
  unsigned long long bits = static_cast<unsigned long long>(width) * static_cast<unsigned>(bitCount);
  return (bits + 31) / 32 * 4;
}

namespace {

// Returns a zero-filled bitmap that is not registered yet, or null. Sizes are computed in 64 bits
// and checked against kMaxBitmapBytes before anything is allocated. The pixels come from calloc,
// so they have to be released with free.
Bitmap* NewBitmap(int width, int height, int bpp, bool bottomUp) {
  unsigned long long stride = DibStride(width, bpp);
  unsigned long long bytes = stride * static_cast<unsigned long long>(height);
  if (stride == 0 || height <= 0 || bytes > kMaxBitmapBytes) return nullptr;
  void* bits = std::calloc(1, static_cast<size_t>(std::max<unsigned long long>(bytes, 4)));
  if (!bits) return nullptr;
  auto* bm = new Bitmap;
  bm->width = width;
  bm->height = height;
  bm->bpp = bpp;
  bm->stride = static_cast<int>(stride);
  bm->bottomUp = bottomUp;
  bm->bits = static_cast<uint8_t*>(bits);
  return bm;
}

// 16-bit pixels default to five bits per channel. Palette depths have no masks and are left alone.
void DefaultMasks(Bitmap* bm) {
  if (bm->bpp == 16) {
    bm->masks[0] = 0x7C00, bm->masks[1] = 0x03E0, bm->masks[2] = 0x001F;
  } else if (bm->bpp == 32 || bm->bpp == 24) {
    bm->masks[0] = 0xFF0000, bm->masks[1] = 0xFF00, bm->masks[2] = 0xFF;
  }
}

// A colour channel stored under a bit mask, widened to 8 bits.
BYTE Channel(DWORD value, DWORD mask) {
  // Without this test the loop that looks for the lowest set bit would never end.
  if (!mask) return 0;
  int shift = 0;
  while (!(mask & 1)) mask >>= 1, ++shift;
  int bits = 0;
  while (mask & 1) mask >>= 1, ++bits;
  DWORD v = (value >> shift) & ((1u << bits) - 1);
  // Narrow channels are scaled so that their maximum becomes 255; wide ones keep their top 8 bits.
  // With mask 0x7C00 the value 0x4000 shifts down to 16 of 31 and becomes 16 * 255 / 31 = 131.
  return bits >= 8 ? static_cast<BYTE>(v >> (bits - 8)) : static_cast<BYTE>(v * 255 / ((1u << bits) - 1));
}

}  // namespace

// Reads a header, optional masks, colour table and pixels lying back to back, and turns each
// supported depth into a 32-bit top-down bitmap. Each part is measured against size before it is
// read, and the data is not kept.
HBITMAP BitmapFromPackedDib(const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  if (!p || size < sizeof(BITMAPINFOHEADER)) return nullptr;
  BITMAPINFOHEADER h;
  std::memcpy(&h, p, sizeof h);
  // A negative height marks top-down rows. The lowest LONG is refused because it has no positive
  // counterpart to negate it to.
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biSize > size || h.biWidth <= 0 || h.biHeight == 0 ||
      h.biHeight == static_cast<LONG>(0x80000000))
    return nullptr;
  int bpp = h.biBitCount;
  bool fields = h.biCompression == BI_BITFIELDS && (bpp == 16 || bpp == 32);
  if (h.biCompression != BI_RGB && !fields) return nullptr;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return nullptr;
  size_t offset = h.biSize;
  DWORD masks[3] = {0, 0, 0};
  if (fields) {
    // After a plain header the masks are 12 extra bytes that push the pixels back. A longer header
    // holds them at the same position inside itself, so offset does not move.
    if (h.biSize == sizeof(BITMAPINFOHEADER)) {
      if (size < offset + 12) return nullptr;
      std::memcpy(masks, p + offset, 12);
      offset += 12;
    } else if (h.biSize >= sizeof(BITMAPINFOHEADER) + 12) {
      std::memcpy(masks, p + sizeof(BITMAPINFOHEADER), 12);
    }
  } else if (bpp == 16) {
    masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
  } else if (bpp >= 24) {
    masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
  }
  RGBQUAD table[256] = {};
  if (bpp <= 8) {
    // Zero colours used means a full table, 16 entries at 4 bits for instance. Entries beyond a
    // shorter table stay black.
    size_t count = h.biClrUsed ? h.biClrUsed : (1u << bpp);
    if (count > (1u << bpp)) return nullptr;
    if (size < offset || (size - offset) / sizeof(RGBQUAD) < count) return nullptr;
    std::memcpy(table, p + offset, count * sizeof(RGBQUAD));
    offset += count * sizeof(RGBQUAD);
  }
  int width = h.biWidth;
  int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  unsigned long long stride = DibStride(width, bpp);
  unsigned long long bytes = stride * static_cast<unsigned long long>(height);
  // offset is compared first so that the unsigned subtraction cannot wrap around.
  if (stride == 0 || bytes > kMaxBitmapBytes || offset > size || size - offset < bytes) return nullptr;
  Bitmap* bm = NewBitmap(width, height, 32, false);
  if (!bm) return nullptr;
  DefaultMasks(bm);
  for (int y = 0; y < height; ++y) {
    // A positive height means the last row is stored first: with 3 rows, output row 0 reads stored
    // row 2.
    const uint8_t* row = p + offset + stride * static_cast<unsigned>(h.biHeight > 0 ? height - 1 - y : y);
    uint8_t* out = bm->Row(y);
    for (int x = 0; x < width; ++x) {
      BYTE r, g, b;
      if (bpp <= 8) {
        // The leftmost pixel sits in the highest bits. At 4 bits the byte 0x5A gives index 5, then
        // 10; at 1 bit, x = 0 reads bit 7.
        int index = bpp == 8 ? row[x] : bpp == 4 ? (row[x / 2] >> (x % 2 ? 0 : 4)) & 15 : (row[x / 8] >> (7 - x % 8)) & 1;
        r = table[index].rgbRed, g = table[index].rgbGreen, b = table[index].rgbBlue;
      } else if (bpp == 24) {
        b = row[x * 3], g = row[x * 3 + 1], r = row[x * 3 + 2];
      } else {
        // Cleared first because a 16-bit pixel fills only the lower two bytes.
        DWORD v = 0;
        std::memcpy(&v, row + x * (bpp / 8), static_cast<size_t>(bpp / 8));
        r = Channel(v, masks[0]), g = Channel(v, masks[1]), b = Channel(v, masks[2]);
      }
      // The fourth byte is set to 0, so alpha in the source is dropped.
      out[x * 4] = b, out[x * 4 + 1] = g, out[x * 4 + 2] = r, out[x * 4 + 3] = 0;
    }
  }
  return static_cast<HBITMAP>(Register(bm));
}

}  // namespace vesk::gdi

HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD) {
  // Cleared before the checks, so a failed call leaves the caller with a null pointer.
  if (bits) *bits = nullptr;
  if (!info || section || (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS)) return nullptr;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  int bpp = h.biBitCount;
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biWidth <= 0 || h.biHeight == 0 ||
      h.biHeight == static_cast<LONG>(0x80000000))
    return nullptr;
  // Depths 1 and 4 are refused here, though BitmapFromPackedDib reads them.
  if (bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return nullptr;
  bool fields = h.biCompression == BI_BITFIELDS;
  if (h.biCompression != BI_RGB && !(fields && (bpp == 16 || bpp == 32))) return nullptr;
  int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  // The caller's depth and row order are kept, not converted, because the program reads and writes
  // these pixels directly.
  Bitmap* bm = NewBitmap(h.biWidth, height, bpp, h.biHeight > 0);
  if (!bm) return nullptr;
  bm->dibSection = true;
  bm->header = h;
  // Only the basic header part was copied, so its size has to say so even if the caller passed a
  // longer one.
  bm->header.biSize = sizeof(BITMAPINFOHEADER);
  bm->header.biSizeImage = static_cast<DWORD>(static_cast<unsigned long long>(bm->stride) * height);
  const auto* after = reinterpret_cast<const uint8_t*>(info) + sizeof(BITMAPINFOHEADER);
  // Defaults go in first; the caller's own masks then replace them.
  DefaultMasks(bm);
  if (fields) std::memcpy(bm->masks, after, sizeof bm->masks);
  if (bpp == 8) {
    // The caller must supply this many table entries behind the header, 256 when biClrUsed is
    // zero.
    int count = h.biClrUsed ? static_cast<int>(std::min<DWORD>(h.biClrUsed, 256)) : 256;
    bm->colorCount = count;
    const auto* table = reinterpret_cast<const uint8_t*>(info) + h.biSize;
    if (usage == DIB_RGB_COLORS) {
      std::memcpy(bm->colors.data(), table, static_cast<size_t>(count) * sizeof(RGBQUAD));
    } else {
      // Indexes into the context's palette.
      DC* dc = FindDC(hdc);
      // An unknown or null context falls back to the default palette. An index past the palette's
      // end is skipped, leaving that colour as it was.
      Palette* pal = As<Palette>(dc ? dc->state.palette : GetStockObject(DEFAULT_PALETTE), OBJ_PAL);
      const auto* indexes = reinterpret_cast<const WORD*>(table);
      for (int i = 0; i < count; ++i) {
        if (!pal || indexes[i] >= pal->entries.size()) continue;
        const PALETTEENTRY& e = pal->entries[indexes[i]];
        bm->colors[i] = RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0};
      }
    }
  }
  if (bits) *bits = bm->bits;
  return static_cast<HBITMAP>(Register(bm));
}

// A null context is accepted, an unknown one is not. The result is 32 bits deep whatever the
// context, and sizes below 1 are raised to 1.
HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) {
  if (hdc && !FindDC(hdc)) return nullptr;
  Bitmap* bm = NewBitmap(std::max(width, 1), std::max(height, 1), 32, false);
  if (!bm) return nullptr;
  DefaultMasks(bm);
  return static_cast<HBITMAP>(Register(bm));
}

namespace {
// Only an 8-bit DIB section selected into the context has a colour table to work on; for anything
// else both table functions return 0.
Bitmap* PaletteBitmapOf(HDC hdc) {
  DC* dc = FindDC(hdc);
  Bitmap* bm = dc ? As<Bitmap>(dc->state.bitmap, OBJ_BITMAP) : nullptr;
  return bm && bm->dibSection && bm->bpp == 8 ? bm : nullptr;
}
}  // namespace

UINT SetDIBColorTable(HDC hdc, UINT start, UINT count, const RGBQUAD* colors) {
  Bitmap* bm = PaletteBitmapOf(hdc);
  if (!bm || !colors || start >= 256) return 0;
  // The range is cut at the table's end: start 250 with count 10 handles 6 entries. start is
  // already below 256, so the subtraction cannot wrap.
  UINT n = std::min(count, 256 - start);
  std::copy_n(colors, n, bm->colors.begin() + start);
  // The count only grows; rewriting early entries does not shorten the table.
  bm->colorCount = std::max<int>(bm->colorCount, static_cast<int>(start + n));
  return n;
}

UINT GetDIBColorTable(HDC hdc, UINT start, UINT count, RGBQUAD* colors) {
  Bitmap* bm = PaletteBitmapOf(hdc);
  if (!bm || !colors || start >= 256) return 0;
  // Limited by the 256 slots, not by colorCount, so entries past the ones in use can be read too.
  UINT n = std::min(count, 256 - start);
  std::copy_n(bm->colors.begin() + start, n, colors);
  return n;
}

// A failed step passes null on to the next, so one test covers them all. A bitmap resource has no
// file header and starts at its info header, as BitmapFromPackedDib expects.
HBITMAP LoadBitmapA(HINSTANCE module, LPCSTR name) {
  HRSRC res = FindResourceA(module, name, RT_BITMAP);
  HGLOBAL data = res ? LoadResource(module, res) : nullptr;
  const void* bytes = data ? LockResource(data) : nullptr;
  if (!bytes) return nullptr;
  return BitmapFromPackedDib(bytes, SizeofResource(module, res));
}
