// Virtual memory regions over anonymous mappings. A region of 2 MB or more
// starts on a 2 MB boundary and its whole 2 MB spans are offered to the
// kernel as transparent huge pages: the first write to a fresh 4 KB page
// costs a fault, dear on a virtual machine (tens of microseconds), and one
// fault then brings in 2 MB. The part past the last whole span keeps small
// pages, so a region never holds more memory than it spans. Regions lie
// outside the C heap, whose own pages therefore never turn huge.

#include <sys/mman.h>
#include <cerrno>
#include <unistd.h>

#include <cstdint>
#include <mutex>
#include <unordered_map>

#include "winbase.h"

namespace {

constexpr size_t kHugeSpan = size_t{2} << 20;

struct RegionTable {
  std::mutex lock;
  std::unordered_map<uintptr_t, size_t> mapped;  // start -> bytes mapped
};

RegionTable& Regions() {
  static RegionTable* table = new RegionTable;  // outlives every static destructor
  return *table;
}

size_t PageRounded(size_t bytes) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  return (bytes + page - 1) / page * page;
}

// Maps one span more than asked, then cuts the mapping down to the region
// on its 2 MB boundary.
void* MapOnHugeBoundary(size_t mapped) {
  const size_t reserved = mapped + kHugeSpan;
  void* pMap = mmap(nullptr, reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (pMap == MAP_FAILED) return nullptr;
  const uintptr_t start = reinterpret_cast<uintptr_t>(pMap);
  const uintptr_t aligned = (start + kHugeSpan - 1) & ~(uintptr_t{kHugeSpan} - 1);
  if (aligned > start) munmap(pMap, aligned - start);
  const uintptr_t end = start + reserved;
  if (end > aligned + mapped) munmap(reinterpret_cast<void*>(aligned + mapped), end - (aligned + mapped));
  void* p = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
  // Refused advice (huge pages switched off) leaves ordinary pages.
  madvise(p, mapped / kHugeSpan * kHugeSpan, MADV_HUGEPAGE);
#endif
  return p;
}

}  // namespace

LPVOID VirtualAlloc(LPVOID address, SIZE_T size, DWORD allocationType, DWORD protect) {
  if (address != nullptr || size == 0 || allocationType != (MEM_COMMIT | MEM_RESERVE) ||
      protect != PAGE_READWRITE || size > SIZE_MAX - 2 * kHugeSpan) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const size_t mapped = PageRounded(size);
  void* p = nullptr;
  if (size >= kHugeSpan) {
    p = MapOnHugeBoundary(mapped);
  } else {
    p = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) p = nullptr;
  }
  if (p == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  RegionTable& regions = Regions();
  std::lock_guard<std::mutex> guard(regions.lock);
  regions.mapped[reinterpret_cast<uintptr_t>(p)] = mapped;
  return p;  // fresh mappings read as zeros
}

BOOL VirtualFree(LPVOID address, SIZE_T size, DWORD freeType) {
  if (freeType != MEM_RELEASE || size != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  size_t mapped = 0;
  {
    RegionTable& regions = Regions();
    std::lock_guard<std::mutex> guard(regions.lock);
    auto it = regions.mapped.find(reinterpret_cast<uintptr_t>(address));
    if (it == regions.mapped.end()) {
      SetLastError(ERROR_INVALID_ADDRESS);
      return FALSE;
    }
    mapped = it->second;
    regions.mapped.erase(it);
  }
  munmap(address, mapped);
  return TRUE;
}

HANDLE GetCurrentProcess() { return reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1)); }

// MADV_POPULATE_WRITE (Linux 5.14) faults the pages in writable, as a write
// to each would, in one call; a page already present is left as it is.
BOOL PrefetchVirtualMemory(HANDLE process, ULONG_PTR entries, PWIN32_MEMORY_RANGE_ENTRY ranges, ULONG flags) {
  if (process != GetCurrentProcess() || flags != 0 || (entries > 0 && ranges == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
#ifndef MADV_POPULATE_WRITE
  constexpr int MADV_POPULATE_WRITE = 23;
#endif
  const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  for (ULONG_PTR i = 0; i < entries; ++i) {
    const uintptr_t start = reinterpret_cast<uintptr_t>(ranges[i].VirtualAddress);
    if (ranges[i].NumberOfBytes == 0) continue;
    const uintptr_t first = start & ~(page - 1);
    const uintptr_t end = (start + ranges[i].NumberOfBytes + page - 1) & ~(page - 1);
    if (madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE) != 0) {
      SetLastError(errno == ENOMEM ? ERROR_NOT_ENOUGH_MEMORY
                                   : errno == EINVAL ? ERROR_NOT_SUPPORTED : ERROR_INVALID_PARAMETER);
      return FALSE;
    }
  }
  return TRUE;
}
