// LoadLibraryA and friends over the dynamic loader. Windows module names
// map to the shared objects next to the program; references are counted per
// module as Windows counts them.
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "files_path.h"
#include "modules_registry.h"
#include "winbase.h"

namespace vesk::modules {
namespace {

struct Registry {
  std::mutex lock;
  std::map<const link_map*, std::unique_ptr<Module>> byMap;
};

Registry& TheRegistry() {
  static Registry* registry = new Registry;  // used by static destructors of modules
  return *registry;
}

const link_map* ProgramMap() {
  static const link_map* map = [] {
    link_map* found = nullptr;
    void* self = dlopen(nullptr, RTLD_NOW);
    if (self) dlinfo(self, RTLD_DI_LINKMAP, &found);
    return found;
  }();
  return map;
}

bool IsFile(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The file a module name stands for, in the program's folder: "Rotavel.dll"
// and "rotavel" give Rotavel.so; the file's own case wins over the name's.
std::optional<std::string> FileForModuleName(const std::string& name) {
  std::string base = name;
  if (files::EndsWithIgnoreAsciiCase(base, ".dll"))
    base.resize(base.size() - 4);
  else if (files::EndsWithIgnoreAsciiCase(base, ".so"))
    base.resize(base.size() - 3);
  std::string wanted = base + ".so";
  std::string folder = files::ProgramFolder();
  if (IsFile(folder + "/" + wanted)) return folder + "/" + wanted;
  WIN32_FIND_DATAA found;
  std::string pattern = folder + "/*.so";
  // The folder is listed through the system's own search so that names
  // are compared as the system compares them.
  auto systemPattern = files::ToSystemName(pattern);
  if (!systemPattern) return std::nullopt;
  HANDLE search = FindFirstFileA(systemPattern->c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return std::nullopt;
  std::optional<std::string> result;
  auto systemWanted = files::ToSystemName(wanted);
  do {
    if (systemWanted && files::EqualsIgnoreAsciiCase(found.cFileName, *systemWanted)) {
      if (auto native = files::ToNativePath(found.cFileName)) result = folder + "/" + *native;
      break;
    }
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return result;
}

// The file LoadLibraryA loads for a name, or nothing.
std::optional<std::string> ResolveLibrary(const std::string& native) {
  if (native.find('/') == std::string::npos) return FileForModuleName(native);
  if (IsFile(native)) return native;
  if (files::EndsWithIgnoreAsciiCase(native, ".dll")) {
    std::string so = native.substr(0, native.size() - 4) + ".so";
    if (IsFile(so)) return so;
  }
  return std::nullopt;
}

// The machine the program was built for: a library for another cannot run.
constexpr Elf64_Half kOwnMachine =
#if defined(__aarch64__)
    EM_AARCH64;
#elif defined(__riscv)
    EM_RISCV;
#else
    EM_X86_64;
#endif

bool ReadAt(int fd, void* out, size_t size, off_t offset) {
  auto* bytes = static_cast<char*>(out);
  while (size > 0) {
    const ssize_t n = pread(fd, bytes, size, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n, size -= static_cast<size_t>(n), offset += n;
  }
  return true;
}

// Why the file cannot be a library the loader may map, or null when it can
// be. The loader maps the file's segments as they are declared: a segment
// that reaches past the end of a cut-off file faults (SIGBUS) inside the
// loader as soon as it is touched, which no caller could survive, so the
// header and every segment are checked against the file first. Only the
// header and the segment table are read.
const char* WhyNotLoadable(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return "cannot be opened";
  struct Closer {
    int fd;
    ~Closer() { close(fd); }
  } closer{fd};
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return "not a regular file";
  const uint64_t size = static_cast<uint64_t>(info.st_size);
  Elf64_Ehdr header;
  if (size < sizeof(header) || !ReadAt(fd, &header, sizeof(header), 0)) return "shorter than a library's header";
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) return "not a library";
  if (header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB ||
      header.e_ident[EI_VERSION] != EV_CURRENT)
    return "not a 64-bit little-endian library";
  if (header.e_machine != kOwnMachine) return "built for another machine";
  if (header.e_type != ET_DYN) return "not a shared library";
  if (header.e_phentsize != sizeof(Elf64_Phdr) || header.e_phnum == 0 || header.e_phnum == PN_XNUM)
    return "damaged segment table";
  const uint64_t tableSize = uint64_t(header.e_phnum) * sizeof(Elf64_Phdr);
  if (header.e_phoff > size || tableSize > size - header.e_phoff) return "cut off (segment table)";
  std::vector<Elf64_Phdr> segments(header.e_phnum);
  if (!ReadAt(fd, segments.data(), tableSize, static_cast<off_t>(header.e_phoff))) return "unreadable";
  bool loadable = false;
  for (const Elf64_Phdr& segment : segments) {
    if (segment.p_type == PT_LOAD) {
      loadable = true;
      if (segment.p_filesz > segment.p_memsz) return "damaged segment";
    }
    if (segment.p_filesz > 0 && (segment.p_offset > size || segment.p_filesz > size - segment.p_offset))
      return "cut off (a segment lies past the end of the file)";
  }
  return loadable ? nullptr : "no loadable segment";
}

std::string Absolute(const std::string& path) {
  std::unique_ptr<char, decltype(&free)> real(realpath(path.c_str(), nullptr), &free);
  return real ? std::string(real.get()) : path;
}

const link_map* MapOf(void* library) {
  link_map* map = nullptr;
  if (dlinfo(library, RTLD_DI_LINKMAP, &map) != 0) return nullptr;
  return map;
}

}  // namespace

std::mutex& RegistryLock() {
  // Asks the loader before the lock is first taken: the loader's own lock
  // is held while modules register their resources, which takes ours.
  ProgramMap();
  return TheRegistry().lock;
}

Module* FindModuleIfLocked(const std::function<bool(Module*)>& visit) {
  for (auto& [map, module] : TheRegistry().byMap)
    if (visit(module.get())) return module.get();
  return nullptr;
}

Module* FindModuleLocked(HMODULE handle) {
  if (!handle) return nullptr;
  return FindModuleIfLocked([handle](Module* module) { return ToHandle(module) == handle; });
}

Module* ModuleForMapLocked(const link_map* map) {
  if (!map) return nullptr;
  auto& slot = TheRegistry().byMap[map];
  std::string loaderName = map->l_name ? map->l_name : "";
  // A record left from a module that was unloaded behind our back (one
  // that only GetModuleHandleA had seen) must not pass for a new module
  // that the loader placed at the same address.
  if (slot && slot->loaderName != loaderName && slot->loadCount == 0 && slot->resources.empty()) slot.reset();
  if (!slot) {
    slot = std::make_unique<Module>();
    slot->map = map;
    slot->loaderName = loaderName;
    slot->path = map == ProgramMap() ? files::ProgramPath() : Absolute(loaderName);
  }
  return slot.get();
}

Module* ProgramModuleLocked() { return ModuleForMapLocked(ProgramMap()); }

void ForgetIfUnusedLocked(Module* module) {
  if (module->loadCount > 0 || !module->resources.empty() || module->map == ProgramMap()) return;
  TheRegistry().byMap.erase(module->map);
}

}  // namespace vesk::modules

using namespace vesk::modules;
namespace files = vesk::files;

HMODULE LoadLibraryA(LPCSTR name) {
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return NULL;
  }
  auto native = files::ToNativePath(name);
  if (!native) return NULL;
  auto file = ResolveLibrary(*native);
  if (!file) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return NULL;
  }
  if (const char* reason = WhyNotLoadable(*file)) {
    std::fprintf(stderr, "Vesk: not loading %s: %s\n", file->c_str(), reason);
    SetLastError(ERROR_BAD_EXE_FORMAT);
    return NULL;
  }
  // The loader runs the module's constructors (which register its
  // resources) here, outside the registry's lock.
  void* library = dlopen(file->c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    std::fprintf(stderr, "Vesk: cannot load %s: %s\n", file->c_str(), dlerror());
    SetLastError(ERROR_MOD_NOT_FOUND);
    return NULL;
  }
  std::lock_guard guard(RegistryLock());
  Module* module = ModuleForMapLocked(MapOf(library));
  if (!module) {
    dlclose(library);
    SetLastError(ERROR_MOD_NOT_FOUND);
    return NULL;
  }
  module->library = library;
  ++module->loadCount;
  return ToHandle(module);
}

BOOL FreeLibrary(HMODULE handle) {
  void* library = nullptr;
  {
    std::lock_guard guard(RegistryLock());
    Module* module = FindModuleLocked(handle);
    if (!module || module->loadCount == 0) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    library = module->library;
    if (--module->loadCount == 0) {
      module->library = nullptr;
      ForgetIfUnusedLocked(module);
    }
  }
  // One dlclose per dlopen: the loader unloads with the last one and runs
  // the module's destructors, which unregister its resources.
  dlclose(library);
  return TRUE;
}

FARPROC GetProcAddress(HMODULE handle, LPCSTR name) {
  void* library = nullptr;
  const link_map* map = nullptr;
  {
    std::lock_guard guard(RegistryLock());
    Module* module = FindModuleLocked(handle);
    if (!module) {
      SetLastError(ERROR_INVALID_HANDLE);
      return NULL;
    }
    library = module->library;
    map = module->map;
  }
  if (!name || IS_INTRESOURCE(name)) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return NULL;
  }
  void* own = library ? library : dlopen(nullptr, RTLD_NOW);
  void* symbol = own ? dlsym(own, name) : nullptr;
  // dlsym also searches the module's dependencies; Windows looks only at
  // the module's own exports.
  Dl_info info;
  link_map* owner = nullptr;
  if (symbol && (!dladdr1(symbol, &info, reinterpret_cast<void**>(&owner), RTLD_DL_LINKMAP) || owner != map))
    symbol = nullptr;
  if (!symbol) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return NULL;
  }
  return reinterpret_cast<FARPROC>(symbol);
}

