// In-memory pictures of one pixel format (16-bit 4444 or 32-bit 8888), the
// clipped rectangle copies between pictures, and the "PXB" resources.
#pragma once

#include <cstddef>
#include <cstdint>

#include "IntGeometry.h"
#include "ObjectBase.h"
#include "wintypes.h"

class CFrameRectTable;
class CDibImage;
class CDIBSurface;
class CDXSurface;

// The 348-byte format descriptor, stored byte for byte in "PXB" resources.
struct PIXEL_FORMAT_DESC {
  BYTE byKind;  // 1: 16-bit 4444, 2: 8 bits per channel, 255: no format
  BYTE byBitCount;
  WORD wReserved;
  DWORD dwByteSize;
  LONG lWidth;
  LONG lHeight;
  DWORD dwReserved;
  DWORD dwMask[4];  // red, green, blue, alpha
  BYTE byReserved1[104];
  DWORD dwColorKey;
  BYTE byAlphaRef;
  BYTE byReserved2[203];
};
static_assert(sizeof(PIXEL_FORMAT_DESC) == 348, "stored descriptor size");
static_assert(offsetof(PIXEL_FORMAT_DESC, dwMask) == 20 && offsetof(PIXEL_FORMAT_DESC, dwColorKey) == 140 &&
                  offsetof(PIXEL_FORMAT_DESC, byAlphaRef) == 144,
              "stored descriptor layout");

enum { PIXELKIND_4444 = 1, PIXELKIND_8888 = 2, PIXELKIND_NONE = 255 };

// The largest pixel block a picture may have; larger sizes are refused.
constexpr long long kMaxPixelBytes = 1ll << 28;

class CPixelFormat : public CObjectBase {
 public:
  CPixelFormat() { CPixelFormat::Reset(); }
  // All descriptor bytes 0, kind "no format", no pixels.
  virtual void Reset();

  // Returns the byte size, or 0 (sizes kept 0) when the size is negative or
  // the block would exceed kMaxPixelBytes.
  int SetSize(int width, int height);
  CIntPoint GetSize() const { return CIntPoint(m_Desc.lWidth, m_Desc.lHeight); }
  void SetBitCount(int bits) { m_Desc.byBitCount = static_cast<BYTE>(bits); }
  int GetBitCount() const { return m_Desc.byBitCount; }
  int GetKind() const { return m_Desc.byKind; }
  int GetByteSize() const { return static_cast<int>(m_Desc.dwByteSize); }
  void SetDescriptor(const PIXEL_FORMAT_DESC& desc) { m_Desc = desc; }
  const PIXEL_FORMAT_DESC& GetDescriptor() const { return m_Desc; }
  void Assign(const CPixelFormat& other) {
    m_Desc = other.m_Desc;
    m_pPixels = other.m_pPixels;
  }
  // Neither checks its arguments.
  BYTE* GetRow(int y) const {
    return m_pPixels + static_cast<ptrdiff_t>(m_Desc.byBitCount / 8) * m_Desc.lWidth * y;
  }
  BYTE* GetPixel(int x, int y) const { return GetRow(y) + static_cast<ptrdiff_t>(x) * (m_Desc.byBitCount / 8); }
  void SetMask(int index, DWORD value) { m_Desc.dwMask[index] = value; }
  DWORD GetMask(int index) const { return m_Desc.dwMask[index]; }
  DWORD GetColorMask() const { return m_Desc.dwMask[0] | m_Desc.dwMask[1] | m_Desc.dwMask[2]; }
  DWORD GetColorKey() const { return m_Desc.dwColorKey; }
  BYTE GetAlphaRef() const { return m_Desc.byAlphaRef; }
  BYTE* GetPixels() const { return m_pPixels; }
  void SetPixels(BYTE* pixels) { m_pPixels = pixels; }

 protected:
  void ApplyPreset(int kind, int bits, DWORD red, DWORD green, DWORD blue, DWORD alpha);

  PIXEL_FORMAT_DESC m_Desc;
  BYTE* m_pPixels = nullptr;
};

class CPixelFormat4444 : public CPixelFormat {
 public:
  CPixelFormat4444() { CPixelFormat4444::Reset(); }
  void Reset() override;
};

class CPixelFormat888 : public CPixelFormat {
 public:
  CPixelFormat888() { CPixelFormat888::Reset(); }
  void Reset() override;
};

class CPixelFormat8888 : public CPixelFormat {
 public:
  CPixelFormat8888() { CPixelFormat8888::Reset(); }
  void Reset() override;
};

// Bounds of a copy: the destination picture and the source picture.
class CBlitBounds : public CObjectBase {
 public:
  void Set(const CIntRect& source, const CIntRect& dest) {
    m_Src = source;
    m_Dest = dest;
  }
  void SetImages(const class CPixelImage& source, const class CPixelImage& dest);
  void SetImageAndDIB(const class CPixelImage& source, const CDIBSurface& dest);
  // A copy from the surface (its whole rectangle) into the image
  // (DXSurfaceImage.cpp).
  void SetSurfaceAndImage(const CDXSurface& source, const class CPixelImage& dest);
  const CIntRect& GetDestBounds() const { return m_Dest; }
  void SetDestBounds(const CIntRect& r) { m_Dest = r; }
  const CIntRect& GetSrcBounds() const { return m_Src; }
  void SetSrcBounds(const CIntRect& r) { m_Src = r; }

