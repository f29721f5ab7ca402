// Conversion between the system's code page 932 text and Unicode (UTF-8 for
// Linux file names, UTF-16 for toolkits). The platform converts at every
// call that takes or returns text; these are the same conversions.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "wintypes.h"

namespace vesk::text {

// First byte of a two-byte code page 932 character. Its second byte may be
// 0x5C ('\') or any other ASCII value, so byte-wise scans for separators or
// delimiters must step over the pair.
constexpr bool IsCp932LeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
constexpr bool IsCp932TrailByte(unsigned char c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }

// Code page 932 to UTF-8. The lossy form replaces each invalid or unmapped
// character (a lead byte with its trail byte counts as one) by U+FFFD; the
// strict form fails instead.
VESK_PLATFORM_API std::string Cp932ToUtf8(std::string_view cp932);
VESK_PLATFORM_API std::optional<std::string> Cp932ToUtf8Strict(std::string_view cp932);

// UTF-8 to code page 932. The strict form fails when a character has no
// code page 932 form or the input is not UTF-8; the lossy form writes '?'
// for each such character, as Windows' default character.
VESK_PLATFORM_API std::optional<std::string> Utf8ToCp932(std::string_view utf8);
VESK_PLATFORM_API std::string Utf8ToCp932Lossy(std::string_view utf8);

// The UTF-16 side (lossy from code page 932, strict towards it).
VESK_PLATFORM_API std::u16string Cp932ToUtf16(std::string_view cp932);
VESK_PLATFORM_API std::optional<std::string> Utf16ToCp932(std::u16string_view utf16);

}  // namespace vesk::text
