// DIB sections owned by the library: windows draw into them and stretch them
// onto the screen; they are filled from DIB images, bitmap resources and
// pixel images.
#pragma once

#include "DibImage.h"
#include "GdiWrappers.h"
#include "IntGeometry.h"
#include "ObjectBase.h"
#include "windows.h"

class CPixelImage;

// Describes a DIB section: information header, bits, stride, masks and a
// 256-entry colour table.
class CDIBHeader : public CObjectBase {
 public:
  CDIBHeader() { CDIBHeader::Reset(); }
  // Everything 0 but the header size (40) and the layer count (1).
  void Reset();
  void SetSize(int width, int height) {
    m_Info.biWidth = width;
    m_Info.biHeight = height;
  }
  void SetBitCount(int bits) { m_Info.biBitCount = static_cast<WORD>(bits); }
  void SetCompression(DWORD compression) { m_Info.biCompression = compression; }
  void SetClrUsed(DWORD used) { m_Info.biClrUsed = used; }
  void SetLayerCount(int layers) { m_Info.biPlanes = static_cast<WORD>(layers); }
  void SetRedMask(DWORD value, int combine) { m_dwRedMask = combine ? m_dwRedMask | value : value; }
  void SetGreenMask(DWORD value, int combine) { m_dwGreenMask = combine ? m_dwGreenMask | value : value; }
  void SetBlueMask(DWORD value, int combine) { m_dwBlueMask = combine ? m_dwBlueMask | value : value; }
  void GetColors(int first, RGBQUAD* out, int count) const;
  void SetColors(int first, int count, const RGBQUAD* in);
  // The info header and 256 colours (1064 bytes), or the info header and
  // the three masks (52 bytes).
  void BuildBitmapInfo256(BYTE* out) const;
  void BuildBitmapInfoMasks(BYTE* out) const;
  // Info header, colour table and masks.
  void CopyHeaderFrom(const CDIBHeader& other);
  void Assign(const CDIBHeader& other) { *this = other; }
  CDIBHeader& operator=(const CDIBHeader& other) = default;
  CDIBHeader(const CDIBHeader& other) = default;

  int GetWidth() const { return m_Info.biWidth; }
  int GetHeight() const { return m_Info.biHeight; }
  int GetBitCount() const { return m_Info.biBitCount; }

  BITMAPINFOHEADER m_Info;
  BYTE* m_pBits;
  LONG m_lStride;
  DWORD m_dwRedMask;
  DWORD m_dwGreenMask;
  DWORD m_dwBlueMask;
  RGBQUAD m_Colors[256];

 protected:
  void Preset(int bits, DWORD used) {
    SetBitCount(bits);
    SetClrUsed(used);
    SetCompression(BI_RGB);
  }
};

class CDIBHeader8 : public CDIBHeader {
 public:
  CDIBHeader8() { Preset(8, 256); }
};
class CDIBHeader16 : public CDIBHeader {
 public:
  CDIBHeader16() { Preset(16, 0); }
};
class CDIBHeader24 : public CDIBHeader {
 public:
  CDIBHeader24() { Preset(24, 0); }
};
class CDIBHeader32 : public CDIBHeader {
 public:
  CDIBHeader32() { Preset(32, 0); }
};

// A DIB section of 8, 16, 24 or 32 bits, rows top first, owned by the
// surface.
class CDIBSurface : public CGdiHandle {
 public:
  CDIBSurface() = default;
  ~CDIBSurface() override { Destroy(); }

  virtual int Create8(const CDIBHeader& request);
  virtual int Create16(const CDIBHeader& request);
  virtual int Create24(const CDIBHeader& request);
  virtual int Create32(const CDIBHeader& request);

  HBITMAP GetHBitmap() const { return static_cast<HBITMAP>(m_hObject); }
  void GetHeader(CDIBHeader& out) const { out = m_Header; }
  const CDIBHeader& Header() const { return m_Header; }
  CIntPoint GetSize() const { return CIntPoint(m_Header.m_Info.biWidth, m_Header.m_Info.biHeight); }
  CIntRect GetRect() const { return CIntRect(0, 0, m_Header.m_Info.biWidth, m_Header.m_Info.biHeight); }
  int GetBitCount() const { return m_Header.m_Info.biBitCount; }
  BYTE* GetRow(int y) const { return m_Header.m_pBits + static_cast<ptrdiff_t>(m_Header.m_lStride) * y; }
  int IsCreated() const { return m_bCreated; }

  void Destroy();
  void Attach(HBITMAP bitmap, int owned);
  // By the requested bit count; other counts give 0.
  int Create(const CDIBHeader& request);
  // 8-bit surfaces only; count -1 means 256.
  int CreatePalette(CGdiPalette& out, int first, int count) const;
  int SetColorTable(const CGdiPalette& palette, int first, int count);
  int CreateFromDib(const CDibImage& dib);
  int LoadResource(int id, HMODULE module);
  // 16- or 32-bit images; size (-1, -1): the image's own size.
  int CreateFromImage(const CPixelImage& image, const CIntPoint& size, int copy);
  int CopyFromImage(const CIntPoint& destPos, const CPixelImage& image, const CIntPoint& srcPos,
                    const CIntPoint& size);
  int StretchDraw(const CIntPoint& destPos, const CIntPoint& destSize, CGdiDC& target, const CIntPoint& srcPos,
                  const CIntPoint& srcSize, DWORD rop, int palette);
  int StretchDrawToSurface(const CIntPoint& destPos, const CIntPoint& destSize, CDIBSurface& target,
                           const CIntPoint& srcPos, const CIntPoint& srcSize, DWORD rop);
  // The source rectangle stretched upside down onto the destination one.
  int DrawFlipVertical(const CIntRect& dest, CGdiDC& target, const CIntRect& source);

 protected:
  int CreateSection(CDIBHeader& preset, const CDIBHeader& request);

  CDIBHeader m_Header;
  int m_bCreated = 0;
  int m_bOwnsBitmap = 1;
};

// The surface kind that render targets draw into.
class CDIBTargetSurface : public CDIBSurface {
 public:
  ~CDIBTargetSurface() override = default;
};
