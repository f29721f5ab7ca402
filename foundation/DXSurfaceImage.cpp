// Pixel images and Direct3D surfaces: loading an image into a surface or a
// texture, and copying surface pixels back into an image.
#include <cstring>
#include <vector>

#include "DXDevice.h"
#include "DXSurface.h"
#include "DXTexture.h"
#include "PixelImage.h"

namespace {

CIntRect SurfaceRect(const CDXSurface& surface) {
  CIntPoint size;
  surface.GetDescription().GetSize(size);
  return CIntRect(0, 0, size.x, size.y);
}

RECT ToRect(const CIntRect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

// The clipped block of a 2- or 4-byte image in a block of its own, with the
// colour key's pixels marked for a colour-keyed load: every other pixel gets
// all bits outside the colour masks (its alpha) set; key-coloured pixels stay
// as they are in 16-bit images and become 0 in 32-bit ones.
std::vector<uint8_t> KeyedBlock(const CPixelImage& image, const CBlitClip& clip, int bytesPerPixel) {
  const CPixelFormat& format = image.Format();
  // The alpha bits are whatever the colour masks leave over: a colour mask of 0x0FFF gives 0xF000
  // in the low 16 bits, so a pixel 0x0123 that is not the key becomes 0xF123.
  const DWORD key = format.GetColorKey(), alpha = ~format.GetColorMask();
  const CIntPoint size = clip.GetSourceSize(), from = clip.GetSourcePos();
  std::vector<uint8_t> block(size_t(size.x) * size.y * bytesPerPixel);
  for (int y = 0; y < size.y; ++y) {
    const BYTE* source = format.GetPixel(from.x, from.y + y);
    uint8_t* target = block.data() + size_t(y) * size.x * bytesPerPixel;
    for (int x = 0; x < size.x; ++x) {
      if (bytesPerPixel == 2) {
        uint16_t p;
        std::memcpy(&p, source + 2 * x, 2);
        // Only the key's low 16 bits can match a 16-bit pixel; without the cast a key with higher
        // bits set would never be equal.
        if (p != uint16_t(key)) p = uint16_t(p | alpha);
        std::memcpy(target + 2 * x, &p, 2);
      } else {
        uint32_t p;
        std::memcpy(&p, source + 4 * x, 4);
        // With a colour mask of 0x00FFFFFF, 0x00112233 becomes 0xFF112233, while a pixel equal to
        // the key, top byte included, becomes 0.
        p = p == key ? 0 : (p | alpha);
        std::memcpy(target + 4 * x, &p, 4);
      }
    }
  }
  return block;
}

}  // namespace

void CBlitBounds::SetSurfaceAndImage(const CDXSurface& source, const CPixelImage& dest) {
  Set(SurfaceRect(source), dest.GetRect());
}

int CDXSurface::LoadFromImage(const CIntPoint& destPoint, CPixelImage& image, const CIntRect& srcRect,
                              int colourKeyMode, DWORD filter) {
  CBlitBounds bounds;
  bounds.Set(image.GetRect(), SurfaceRect(*this));
  CBlitClip clip;
  const CIntPoint size = srcRect.GetSize();
  // The same size is given for source and destination, so the load asks for no scaling. A 0 from
  // here leaves m_hrLast as it was, so the last result may still read as success.
  if (!ClipBlit(clip, bounds, destPoint, size, srcRect.GetTopLeft(), size)) return 0;
  const RECT dest = ToRect(clip.GetDestRect());
  const D3DFORMAT format = m_Desc.GetFormat();
  const CPixelFormat& pixels = image.Format();
  const int bytesPerPixel = pixels.GetBitCount() / 8;
  // This is the pitch of the image's whole row, not of the clipped part, because the source
  // rectangle below is in image coordinates: 100 pixels of 4 bytes give 400.
  const UINT imagePitch = UINT(bytesPerPixel * pixels.GetSize().x);
  // The image's pixels are taken to be in the surface's own format.
  if (colourKeyMode == 0 || bytesPerPixel == 1 || bytesPerPixel == 3) {
    if (colourKeyMode != 0) return SUCCEEDED(m_hrLast) ? 1 : 0;  // nothing to load
    const RECT source = ToRect(clip.GetSourceRect());
    // A key of 0 turns colour keying off in D3DX.
    const D3DCOLOR key = bytesPerPixel == 2 ? pixels.GetColorKey() : 0;
    return KeepResult(D3DXLoadSurfaceFromMemory(m_pSurface, nullptr, &dest, pixels.GetPixels(), format, imagePitch,
                                                nullptr, &source, filter, key));
  }
  const std::vector<uint8_t> block = KeyedBlock(image, clip, bytesPerPixel);
  // The block holds just the clipped pixels, so its rectangle starts at (0, 0) wherever the clip
  // lay in the image.
  const RECT whole{0, 0, clip.GetSourceSize().x, clip.GetSourceSize().y};
  return KeepResult(D3DXLoadSurfaceFromMemory(m_pSurface, nullptr, &dest, block.data(), format,
                                              UINT(bytesPerPixel * whole.right), nullptr, &whole, filter,
                                              pixels.GetColorKey()));
}

int CDXTexture::CreateFromImage(CDXDevice& device, CPixelImage& image, const CIntPoint& size, int colourKey,
                                DWORD /*reserved*/, int upload) {
  const CPixelFormat& pixels = image.Format();
  D3DFORMAT format = D3DFMT_UNKNOWN;  // which the device refuses
  switch (pixels.GetBitCount()) {
    case 8: format = D3DFMT_P8; break;
    case 16: {
      const bool is4444 = pixels.GetMask(0) == 0x0F00 && pixels.GetMask(1) == 0x00F0 && pixels.GetMask(2) == 0x000F &&
                          pixels.GetMask(3) == 0xF000;
      format = is4444 ? D3DFMT_A4R4G4B4 : D3DFMT_A1R5G5B5;
      break;
    }
    case 32: format = D3DFMT_A8R8G8B8; break;
    default: break;
  }
  // Levels 0: the device builds the whole chain; only level 0 gets the image.
  if (!Create(device, size, format, D3DPOOL_MANAGED, 0, 0)) return 0;
  // This local wrapper owns the reference GetSurfaceLevel obtains and gives it back on leaving the
  // function; the texture keeps its level.
  CDXSurface level;
  if (!GetSurfaceLevel(0, level)) return 0;
  if (upload == 1 &&
      !level.LoadFromImage(CIntPoint(0, 0), image, image.GetRect(), colourKey == 1 ? 1 : 0, D3DX_FILTER_NONE)) {
    m_hrLast = level.GetLastResult();
    return 0;  // the texture stays created
  }
  return 1;
}

int SetupImageForSurface(CPixelImage& image, CDXSurface& surface, const CIntPoint& size) {
  return image.CreateForSurface(surface, size);
}

int CopySurfaceToImage(CPixelImage& image, CDXSurface& surface, const CIntRect& source, const CIntRect& dest) {
  return image.CopyFromSurface(surface, source, dest);
}

// Describes the surface's layout in a pixel format and lets Create build the image from it. A size
// of (-1, -1) takes the surface's own; formats the switch does not list, A1R5G5B5 among them,
// return 0.
int CPixelImage::CreateForSurface(CDXSurface& surface, const CIntPoint& size) {
  CDXSurfaceDesc desc;
  if (!surface.GetDesc(desc)) return 0;
  CIntPoint imageSize = size;
  if (size.x == -1 && size.y == -1) desc.GetSize(imageSize);
  CPixelFormat888 format888;
  CPixelFormat8888 format8888;
  CPixelFormat4444 format4444;
  // The candidates live outside the switch so that this pointer is still valid when Create reads
  // through it.
  CPixelFormat* format;
  switch (desc.GetFormat()) {
    case D3DFMT_R8G8B8:
      format = &format888;
      format->SetMask(3, 0);
      break;
    case D3DFMT_A8R8G8B8: format = &format8888; break;
    case D3DFMT_X8R8G8B8:
      format = &format8888;
      format->SetMask(3, 0);
      break;
    case D3DFMT_R5G6B5:
      // The 16-bit format object is reused with its masks replaced: 5 bits of red, 6 of green, 5
      // of blue and no alpha.
      format = &format4444;
      format->SetMask(0, 0xF800), format->SetMask(1, 0x07E0), format->SetMask(2, 0x001F), format->SetMask(3, 0);
      break;
    case D3DFMT_A4R4G4B4: format = &format4444; break;
    default: return 0;
  }
  format->SetSize(imageSize.x, imageSize.y);
  return Create(*format, *format);
}

// Only the top left corner of dest sets the target: the size comes from source, so nothing is
// stretched. All eight coordinates at -1 mean a copy from (0, 0) to (0, 0) of the image's size,
// clipped to both.
int CPixelImage::CopyFromSurface(CDXSurface& surface, const CIntRect& source, const CIntRect& dest) {
  const bool whole = source.left == -1 && source.top == -1 && source.right == -1 && source.bottom == -1 &&
                     dest.left == -1 && dest.top == -1 && dest.right == -1 && dest.bottom == -1;
  const CIntPoint size = whole ? GetSize() : source.GetSize();
  const CIntPoint from = whole ? CIntPoint(0, 0) : source.GetTopLeft();
  const CIntPoint to = whole ? CIntPoint(0, 0) : dest.GetTopLeft();
  const int bits = Format().GetBitCount();
  if (surface.GetDescription().GetBitsPerPixel() != bits) return 0;  // no conversion
  CDXLockedRect locked;
  // The whole surface is locked, so GetRowPtr takes surface coordinates directly; the flag keeps a
  // lock that only reads from marking the surface dirty.
  if (!surface.Lock(locked, nullptr, D3DLOCK_NO_DIRTY_UPDATE, 0)) return 0;
  CBlitBounds bounds;
  bounds.SetSurfaceAndImage(surface, *this);
  CBlitClip clip;
  if (!ClipBlit(clip, bounds, to, size, from, size)) {
    surface.Unlock();  // the lock is let go on this path too
    return 0;
  }
  const int bytes = bits / 8;
  const CIntPoint copy = clip.GetSize(), src = clip.GetSourcePos(), dst = clip.GetDestPos();
  // Rows are copied one by one because the surface's pitch may exceed its pixel bytes. With src
  // (10, 20) at 16 bits, the first copy starts 20 bytes into surface row 20.
  for (int y = 0; y < copy.y; ++y)
    std::memcpy(Format().GetPixel(dst.x, dst.y + y), locked.GetRowPtr(src.y + y) + src.x * bytes,
                size_t(copy.x) * bytes);
  surface.Unlock();
  return 1;
}
