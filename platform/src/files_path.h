// File names at the platform's boundary: the system hands code page 932
// paths with '/' or '\' separators; Linux wants UTF-8 with '/'.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "wintypes.h"

namespace vesk::files {

// The Linux form of a system path: each '\' that is a separator becomes '/'
// (the second byte of a two-byte character is left alone) and the text is
// converted to UTF-8. A path that is not valid code page 932 is refused: the
// result is empty, GetLastError() gives ERROR_INVALID_NAME and a message
// names the path on stderr.
std::optional<std::string> ToNativePath(std::string_view cp932);

// The system form of a Linux path or name. A name that cannot be written in
// code page 932 is refused (ERROR_NO_UNICODE_TRANSLATION and a message on
// stderr), never mangled.
std::optional<std::string> ToSystemPath(std::string_view utf8);

// The same without the message, for searches that just leave such names out.
std::optional<std::string> ToSystemName(std::string_view utf8);

// Full Linux path of the running program and its folder (no trailing '/').
const std::string& ProgramPath();
std::string ProgramFolder();

// Folder part of a Linux path ("" when there is none) and its last element.
std::string_view FolderOf(std::string_view path);
std::string_view NameOf(std::string_view path);

// Windows' rule for text results: copies when it fits (returns the length),
// otherwise returns the size needed including the NUL and writes nothing.
unsigned CopyOrSizeNeeded(const std::string& text, char* buffer, unsigned bufferLength);

// Windows attributes of an existing file: folder, read-only for us, hidden
// for Linux dot names; FILE_ATTRIBUTE_NORMAL when none applies.
DWORD FileAttributesOf(const std::string& nativePath, std::string_view name, bool isFolder);

bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b);
bool EndsWithIgnoreAsciiCase(std::string_view text, std::string_view end);

}  // namespace vesk::files
