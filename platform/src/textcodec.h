// Conversion between the system's code page 932 text and the Unicode forms
// of the Linux side (UTF-8 for file names and Qt's UTF-16).
#pragma once

#include <QString>
#include <optional>
#include <string>
#include <string_view>

namespace vesk::text {

// Code page 932 bytes to UTF-8; bytes that are not valid CP932 are replaced.
std::string Cp932ToUtf8(std::string_view cp932);
// UTF-8 to code page 932; nullopt when a character has no CP932 form.
std::optional<std::string> Utf8ToCp932(std::string_view utf8);
QString Cp932ToQString(std::string_view cp932);
// QString to code page 932; characters without a CP932 form become '?'.
std::string QStringToCp932(const QString& text);

}  // namespace vesk::text
