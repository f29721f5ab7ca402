// File search: one folder listed at once, filtered by the pattern's last
// element and sorted by name.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "files_path.h"
#include "kernel_objects.h"
#include "textcodec.h"
#include "winbase.h"

namespace vesk::files {
namespace {

// A listing taken in full when the search starts and handed out one entry per Next call, so files
// made or removed later do not change it. It is a kernel object so that a HANDLE can stand for it,
// but it cannot be waited on.
class FindSearch : public kernel::KernelObject {
 public:
  explicit FindSearch(std::vector<WIN32_FIND_DATAA> entries) : m_entries(std::move(entries)) {}
  DWORD Wait(DWORD) override {
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  bool ClosesWithCloseHandle() const override { return false; }

  bool Next(WIN32_FIND_DATAA* data) {
    if (m_next >= m_entries.size()) return false;
    *data = m_entries[m_next++];
    return true;
  }

 private:
  std::vector<WIN32_FIND_DATAA> m_entries;
  size_t m_next = 0;
};

unsigned char Fold(unsigned char c) { return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 'a' + 'A') : c; }

// Needs at < text.size(). A lead byte that ends the text counts as one byte, so a step never runs
// past the end.
size_t CharLength(std::string_view text, size_t at) {
  return (text::IsCp932LeadByte(static_cast<unsigned char>(text[at])) && at + 1 < text.size()) ? 2 : 1;
}

// Wildcard match by characters ('?' takes a whole two-byte character),
// ASCII letters without regard to case.
bool Matches(std::string_view mask, std::string_view name) {
  if (mask.empty()) return name.empty();
  if (mask[0] == '*') {
    // Lets the star take nothing, then one character more each round. "*.txt" on "a.txt" fails at
    // 0, where '.' meets 'a', and succeeds at 1. The empty tail at name.size() is tried too, so a
    // final star can match; the test after it stops the loop before CharLength would read past the
    // name.
    for (size_t at = 0;; at += CharLength(name, at)) {
      if (Matches(mask.substr(1), name.substr(at))) return true;
      if (at >= name.size()) return false;
    }
  }
  if (name.empty()) return false;
  size_t nameLen = CharLength(name, 0);
  if (mask[0] == '?') return Matches(mask.substr(1), name.substr(nameLen));
  size_t maskLen = CharLength(mask, 0);
  if (maskLen != nameLen) return false;
  for (size_t i = 0; i < maskLen; ++i)
    if (Fold(static_cast<unsigned char>(mask[i])) != Fold(static_cast<unsigned char>(name[i]))) return false;
  return Matches(mask.substr(maskLen), name.substr(nameLen));
}

// Windows' "*.*" takes names without a dot too; a ".dll" mask also takes
// the libraries of this system, which end in ".so".
bool MaskTakes(const std::string& mask, std::string_view name) {
  if (mask == "*.*" || Matches(mask, name)) return true;
  // The mask "snd*.dll" is tried a second time as "snd*.so"; a file found that way keeps its real
  // name in the listing.
  if (EndsWithIgnoreAsciiCase(mask, ".dll"))
    return Matches(mask.substr(0, mask.size() - 4) + ".so", name);
  return false;
}

FILETIME ToFileTime(const timespec& time) {
  // 100-nanosecond steps since 1601-01-01.
  constexpr uint64_t kUnixEpochIn1601 = 11644473600ull;
  // The Unix epoch itself gives 11644473600 * 10000000 = 116444736000000000 ticks. A time shortly
  // before 1970 works too: a tv_sec of -1 wraps in the unsigned cast, and the addition brings it
  // back to 11644473599.
  uint64_t ticks = (static_cast<uint64_t>(time.tv_sec) + kUnixEpochIn1601) * 10000000ull +
                   static_cast<uint64_t>(time.tv_nsec) / 100;
  return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

// Compares with ASCII case folded, so "a" comes before "B". Linux can hold "A.txt" and "a.txt"
// side by side; the final strcmp gives such a pair a fixed order.
bool NameLess(const WIN32_FIND_DATAA& a, const WIN32_FIND_DATAA& b) {
  const auto* x = reinterpret_cast<const unsigned char*>(a.cFileName);
  const auto* y = reinterpret_cast<const unsigned char*>(b.cFileName);
  for (size_t i = 0;; ++i) {
    if (Fold(x[i]) != Fold(y[i])) return Fold(x[i]) < Fold(y[i]);
    if (x[i] == 0) break;
  }
  return std::strcmp(a.cFileName, b.cFileName) < 0;
}

// The matching entries of a folder, sorted; false (error set) when the
// folder cannot be read.
bool ListFolder(const std::string& folder, const std::string& mask, std::vector<WIN32_FIND_DATAA>& entries) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) {
    SetLastError(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : ERROR_ACCESS_DENIED);
    return false;
  }
  while (dirent* entry = readdir(dir)) {
    auto name = ToSystemPath(entry->d_name);
    // The length is that of the converted name: below MAX_PATH it fits cFileName together with its
    // NUL, which the memcpy further down relies on.
    if (!name || name->size() >= MAX_PATH || !MaskTakes(mask, *name)) continue;
    std::string path = folder + "/" + entry->d_name;
    struct stat info;
    // stat follows links, so a link to a folder is listed as a folder. lstat takes over for a link
    // that points at nothing; an entry gone since readdir fails both and is left out.
    if (stat(path.c_str(), &info) != 0 && lstat(path.c_str(), &info) != 0) continue;
    WIN32_FIND_DATAA data{};
    data.dwFileAttributes = FileAttributesOf(path, *name, S_ISDIR(info.st_mode));
    // st_ctim would be the last change of the inode, not the creation, so the write time fills
    // this field.
    data.ftCreationTime = ToFileTime(info.st_mtim);
    data.ftLastAccessTime = ToFileTime(info.st_atim);
    data.ftLastWriteTime = ToFileTime(info.st_mtim);
    uint64_t size = S_ISDIR(info.st_mode) ? 0 : static_cast<uint64_t>(info.st_size);
    data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data.nFileSizeLow = static_cast<DWORD>(size);
    std::memcpy(data.cFileName, name->c_str(), name->size() + 1);
    entries.push_back(data);
  }
  closedir(dir);
  std::sort(entries.begin(), entries.end(), NameLess);
  return true;
}

}  // namespace
}  // namespace vesk::files

