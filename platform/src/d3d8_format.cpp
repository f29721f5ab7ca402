/*
 * Describes each pixel format in one table and converts rows of pixels through a common 32-bit
 * ARGB form. Questions about size and permitted use go through FindFormat to the table, while
 * DecodeRow and EncodeRow choose the byte layout in switches of their own. A new colour format
 * therefore needs a table entry and a case in each converter that should handle it. Channels
 * narrower than 8 bits are widened by Expand and narrowed by Reduce. Nothing here keeps state
 * between calls.
 */
#include "d3d8_format.h"

#include <cstring>

namespace vesk::d3d {
namespace {

constexpr unsigned kColour = kUseTexture | kUseRenderTarget | kUseImage;

// A format missing from this table is not offered at all: FindFormat gives null, FormatAllows
// false and PitchOf 0.
const FormatInfo kFormats[] = {
    {D3DFMT_R8G8B8, 3, kUseImage, false, false},
    {D3DFMT_A8R8G8B8, 4, kColour, true, false},
    {D3DFMT_X8R8G8B8, 4, kColour, false, false},
    {D3DFMT_R5G6B5, 2, kColour, false, false},
    {D3DFMT_X1R5G5B5, 2, kColour, false, false},
    {D3DFMT_A1R5G5B5, 2, kColour, true, false},
    {D3DFMT_A4R4G4B4, 2, kUseTexture | kUseImage, true, false},
    {D3DFMT_P8, 1, kUseTexture | kUseImage, true, false},
    {D3DFMT_D16, 2, kUseDepth, false, false},
    {D3DFMT_D15S1, 2, kUseDepth, false, true},
    {D3DFMT_D24S8, 4, kUseDepth, false, true},
    {D3DFMT_D24X8, 4, kUseDepth, false, false},
    {D3DFMT_D32, 4, kUseDepth, false, false},
};

// Expands an n-bit channel to 8 bits by repeating its high bits.
inline uint32_t Expand(uint32_t value, unsigned bits) {
  // Repeating the high bits makes the full value reach 255: 31 in 5 bits gives 248 | 7 = 255,
  // where a plain shift would stop at 248. A 4-bit value times 17 is its digit written twice, 8
  // becoming 0x88.
  switch (bits) {
    case 1: return value ? 255 : 0;
    case 4: return value * 17;
    case 5: return (value << 3) | (value >> 2);
    case 6: return (value << 2) | (value >> 4);
    default: return value;
  }
}

// Rounds an 8-bit channel to n bits.
inline uint32_t Reduce(uint32_t value, unsigned bits) {
  const uint32_t max = (1u << bits) - 1;
  // Adding 127, about half the divisor, rounds to the nearest level. It undoes Expand: 16 in 5
  // bits widens to 132, and (132 * 31 + 127) / 255 is 16 again.
  return (value * max + 127) / 255;
}

inline uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return (a << 24) | (r << 16) | (g << 8) | b; }

// Assembled byte by byte, low byte first, so neither the host's byte order nor the alignment of
// the row matters.
inline uint16_t Read16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline void Write16(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}

}  // namespace

const FormatInfo* FindFormat(D3DFORMAT format) {
  for (const FormatInfo& info : kFormats)
    if (info.format == format) return &info;
  return nullptr;
}

bool FormatAllows(D3DFORMAT format, FormatUse use) {
  const FormatInfo* info = FindFormat(format);
  return info && (info->uses & use);
}

unsigned PitchOf(D3DFORMAT format, unsigned width) {
  const FormatInfo* info = FindFormat(format);
  const unsigned bytes = info ? info->bytesPerPixel * width : 0;
  // Rounds up to a multiple of 4: five R8G8B8 pixels take 15 bytes and get a pitch of 16.
  return (bytes + 3) & ~3u;
}

bool IsDisplayFormat(D3DFORMAT format) { return format == D3DFMT_X8R8G8B8 || format == D3DFMT_R5G6B5; }

