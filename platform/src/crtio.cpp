// Runtime streams on code page 932 paths, with the Windows runtime's text
// mode: '\n' is stored as CRLF and CRLF is read back as '\n'.
#include "crtio.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "files_path.h"
#include "vesk_text.h"

namespace {

struct ModeFlags {
  int openFlags = 0;
  bool text = false;
  std::string stdioMode;  // the mode without the runtime's own letters
};

// Parses "r", "w", "a" with '+', 'b', 't' and the runtime's letters that
// change nothing here ('c', 'n', 'S', 'R', 'T', 'D', 'N', ',' options).
bool ParseMode(const char* mode, ModeFlags& flags) {
  switch (mode[0]) {
    case 'r':
      flags.openFlags = O_RDONLY;
      break;
    case 'w':
      flags.openFlags = O_WRONLY | O_CREAT | O_TRUNC;
      break;
    case 'a':
      flags.openFlags = O_WRONLY | O_CREAT | O_APPEND;
      break;
    default:
      return false;
  }
  flags.stdioMode = mode[0];
  for (const char* p = mode + 1; *p && *p != ','; ++p) {
    if (*p == '+') {
      flags.openFlags = (flags.openFlags & ~(O_RDONLY | O_WRONLY)) | O_RDWR;
      flags.stdioMode += '+';
    } else if (*p == 't') {
      flags.text = true;
    } else if (*p == 'b') {
      flags.text = false;
    }
  }
  return true;
}

// A text-mode stream over a file descriptor. The FILE is unbuffered, so the
// position stdio reports is the cookie's own position in the file (bytes on
// disk, as the Windows runtime reports it in text mode); the cookie buffers
// reads itself.
class TextFile {
 public:
  explicit TextFile(int fd) : m_fd(fd) {}
  ~TextFile() { close(m_fd); }

  ssize_t Read(char* out, size_t size) {
    size_t produced = 0;
    while (produced < size) {
      if (m_readAt == m_buffer.size() && !Fill()) break;
      char c = m_buffer[m_readAt];
      if (c == '\r') {
        // A CR is dropped only when an LF follows; look ahead if needed.
        if (m_readAt + 1 == m_buffer.size() && !FillKeepingLast()) {
          out[produced++] = c;
          Consume(1);
          continue;
        }
        if (m_buffer[m_readAt + 1] == '\n') {
          out[produced++] = '\n';
          Consume(2);
          continue;
        }
      }
      out[produced++] = c;
      Consume(1);
    }
    return static_cast<ssize_t>(produced);
  }

  ssize_t Write(const char* data, size_t size) {
    if (!DropReadAhead()) return -1;
    std::string raw;
    raw.reserve(size + size / 16 + 2);
    for (size_t i = 0; i < size; ++i) {
      if (data[i] == '\n') raw += '\r';
      raw += data[i];
    }
    for (size_t done = 0; done < raw.size();) {
      ssize_t n = write(m_fd, raw.data() + done, raw.size() - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        return -1;
      }
      done += static_cast<size_t>(n);
    }
    m_position = lseek(m_fd, 0, SEEK_CUR);
    return static_cast<ssize_t>(size);
  }

  int Seek(off64_t* offset, int whence) {
    off64_t base = whence == SEEK_CUR ? m_position : 0;
    off64_t target = whence == SEEK_END ? lseek(m_fd, *offset, SEEK_END) : lseek(m_fd, base + *offset, SEEK_SET);
    if (target < 0) return -1;
    m_buffer.clear();
    m_readAt = 0;
    m_position = target;
    *offset = target;
    return 0;
  }

 private:
  bool Fill() {
    m_buffer.resize(kChunk);
    m_readAt = 0;
    ssize_t n;
    do {
      n = read(m_fd, m_buffer.data(), kChunk);
    } while (n < 0 && errno == EINTR);
    m_buffer.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return !m_buffer.empty();
  }

  // Keeps the pending byte and appends the next chunk after it.
  bool FillKeepingLast() {
    char last = m_buffer[m_readAt];
    if (!Fill()) {
      m_buffer.assign(1, last);
      m_readAt = 0;
      return false;
    }
    m_buffer.insert(m_buffer.begin(), last);
    return true;
  }

  void Consume(size_t n) {
    m_readAt += n;
    m_position += static_cast<off64_t>(n);
  }

  // Bytes read ahead of the position are given back before writing.
  bool DropReadAhead() {
    if (m_buffer.empty()) return true;
    m_buffer.clear();
    m_readAt = 0;
    return lseek(m_fd, m_position, SEEK_SET) >= 0;
  }

