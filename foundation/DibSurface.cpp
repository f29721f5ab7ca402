/*
 * Keeps pictures in GDI bitmaps whose pixels the program can also reach directly. Each source
 * first fills a CDIBHeader; Create then drops the old bitmap, branches on the bit count and ends
 * in CreateSection, which makes the bitmap and records its address, stride and size in m_Header.
 * GetRow, the clipping rectangles and the pixel loops all depend on that header, so it has to
 * change together with the bitmap. Drawing goes through a memory DC instead. The CPixelImage
 * methods at the end build pixel images from DIBs.
 */
#include "DibSurface.h"

#include <cstring>

#include "PixelImage.h"

// --- headers ----------------------------------------------------------------------------

void CDIBHeader::Reset() {
  std::memset(&m_Info, 0, sizeof m_Info);
  m_Info.biSize = sizeof(BITMAPINFOHEADER);
  m_Info.biPlanes = 1;
  m_pBits = nullptr;
  m_lStride = 0;
  m_dwRedMask = m_dwGreenMask = m_dwBlueMask = 0;
  std::memset(m_Colors, 0, sizeof m_Colors);
}

// Entries outside 0..255 are skipped and their places in `out` stay as they were: first -2 with
// count 5 fills out[2] to out[4] from entries 0 to 2.
void CDIBHeader::GetColors(int first, RGBQUAD* out, int count) const {
  for (int i = 0; i < count && first + i < 256; ++i)
    if (first + i >= 0) out[i] = m_Colors[first + i];
}

void CDIBHeader::SetColors(int first, int count, const RGBQUAD* in) {
  for (int i = 0; i < count && first + i < 256; ++i)
    if (first + i >= 0) m_Colors[first + i] = in[i];
}

void CDIBHeader::BuildBitmapInfo256(BYTE* out) const {
  std::memcpy(out, &m_Info, sizeof m_Info);
  std::memcpy(out + sizeof m_Info, m_Colors, sizeof m_Colors);
}

void CDIBHeader::BuildBitmapInfoMasks(BYTE* out) const {
  DWORD masks[3] = {m_dwRedMask, m_dwGreenMask, m_dwBlueMask};
  std::memcpy(out, &m_Info, sizeof m_Info);
  std::memcpy(out + sizeof m_Info, masks, sizeof masks);
}

void CDIBHeader::CopyHeaderFrom(const CDIBHeader& other) {
  m_Info = other.m_Info;
  std::memcpy(m_Colors, other.m_Colors, sizeof m_Colors);
  m_dwRedMask = other.m_dwRedMask;
  m_dwGreenMask = other.m_dwGreenMask;
  m_dwBlueMask = other.m_dwBlueMask;
}

// --- surfaces ------------------------------------------------------------------------------

void CDIBSurface::Destroy() {
  // An owned bitmap goes through Release; a borrowed one is only forgotten, because someone else
  // owns it.
  if (m_bOwnsBitmap) CGdiHandle::Release();
  else m_hObject = NULL;
  m_Header.Reset();
  m_bCreated = 0;
}

void CDIBSurface::Attach(HBITMAP bitmap, int owned) {
  // Has to run before m_bOwnsBitmap changes, because it disposes of the old bitmap by the old
  // flag. It also resets m_Header, so an attached bitmap has size 0 and no bits until the header
  // is filled in.
  Destroy();
  m_bCreated = 1;
  m_bOwnsBitmap = owned;
  CGdiHandle::Attach(bitmap, owned);
}