using namespace vesk::files;

HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data) {
  if (!pattern || !data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  auto native = ToNativePath(pattern);
  if (!native) return INVALID_HANDLE_VALUE;
  std::string_view folderPart = FolderOf(*native);
  // A bare pattern such as "*.txt" searches the current folder.
  const std::string folder(folderPart.empty() ? std::string_view(".") : folderPart);
  // Back to code page 932, the encoding in which ListFolder compares names. A pattern that ends in
  // a separator has no last element and finds nothing.
  auto mask = ToSystemName(NameOf(*native));
  std::vector<WIN32_FIND_DATAA> entries;
  if (!mask || mask->empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  if (!ListFolder(folder, *mask, entries)) return INVALID_HANDLE_VALUE;
  if (entries.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  auto search = std::make_shared<FindSearch>(std::move(entries));
  // Cannot fail, as the list was checked for being empty.
  search->Next(data);
  return vesk::kernel::NewHandle(search);
}

BOOL FindNextFileA(HANDLE find, LPWIN32_FIND_DATAA data) {
  auto search = vesk::kernel::LookupHandleAs<FindSearch>(find);
  if (!search || !data) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Reaching the end leaves the handle open; FindClose still has to release it.
  if (!search->Next(data)) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  return TRUE;
}

BOOL FindClose(HANDLE find) {
  // The type is looked up first so that a handle of another kind is refused instead of deleted.
  if (!vesk::kernel::LookupHandleAs<FindSearch>(find) || !vesk::kernel::DeleteHandle(find)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}
