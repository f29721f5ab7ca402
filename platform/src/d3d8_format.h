// Direct3D pixel formats: sizes, what each may be used for, and conversion of
// pixel rows to and from 0xAARRGGBB values (D3DX loading, palette textures).
#pragma once

#include <cstdint>

#include "d3d8types.h"

namespace vesk::d3d {

enum FormatUse : unsigned {
  kUseTexture = 1,       // sampled texture
  kUseRenderTarget = 2,  // colour render target
  kUseDepth = 4,         // depth-stencil surface
  kUseImage = 8,         // system-memory image surface, D3DX source or target
};

struct FormatInfo {
  D3DFORMAT format;
  unsigned bytesPerPixel;
  unsigned uses;
  bool alpha;    // the format keeps alpha
  bool stencil;  // depth formats with stencil bits
};

// nullptr for formats this platform does not offer.
const FormatInfo* FindFormat(D3DFORMAT format);
bool FormatAllows(D3DFORMAT format, FormatUse use);
// Row pitch of system-memory surfaces: whole pixels, padded to 4 bytes.
unsigned PitchOf(D3DFORMAT format, unsigned width);

// The display formats of the screen's modes.
bool IsDisplayFormat(D3DFORMAT format);

// Reads count pixels of the format as 0xAARRGGBB; formats without alpha give
// alpha 255. P8 needs a palette of 256 entries (red, green, blue, flags),
// whose flags byte is ignored (opaque). False for formats without colour.
bool DecodeRow(D3DFORMAT format, const uint8_t* source, unsigned count, const uint8_t* palette, uint32_t* argb);
// Writes count 0xAARRGGBB pixels in the format, channels rounded to the
// nearest level. P8 cannot be written this way (false).
bool EncodeRow(D3DFORMAT format, const uint32_t* argb, unsigned count, uint8_t* destination);

}  // namespace vesk::d3d