int CDIBSurface::CreateSection(CDIBHeader& h, const CDIBHeader& request) {
  // This replaces the whole preset, bit count included, so the request alone decides the depth
  // used below.
  h.CopyHeaderFrom(request);
  int width = request.m_Info.biWidth, height = request.m_Info.biHeight;
  int bits = h.m_Info.biBitCount;
  int stride = DIBStride(width, bits);
  // Multiplied in 64 bits so that the limit test sees the true size: 20000 x 20000 at 32 bits has
  // a stride of 80000 and needs 1600000000 bytes, above the 268435456 allowed. The height must
  // come in positive.
  long long bytes = static_cast<long long>(stride) * height;
  if (width <= 0 || height <= 0 || !stride || bytes > kMaxDibBytes) {
    Destroy();
    return 0;
  }
  // Rows top first.
  h.m_Info.biHeight = -height;
  h.m_Info.biPlanes = 1;
  h.m_Info.biSizeImage = static_cast<DWORD>(bytes);
  h.SetRedMask(request.m_dwRedMask, 1);
  h.SetGreenMask(request.m_dwGreenMask, 1);
  h.SetBlueMask(request.m_dwBlueMask, 1);
  BYTE info[sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD)];
  UINT usage;
  if (bits == 8) {
    h.BuildBitmapInfo256(info);
    usage = DIB_RGB_COLORS;
  } else {
    h.BuildBitmapInfoMasks(info);
    usage = DIB_PAL_COLORS;
  }
  void* pixels = nullptr;
  HBITMAP bitmap;
  {
    CGdiDesktopDC desktop;
    bitmap = ::CreateDIBSection(desktop.GetHDC(), reinterpret_cast<BITMAPINFO*>(info), usage, &pixels, NULL, 0);
  }
  if (!bitmap) {
    Destroy();
    return 0;
  }
  Attach(bitmap, 1);
  // Only after Attach, whose Destroy wipes m_Header. The height becomes positive again because
  // GetSize, GetRect and the clipping use it, while GDI needed the negative one for rows top
  // first.
  m_Header = h;
  m_Header.m_Info.biHeight = height;
  m_Header.m_pBits = static_cast<BYTE*>(pixels);
  m_Header.m_lStride = stride;
  if (bits == 8) {
    CLogPalette log;
    log.SetEntries(0, 256, request.m_Colors);
    CGdiPalette palette;
    if (palette.Create(log)) SetColorTable(palette, 0, 256);
  }
  return 1;
}

int CDIBSurface::Create8(const CDIBHeader& request) {
  CDIBHeader8 h;
  return CreateSection(h, request);
}
int CDIBSurface::Create16(const CDIBHeader& request) {
  CDIBHeader16 h;
  return CreateSection(h, request);
}
int CDIBSurface::Create24(const CDIBHeader& request) {
  CDIBHeader24 h;
  return CreateSection(h, request);
}
int CDIBSurface::Create32(const CDIBHeader& request) {
  CDIBHeader32 h;
  return CreateSection(h, request);
}

// `request` must not be this surface's own header: Destroy clears it before the bit count is read.
// After an unsupported depth or a failed creation the surface is empty, with the old bitmap gone.
int CDIBSurface::Create(const CDIBHeader& request) {
  Destroy();
  int result = 0;
  switch (request.m_Info.biBitCount) {
    case 8: result = Create8(request); break;
    case 16: result = Create16(request); break;
    case 24: result = Create24(request); break;
    case 32: result = Create32(request); break;
    default: return 0;
  }
  m_bCreated = result;
  return result;
}

int CDIBSurface::CreatePalette(CGdiPalette& out, int first, int count) const {
  if (GetBitCount() != 8) return 0;
  if (count == -1) count = 256;
  CLogPalette log;
  RGBQUAD colors[256];
  int n = 0;
  // Table entry `first` becomes palette entry 0, and the run stops at the table's end: first 250
  // with count 20 gives 6 entries.
  for (; n < count && first + n < 256; ++n) colors[n] = m_Header.m_Colors[first + n];
  log.SetEntries(0, n, colors);
  return out.Create(log);
}

int CDIBSurface::SetColorTable(const CGdiPalette& palette, int first, int count) {
  if (GetBitCount() != 8) return 0;
  if (count == -1) count = 256;
  RGBQUAD colors[256] = {};
  int n = palette.GetEntries(first, count, colors);
  CGdiMemoryDC dc(*this);
  ::SetDIBColorTable(dc.GetHDC(), static_cast<UINT>(first), static_cast<UINT>(n), colors);
  m_Header.SetColors(0, n, colors);
  return 1;
}

int CDIBSurface::CreateFromDib(const CDibImage& dib) {
  CDIBHeader h;
  int bits = dib.GetBitCount();
  h.SetBitCount(bits);
  h.SetClrUsed(bits == 8 ? 256 : 0);
  CIntPoint size = dib.GetSize();
  h.SetSize(size.x, size.y);
  h.m_Info.biSizeImage = static_cast<DWORD>(static_cast<long long>(DIBStride(size.x, bits)) * size.y);
  if (bits == 8) {
    DWORD palette[256];
    dib.GetPalette(0, 256, palette);
    std::memcpy(h.m_Colors, palette, sizeof palette);
  }
  if (!Create(h)) return 0;
  // Image rows have no padding but surface rows do, so each row is copied alone: 3 pixels at 24
  // bits are 9 bytes in a stride of 12.
  size_t rowBytes = static_cast<size_t>(size.x) * (bits / 8);
  for (int y = 0; y < size.y; ++y) std::memcpy(GetRow(y), dib.GetRow(y), rowBytes);
  return 1;
}

