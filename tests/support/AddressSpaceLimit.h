// Memory that runs out, for the tests of readers and writers: while one call
// runs, the process's address space is limited to what it maps now and the
// given room more, and the heap's free space is taken beforehand (and the
// record blocks kept for reuse freed), so that the call has the room and no
// more whatever earlier tests left free; every
// allocation past it fails as on a machine whose memory is spent (heap,
// large blocks and containers alike).
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <utility>
#include <vector>

#include "RecordBlocks.h"

namespace testsupport {

// Bytes the process maps now (the first field of /proc/self/statm, in
// pages), read without allocating: the heap may be full when it is asked.
inline size_t MappedBytes() {
  char text[64] = {0};
  const int fd = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    const ssize_t n = read(fd, text, sizeof(text) - 1);
    (void)n;
    close(fd);
  }
  return std::strtoull(text, nullptr, 10) * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

template <class Call>
auto WithAddressSpaceRoom(size_t room, Call&& call) {
  rlimit saved;
  getrlimit(RLIMIT_AS, &saved);
  FreeKeptRecordBlocks();
  std::vector<void*> ballast;
  ballast.reserve(size_t{1} << 20);
  // Put back once the call's result is taken, whatever it returns.
  struct Restore {
    rlimit limit;
    std::vector<void*>& ballast;
    ~Restore() {
      setrlimit(RLIMIT_AS, &limit);
      for (void* p : ballast) std::free(p);
    }
  } restore{saved, ballast};
  rlimit small = saved;
  small.rlim_cur = MappedBytes();
  setrlimit(RLIMIT_AS, &small);
  // Pieces of every size the heap hands out, largest first, until none is left.
  for (size_t piece : {size_t{32} << 10, size_t{1} << 10, size_t{64}}) {
    while (ballast.size() < ballast.capacity()) {
      void* p = std::malloc(piece);
      if (p == nullptr) break;
      ballast.push_back(p);
    }
  }
  small.rlim_cur = MappedBytes() + room;
  setrlimit(RLIMIT_AS, &small);
  return std::forward<Call>(call)();
}

}  // namespace testsupport