bool DecodeRow(D3DFORMAT format, const uint8_t* s, unsigned count, const uint8_t* palette, uint32_t* out) {
  switch (format) {
    case D3DFMT_A8R8G8B8:
      // The bytes lie in memory as blue, green, red, alpha, hence the reversed indices.
      for (unsigned i = 0; i < count; ++i, s += 4) out[i] = Argb(s[3], s[2], s[1], s[0]);
      return true;
    case D3DFMT_X8R8G8B8:
      for (unsigned i = 0; i < count; ++i, s += 4) out[i] = Argb(255, s[2], s[1], s[0]);
      return true;
    case D3DFMT_R8G8B8:
      for (unsigned i = 0; i < count; ++i, s += 3) out[i] = Argb(255, s[2], s[1], s[0]);
      return true;
    case D3DFMT_R5G6B5:
      for (unsigned i = 0; i < count; ++i, s += 2) {
        const uint32_t v = Read16(s);
        out[i] = Argb(255, Expand(v >> 11, 5), Expand((v >> 5) & 63, 6), Expand(v & 31, 5));
      }
      return true;
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
      for (unsigned i = 0; i < count; ++i, s += 2) {
        const uint32_t v = Read16(s);
        const uint32_t a = format == D3DFMT_X1R5G5B5 ? 255 : Expand(v >> 15, 1);
        out[i] = Argb(a, Expand((v >> 10) & 31, 5), Expand((v >> 5) & 31, 5), Expand(v & 31, 5));
      }
      return true;
    case D3DFMT_A4R4G4B4:
      for (unsigned i = 0; i < count; ++i, s += 2) {
        const uint32_t v = Read16(s);
        out[i] = Argb(Expand(v >> 12, 4), Expand((v >> 8) & 15, 4), Expand((v >> 4) & 15, 4), Expand(v & 15, 4));
      }
      return true;
    case D3DFMT_P8:
      if (!palette) return false;
      for (unsigned i = 0; i < count; ++i) {
        // Entries are four bytes long, red first, so index 200 starts at byte 800.
        const uint8_t* entry = palette + 4 * s[i];
        out[i] = Argb(255, entry[0], entry[1], entry[2]);
      }
      return true;
    default:
      return false;
  }
}

bool EncodeRow(D3DFORMAT format, const uint32_t* in, unsigned count, uint8_t* d) {
  for (unsigned i = 0; i < count; ++i) {
    const uint32_t v = in[i];
    const uint32_t a = v >> 24, r = (v >> 16) & 255, g = (v >> 8) & 255, b = v & 255;
    switch (format) {
      case D3DFMT_A8R8G8B8:
      case D3DFMT_X8R8G8B8:
        d[0] = uint8_t(b), d[1] = uint8_t(g), d[2] = uint8_t(r);
        d[3] = uint8_t(format == D3DFMT_A8R8G8B8 ? a : 255);
        d += 4;
        break;
      case D3DFMT_R8G8B8:
        d[0] = uint8_t(b), d[1] = uint8_t(g), d[2] = uint8_t(r);
        d += 3;
        break;
      case D3DFMT_R5G6B5:
        // Red 255, green 128 and blue 0 reduce to 31, 32 and 0, packed as 0xF800 | 0x0400 =
        // 0xFC00.
        Write16(d, (Reduce(r, 5) << 11) | (Reduce(g, 6) << 5) | Reduce(b, 5));
        d += 2;
        break;
      case D3DFMT_X1R5G5B5:
      case D3DFMT_A1R5G5B5: {
        // One bit of alpha splits at the middle: 127 becomes 0 and 128 becomes 1. For X1R5G5B5 the
        // unused bit is written as 1.
        const uint32_t alphaBit = format == D3DFMT_X1R5G5B5 ? 1 : (a >= 128 ? 1 : 0);
        Write16(d, (alphaBit << 15) | (Reduce(r, 5) << 10) | (Reduce(g, 5) << 5) | Reduce(b, 5));
        d += 2;
        break;
      }
      case D3DFMT_A4R4G4B4:
        Write16(d, (Reduce(a, 4) << 12) | (Reduce(r, 4) << 8) | (Reduce(g, 4) << 4) | Reduce(b, 4));
        d += 2;
        break;
      default:
        return false;
    }
  }
  return true;
}

}  // namespace vesk::d3d