int CDIBSurface::LoadResource(int id, HMODULE module) {
  CBMPLoader loader;
  if (!loader.LoadResource(MAKEINTRESOURCE(id), module)) return 0;
  return CreateFromDib(loader);
}

// Depths other than 16 and 32 never reach Create, so the surface keeps what it had. The result
// speaks for creation only; that of the copy is not passed on.
int CDIBSurface::CreateFromImage(const CPixelImage& image, const CIntPoint& size, int copy) {
  const CPixelFormat& f = image.Format();
  CIntPoint s = size.x == -1 && size.y == -1 ? image.GetSize() : size;
  int result = 0;
  if (f.GetBitCount() == 16) {
    CDIBHeader16 h;
    h.SetRedMask(f.GetMask(0), 0);
    h.SetGreenMask(f.GetMask(1), 0);
    h.SetBlueMask(f.GetMask(2), 0);
    h.SetSize(s.x, s.y);
    result = Create(h);
  } else if (f.GetBitCount() == 32) {
    CDIBHeader32 h;
    h.SetSize(s.x, s.y);
    result = Create(h);
  }
  if (result && copy) CopyFromImage(CIntPoint(0, 0), image, CIntPoint(0, 0), s);
  return result;
}

int CDIBSurface::CopyFromImage(const CIntPoint& destPos, const CPixelImage& image, const CIntPoint& srcPos,
                               const CIntPoint& size) {
  const CPixelFormat& f = image.Format();
  int bits = f.GetBitCount();
  // Pixels are copied without conversion, so both sides must have the same depth, and a 32-bit
  // image must be of the 8888 kind.
  if (!m_Header.m_pBits || !image.GetPixels() || bits != GetBitCount() || (bits != 16 && bits != 32) ||
      (bits == 32 && f.GetKind() != PIXELKIND_8888))
    return 0;
  CBlitBounds bounds;
  bounds.SetImageAndDIB(image, *this);
  CBlitClip clip;
  if (!ClipBlit(clip, bounds, destPos, size, srcPos, size)) return 0;
  const CIntPoint& d = clip.GetDestPos();
  CIntPoint s = clip.GetSourcePos();
  for (int r = 0; r < clip.GetSize().y; ++r) {
    const BYTE* in = f.GetPixel(s.x, s.y + r);
    BYTE* out = GetRow(d.y + r) + d.x * (bits / 8);
    for (int x = 0; x < clip.GetSize().x; ++x) {
      // The alpha bits do not reach the screen picture.
      if (bits == 32) {
        // Going through a local with memcpy needs no alignment of either row. 0xFF336699 arrives
        // as 0x00336699.
        uint32_t v;
        std::memcpy(&v, in + x * 4, 4);
        v &= 0x00FFFFFFu;
        std::memcpy(out + x * 4, &v, 4);
      } else {
        uint16_t v;
        std::memcpy(&v, in + x * 2, 2);
        v = static_cast<uint16_t>(v & ~f.GetMask(3));
        std::memcpy(out + x * 2, &v, 2);
      }
    }
  }
  return 1;
}

int CDIBSurface::StretchDraw(const CIntPoint& destPos, const CIntPoint& destSize, CGdiDC& target,
                             const CIntPoint& srcPos, const CIntPoint& srcSize, DWORD rop, int palette) {
  CGdiMemoryDC source(*this);
  CGdiDCState sourceState, targetState;
  // Both states are saved before a palette is selected, and restored before `pal` is destroyed at
  // the end of the method.
  source.SaveState(sourceState);
  target.SaveState(targetState);
  CGdiPalette pal;
  if (palette == 1 && CreatePalette(pal, 0, -1)) {
    target.SelectPalette(pal, TRUE);
    target.RealizePalette();
  }
  int result = target.StretchBlt(destPos.x, destPos.y, destSize.x, destSize.y, source, srcPos.x, srcPos.y,
                                 srcSize.x, srcSize.y, rop);
  source.RestoreState(sourceState);
  target.RestoreState(targetState);
  return result;
}

