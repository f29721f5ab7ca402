// Resource lookup in the tables each module registered when it was loaded.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "files_path.h"
#include "modules_registry.h"
#include "textcodec.h"
#include "winbase.h"

using namespace vesk::modules;

namespace {

// A resource id or type as Windows passes it: a number in the pointer, a
// "#123" text that stands for the number, or a name.
struct ResourceKey {
  unsigned number = 0;
  const char* name = nullptr;
};

// A name is kept as the caller's pointer, not copied, so the key must not outlive that text.
// "#123" gives number 123 with a null name, the same key as MAKEINTRESOURCE(123).
ResourceKey KeyOf(LPCSTR value) {
  if (IS_INTRESOURCE(value)) return {static_cast<unsigned>(reinterpret_cast<ULONG_PTR>(value)), nullptr};
  if (value[0] == '#') return {static_cast<unsigned>(std::strtoul(value + 1, nullptr, 10)), nullptr};
  return {0, value};
}

// Names and numbers never match each other: a numeric key skips every entry that has a name,
// whatever its number.
bool Matches(const ResourceKey& key, unsigned number, const char* name) {
  if (key.name) return name && vesk::files::EqualsIgnoreAsciiCase(key.name, name);
  return !name && number == key.number;
}

// Compares addresses only and never reads through the entry, so a stale handle can be tested. The
// end of a table is exclusive.
bool HoldsEntry(const Module* module, const VeskResourceEntry* entry) {
  return std::any_of(module->resources.begin(), module->resources.end(), [entry](const ResourceTable& table) {
    return entry >= table.entries && entry < table.entries + table.count;
  });
}

// The entry behind a handle when its module is still loaded, else null.
const VeskResourceEntry* LiveEntry(HRSRC resource) {
  auto* entry = reinterpret_cast<const VeskResourceEntry*>(resource);
  std::lock_guard guard(RegistryLock());
  // The lock is released on return, so the entry stays valid only while its module remains loaded.
  return FindModuleIfLocked([entry](Module* module) { return HoldsEntry(module, entry); }) ? entry : nullptr;
}

}  // namespace

void VeskRegisterResources(const void* anchor, const VeskResourceEntry* entries, unsigned count) {
  HMODULE handle = NULL;
  // Must come before the guard: this call takes the same non-recursive lock. The unchanged-count
  // flag also keeps it from calling LoadLibraryA.
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     static_cast<LPCSTR>(anchor), &handle);
  std::lock_guard guard(RegistryLock());
  // Only the pointer is stored, so the entries must stay in place until they are unregistered.
  if (Module* module = FindModuleLocked(handle)) module->resources.push_back({entries, count});
}

void VeskUnregisterResources(const VeskResourceEntry* entries) {
  std::lock_guard guard(RegistryLock());
  Module* owner = FindModuleIfLocked([entries](Module* module) {
    auto& tables = module->resources;
    auto it = std::find_if(tables.begin(), tables.end(), [entries](const auto& t) { return t.entries == entries; });
    if (it == tables.end()) return false;
    tables.erase(it);
    return true;
  });
  // Runs after the search because it may erase from the map being walked. After the last
  // FreeLibrary the record survives until its last table goes here.
  if (owner) ForgetIfUnusedLocked(owner);
}

HRSRC FindResourceA(HMODULE handle, LPCSTR name, LPCSTR type) {
  if (!name || !type) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return NULL;
  }
  ResourceKey nameKey = KeyOf(name);
  ResourceKey typeKey = KeyOf(type);
  std::lock_guard guard(RegistryLock());
  Module* module = handle ? FindModuleLocked(handle) : ProgramModuleLocked();
  if (!module) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return NULL;
  }
  bool typeSeen = false;
  for (const auto& table : module->resources) {
    for (unsigned i = 0; i < table.count; ++i) {
      const VeskResourceEntry& entry = table.entries[i];
      if (!Matches(typeKey, entry.typeId, entry.typeName)) continue;
      typeSeen = true;
      // The handle is the entry's own address; with duplicates, the table registered first wins.
      if (Matches(nameKey, entry.id, entry.name)) return reinterpret_cast<HRSRC>(const_cast<VeskResourceEntry*>(&entry));
    }
  }
  SetLastError(typeSeen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
  return NULL;
}

HGLOBAL LoadResource(HMODULE, HRSRC resource) {
  const VeskResourceEntry* entry = LiveEntry(resource);
  if (!entry) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return NULL;
  }
  // Points straight at the table's bytes, which is why locking returns its argument and freeing
  // has nothing to do.
  return const_cast<unsigned char*>(entry->data);
}

LPVOID LockResource(HGLOBAL data) { return data; }

DWORD SizeofResource(HMODULE, HRSRC resource) {
  const VeskResourceEntry* entry = LiveEntry(resource);
  return entry ? entry->size : 0;
}

BOOL FreeResource(HGLOBAL) { return FALSE; }

int LoadStringA(HINSTANCE module, UINT id, LPSTR buffer, int bufferLength) {
  if (!buffer || bufferLength <= 0) return 0;
  // Every later failure leaves the caller an empty string.
  buffer[0] = '\0';
  HRSRC resource = FindResourceA(module, MAKEINTRESOURCE(id), RT_STRING);
  if (!resource) return 0;
  const char* text = static_cast<const char*>(LockResource(LoadResource(module, resource)));
  if (!text) return 0;
  // The entry's size bounds the scan, so text without a NUL is not overrun.
  size_t length = strnlen(text, SizeofResource(module, resource));
  size_t fits = 0;
  // Whole characters only: a lead byte without its second byte would join
  // whatever the caller appends.
  while (fits < length) {
    size_t step = vesk::text::IsCp932LeadByte(static_cast<unsigned char>(text[fits])) ? 2 : 1;
    // One byte is reserved for the NUL. With bufferLength 4 and two double-byte characters, the
    // first takes 2 of the 3 bytes, the second would need 4, so 2 is returned.
    if (fits + step > length || fits + step > static_cast<size_t>(bufferLength - 1)) break;
    fits += step;
  }
  std::memcpy(buffer, text, fits);
  buffer[fits] = '\0';
  return static_cast<int>(fits);
}
