// Current folder, folder creation and removal, file moves and attributes.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "files_logfolder.h"
#include "files_path.h"
#include "vesk_folders.h"
#include "winbase.h"

using namespace vesk::files;

namespace {

// Whatever has no case of its own, such as EACCES, EPERM or EXDEV, becomes ERROR_ACCESS_DENIED.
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
  // The call must return 0 on success and otherwise leave its reason in errno, which is read
  // straight away. A path refused by ToNativePath never gets here and keeps the error set there.
  if (call(native->c_str()) != 0) {
    SetLastError(ErrorFromErrno(errno));
    return FALSE;
  }
  return TRUE;
}

bool IsWritableFolder(const std::string& path) {
  struct stat info;
  // Making a file in a folder takes both write and search permission.
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && access(path.c_str(), W_OK | X_OK) == 0;
}

// Makes the missing folders of an absolute path, private to the user: the
// reports name the user's files.
bool MakeFolders(const std::string& path) {
  // Starts at 1 to step over the leading '/'. "/home/u/Log" makes "/home", then "/home/u" and,
  // once find gives npos, the whole path.
  for (size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
    const std::string part = path.substr(0, end);
    // EEXIST also comes from a plain file of that name; the check at the end then turns the path
    // down.
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (end == std::string::npos) break;
  }
  return IsWritableFolder(path);
}

// The XDG state folder of the program: $XDG_STATE_HOME (an absolute path;
// a relative one is ignored, as XDG asks) or ~/.local/state.
std::string UserStateLogFolder() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state && state[0] == '/') return std::string(state) + "/vesk/Log";
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.local/state/vesk/Log";
  return {};
}

std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

// Picks where the reports go, the first match winning: the override from the environment, a
// writable Log folder, a Log folder that could still be made, the user's state folder, and at last
// the Log path even if it is not writable.
std::string vesk::files::LogFolder(const std::string& programFolder) {
  const std::string folder = WithoutTrailingSlash(programFolder);
  // The override counts for the running program's own folder alone and is returned without a check
  // that it exists.
  if (folder == ProgramFolder()) {
    const char* own = std::getenv("VESK_LOG_FOLDER");
    if (own && *own) return WithoutTrailingSlash(own);
  }
  const std::string log = folder + "/Log";
  if (IsWritableFolder(log)) return log;
  struct stat info;
  // lstat sees the link itself, so a Log link that points at nothing counts as present and is not
  // taken for a folder yet to be made.
  const bool logMissing = lstat(log.c_str(), &info) != 0;
  // Log is not made here: the caller gets a path that does not exist yet.
  if (logMissing && access(folder.c_str(), W_OK) == 0) return log;
  const std::string state = UserStateLogFolder();
  if (!state.empty() && MakeFolders(state)) return state;
  return log;
}

DWORD VeskGetLogFolder(LPCSTR programFolder, LPSTR buffer, DWORD size) {
  if (!programFolder) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto native = ToNativePath(programFolder);
  if (!native) return 0;
  auto system = ToSystemPath(LogFolder(*native));
  if (!system) return 0;
  return CopyOrSizeNeeded(*system, buffer, size);
}

DWORD GetCurrentDirectoryA(DWORD bufferLength, LPSTR buffer) {
  std::string folder(4096, '\0');
  // getcwd fails with ERANGE when the buffer is too small; it then doubles, from 4096 to 8192 and
  // so on. Another failure ends the call.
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
    // ErrorFromErrno maps ENOTDIR to that code, so changing errno here is enough.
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
      // Set by hand because OnNativePath reads errno; it ends up as ERROR_ACCESS_DENIED. As stat
      // follows links, a link to a folder is refused as well, while unlink removes other links
      // themselves, not their targets.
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
  // With lstat a link counts as an existing target even when it points at nothing.
  if (lstat(to->c_str(), &info) == 0) {
    // A folder is not replaced even with MOVEFILE_REPLACE_EXISTING, so this test comes before the
    // one for the flag.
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
  // Stays the result when the path is refused or stat fails; OnNativePath has then dealt with the
  // error code.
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
