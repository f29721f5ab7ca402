#include "QZList.h"

std::recursive_mutex& GetQZPoolMutex() {
  // Never destroyed: static lists and pools are torn down at exit in an order
  // nobody controls, and each of them still takes the lock.
  static std::recursive_mutex* pMutex = new std::recursive_mutex;
  return *pMutex;
}

namespace {
// Live until exit, so the character and id pools keep their 5000 warmed
// nodes for the whole run and are never released before it.
CQZListDWORD gStartUpDwordList;
CQZList<char> gStartUpCharList;
}  // namespace
