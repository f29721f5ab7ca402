/*
 * Converts names between code page 932 paths and Linux's UTF-8 paths, and holds the path helpers
 * that the file calls share. Incoming paths get their separators turned first and their text
 * converted after that; a name that cannot be converted gives an empty result, not an altered
 * name. Other functions split paths, compare names without regard to ASCII case and work out
 * Windows attributes. The program's own path is looked up once and kept.
 */
#include "files_path.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "textcodec.h"
#include "winbase.h"

namespace vesk::files {
namespace {

// Shows the offending bytes in hex: the name cannot be shown as text.
void ReportRefusedName(const char* why, std::string_view bytes) {
  std::string hex;
  char piece[8];
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7F) {
      hex += static_cast<char>(c);
    } else {
      std::snprintf(piece, sizeof piece, "\\x%02X", c);
      hex += piece;
    }
  }
  std::fprintf(stderr, "Vesk: %s: \"%s\"\n", why, hex.c_str());
}

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::optional<std::string> ToNativePath(std::string_view cp932) {
  std::string slashed(cp932);
  // Done before the conversion, while the byte pairs are still there: in 0x95 0x5C the second byte
  // belongs to the character and must stay.
  for (size_t i = 0; i < slashed.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(slashed[i]);
    if (text::IsCp932LeadByte(c) && i + 1 < slashed.size())
      ++i;
    else if (c == '\\')
      slashed[i] = '/';
  }
  auto utf8 = text::Cp932ToUtf8Strict(slashed);
  if (!utf8) {
    SetLastError(ERROR_INVALID_NAME);
    ReportRefusedName("file name refused, it is not valid code page 932 text", cp932);
  }
  return utf8;
}

std::optional<std::string> ToSystemName(std::string_view utf8) { return text::Utf8ToCp932(utf8); }

std::optional<std::string> ToSystemPath(std::string_view utf8) {
  auto cp932 = text::Utf8ToCp932(utf8);
  if (!cp932) {
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    ReportRefusedName("file name refused, it cannot be written in code page 932", utf8);
  }
  return cp932;
}

const std::string& ProgramPath() {
  static const std::string path = [] {
    std::string buffer(4096, '\0');
    // readlink writes no NUL and returns the length, or -1 on failure, which leaves the path empty
    // for the whole run.
    ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    buffer.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return buffer;
  }();
  return path;
}

std::string ProgramFolder() { return std::string(FolderOf(ProgramPath())); }

// The result is a view into path, which must outlive it. "/a" gives "/", and "b/a" gives "b".
std::string_view FolderOf(std::string_view path) {
  size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {};
  return path.substr(0, slash == 0 ? 1 : slash);
}

std::string_view NameOf(std::string_view path) {
  size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

unsigned CopyOrSizeNeeded(const std::string& text, char* buffer, unsigned bufferLength) {
  // For "/tmp" a buffer of 5 returns 4, the length, while one of 4 returns 5, the size needed.
  // With a buffer given, a result below bufferLength thus means success.
  if (!buffer || text.size() + 1 > bufferLength) return static_cast<unsigned>(text.size() + 1);
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return static_cast<unsigned>(text.size());
}

DWORD FileAttributesOf(const std::string& nativePath, std::string_view name, bool isFolder) {
  DWORD attributes = 0;
  if (isFolder) attributes |= FILE_ATTRIBUTE_DIRECTORY;
  // Hides ".config" but not "." or "..", which a folder listing brings along.
  if (name.size() > 1 && name[0] == '.' && name != "..") attributes |= FILE_ATTRIBUTE_HIDDEN;
  if (!isFolder && access(nativePath.c_str(), W_OK) != 0) attributes |= FILE_ATTRIBUTE_READONLY;
  return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

bool EndsWithIgnoreAsciiCase(std::string_view text, std::string_view end) {
  // The size test comes first: for a text shorter than end the subtraction would wrap and substr
  // would throw.
  return text.size() >= end.size() && EqualsIgnoreAsciiCase(text.substr(text.size() - end.size()), end);
}

}  // namespace vesk::files
