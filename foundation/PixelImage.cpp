/*
 * Holds pictures in memory and copies or fills clipped rectangles of them. A CPixelFormat
 * describes size, bit depth, masks and keys; CPixelImage checks such a description, allocates a
 * zeroed block for it and keeps the descriptor together with the block's address. Blit and Fill
 * first reduce the request through ClipBlit and then address pixels through the stored format
 * without further range checks, so a picture must be created or loaded first. Resource loading
 * ends in the same Create as new pictures.
 */
#include "PixelImage.h"

#include <cstdlib>
#include <cstring>

#include "FrameRect.h"
#include "windows.h"

// --- formats ----------------------------------------------------------------------

void CPixelFormat::Reset() {
  std::memset(&m_Desc, 0, sizeof m_Desc);
  m_Desc.byKind = PIXELKIND_NONE;
  m_pPixels = nullptr;
}

void CPixelFormat::ApplyPreset(int kind, int bits, DWORD red, DWORD green, DWORD blue, DWORD alpha) {
  // The qualified call bypasses virtual dispatch: a plain Reset() would reach the derived preset,
  // which calls this method again without end.
  CPixelFormat::Reset();
  m_Desc.byKind = static_cast<BYTE>(kind);
  m_Desc.byBitCount = static_cast<BYTE>(bits);
  m_Desc.dwMask[0] = red;
  m_Desc.dwMask[1] = green;
  m_Desc.dwMask[2] = blue;
  m_Desc.dwMask[3] = alpha;
}

void CPixelFormat4444::Reset() { ApplyPreset(PIXELKIND_4444, 16, 0x0F00, 0x00F0, 0x000F, 0xF000); }
// Shares the kind of the 32-bit format but has 24 bits per pixel, which CPixelImage::Create
// refuses.
void CPixelFormat888::Reset() { ApplyPreset(PIXELKIND_8888, 24, 0xFF0000, 0xFF00, 0xFF, 0xFF000000); }
void CPixelFormat8888::Reset() { ApplyPreset(PIXELKIND_8888, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000); }

int CPixelFormat::SetSize(int width, int height) {
  long long bytes = static_cast<long long>(width) * m_Desc.byBitCount * height / 8;
  // The signs are tested on their own because two negative sides give a positive product.
  if (width < 0 || height < 0 || bytes > kMaxPixelBytes) width = height = 0, bytes = 0;
  m_Desc.lWidth = width;
  m_Desc.lHeight = height;
  m_Desc.dwByteSize = static_cast<DWORD>(bytes);
  return static_cast<int>(bytes);
}

// --- clipping -----------------------------------------------------------------------

int ClipBlit(CBlitClip& out, const CBlitBounds& bounds, const CIntPoint& destPos, const CIntPoint& destSize,
             const CIntPoint& srcPos, const CIntPoint& srcSize) {
  // Both rectangles exclude their right and bottom edges. For example, 100 pixels from source x 0
  // to destination x -10, with a source 50 wide and a destination 64 wide: the destination pass
  // leaves source 10..74 and destination 0..64, the source pass then leaves 10..50 and 0..40, so
  // 40 pixels remain. Cuts move both sides by equal amounts, without scaling.
  CIntRect src(srcPos.x, srcPos.y, srcPos.x + srcSize.x, srcPos.y + srcSize.y);
  CIntRect dst(destPos.x, destPos.y, destPos.x + destSize.x, destPos.y + destSize.y);
  const CIntRect& db = bounds.GetDestBounds();
  const CIntRect& sb = bounds.GetSrcBounds();
  int cut = 0;
  // Keep the destination inside its picture, moving the source along.
  if (dst.left < db.left) src.left += db.left - dst.left, dst.left = db.left, cut = 1;
  if (dst.top < db.top) src.top += db.top - dst.top, dst.top = db.top, cut = 1;
  if (dst.right > db.right) src.right -= dst.right - db.right, dst.right = db.right, cut = 1;
  if (dst.bottom > db.bottom) src.bottom -= dst.bottom - db.bottom, dst.bottom = db.bottom, cut = 1;
  // The same for the source inside its picture.
  if (src.left < sb.left) dst.left += sb.left - src.left, src.left = sb.left, cut = 1;
  if (src.top < sb.top) dst.top += sb.top - src.top, src.top = sb.top, cut = 1;
  if (src.right > sb.right) dst.right -= src.right - sb.right, src.right = sb.right, cut = 1;
  if (src.bottom > sb.bottom) dst.bottom -= src.bottom - sb.bottom, src.bottom = sb.bottom, cut = 1;
  // A request wholly outside ends with a zero or negative extent, so the test is for less than 1.
  if (src.Width() < 1 || src.Height() < 1 || dst.Width() < 1 || dst.Height() < 1) return 0;
  out.m_iCut = cut;
  out.m_Src = src;
  out.m_DestPos = dst.GetTopLeft();
  out.m_Size = dst.GetSize();
  return 1;
}

