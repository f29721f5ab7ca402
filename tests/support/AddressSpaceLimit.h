// Memory that runs out, for the tests of readers: the process's address
// space limited, while one call runs, to what it holds now and some room.
// Run it in a process of its own (a death test's child): the limit holds
// for every thread of the process.
#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <fstream>
#include <utility>

namespace testsupport {

template <class Call>
auto WithAddressSpaceRoom(rlim_t room, Call&& call) {
  // The first field of statm is the address space's size in pages.
  rlim_t pages = 0;
  std::ifstream("/proc/self/statm") >> pages;
  rlimit saved;
  getrlimit(RLIMIT_AS, &saved);
  rlimit small = saved;
  small.rlim_cur = pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + room;
  setrlimit(RLIMIT_AS, &small);
  struct Restore {
    rlimit limit;
    ~Restore() { setrlimit(RLIMIT_AS, &limit); }
  } restore{saved};
  return std::forward<Call>(call)();
}

}  // namespace testsupport
