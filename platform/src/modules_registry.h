// Loaded modules (the program and its shared objects) and the resource
// tables each carries. An HMODULE points at one of these records; a record
// stays while the module is loaded or carries tables.
#pragma once

#include <link.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "vesk_resource_table.h"
#include "wintypes.h"

namespace vesk::modules {

struct ResourceTable {
  const VeskResourceEntry* entries;
  unsigned count;
};

struct Module {
  const link_map* map = nullptr;  // the dynamic loader's record: identity
  void* library = nullptr;        // dlopen handle while LoadLibraryA holds it
  unsigned loadCount = 0;         // LoadLibraryA references not yet freed
  std::string loaderName;         // the loader's name of the file
  std::string path;               // Linux path of the file
  std::vector<ResourceTable> resources;
};

// Every access to the records goes under this lock. It is never held while
// the dynamic loader runs a module's constructors or destructors, since
// those register and unregister resource tables.
std::mutex& RegistryLock();

// The record of a live module, or null for a stale or foreign handle.
Module* FindModuleLocked(HMODULE handle);
// The record for a loader record, made on first use.
Module* ModuleForMapLocked(const link_map* map);
// The program's record.
Module* ProgramModuleLocked();
// Calls `visit` for each record until it returns true; returns that record.
Module* FindModuleIfLocked(const std::function<bool(Module*)>& visit);
// Drops a record that is neither loaded nor carries tables.
void ForgetIfUnusedLocked(Module* module);

inline HMODULE ToHandle(Module* module) { return reinterpret_cast<HMODULE>(module); }

}  // namespace vesk::modules
