// D3DX image loading: files decoded with Qt's image readers, memory blocks
// in any offered Direct3D format, converted through 0xAARRGGBB pixels into
// the destination surface's format.
#include <QFile>
#include <QImage>
#include <QImageReader>

#include <cstring>
#include <vector>

#include "d3d8_format.h"
#include "d3d8_impl.h"
#include "d3dx8tex.h"
#include "files_path.h"

namespace {

using vesk::d3d::DecodeRow;
using vesk::d3d::EncodeRow;
using vesk::d3d::FindFormat;

// A block of 0xAARRGGBB pixels, rows top-down.
struct ArgbImage {
  // Pixels are packed with no padding between rows, so pixels must hold width * height entries
  // before row() is used, and y is not checked.
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  uint32_t* row(int y) { return pixels.data() + size_t(y) * width; }
};

// The right and bottom edges are exclusive, and empty or inverted rectangles fail too. In a 64x64
// surface {0,0,64,64} passes, while {10,10,10,20} fails because it has no width.
bool InsideOf(const RECT& r, int width, int height) {
  return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && r.right <= width && r.bottom <= height;
}

// An empty string stands for a path that could not be mapped; ReadImageFile turns it into
// D3DXERR_INVALIDDATA.
QString NativePath(LPCSTR file) {
  const auto native = vesk::files::ToNativePath(file);
  return native ? QString::fromStdString(*native) : QString();
}

// What D3DX reports of the original file: its pixel format as Direct3D
// names it, read from the BMP header where Qt widens the pixels.
D3DFORMAT FormatOfFile(const QString& path, const QByteArray& kind, const QImage& image) {
  if (kind == "bmp") {
    QFile file(path);
    unsigned char header[30] = {};
    if (file.open(QIODevice::ReadOnly) && file.read(reinterpret_cast<char*>(header), 30) == 30) {
      // The bit count sits 28 bytes into a BMP, low byte first: bytes 0x18 0x00 give 24. If the
      // header cannot be read in full, the decoded image's own format decides below.
      switch (header[28] | (header[29] << 8)) {
        case 32: return D3DFMT_X8R8G8B8;
        case 24: return D3DFMT_R8G8B8;
        case 16: return D3DFMT_X1R5G5B5;
        default: return D3DFMT_P8;
      }
    }
  }
  // Answered before the switch, so the result does not depend on which QImage format the JPEG
  // decoder chose.
  if (kind == "jpeg" || kind == "jpg") return D3DFMT_X8R8G8B8;
  switch (image.format()) {
    case QImage::Format_Indexed8:
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB: return D3DFMT_P8;
    case QImage::Format_RGB16: return D3DFMT_R5G6B5;
    case QImage::Format_RGB555: return D3DFMT_X1R5G5B5;
    case QImage::Format_RGB888: return D3DFMT_R8G8B8;
    default: return image.hasAlphaChannel() ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
  }
}

// Kinds that are not listed, including an empty one, are reported as BMP.
D3DXIMAGE_FILEFORMAT FileFormatOf(const QByteArray& kind) {
  if (kind == "jpeg" || kind == "jpg") return D3DXIFF_JPG;
  if (kind == "png") return D3DXIFF_PNG;
  if (kind == "tga") return D3DXIFF_TGA;
  if (kind == "dds") return D3DXIFF_DDS;
  if (kind == "ppm" || kind == "pgm" || kind == "pbm") return D3DXIFF_PPM;
  return D3DXIFF_BMP;
}

// Both outputs are optional, but the file is decoded in full either way, because the reported size
// and format come from the decoded image.
HRESULT ReadImageFile(LPCSTR file, ArgbImage* out, D3DXIMAGE_INFO* info) {
  if (!file) return D3DERR_INVALIDCALL;
  const QString path = NativePath(file);
  if (path.isEmpty()) return D3DXERR_INVALIDDATA;
  QImageReader reader(path);
  const QByteArray kind = reader.format();
  QImage image = reader.read();
  if (image.isNull()) return D3DXERR_INVALIDDATA;
  // This must come before the conversion below: afterwards image.format() would be ARGB32 for each
  // file and FormatOfFile could no longer tell them apart.
  if (info) {
    *info = D3DXIMAGE_INFO{UINT(image.width()), UINT(image.height()), 1, 1, FormatOfFile(path, kind, image),
                           D3DRTYPE_TEXTURE, FileFormatOf(kind)};
  }
  if (out) {
    // Format_ARGB32 stores each pixel as a 32-bit 0xAARRGGBB value, which is the layout of
    // ArgbImage, so rows can be copied whole. Sources without alpha become opaque.
    image = image.convertToFormat(QImage::Format_ARGB32);
    out->width = image.width(), out->height = image.height();
    out->pixels.resize(size_t(out->width) * out->height);
    for (int y = 0; y < out->height; ++y)
      std::memcpy(out->row(y), image.constScanLine(y), size_t(out->width) * 4);
  }
  return D3D_OK;
}

// The source rectangle scaled to the destination size by the filter.
ArgbImage Resample(ArgbImage& source, const RECT& from, int width, int height, DWORD filter) {
  // The caller must have checked that from lies inside source; StoreArgb does so with InsideOf.
  const int sw = from.right - from.left, sh = from.bottom - from.top;
  ArgbImage out;
  out.width = width, out.height = height;
  out.pixels.assign(size_t(width) * height, 0);
  // Only the low byte selects the filter; flag bits above it have no effect here. Kinds other than
  // NONE and POINT, the triangle default included, share the smooth scaling at the end.
  const DWORD kind = filter == D3DX_DEFAULT ? DWORD(D3DX_FILTER_TRIANGLE) : (filter & 0xFF);
  // Equal sizes are a plain copy whatever the filter, which keeps the pixels exact.
  if (sw == width && sh == height) {
    for (int y = 0; y < height; ++y) std::memcpy(out.row(y), source.row(from.top + y) + from.left, size_t(width) * 4);
  } else if (kind == D3DX_FILTER_NONE) {
    // No scaling: what the source does not cover stays transparent black.
    for (int y = 0; y < std::min(sh, height); ++y)
      std::memcpy(out.row(y), source.row(from.top + y) + from.left, size_t(std::min(sw, width)) * 4);
  } else if (kind == D3DX_FILTER_POINT) {
    // Samples are taken at pixel centres. Shrinking 4 columns to 2 reads columns int(0.5 * 4 / 2)
    // = 1 and int(1.5 * 4 / 2) = 3; the half also keeps the index below the source size.
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        out.row(y)[x] = source.row(from.top + int((y + 0.5) * sh / height))[from.left + int((x + 0.5) * sw / width)];
  } else {
    // This QImage borrows the source pixels without copying them. Its line length is that of the
    // whole source row, not of the rectangle, so each step down lands in the same column.
    QImage area(reinterpret_cast<const uchar*>(source.row(from.top) + from.left), sw, sh, source.width * 4,
                QImage::Format_ARGB32);
    // Scaling premultiplied pixels weights colour by alpha. An even mix of opaque red and
    // transparent black comes back as half-transparent full red; with straight alpha it would turn
    // dark red and leave a fringe around keyed-out areas.
    QImage scaled = area.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                        .scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                        .convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) std::memcpy(out.row(y), scaled.constScanLine(y), size_t(width) * 4);
  }
  return out;
}

