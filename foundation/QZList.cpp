#include "QZList.h"

#include <new>

std::recursive_mutex& GetQZPoolMutex() {
  // Never destroyed: static lists and pools are torn down at exit in an order
  // nobody controls, and each of them still takes the lock. It lives in static
  // storage rather than on the heap, so that a module unloaded with its own
  // copy of this library leaves nothing behind.
  alignas(std::recursive_mutex) static unsigned char storage[sizeof(std::recursive_mutex)];
  static std::recursive_mutex* pMutex = new (storage) std::recursive_mutex;
  return *pMutex;
}

namespace {
// Live until exit, so the character and id pools keep their 5000 warmed
// nodes for the whole run and are never released before it.
CQZListDWORD gStartUpDwordList;
CQZList<char> gStartUpCharList;
}  // namespace
