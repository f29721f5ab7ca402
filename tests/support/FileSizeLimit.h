// A disk that fills up, for the tests of writers: the process's file size
// limit lowered while one call runs. The signal a write past the limit would
// raise is ignored, so that the write fails (EFBIG) as on a full disk.
#pragma once

#include <sys/resource.h>

#include <csignal>
#include <utility>

namespace testsupport {

template <class Call>
auto WithFileSizeLimit(rlim_t bytes, Call&& call) {
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved;
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  small.rlim_cur = bytes;
  setrlimit(RLIMIT_FSIZE, &small);
  // Put back once the call's result is taken, whatever it returns.
  struct Restore {
    rlimit limit;
    ~Restore() { setrlimit(RLIMIT_FSIZE, &limit); }
  } restore{saved};
  return std::forward<Call>(call)();
}

}  // namespace testsupport