  static constexpr size_t kChunk = 4096;
  int m_fd;
  std::vector<char> m_buffer;
  size_t m_readAt = 0;
  off64_t m_position = 0;
};

FILE* OpenTextStream(int fd, const ModeFlags& flags) {
  auto* file = new TextFile(fd);
  if (flags.openFlags & O_APPEND) {
    off64_t end = 0;
    file->Seek(&end, SEEK_END);
  }
  cookie_io_functions_t functions{
      [](void* c, char* buf, size_t size) { return static_cast<TextFile*>(c)->Read(buf, size); },
      [](void* c, const char* buf, size_t size) { return static_cast<TextFile*>(c)->Write(buf, size); },
      [](void* c, off64_t* offset, int whence) { return static_cast<TextFile*>(c)->Seek(offset, whence); },
      [](void* c) {
        delete static_cast<TextFile*>(c);
        return 0;
      }};
  FILE* stream = fopencookie(file, flags.stdioMode.c_str(), functions);
  if (!stream) {
    delete file;
    return nullptr;
  }
  setvbuf(stream, nullptr, _IONBF, 0);
  return stream;
}

// Opens the file for the mode. A file opened for reading must be a regular
// file (a link to one is fine): a pipe would block the program until some
// other program writes to it, and a device such as /dev/zero never ends.
// The open itself does not wait, so that a pipe is turned away at once.
int OpenDescriptor(const std::string& path, const ModeFlags& flags) {
  const bool reading = (flags.openFlags & O_CREAT) == 0;
  const int fd = open(path.c_str(), flags.openFlags | O_CLOEXEC | (reading ? O_NONBLOCK : 0), 0666);
  if (fd < 0 || !reading) return fd;
  struct stat info;
  int reason = 0;
  if (fstat(fd, &info) != 0)
    reason = errno;
  else if (S_ISDIR(info.st_mode))
    reason = EISDIR;
  else if (!S_ISREG(info.st_mode))
    reason = EINVAL;
  else if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
    reason = errno;
  if (reason == 0) return fd;
  close(fd);
  errno = reason;
  return -1;
}

bool gFullDisk = false;

// The descriptor's writes sent to the full device instead (the file stays).
int ToFullDisk(int fd) {
  const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  if (full < 0 || dup2(full, fd) < 0) {
    const int reason = errno;
    if (full >= 0) close(full);
    close(fd);
    errno = reason;
    return -1;
  }
  close(full);
  return fd;
}

}  // namespace

int CrtLastError() { return errno; }

std::string CrtErrorReason(int error) {
  if (error == 0) return std::string();
  const char* text = "ファイルの読み書きでエラーが発生しました";
  switch (error) {
    case ENOSPC:
    case EDQUOT: text = "ディスクの空きが足りません"; break;
    case EFBIG: text = "ファイルが大きすぎます"; break;
    case ENOMEM: text = "メモリが足りません"; break;
    case ENOENT: text = "ファイルまたはフォルダーが見つかりません"; break;
    case ENOTDIR: text = "パスが見つかりません"; break;
    case EACCES:
    case EPERM: text = "アクセスが拒否されました"; break;
    case EROFS: text = "書き込みが禁止されています"; break;
    case EISDIR: text = "フォルダーです"; break;
    case EIO: text = "装置の入出力でエラーが発生しました"; break;
    case EILSEQ: text = "このシステムで表せない文字がファイル名にあります"; break;
    case EMFILE:
    case ENFILE: text = "開いているファイルが多すぎます"; break;
    default: break;
  }
  return vesk::text::Utf8ToCp932Lossy(text);
}

void VeskSetFullDiskForTest(BOOL on) { gFullDisk = on != FALSE; }

FILE* CrtFileOpen(const char* path, const char* mode) {
  ModeFlags flags;
  if (!path || !mode || !ParseMode(mode, flags)) {
    errno = EINVAL;
    return nullptr;
  }
  auto native = vesk::files::ToNativePath(path);
  if (!native) {
    errno = EILSEQ;
    return nullptr;
  }
  int fd = OpenDescriptor(*native, flags);
  if (fd < 0) return nullptr;
  if (gFullDisk && (flags.openFlags & O_CREAT) != 0) fd = ToFullDisk(fd);
  if (fd < 0) return nullptr;
  FILE* stream = flags.text ? OpenTextStream(fd, flags) : fdopen(fd, flags.stdioMode.c_str());
  if (!stream && !flags.text) close(fd);
  return stream;
}