int ClipBlitRects(CBlitClip& out, const CBlitBounds& bounds, const CIntRect& dest, const CIntRect& source) {
  return ClipBlit(out, bounds, dest.GetTopLeft(), dest.GetSize(), source.GetTopLeft(), source.GetSize());
}

void CBlitBounds::SetImages(const CPixelImage& source, const CPixelImage& dest) {
  m_Src = source.GetRect();
  m_Dest = dest.GetRect();
}

// --- images ----------------------------------------------------------------------------

CPixelImage::CPixelImage() : m_pFrameTable(new CFrameRectTable) {}

CPixelImage::~CPixelImage() {
  FreePixels();
  delete m_pFrameTable;
}

// Leaves m_Format as it was; whether a picture exists is read from m_pPixels, as Blit and Fill do.
void CPixelImage::FreePixels() {
  if (m_bOwnsPixels) std::free(m_pPixels);
  m_pPixels = nullptr;
  m_bOwnsPixels = 0;
}

// The old picture is gone even when this fails. The stored byte size must equal the one recomputed
// here, so a changed bit count needs a new SetSize before the format is passed in.
int CPixelImage::AllocateBlock(const CPixelFormat& format) {
  FreePixels();
  const PIXEL_FORMAT_DESC& d = format.GetDescriptor();
  long long expected = static_cast<long long>(d.lWidth) * d.lHeight * d.byBitCount / 8;
  if (d.lWidth < 0 || d.lHeight < 0 || expected != static_cast<long long>(d.dwByteSize) || expected > kMaxPixelBytes)
    return 0;
  // At least one byte is requested, so an empty picture still has a block and null means only that
  // memory ran out.
  auto* block = static_cast<BYTE*>(std::calloc(1, static_cast<size_t>(expected > 0 ? expected : 1)));
  if (!block) return 0;
  m_pPixels = block;
  m_Format.SetDescriptor(d);
  // Rows are addressed through m_Format, so its pointer and m_pPixels must name the same block.
  m_Format.SetPixels(block);
  m_bOwnsPixels = 1;
  return 1;
}

int CPixelImage::Allocate32(const CPixelFormat& format) { return AllocateBlock(format); }
int CPixelImage::Allocate16(const CPixelFormat& format) { return AllocateBlock(format); }

// The same object may serve as out and format, since out is written only after the allocation. It
// receives the descriptor, not the pixel address, and stays unchanged on failure.
int CPixelImage::Create(CPixelFormat& out, const CPixelFormat& format) {
  int ok = 0;
  if (format.GetBitCount() == 16) ok = Allocate16(format);
  else if (format.GetBitCount() == 32) ok = Allocate32(format);
  if (ok) out.SetDescriptor(m_Format.GetDescriptor());
  return ok;
}

int CPixelImage::CreateSameFormat(CPixelImage& target, int width, int height) const {
  CPixelFormat format;
  format.SetDescriptor(m_Format.GetDescriptor());
  // SetSize returns 0 for an empty size as well as a refused one; a zero side is let through here
  // and makes an empty picture.
  if (!format.SetSize(width, height) && width && height) return 0;
  return target.Create(format, format);
}