// Callers count rows from locked->pBits as the top-left pixel of rect, and must end a successful
// lock with UnlockRect.
HRESULT LockSurface(IDirect3DSurface8* surface, const RECT& rect, D3DLOCKED_RECT* locked) {
  // The loaders write into render targets the program could not lock.
  if (auto* own = dynamic_cast<vesk::d3d::Surface*>(surface)) return own->LockInternal(locked, &rect, 0);
  return surface->LockRect(locked, &rect, 0);
}

// A null destRect selects the whole surface. On success desc and area are both filled and area is
// not empty.
HRESULT DestinationOf(IDirect3DSurface8* dest, const RECT* destRect, D3DSURFACE_DESC* desc, RECT* area) {
  if (!dest || FAILED(dest->GetDesc(desc))) return D3DERR_INVALIDCALL;
  *area = destRect ? *destRect : RECT{0, 0, LONG(desc->Width), LONG(desc->Height)};
  return InsideOf(*area, int(desc->Width), int(desc->Height)) ? D3D_OK : D3DERR_INVALIDCALL;
}

// Each check and the scaling run before the surface is locked, so a call refused by them leaves
// the destination as it was. The source image is changed in place by the colour key.
HRESULT StoreArgb(IDirect3DSurface8* dest, const RECT* destRect, ArgbImage& source, const RECT* srcRect,
                  DWORD filter, D3DCOLOR colorKey) {
  D3DSURFACE_DESC desc;
  RECT to;
  if (HRESULT hr = DestinationOf(dest, destRect, &desc, &to); FAILED(hr)) return hr;
  const RECT from = srcRect ? *srcRect : RECT{0, 0, source.width, source.height};
  if (!InsideOf(from, source.width, source.height)) return D3DERR_INVALIDCALL;
  // Converted pixels cannot be turned into palette indices here, so a P8 destination is refused;
  // it can only be filled by the direct copy in D3DXLoadSurfaceFromMemory.
  if (desc.Format == D3DFMT_P8 || !FindFormat(desc.Format)) return D3DERR_INVALIDCALL;
  // Zero switches keying off. The comparison includes alpha, so opaque black must be given as
  // 0xFF000000. Keying comes before scaling, since blended edge pixels would no longer equal the
  // key.
  if (colorKey != 0)
    for (uint32_t& p : source.pixels)
      if (p == colorKey) p = 0;
  ArgbImage scaled = Resample(source, from, to.right - to.left, to.bottom - to.top, filter);
  D3DLOCKED_RECT locked;
  if (HRESULT hr = LockSurface(dest, to, &locked); FAILED(hr)) return hr;
  // Rows are placed by Pitch, which may be larger than the bytes of one row.
  for (int y = 0; y < scaled.height; ++y)
    EncodeRow(desc.Format, scaled.row(y), UINT(scaled.width), static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch);
  return dest->UnlockRect();
}

}  // namespace