int CDIBSurface::StretchDrawToSurface(const CIntPoint& destPos, const CIntPoint& destSize, CDIBSurface& target,
                                      const CIntPoint& srcPos, const CIntPoint& srcSize, DWORD rop) {
  CGdiMemoryDC targetDC(target);
  return StretchDraw(destPos, destSize, targetDC, srcPos, srcSize, rop, 0);
}

int CDIBSurface::DrawFlipVertical(const CIntRect& dest, CGdiDC& target, const CIntRect& source) {
  CGdiMemoryDC dc(*this);
  // A negative height makes StretchBlt mirror the picture, starting from the bottom row: top 10
  // and height 50 give y 59 and height -50, so with equal heights the first source row lands on 59
  // and the last on 10.
  return target.StretchBlt(dest.left, dest.top + dest.Height() - 1, dest.Width(), -dest.Height(), dc, source.left,
                           source.top, source.Width(), source.Height(), SRCCOPY);
}

// --- pixel images from DIBs --------------------------------------------------------------

void CBlitBounds::SetImageAndDIB(const CPixelImage& source, const CDIBSurface& dest) {
  m_Src = source.GetRect();
  m_Dest = dest.GetRect();
}

int CPixelImage::CreateFromDibImage(const CDibImage& dib, int convert) {
  CPixelFormat8888 format;
  CIntPoint size = dib.GetSize();
  format.SetSize(size.x, size.y);
  if (!Create(format, format)) return 0;
  if (convert != 1) return 0;
  int bits = dib.GetBitCount();
  if (bits != 8 && bits != 24) return 1;  // 16- and 32-bit DIBs leave the picture 0
  DWORD palette[256];
  dib.GetPalette(0, 256, palette);
  for (int y = 0; y < size.y; ++y) {
    const BYTE* in = dib.GetRow(y);
    BYTE* out = m_Format.GetRow(y);
    for (int x = 0; x < size.x; ++x) {
      // A palette entry starts with blue, green, red just as a 24-bit pixel does, so one pointer
      // serves both depths. Index bytes beyond the image's palette find zero entries and come out
      // opaque black.
      const BYTE* bgr = bits == 8 ? reinterpret_cast<const BYTE*>(&palette[in[x]]) : in + x * 3;
      out[x * 4] = bgr[0];
      out[x * 4 + 1] = bgr[1];
      out[x * 4 + 2] = bgr[2];
      out[x * 4 + 3] = 255;
    }
  }
  return 1;
}

// Only allocates an image of the right size; the pixels come from a separate CopyFromDIB call.
int CPixelImage::CreateFromDIB(const CDIBSurface& surface, const CIntPoint& size) {
  if (surface.GetBitCount() != 32) return 0;
  CIntPoint s = size.x == -1 && size.y == -1 ? surface.GetSize() : size;
  CPixelFormat8888 format;
  format.SetSize(s.x, s.y);
  return Create(format, format);
}

int CPixelImage::CopyFromDIB(const CIntPoint& destPos, const CDIBSurface& surface, const CIntPoint& srcPos,
                             const CIntPoint& size) {
  if (surface.GetBitCount() != 32 || m_Format.GetBitCount() != 32 || !m_pPixels || !surface.Header().m_pBits)
    return 0;
  CBlitBounds bounds;
  bounds.Set(surface.GetRect(), GetRect());
  CBlitClip clip;
  if (!ClipBlit(clip, bounds, destPos, size, srcPos, size)) return 0;
  const CIntPoint& d = clip.GetDestPos();
  CIntPoint s = clip.GetSourcePos();
  int h = clip.GetSize().y;
  for (int r = 0; r < h; ++r) {
    // The block lands upside down.
    const BYTE* in = surface.GetRow(s.y + r) + s.x * 4;
    // The flip is inside the clipped block: with d.y 10 and h 3, source rows 0, 1, 2 land on 12,
    // 11, 10.
    BYTE* out = m_Format.GetPixel(d.x, d.y + h - 1 - r);
    for (int x = 0; x < clip.GetSize().x; ++x) {
      uint32_t v;
      std::memcpy(&v, in + x * 4, 4);
      v &= 0x00FFFFFFu;
      std::memcpy(out + x * 4, &v, 4);
    }
  }
  return 1;
}