const BYTE* CPixelImage::LoadRecord(const void* record, size_t size) {
  if (!record || size < sizeof(PIXEL_FORMAT_DESC)) return nullptr;
  PIXEL_FORMAT_DESC desc;
  // Copied out because the record may start at an address not aligned for the structure's DWORD
  // fields.
  std::memcpy(&desc, record, sizeof desc);
  int bits = desc.byKind == PIXELKIND_4444 ? 16 : desc.byKind == PIXELKIND_8888 ? 32 : 0;
  if (!bits || desc.byBitCount != bits || desc.lWidth < 0 || desc.lHeight < 0) return nullptr;
  long long bytes = static_cast<long long>(desc.lWidth) * desc.lHeight * bits / 8;
  // The first size test keeps the subtraction from wrapping. A 16-bit picture of 10 by 4 has 80
  // pixel bytes and so needs a record of at least 428.
  if (bytes != static_cast<long long>(desc.dwByteSize) || bytes > kMaxPixelBytes ||
      static_cast<unsigned long long>(bytes) > size - sizeof desc)
    return nullptr;
  // Everything, masks and keys included, comes from the stored descriptor.
  CPixelFormat format;
  format.SetDescriptor(desc);
  if (!Create(format, format)) return nullptr;
  const BYTE* pixels = static_cast<const BYTE*>(record) + sizeof desc;
  size_t rowBytes = static_cast<size_t>(desc.lWidth) * (bits / 8);
  for (int y = 0; y < desc.lHeight; ++y) std::memcpy(m_Format.GetRow(y), pixels + rowBytes * y, rowBytes);
  return pixels + bytes;
}

int CPixelImage::LoadPXBResource(int id, HMODULE module) {
  // The stored record follows a 12-byte tag, version and reserved field.
  constexpr size_t kHeader = 12;
  HRSRC res = FindResourceA(module, MAKEINTRESOURCE(id), "PXB");
  HGLOBAL data = res ? LoadResource(module, res) : nullptr;
  const BYTE* bytes = data ? static_cast<const BYTE*>(LockResource(data)) : nullptr;
  DWORD size = res ? SizeofResource(module, res) : 0;
  // The header test must precede the subtraction, which is unsigned. LoadRecord copies the pixels,
  // so the picture does not depend on the resource staying loaded.
  if (!bytes || size < kHeader) return 0;
  return LoadRecord(bytes + kHeader, size - kHeader) ? 1 : 0;
}

namespace {

template <class Pixel>
void CopyRow(Pixel* dst, const Pixel* src, int n, int flags, DWORD colorKey, DWORD alphaMask, int alphaShift,
             DWORD alphaRef) {
  // With mask 0xF000, shift 12 and reference 0, pixel 0x0F00 is skipped and 0x1F00 is copied.
  if (flags & BLIT_ALPHAKEY) {
    for (int i = 0; i < n; ++i)
      if (((static_cast<DWORD>(src[i]) & alphaMask) >> alphaShift) != alphaRef) dst[i] = src[i];
    return;
  }
  if (flags & BLIT_COLORKEY) {
    // 32-bit pictures compare their colour bytes with the whole key, so a key
    // with a top byte never matches.
    DWORD colorBits = sizeof(Pixel) == 4 ? 0x00FFFFFFu : 0xFFFFu;
    // 16-bit pixels are compared whole, alpha bits included, with the low half of the key.
    DWORD key = sizeof(Pixel) == 4 ? colorKey : (colorKey & 0xFFFF);
    for (int i = 0; i < n; ++i)
      if ((static_cast<DWORD>(src[i]) & colorBits) != key) dst[i] = src[i];
    return;
  }
  // memcpy requires that the two rows do not overlap.
  std::memcpy(dst, src, sizeof(Pixel) * static_cast<size_t>(n));
}

}  // namespace