HRESULT D3DXGetImageInfoFromFileA(LPCSTR srcFile, D3DXIMAGE_INFO* srcInfo) {
  if (!srcInfo) return D3DERR_INVALIDCALL;
  return ReadImageFile(srcFile, nullptr, srcInfo);
}

// The palette argument is ignored. srcInfo is filled as soon as the file is read, so it can be
// valid even when storing the pixels then fails.
HRESULT D3DXLoadSurfaceFromFileA(LPDIRECT3DSURFACE8 destSurface, const struct tagPALETTEENTRY*, const RECT* destRect,
                                 LPCSTR srcFile, const RECT* srcRect, DWORD filter, D3DCOLOR colorKey,
                                 D3DXIMAGE_INFO* srcInfo) {
  if (!destSurface) return D3DERR_INVALIDCALL;
  ArgbImage image;
  if (HRESULT hr = ReadImageFile(srcFile, &image, srcInfo); FAILED(hr)) return hr;
  return StoreArgb(destSurface, destRect, image, srcRect, filter, colorKey);
}

// srcRect is required, because nothing else tells the size of the memory block.
HRESULT D3DXLoadSurfaceFromMemory(LPDIRECT3DSURFACE8 destSurface, const struct tagPALETTEENTRY*, const RECT* destRect,
                                  LPCVOID srcMemory, D3DFORMAT srcFormat, UINT srcPitch,
                                  const struct tagPALETTEENTRY* srcPalette, const RECT* srcRect, DWORD filter,
                                  D3DCOLOR colorKey) {
  if (!destSurface || !srcMemory || !srcRect || !FindFormat(srcFormat)) return D3DERR_INVALIDCALL;
  D3DSURFACE_DESC desc;
  RECT to;
  if (HRESULT hr = DestinationOf(destSurface, destRect, &desc, &to); FAILED(hr)) return hr;
  const int width = srcRect->right - srcRect->left, height = srcRect->bottom - srcRect->top;
  // Only the lower edges can be checked: the caller must provide memory that reaches the last row
  // and column of srcRect at the given srcPitch.
  if (srcRect->left < 0 || srcRect->top < 0 || width <= 0 || height <= 0) return D3DERR_INVALIDCALL;
  const unsigned bpp = FindFormat(srcFormat)->bytesPerPixel;
  const uint8_t* base = static_cast<const uint8_t*>(srcMemory);
  const bool sameSize = width == to.right - to.left && height == to.bottom - to.top;
  if (srcFormat == desc.Format && sameSize && colorKey == 0) {
    // Same format, same size, no key: the rows are copied as they are (this
    // is how palette indices reach a P8 surface).
    D3DLOCKED_RECT locked;
    if (HRESULT hr = LockSurface(destSurface, to, &locked); FAILED(hr)) return hr;
    // The first byte is found from row and column: with top 2, left 8, srcPitch 256 and 2 bytes
    // per pixel it is 2 * 256 + 8 * 2 = 528.
    for (int y = 0; y < height; ++y)
      std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch,
                  base + size_t(srcRect->top + y) * srcPitch + size_t(srcRect->left) * bpp, size_t(width) * bpp);
    return destSurface->UnlockRect();
  }
  ArgbImage image;
  image.width = width, image.height = height;
  image.pixels.resize(size_t(width) * height);
  const uint8_t* palette = reinterpret_cast<const uint8_t*>(srcPalette);
  // Only the pixels of srcRect are decoded, so the image starts at its corner and StoreArgb gets a
  // null source rectangle. A row that cannot be decoded ends the load before the destination is
  // locked.
  for (int y = 0; y < height; ++y)
    if (!DecodeRow(srcFormat, base + size_t(srcRect->top + y) * srcPitch + size_t(srcRect->left) * bpp, UINT(width),
                   palette, image.row(y)))
      return D3DERR_INVALIDCALL;
  return StoreArgb(destSurface, destRect, image, nullptr, filter, colorKey);
}
