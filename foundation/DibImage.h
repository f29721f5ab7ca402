// Device-independent bitmaps in memory and the BMP reader.
#pragma once

#include <cstddef>

#include "ArrayBuffer.h"
#include "IntGeometry.h"
#include "ObjectBase.h"
#include "wintypes.h"

// Bytes per row of a DIB: padded to a multiple of 4; 0 when the row does not
// fit in 32 bits.
int DIBStride(int width, int bits);

// The largest pixel block a parsed DIB may hold.
constexpr long long kMaxDibBytes = 1ll << 28;

// A parsed DIB: rows top first without padding, with its colour table.
class CDibImage : public CObjectBase {
 public:
  ~CDibImage() override = default;

  // Parses a packed DIB (information header, colour table, rows) of `size`
  // bytes. bitsOffset: where the rows start, counted from the header (0: right
  // behind the colour table). 8, 16, 24 or 32 bits, uncompressed, either row
  // order. 0 (image left empty) for anything else or for data that does not
  // hold what the header claims.
  int LoadFromBitmapInfo(const void* header, size_t size, size_t bitsOffset = 0);
  void Clear();
  CIntPoint GetSize() const { return CIntPoint(m_lWidth, m_lHeight); }
  int GetBitCount() const { return m_byBitCount; }
  const BYTE* GetRow(int y) const {
    return m_Pixels.GetData() + static_cast<size_t>(y) * m_lWidth * (m_byBitCount / 8);
  }
  // Entries past the end of the palette come out as 0.
  void GetPalette(int first, int count, DWORD* out) const;
  int GetPaletteSize() const { return m_Palette.GetSize(); }

 protected:
  CArrayBuffer<BYTE> m_Pixels;
  CArrayBuffer<DWORD> m_Palette;  // colour-table entries: blue, green, red, reserved
  LONG m_lHeight = 0;
  LONG m_lWidth = 0;
  BYTE m_byBitCount = 0;
};

class CBMPLoader : public CDibImage {
 public:
  ~CBMPLoader() override = default;
  // A .bmp file (code page 932 path).
  int LoadFile(const char* path);
  // An RT_BITMAP resource by name or MAKEINTRESOURCE id.
  int LoadResource(LPCSTR name, HMODULE module);
};