int CPixelImage::Blit(int destX, int destY, CPixelImage& dest, int srcX, int srcY, int width, int height,
                      int flags) const {
  int bits = m_Format.GetBitCount();
  // Only the bit counts must agree; pixels are copied unconverted, even if the masks differ.
  if ((bits != 16 && bits != 32) || dest.m_Format.GetBitCount() != bits || !m_pPixels || !dest.m_pPixels) return 0;
  CBlitBounds bounds;
  bounds.SetImages(*this, dest);
  CBlitClip clip;
  CIntPoint size(width, height);
  if (!ClipBlit(clip, bounds, CIntPoint(destX, destY), size, CIntPoint(srcX, srcY), size)) return 0;
  DWORD alphaMask = m_Format.GetMask(3);
  // A zero mask would give -1, which is no valid shift. 32-bit pictures then fall back to the top
  // byte; 16-bit ones compare 0 with the reference.
  int alphaShift = alphaMask ? FindFirstBit(alphaMask, 0) : 0;
  DWORD alphaRef = m_Format.GetAlphaRef();
  const CIntPoint& d = clip.GetDestPos();
  CIntPoint s = clip.GetSourcePos();
  for (int r = 0; r < clip.GetSize().y; ++r) {
    if (bits == 32)
      CopyRow(reinterpret_cast<uint32_t*>(dest.m_Format.GetPixel(d.x, d.y + r)),
              reinterpret_cast<const uint32_t*>(m_Format.GetPixel(s.x, s.y + r)), clip.GetSize().x, flags,
              m_Format.GetColorKey(), alphaMask ? alphaMask : 0xFF000000u, alphaMask ? alphaShift : 24, alphaRef);
    else
      CopyRow(reinterpret_cast<uint16_t*>(dest.m_Format.GetPixel(d.x, d.y + r)),
              reinterpret_cast<const uint16_t*>(m_Format.GetPixel(s.x, s.y + r)), clip.GetSize().x, flags,
              m_Format.GetColorKey(), alphaMask, alphaShift, alphaRef);
  }
  return 1;
}

int CPixelImage::Fill(DWORD value, const CIntRect* rect) {
  int bits = m_Format.GetBitCount();
  if (!m_pPixels || (bits != 16 && bits != 32)) return 0;
  CIntRect area = rect ? *rect : GetRect();
  CBlitBounds bounds;
  // The picture is both source and destination, so clipping simply intersects the area with it:
  // columns 90 to 120 of a picture 100 wide become 90 to 100.
  bounds.SetImages(*this, *this);
  CBlitClip clip;
  if (!ClipBlitRects(clip, bounds, area, area)) return 0;
  const CIntPoint& p = clip.GetDestPos();
  const CIntPoint& n = clip.GetSize();
  for (int y = p.y; y < p.y + n.y; ++y) {
    if (bits == 32) {
      auto* row = reinterpret_cast<uint32_t*>(m_Format.GetPixel(p.x, y));
      for (int i = 0; i < n.x; ++i) row[i] = value;
    } else {
      auto* row = reinterpret_cast<uint16_t*>(m_Format.GetPixel(p.x, y));
      // The value is a raw pixel in the picture's own format; 16-bit pictures take its low half.
      for (int i = 0; i < n.x; ++i) row[i] = static_cast<uint16_t>(value);
    }
  }
  return 1;
}

// --- small helpers -------------------------------------------------------------------------

int CountBits(DWORD value, int firstBit, int endBit) {
  int n = 0;
  // Positions are clamped to 0..31, which keeps the shift defined. Value 0x0F00 from 8 to 10
  // counts bits 8 and 9 and gives 2.
  for (int b = firstBit < 0 ? 0 : firstBit; b < endBit && b < 32; ++b)
    if (value & (1u << b)) ++n;
  return n;
}

int FindFirstBit(DWORD value, int firstBit) {
  for (int b = firstBit < 0 ? 0 : firstBit; b < 32; ++b)
    if (value & (1u << b)) return b;
  return -1;
}

FLOAT2& SetFloatPoint(FLOAT2& out, float x, float y) {
  out.x = x;
  out.y = y;
  return out;
}

CIntPoint& FloatPointToIntPoint(CIntPoint& out, const FLOAT2& point) {
  // The cast drops the fraction towards zero, so 2.9 becomes 2 and -0.7 becomes 0; the value must
  // fit in 32 bits.
  out.x = static_cast<int32_t>(point.x);
  out.y = static_cast<int32_t>(point.y);
  return out;
}
