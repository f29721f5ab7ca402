// Replacing a file through a new one beside it, the way every save of the
// program works: the target is either the complete new file or the old one.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <optional>
#include <string>

#include "crtio.h"
#include "files_path.h"

namespace {

// The folder of a Linux path: "." for a bare name, "/" for the root's files.
std::string FolderPart(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The file a path finally names once its symbolic links are followed; the
// name itself when it does not exist (a new file) or a link that points at
// nothing (the file the link will name).
std::optional<std::string> FinalTarget(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    char link[PATH_MAX];
    const ssize_t length = readlink(path.c_str(), link, sizeof(link) - 1);
    if (length <= 0) return std::nullopt;
    std::string next(link, static_cast<size_t>(length));
    if (next[0] != '/') next = FolderPart(path) + "/" + next;
    path = next;
  }
  errno = ELOOP;
  return std::nullopt;
}

// 0 when the file may be replaced by a new one made in its folder, else the
// reason as an errno value. The permission bits are looked at directly as
// well: the administrator passes every access check, yet a write-protected
// file is the user's way of saying it must not change.
int CheckReplaceable(const std::string& real) {
  struct stat info;
  if (stat(real.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return EISDIR;
    if (!S_ISREG(info.st_mode)) return EINVAL;
    if ((info.st_mode & 0222) == 0) return EACCES;
    if (access(real.c_str(), W_OK) != 0) return errno;
  } else if (errno != ENOENT) {
    return errno;
  }
  const std::string folder = FolderPart(real);
  if (stat(folder.c_str(), &info) != 0) return errno;
  if (!S_ISDIR(info.st_mode)) return ENOTDIR;
  if ((info.st_mode & 0222) == 0) return EACCES;
  if (access(folder.c_str(), W_OK | X_OK) != 0) return errno;
  return 0;
}

// The permission bits a new file gets from the process's file mask.
mode_t NewFileMode() {
  const mode_t mask = umask(022);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

BOOL CrtCreateReplacement(const char* target, std::string& temporary) {
  temporary.clear();
  const auto native = target ? vesk::files::ToNativePath(target) : std::nullopt;
  if (!native || native->empty()) {
    errno = EINVAL;
    return FALSE;
  }
  const auto real = FinalTarget(*native);
  if (!real) return FALSE;
  if (const int reason = CheckReplaceable(*real)) {
    errno = reason;
    return FALSE;
  }
  // Beside the target, so that the rename stays within one file system. The
  // random part makes every save's file its own: a name planted in advance
  // (a link to another file) is never opened, and a file left by a save
  // that was killed is never written again.
  const char kSuffix[] = ".vesktmp";
  std::string pattern = *real + ".XXXXXX" + kSuffix;
  if (vesk::files::NameOf(*real).size() > 200) pattern = FolderPart(*real) + "/.XXXXXX" + kSuffix;
  const int fd = mkostemps(pattern.data(), sizeof(kSuffix) - 1, O_CLOEXEC);
  if (fd < 0) return FALSE;
  close(fd);
  const auto system = vesk::files::ToSystemPath(pattern);
  if (!system) {
    unlink(pattern.c_str());
    errno = EILSEQ;
    return FALSE;
  }
  temporary = *system;
  return TRUE;
}

BOOL CrtCommitReplacement(const char* temporary, const char* target) {
  const auto nativeTemporary = temporary ? vesk::files::ToNativePath(temporary) : std::nullopt;
  const auto native = target ? vesk::files::ToNativePath(target) : std::nullopt;
  if (!nativeTemporary || !native) {
    errno = EINVAL;
    return FALSE;
  }
  const auto real = FinalTarget(*native);
  if (!real) return FALSE;
  const int fd = open(nativeTemporary->c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return FALSE;
  struct stat own;
  struct stat old;
  bool ready = fstat(fd, &own) == 0 && S_ISREG(own.st_mode);
  if (ready && stat(real->c_str(), &old) == 0) {
    // Owner first: a change of owner clears the set-id bits the mode then
    // puts back. Only the administrator may give a file away; anyone else
    // keeps the file as theirs.
    if (old.st_uid != own.st_uid || old.st_gid != own.st_gid) {
      if (fchown(fd, old.st_uid, old.st_gid) != 0) (void)!fchown(fd, own.st_uid, old.st_gid);
    }
    ready = fchmod(fd, old.st_mode & 07777) == 0;
  } else if (ready) {
    ready = fchmod(fd, NewFileMode()) == 0;
  }
  ready = ready && fsync(fd) == 0;
  const int saved = errno;
  close(fd);
  if (!ready) {
    errno = saved;
    return FALSE;
  }
  return rename(nativeTemporary->c_str(), real->c_str()) == 0 ? TRUE : FALSE;
}

BOOL CrtIsRegularFile(const char* path) {
  const auto native = path ? vesk::files::ToNativePath(path) : std::nullopt;
  struct stat info;
  return native && stat(native->c_str(), &info) == 0 && S_ISREG(info.st_mode) ? TRUE : FALSE;
}
