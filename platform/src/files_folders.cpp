// Current folder, folder creation and removal, file moves and attributes.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "files_path.h"
#include "winbase.h"

using namespace vesk::files;

namespace {

DWORD ErrorFromErrno(int error) {
  switch (error) {
    case ENOENT:
      return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
      return ERROR_PATH_NOT_FOUND;
    case EEXIST:
      return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY:
      return ERROR_DIR_NOT_EMPTY;
    case ENAMETOOLONG:
      return ERROR_FILENAME_EXCED_RANGE;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    default:
      return ERROR_ACCESS_DENIED;
  }
}

// Runs a call on the Linux form of a path; FALSE with Windows' error code
// when the path is refused or the call fails.
template <class Call>
BOOL OnNativePath(LPCSTR path, Call call) {
  if (!path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto native = ToNativePath(path);
  if (!native) return FALSE;
  if (call(native->c_str()) != 0) {
    SetLastError(ErrorFromErrno(errno));
    return FALSE;
  }
  return TRUE;
}

}  // namespace

DWORD GetCurrentDirectoryA(DWORD bufferLength, LPSTR buffer) {
  std::string folder(4096, '\0');
  while (!getcwd(folder.data(), folder.size())) {
    if (errno != ERANGE) {
      SetLastError(ErrorFromErrno(errno));
      return 0;
    }
    folder.resize(folder.size() * 2);
  }
  folder.resize(folder.find('\0'));
  auto system = ToSystemPath(folder);
  if (!system) return 0;
  return CopyOrSizeNeeded(*system, buffer, bufferLength);
}

BOOL SetCurrentDirectoryA(LPCSTR path) {
  return OnNativePath(path, [](const char* p) { return chdir(p); });
}

BOOL CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES) {
  // A missing parent is Windows' ERROR_PATH_NOT_FOUND, not "file not found".
  return OnNativePath(path, [](const char* p) {
    int result = mkdir(p, 0777);
    if (result != 0 && errno == ENOENT) errno = ENOTDIR;
    return result;
  });
}

BOOL RemoveDirectoryA(LPCSTR path) {
  return OnNativePath(path, [](const char* p) { return rmdir(p); });
}

BOOL DeleteFileA(LPCSTR path) {
  return OnNativePath(path, [](const char* p) {
    struct stat info;
    // Windows' DeleteFile never removes a folder.
    if (stat(p, &info) == 0 && S_ISDIR(info.st_mode)) {
      errno = EACCES;
      return -1;
    }
    return unlink(p);
  });
}

BOOL MoveFileExA(LPCSTR existing, LPCSTR target, DWORD flags) {
  if (!existing || !target) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto from = ToNativePath(existing);
  auto to = ToNativePath(target);
  if (!from || !to) return FALSE;
  struct stat info;
  if (lstat(to->c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    if (!(flags & MOVEFILE_REPLACE_EXISTING)) {
      SetLastError(ERROR_ALREADY_EXISTS);
      return FALSE;
    }
  }
  if (rename(from->c_str(), to->c_str()) != 0) {
    SetLastError(ErrorFromErrno(errno));
    return FALSE;
  }
  return TRUE;
}

DWORD GetFileAttributesA(LPCSTR path) {
  DWORD attributes = INVALID_FILE_ATTRIBUTES;
  OnNativePath(path, [&attributes](const char* p) {
    struct stat info;
    if (stat(p, &info) != 0) return -1;
    std::string nativePath(p);
    attributes = FileAttributesOf(nativePath, NameOf(nativePath), S_ISDIR(info.st_mode));
    return 0;
  });
  return attributes;
}
