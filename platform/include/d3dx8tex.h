// D3DX 8 image loading: image files (every format Qt reads: BMP, PNG, JPEG,
// GIF, ...) and memory blocks into Direct3D surfaces, with format
// conversion, scaling and colour keys. File names are code page 932 text.
#pragma once

#include "d3d8.h"

#define D3DX_DEFAULT ((UINT)-1)

#define D3DX_FILTER_NONE (1 << 0)
#define D3DX_FILTER_POINT (2 << 0)
#define D3DX_FILTER_LINEAR (3 << 0)
#define D3DX_FILTER_TRIANGLE (4 << 0)
#define D3DX_FILTER_BOX (5 << 0)
#define D3DX_FILTER_MIRROR_U (1 << 16)
#define D3DX_FILTER_MIRROR_V (2 << 16)
#define D3DX_FILTER_MIRROR_W (4 << 16)
#define D3DX_FILTER_MIRROR (7 << 16)
#define D3DX_FILTER_DITHER (8 << 16)

#define MAKE_DDHRESULT(code) ((HRESULT)(0x88760000u | (DWORD)(code)))
#define D3DXERR_INVALIDDATA MAKE_DDHRESULT(2905)

typedef enum _D3DXIMAGE_FILEFORMAT {
  D3DXIFF_BMP = 0,
  D3DXIFF_JPG = 1,
  D3DXIFF_TGA = 2,
  D3DXIFF_PNG = 3,
  D3DXIFF_DDS = 4,
  D3DXIFF_PPM = 5,
  D3DXIFF_DIB = 6,
  D3DXIFF_FORCE_DWORD = 0x7fffffff
} D3DXIMAGE_FILEFORMAT;

typedef struct _D3DXIMAGE_INFO {
  UINT Width;
  UINT Height;
  UINT Depth;
  UINT MipLevels;
  D3DFORMAT Format;
  D3DRESOURCETYPE ResourceType;
  D3DXIMAGE_FILEFORMAT ImageFileFormat;
} D3DXIMAGE_INFO;

// D3DXERR_INVALIDDATA when the file is missing or not an image Qt can read.
VESK_PLATFORM_API HRESULT D3DXGetImageInfoFromFileA(LPCSTR srcFile, D3DXIMAGE_INFO* srcInfo);

// The source rectangle of the image (NULL: all of it) is scaled into the
// destination rectangle of the surface (NULL: all of it) with the filter
// (D3DX_DEFAULT: triangle; D3DX_FILTER_NONE: no scaling, the part outside the
// source is transparent black). A non-zero colour key (A8R8G8B8) turns
// matching source pixels transparent black before filtering.
VESK_PLATFORM_API HRESULT D3DXLoadSurfaceFromFileA(LPDIRECT3DSURFACE8 destSurface,
                                                   const struct tagPALETTEENTRY* destPalette, const RECT* destRect,
                                                   LPCSTR srcFile, const RECT* srcRect, DWORD filter,
                                                   D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo);
// The same from pixels in memory (rows top-down, pitch in bytes); a source
// in the surface's own format with no scaling and no key is copied as is.
VESK_PLATFORM_API HRESULT D3DXLoadSurfaceFromMemory(LPDIRECT3DSURFACE8 destSurface,
                                                    const struct tagPALETTEENTRY* destPalette, const RECT* destRect,
                                                    LPCVOID srcMemory, D3DFORMAT srcFormat, UINT srcPitch,
                                                    const struct tagPALETTEENTRY* srcPalette, const RECT* srcRect,
                                                    DWORD filter, D3DCOLOR colorKey);

#define D3DXGetImageInfoFromFile D3DXGetImageInfoFromFileA
#define D3DXLoadSurfaceFromFile D3DXLoadSurfaceFromFileA
