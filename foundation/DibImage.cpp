/*
 * Turns uncompressed 8-, 16-, 24- or 32-bit Windows bitmaps, from a file or a module resource,
 * into unpadded pixel rows, top row first, with the palette kept beside them. Both loaders end in
 * LoadFromBitmapInfo, which empties the image, checks the sizes and offsets against the data and
 * only then allocates and copies. A refused bitmap therefore leaves the image empty.
 */
#include "DibImage.h"

#include <cstring>
#include <vector>

#include "StdFile.h"
#include "windows.h"

namespace {
constexpr size_t kFileHeaderSize = 14;
constexpr size_t kInfoHeaderSize = 40;

uint32_t Read32(const BYTE* p) {
  // The top byte is widened before its shift, since 0x80 or more shifted by 24 does not fit in an
  // int.
  return static_cast<uint32_t>(p[0] | p[1] << 8 | p[2] << 16) | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t Read16(const BYTE* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
}  // namespace

int DIBStride(int width, int bits) {
  // Rounds the row up to a multiple of 4 bytes: width 3 at 24 bits gives (72 + 31) / 8 = 12, then
  // 12 / 4 * 4 = 12 bytes for 9 of pixels.
  long long row = (static_cast<long long>(width) * bits + 31) / 8 / 4 * 4;
  return row < 0 || row > 0x7FFFFFFF ? 0 : static_cast<int>(row);
}

void CDibImage::Clear() {
  m_Pixels.RemoveAll();
  m_Palette.RemoveAll();
  m_lWidth = m_lHeight = 0;
  m_byBitCount = 0;
}

int CDibImage::LoadFromBitmapInfo(const void* header, size_t size, size_t bitsOffset) {
  Clear();
  const auto* p = static_cast<const BYTE*>(header);
  if (!p || size < kInfoHeaderSize) return 0;
  uint32_t headerSize = Read32(p);
  auto width = static_cast<int32_t>(Read32(p + 4));
  auto height = static_cast<int32_t>(Read32(p + 8));
  int bits = Read16(p + 14);
  uint32_t compression = Read32(p + 16);
  uint32_t colorsUsed = Read32(p + 32);
  if (headerSize < kInfoHeaderSize || headerSize > size) return 0;
  if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return 0;
  // INT32_MIN has no positive counterpart, so negating it below would overflow.
  if (compression != BI_RGB || width <= 0 || height == 0 || height == INT32_MIN) return 0;
  int rows = height < 0 ? -height : height;
  size_t tableEntries = bits == 8 ? (colorsUsed ? colorsUsed : 256) : 0;
  if (tableEntries > 256 || (size - headerSize) / 4 < tableEntries) return 0;
  size_t tableEnd = headerSize + tableEntries * 4;
  size_t offset = bitsOffset ? bitsOffset : tableEnd;
  if (offset < tableEnd || offset > size) return 0;
  long long stride = DIBStride(width, bits);
  long long rowBytes = static_cast<long long>(width) * (bits / 8);
  long long bytes = rowBytes * rows;
  // Every stored row must lie inside the data (the last one unpadded).
  if (!stride || bytes > kMaxDibBytes || stride * (rows - 1) + rowBytes > static_cast<long long>(size - offset)) return 0;
  m_Pixels.SetSize(static_cast<int>(bytes));
  m_Palette.SetSize(static_cast<int>(tableEntries));
  if (tableEntries) std::memcpy(m_Palette.GetData(), p + headerSize, tableEntries * 4);
  m_lWidth = width;
  m_lHeight = rows;
  m_byBitCount = static_cast<BYTE>(bits);
  for (int i = 0; i < rows; ++i) {
    // Stored rows come bottom row first unless the height is negative.
    int y = height > 0 ? rows - 1 - i : i;
    // rowBytes steps through the packed target, stride through the padded source; in a bottom-up
    // image of 3 rows, stored row 0 goes to y 2.
    std::memcpy(m_Pixels.GetData() + rowBytes * y, p + offset + stride * i, static_cast<size_t>(rowBytes));
  }
  return 1;
}

void CDibImage::GetPalette(int first, int count, DWORD* out) const {
  for (int i = 0; i < count; ++i) {
    int index = first + i;
    out[i] = index >= 0 && index < m_Palette.GetSize() ? m_Palette[index] : 0;
  }
}

int CBMPLoader::LoadFile(const char* path) {
  Clear();
  CStdFile file;
  if (!file.Open(path, "rb")) return 0;
  int length = file.GetLength();
  if (length < static_cast<int>(kFileHeaderSize + kInfoHeaderSize)) return 0;
  std::vector<BYTE> data(static_cast<size_t>(length));
  if (file.Read(data.data(), length) != length) return 0;
  // The file header's pixel offset, when it gives one, says where the rows
  // start.
  uint32_t offBits = Read32(data.data() + 10);
  size_t bitsOffset = 0;
  if (offBits) {
    if (offBits < kFileHeaderSize + kInfoHeaderSize || offBits > static_cast<uint32_t>(length)) return 0;
    // LoadFromBitmapInfo counts from the info header: an offset of 1078 in the file becomes 1064,
    // just past a 40-byte header and 256 colours.
    bitsOffset = offBits - kFileHeaderSize;
  }
  return LoadFromBitmapInfo(data.data() + kFileHeaderSize, data.size() - kFileHeaderSize, bitsOffset);
}

int CBMPLoader::LoadResource(LPCSTR name, HMODULE module) {
  Clear();
  HRSRC res = FindResourceA(module, name, RT_BITMAP);
  HGLOBAL data = res ? ::LoadResource(module, res) : nullptr;
  const void* bytes = data ? LockResource(data) : nullptr;
  if (!bytes) return 0;
  // A bitmap resource has no file header, so no pixel offset is given and the rows are taken to
  // follow the colour table.
  return LoadFromBitmapInfo(bytes, SizeofResource(module, res));
}
