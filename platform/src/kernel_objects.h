// Kernel objects behind HANDLE values. A handle is a slot that shares one
// object; the object lives while any handle (or user, such as a running
// thread) holds it. Handles are checked against the table of live slots, so
// a stale or foreign handle fails instead of crashing.
#pragma once

#include <memory>

#include "wintypes.h"

namespace vesk::kernel {

class KernelObject {
 public:
  virtual ~KernelObject() = default;
  // WaitForSingleObject's meaning for this kind of object.
  virtual DWORD Wait(DWORD milliseconds) = 0;
  // Whether CloseHandle may close it (find handles close with FindClose).
  virtual bool ClosesWithCloseHandle() const { return true; }
};

HANDLE NewHandle(std::shared_ptr<KernelObject> object);
std::shared_ptr<KernelObject> LookupHandle(HANDLE handle);
// Drops the slot; false when the handle is not live.
bool DeleteHandle(HANDLE handle);

template <class T>
std::shared_ptr<T> LookupHandleAs(HANDLE handle) {
  return std::dynamic_pointer_cast<T>(LookupHandle(handle));
}

}  // namespace vesk::kernel
