// Packs a picture into the system's "PXB" image record: a 12-byte header
// ("PXBFL", NUL, version 100, 4 reserved bytes), the 348-byte pixel format
// descriptor, then the pixels as 32-bit 0xAARRGGBB values, rows from the top.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rescomp {

constexpr size_t kPxbHeaderSize = 12;
constexpr size_t kPxbDescriptorSize = 348;

// The record for an image file Qt can read (PNG); nothing when it cannot.
std::optional<std::vector<uint8_t>> PackPxbFromImageFile(const std::string& path, std::string& error);

// The record for width × height pixels given as 0xAARRGGBB values.
std::vector<uint8_t> PackPxb(int width, int height, const std::vector<uint32_t>& pixels);

}  // namespace rescomp
