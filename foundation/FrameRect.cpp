/*
 * Reads a table of rectangles from a binary block: a 20-byte header, the records, then a trailer.
 * LoadFRDResource finds the block in a module and hands it to LoadRecord; afterwards GetRect
 * serves the records and GetSize the first two trailer values.
 */
#include "FrameRect.h"

#include <cstring>

#include "windows.h"

namespace {
constexpr size_t kHeaderSize = 20;  // tag, version, count, record bytes, trailer bytes
constexpr size_t kTrailerSize = 100;

uint32_t ReadWord32(const BYTE* p) {
  // Lowest byte first: 34 12 00 00 gives 0x1234. The top byte is widened before its shift, which
  // could otherwise reach the sign bit of an int.
  return static_cast<uint32_t>(p[0] | p[1] << 8 | p[2] << 16) | static_cast<uint32_t>(p[3]) << 24;
}
}  // namespace

CFrameRectTable::CFrameRectTable() { std::memset(m_Trailer, 0, sizeof m_Trailer); }

CFrameRectTable::~CFrameRectTable() { RemoveAll(); }

void CFrameRectTable::SetSize(int n) {
  CArrayBuffer<FRAME_RECT>::SetSize(0);
  CArrayBuffer<FRAME_RECT>::SetSize(n);
}

int CFrameRectTable::LoadRecord(const void* data, size_t size) {
  const auto* p = static_cast<const BYTE*>(data);
  if (!p || size < kHeaderSize) return 0;
  uint32_t count = ReadWord32(p + 8);
  // The 64-bit product cannot wrap for a huge count, and the test comes before SetSize, so a
  // refused block leaves the table unchanged.
  uint64_t recordBytes = static_cast<uint64_t>(count) * sizeof(FRAME_RECT);
  if (count > 0x7FFFFFFF || recordBytes > size - kHeaderSize) return 0;
  SetSize(static_cast<int>(count));
  if (count) std::memcpy(m_pData, p + kHeaderSize, recordBytes);
  // At most the 100 bytes of the field; a shorter trailer leaves the rest.
  size_t available = size - kHeaderSize - static_cast<size_t>(recordBytes);
  size_t trailer = ReadWord32(p + 16);
  size_t n = trailer < kTrailerSize ? trailer : kTrailerSize;
  if (n > available) n = available;
  std::memcpy(m_Trailer, p + kHeaderSize + recordBytes, n);
  return 1;
}

int CFrameRectTable::LoadFRDResource(int id, HMODULE module) {
  HRSRC res = FindResourceA(module, MAKEINTRESOURCE(id), "FRD");
  HGLOBAL data = res ? LoadResource(module, res) : nullptr;
  const void* bytes = data ? LockResource(data) : nullptr;
  if (!bytes) return 0;
  return LoadRecord(bytes, SizeofResource(module, res));
}

void CFrameRectTable::GetRect(FRAME_RECT& out, int index) const {
  if (index < 0 || index >= m_iCount) {
    std::memset(&out, 0, sizeof out);
    return;
  }
  out = m_pData[index];
}

CIntPoint CFrameRectTable::GetSize() const {
  int32_t w, h;
  std::memcpy(&w, m_Trailer, 4);
  std::memcpy(&h, m_Trailer + 4, 4);
  return CIntPoint(w, h);
}
