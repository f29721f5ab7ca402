// DIB sections and bitmaps made from packed DIBs (bitmap resources, images
// of controls and toolbars).
#pragma once

#include <cstddef>

#include "wingdi.h"

namespace vesk::gdi {

// The largest pixel block a bitmap may have.
constexpr unsigned long long kMaxBitmapBytes = 1ull << 30;

// Bytes per row of a DIB: padded to 4 bytes; 0 when the row would not fit
// the size limit.
unsigned long long DibStride(long long width, int bitCount);

// A 32-bit device bitmap holding the picture of a packed DIB (information
// header, colour table or masks, bottom-up or top-down rows) of `size`
// bytes: 1, 4, 8, 16, 24 or 32 bits, uncompressed. NULL when the data is
// malformed or shorter than it claims.
HBITMAP BitmapFromPackedDib(const void* data, size_t size);

}  // namespace vesk::gdi