 private:
  CIntRect m_Dest;
  CIntRect m_Src;
};

// What is left of a copy after clipping.
class CBlitClip : public CObjectBase {
 public:
  CIntPoint GetSourcePos() const { return m_Src.GetTopLeft(); }
  const CIntRect& GetSourceRect() const { return m_Src; }
  CIntPoint GetSourceSize() const { return m_Src.GetSize(); }
  const CIntPoint& GetDestPos() const { return m_DestPos; }
  const CIntPoint& GetSize() const { return m_Size; }
  CIntRect GetDestRect() const { return CIntRect(m_DestPos, m_Size); }
  int IsCut() const { return m_iCut; }

  int m_iCut = 0;
  CIntRect m_Src;
  CIntPoint m_DestPos;
  CIntPoint m_Size;
};

// 1 when a non-empty block remains (the clip record then holds it), else 0
// and the clip record is left as it was.
int ClipBlit(CBlitClip& out, const CBlitBounds& bounds, const CIntPoint& destPos, const CIntPoint& destSize,
             const CIntPoint& srcPos, const CIntPoint& srcSize);
int ClipBlitRects(CBlitClip& out, const CBlitBounds& bounds, const CIntRect& dest, const CIntRect& source);

enum { BLIT_ALPHAKEY = 1, BLIT_COLORKEY = 2 };

class CPixelImage : public CObjectBase {
 public:
  CPixelImage();
  ~CPixelImage() override;
  CPixelImage(const CPixelImage&) = delete;
  CPixelImage& operator=(const CPixelImage&) = delete;

  // Replace the pixels by a zeroed block of the format's size; 0 when the
  // block cannot be had (no size, too large, out of memory).
  virtual int Allocate32(const CPixelFormat& format);
  virtual int Allocate16(const CPixelFormat& format);
  // 16 or 32 bits per pixel only; the descriptor is copied back into out.
  int Create(CPixelFormat& out, const CPixelFormat& format);
  int CreateSameFormat(CPixelImage& target, int width, int height) const;
  void GetFormat(CPixelFormat& out) const { out.Assign(m_Format); }
  const CPixelFormat& Format() const { return m_Format; }
  CIntPoint GetSize() const { return m_Format.GetSize(); }
  CIntRect GetRect() const { return CIntRect(0, 0, m_Format.GetSize().x, m_Format.GetSize().y); }
  CFrameRectTable* GetFrameTable() const { return m_pFrameTable; }
  BYTE* GetPixels() const { return m_pPixels; }

  // Reads one stored record (descriptor, then pixels) of `size` bytes;
  // returns the address behind the pixels, or null for an unknown or
  // inconsistent record or one that does not fit in size.
  const BYTE* LoadRecord(const void* record, size_t size);
  int LoadPXBResource(int id, HMODULE module);

  // BLIT_ALPHAKEY wins over BLIT_COLORKEY; 0 when nothing was copied.
  int Blit(int destX, int destY, CPixelImage& dest, int srcX, int srcY, int width, int height, int flags) const;
  // Null rectangle: the whole picture.
  int Fill(DWORD value, const CIntRect* rect = nullptr);

  // Conversions from DIBs (DibSurface.cpp).
  int CreateFromDibImage(const CDibImage& dib, int convert);
  int CreateFromDIB(const CDIBSurface& surface, const CIntPoint& size);
  int CopyFromDIB(const CIntPoint& destPos, const CDIBSurface& surface, const CIntPoint& srcPos,
                  const CIntPoint& size);

  // Direct3D surfaces (DXSurfaceImage.cpp). A picture of the surface's
  // format (24- or 32-bit, or the 16-bit formats with four channel masks) at
  // the given size, or the surface's own for (-1, -1); 0 for other formats.
  int CreateForSurface(CDXSurface& surface, const CIntPoint& size);
  // Copies surface pixels into the picture byte for byte (no conversion: the
  // bits per pixel must agree). Rectangles (-1, -1, -1, -1) both: the
  // picture's size from (0, 0); otherwise the source rectangle's size from
  // its corner to the destination rectangle's corner.
  int CopyFromSurface(CDXSurface& surface, const CIntRect& source, const CIntRect& dest);

 private:
  int AllocateBlock(const CPixelFormat& format);
  void FreePixels();

  BYTE* m_pPixels = nullptr;
  CFrameRectTable* m_pFrameTable;
  CPixelFormat m_Format;
  int m_bOwnsPixels = 0;
};

// Bits set in value at positions first <= b < end.
int CountBits(DWORD value, int firstBit, int endBit);
// Lowest set bit at or above first, or -1.
int FindFirstBit(DWORD value, int firstBit);

struct FLOAT2 {
  float x;
  float y;
};
FLOAT2& SetFloatPoint(FLOAT2& out, float x, float y);
CIntPoint& FloatPointToIntPoint(CIntPoint& out, const FLOAT2& point);
