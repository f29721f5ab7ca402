// The sanitizer build's leak scan as the test programs run it: what only
// thread-local storage holds (the program's own, or a loaded library's), on
// the main thread and on a thread still running at exit, is no leak; a block
// nothing holds is.
//
//   leak_probe <library>          exits 0: nothing leaked
//   leak_probe <library> leak     one block of 300 bytes leaked

#include <dlfcn.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <future>
#include <thread>

namespace {
using HoldFn = void (*)(void*);

thread_local void* t_pHeld = nullptr;
void* volatile g_pDropped = nullptr;

void HoldBlocks(HoldFn holdInLibrary, std::size_t size) {
  holdInLibrary(new char[size]);
  t_pHeld = new char[size + 1];
}

void LeakOneBlock() {
  g_pDropped = new char[300];
  g_pDropped = nullptr;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    std::fprintf(stderr, "%s\n", dlerror());
    return 2;
  }
  auto hold = reinterpret_cast<HoldFn>(dlsym(library, "HoldInThreadLocal"));
  if (!hold) return 2;
  HoldBlocks(hold, 100);

  // A thread that holds its block until the process ends, as a driver's
  // worker threads do.
  std::promise<void> held;
  std::promise<void> never;
  std::thread worker([&held, hold, end = never.get_future()]() mutable {
    HoldBlocks(hold, 200);
    held.set_value();
    end.wait();
  });
  held.get_future().wait();
  worker.detach();

  if (argc > 2 && std::strcmp(argv[2], "leak") == 0) LeakOneBlock();
  return 0;
}