HMODULE GetModuleHandleA(LPCSTR name) {
  if (!name) {
    std::lock_guard guard(RegistryLock());
    return ToHandle(ProgramModuleLocked());
  }
  auto native = files::ToNativePath(name);
  auto file = native ? ResolveLibrary(*native) : std::nullopt;
  void* library = file ? dlopen(file->c_str(), RTLD_NOW | RTLD_NOLOAD) : nullptr;
  if (!library) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return NULL;
  }
  HMODULE result;
  {
    std::lock_guard guard(RegistryLock());
    result = ToHandle(ModuleForMapLocked(MapOf(library)));
  }
  dlclose(library);  // RTLD_NOLOAD counted one reference
  return result;
}

BOOL GetModuleHandleExA(DWORD flags, LPCSTR name, HMODULE* result) {
  if (!result) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *result = NULL;
  if (!(flags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS)) {
    // Only a module that is already loaded; counting a reference means
    // holding it open as LoadLibraryA does.
    *result = GetModuleHandleA(name);
    if (*result && name && !(flags & GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT)) *result = LoadLibraryA(name);
    return *result ? TRUE : FALSE;
  }
  Dl_info info;
  link_map* map = nullptr;
  if (!dladdr1(name, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) || !map) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return FALSE;
  }
  std::string path;
  {
    std::lock_guard guard(RegistryLock());
    Module* module = ModuleForMapLocked(map);
    *result = ToHandle(module);
    if (flags & GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT || map == ProgramMap()) return TRUE;
    path = module->path;
  }
  // Counting a reference means holding the library open like LoadLibraryA.
  if (!LoadLibraryA(files::ToSystemName(path).value_or(path).c_str())) *result = NULL;
  return *result ? TRUE : FALSE;
}

DWORD GetModuleFileNameA(HMODULE handle, LPSTR buffer, DWORD size) {
  std::string path;
  {
    std::lock_guard guard(RegistryLock());
    Module* module = handle ? FindModuleLocked(handle) : ProgramModuleLocked();
    if (!module) {
      SetLastError(ERROR_MOD_NOT_FOUND);
      return 0;
    }
    path = module->path;
  }
  auto system = files::ToSystemPath(path);
  if (!system || !buffer || size == 0) return 0;
  if (system->size() < size) {
    std::memcpy(buffer, system->c_str(), system->size() + 1);
    return static_cast<DWORD>(system->size());
  }
  std::memcpy(buffer, system->data(), size - 1);
  buffer[size - 1] = '\0';
  SetLastError(ERROR_INSUFFICIENT_BUFFER);
  return size;
}
