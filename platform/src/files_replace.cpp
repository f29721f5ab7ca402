// Replacing a file through a new one beside it, the way every save of the
// program works: the target is either the complete new file or the old one.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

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

// --- Who wrote a temporary file --------------------------------------------
// A temporary is named "<target name>.<host>-<pid>-<start>-XXXXXX.vesktmp":
// the machine (a hash of its name: a folder may be shared with another
// machine, whose processes cannot be asked), the writing process and the
// moment it started (a dead writer's number may have been given to a new
// process), then the random part that makes every save's name its own.

constexpr char kSuffix[] = ".vesktmp";
constexpr size_t kSuffixLength = sizeof(kSuffix) - 1;
constexpr size_t kRandomLength = 6;  // mkostemps's XXXXXX
// Longer target names would push the temporary's name past the 255 bytes a
// name may have; their temporaries name the target by a hash instead.
constexpr size_t kLongestNamedTarget = 200;

struct Writer {
  uint32_t host = 0;
  long long pid = 0;
  unsigned long long start = 0;  // 0: not known
};

uint64_t Fnv1a(std::string_view text, uint64_t basis, uint64_t prime) {
  uint64_t hash = basis;
  for (const unsigned char c : text) {
    hash ^= c;
    hash *= prime;
  }
  return hash;
}

uint32_t HostTag() {
  char name[256] = {};
  if (gethostname(name, sizeof(name) - 1) != 0) name[0] = '\0';
  return static_cast<uint32_t>(Fnv1a(name, 2166136261u, 16777619u));
}

// When a process started, in clock ticks after the machine's start (the
// 22nd field of its stat line, counted after the command name, which may
// hold blanks and parentheses); 0 when it cannot be read.
unsigned long long StartOf(long long pid) {
  char path[64];
  std::snprintf(path, sizeof(path), "/proc/%lld/stat", pid);
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char line[1024];
  const ssize_t length = read(fd, line, sizeof(line) - 1);
  close(fd);
  if (length <= 0) return 0;
  line[length] = '\0';
  const char* p = std::strrchr(line, ')');
  if (p == nullptr) return 0;
  for (int field = 2; field < 22 && p != nullptr; ++field) p = std::strchr(p + 1, ' ');
  if (p == nullptr) return 0;
  unsigned long long start = 0;
  return std::sscanf(p + 1, "%llu", &start) == 1 ? start : 0;
}

// This process. Looked up again in a child made by fork, which is a writer
// of its own.
const Writer& Self() {
  static Writer self;
  if (self.pid != getpid()) {
    self.host = HostTag();
    self.pid = getpid();
    self.start = StartOf(self.pid);
  }
  return self;
}

// What comes before the writer in the names of a target's temporaries.
std::string TemporaryPrefix(std::string_view name) {
  if (name.size() <= kLongestNamedTarget) return std::string(name) + ".";
  char hash[24];
  std::snprintf(hash, sizeof(hash), ".%016" PRIx64 ".",
                Fnv1a(name, 14695981039346656037ull, 1099511628211ull));
  return hash;
}

// Reads a run of decimal digits of at most maxDigits; false for none.
bool ReadNumber(std::string_view& rest, size_t maxDigits, unsigned long long& value) {
  size_t n = 0;
  value = 0;
  while (n < rest.size() && n < maxDigits + 1 && rest[n] >= '0' && rest[n] <= '9')
    value = value * 10 + static_cast<unsigned>(rest[n++] - '0');
  if (n == 0 || n > maxDigits) return false;
  rest.remove_prefix(n);
  return true;
}

bool ReadChar(std::string_view& rest, char c) {
  if (rest.empty() || rest[0] != c) return false;
  rest.remove_prefix(1);
  return true;
}

bool IsAsciiAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The writer named by what follows a target's prefix, when it is exactly
// "<8 hex>-<pid>-<start>-XXXXXX.vesktmp"; anything else is not ours.
std::optional<Writer> ParseWriter(std::string_view rest) {
  if (rest.size() < 8) return std::nullopt;
  Writer writer;
  for (int i = 0; i < 8; ++i) {
    const char c = rest[static_cast<size_t>(i)];
    const int digit = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : -1;
    if (digit < 0) return std::nullopt;
    writer.host = writer.host << 4 | static_cast<uint32_t>(digit);
  }
  rest.remove_prefix(8);
  unsigned long long pid = 0;
  if (!ReadChar(rest, '-') || !ReadNumber(rest, 10, pid) || pid == 0 || pid > INT_MAX) return std::nullopt;
  writer.pid = static_cast<long long>(pid);
  if (!ReadChar(rest, '-') || !ReadNumber(rest, 20, writer.start) || !ReadChar(rest, '-')) return std::nullopt;
  if (rest.size() != kRandomLength + kSuffixLength || rest.substr(kRandomLength) != kSuffix) return std::nullopt;
  for (size_t i = 0; i < kRandomLength; ++i)
    if (!IsAsciiAlnum(rest[i])) return std::nullopt;
  return writer;
}

// True only when the writer is known to be gone: no process has its number,
// or the one that has it started at another moment. A process we may not
// signal still lives; when either start is unknown, a living number counts
// as the writer.
bool WriterGone(const Writer& writer) {
  if (kill(static_cast<pid_t>(writer.pid), 0) != 0 && errno == ESRCH) return true;
  if (writer.start == 0) return false;
  const unsigned long long start = StartOf(writer.pid);
  return start != 0 && start != writer.start;
}

// Removes what saves of this target left behind when they were killed:
// regular files of this user, named as this machine names the target's
// temporaries, whose writer is gone. Nothing else in the folder is touched,
// and a failure here never stops the save.
void RemoveLeftovers(const std::string& real) {
  const int saved = errno;
  const std::string prefix = TemporaryPrefix(vesk::files::NameOf(real));
  DIR* folder = opendir(FolderPart(real).c_str());
  if (folder == nullptr) {
    errno = saved;
    return;
  }
  const int fd = dirfd(folder);
  while (const dirent* entry = readdir(folder)) {
    const std::string_view name(entry->d_name);
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) continue;
    const auto writer = ParseWriter(name.substr(prefix.size()));
    if (!writer || writer->host != Self().host) continue;
    struct stat info;
    if (fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(info.st_mode) || info.st_uid != geteuid()) continue;
    if (WriterGone(*writer)) unlinkat(fd, entry->d_name, 0);
  }
  closedir(folder);
  errno = saved;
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
  RemoveLeftovers(*real);
  // Beside the target, so that the rename stays within one file system. The
  // random part makes every save's file its own: a name planted in advance
  // (a link to another file) is never opened, and a file left by a save
  // that was killed is never written again.
  const Writer& self = Self();
  char writer[64];
  std::snprintf(writer, sizeof(writer), "%08" PRIx32 "-%lld-%llu-", self.host, self.pid, self.start);
  const std::string_view name = vesk::files::NameOf(*real);
  std::string pattern = real->substr(0, real->size() - name.size()) + TemporaryPrefix(name) + writer +
                        std::string(kRandomLength, 'X') + kSuffix;
  const int fd = mkostemps(pattern.data(), kSuffixLength, O_CLOEXEC);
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
