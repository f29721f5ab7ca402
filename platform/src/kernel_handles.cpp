/*
 * Keeps the process-wide table that turns HANDLE values into shared kernel objects, and a
 * last-error code for each thread. Callers get a shared_ptr copied out under the table's lock and
 * use the object after the lock is dropped. Closing a handle therefore removes only its slot, and
 * the object lives on while others share it.
 */
#include <mutex>
#include <unordered_map>

#include "kernel_objects.h"
#include "winbase.h"

namespace vesk::kernel {
namespace {

struct HandleSlot {
  std::shared_ptr<KernelObject> object;
};

struct HandleTable {
  std::mutex lock;
  std::unordered_map<HANDLE, std::unique_ptr<HandleSlot>> slots;
};

HandleTable& Table() {
  static HandleTable* table = new HandleTable;  // outlives every static destructor
  return *table;
}

thread_local DWORD t_lastError = ERROR_SUCCESS;

}  // namespace

HANDLE NewHandle(std::shared_ptr<KernelObject> object) {
  auto slot = std::make_unique<HandleSlot>();
  slot->object = std::move(object);
  // The slot's own address is the handle, unique while the slot lives; it must be read before the
  // move below empties the pointer.
  HANDLE handle = slot.get();
  HandleTable& table = Table();
  std::lock_guard guard(table.lock);
  table.slots.emplace(handle, std::move(slot));
  return handle;
}

std::shared_ptr<KernelObject> LookupHandle(HANDLE handle) {
  HandleTable& table = Table();
  std::lock_guard guard(table.lock);
  auto it = table.slots.find(handle);
  return it == table.slots.end() ? nullptr : it->second->object;
}

bool DeleteHandle(HANDLE handle) {
  std::unique_ptr<HandleSlot> slot;
  HandleTable& table = Table();
  {
    std::lock_guard guard(table.lock);
    auto it = table.slots.find(handle);
    if (it == table.slots.end()) return false;
    slot = std::move(it->second);
    table.slots.erase(it);
  }
  // The object may go away here; that happens outside the table's lock.
  return true;
}

}  // namespace vesk::kernel

using namespace vesk::kernel;

DWORD GetLastError() { return t_lastError; }

void SetLastError(DWORD error) { t_lastError = error; }

BOOL CloseHandle(HANDLE handle) {
  auto object = LookupHandle(handle);
  // When two threads close the same handle at once, both may pass the lookup, but DeleteHandle
  // succeeds for one only.
  if (!object || !object->ClosesWithCloseHandle() || !DeleteHandle(handle)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  auto object = LookupHandle(handle);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  // The local reference keeps the object alive even if another thread closes the handle during the
  // wait.
  return object->Wait(milliseconds);
}
