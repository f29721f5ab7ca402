// Virtual memory regions over anonymous mappings. A region of 2 MB or more
// starts on a 2 MB boundary and its whole 2 MB spans are offered to the
// kernel as transparent huge pages: the first write to a fresh 4 KB page
// costs a fault, dear on a virtual machine (tens of microseconds), and one
// fault then brings in 2 MB. The part past the last whole span keeps small
// pages, so a region never holds more memory than it spans. Regions lie
// outside the C heap, whose own pages therefore never turn huge. A region
// reserved only is a mapping without access that holds no memory; the pages
// committed in it become readable and writable (their 2 MB spans offered as
// huge pages too), and decommitted pages give their memory back.

#include <sys/mman.h>
#include <cerrno>
#include <unistd.h>

#include <cstdint>
#include <mutex>
#include <map>

#include "winbase.h"

namespace {

constexpr size_t kHugeSpan = size_t{2} << 20;

struct Region {
  size_t bytes;   // mapped
  bool bReserved; // reserved only: its pages are committed and decommitted apart
};

struct RegionTable {
  std::mutex lock;
  std::map<uintptr_t, Region> mapped;  // by start

  // The reserved region holding [at, at + size), or null.
  const Region* ReservedHolding(uintptr_t at, size_t size) {
    auto it = mapped.upper_bound(at);
    if (it == mapped.begin()) return nullptr;
    --it;
    const Region& r = it->second;
    if (!r.bReserved || size > r.bytes || at - it->first > r.bytes - size) return nullptr;
    return &r;
  }
};

RegionTable& Regions() {
  static RegionTable* table = new RegionTable;  // outlives every static destructor
  return *table;
}

size_t PageSize() { return static_cast<size_t>(sysconf(_SC_PAGESIZE)); }

size_t PageRounded(size_t bytes) {
  const size_t page = PageSize();
  return (bytes + page - 1) / page * page;
}

// Maps one span more than asked, then cuts the mapping down to the region
// on its 2 MB boundary.
void* MapOnHugeBoundary(size_t mapped, int prot, int flags) {
  const size_t reserved = mapped + kHugeSpan;
  void* pMap = mmap(nullptr, reserved, prot, MAP_PRIVATE | MAP_ANONYMOUS | flags, -1, 0);
  if (pMap == MAP_FAILED) return nullptr;
  const uintptr_t start = reinterpret_cast<uintptr_t>(pMap);
  const uintptr_t aligned = (start + kHugeSpan - 1) & ~(uintptr_t{kHugeSpan} - 1);
  if (aligned > start) munmap(pMap, aligned - start);
  const uintptr_t end = start + reserved;
  if (end > aligned + mapped) munmap(reinterpret_cast<void*>(aligned + mapped), end - (aligned + mapped));
  return reinterpret_cast<void*>(aligned);
}

// Offers the whole 2 MB spans of [p, p + bytes) as huge pages; refused
// advice (huge pages switched off) leaves ordinary pages.
void AdviseHugeSpans(void* p, size_t bytes) {
#ifdef MADV_HUGEPAGE
  const uintptr_t start = reinterpret_cast<uintptr_t>(p);
  const uintptr_t first = (start + kHugeSpan - 1) & ~(uintptr_t{kHugeSpan} - 1);
  const uintptr_t last = (start + bytes) & ~(uintptr_t{kHugeSpan} - 1);
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
  (void)p;
  (void)bytes;
#endif
}

LPVOID NewRegion(size_t size, bool bReserveOnly) {
  const size_t mapped = PageRounded(size);
  // A reservation holds no memory: it is not counted against the system's
  // commit limit until its pages are committed.
  const int prot = bReserveOnly ? PROT_NONE : PROT_READ | PROT_WRITE;
  const int flags = bReserveOnly ? MAP_NORESERVE : 0;
  void* p = nullptr;
  if (size >= kHugeSpan) {
    p = MapOnHugeBoundary(mapped, prot, flags);
    if (p != nullptr && !bReserveOnly) AdviseHugeSpans(p, mapped);
  } else {
    p = mmap(nullptr, mapped, prot, MAP_PRIVATE | MAP_ANONYMOUS | flags, -1, 0);
    if (p == MAP_FAILED) p = nullptr;
  }
  if (p == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  RegionTable& regions = Regions();
  std::lock_guard<std::mutex> guard(regions.lock);
  regions.mapped[reinterpret_cast<uintptr_t>(p)] = Region{mapped, bReserveOnly};
  return p;  // fresh mappings read as zeros
}

// Runs change(first, bytes) on the pages from the one holding the address
// to the one holding its last byte, under the table's lock, when they lie in
// one reserved region; fails with ERROR_INVALID_ADDRESS otherwise.
template <class Change>
bool ChangeReservedPages(LPVOID address, size_t size, Change change) {
  const uintptr_t page = PageSize();
  const uintptr_t at = reinterpret_cast<uintptr_t>(address);
  const uintptr_t first = at & ~(page - 1);
  const size_t bytes = (at + size + page - 1) / page * page - first;
  RegionTable& regions = Regions();
  std::lock_guard<std::mutex> guard(regions.lock);
  if (regions.ReservedHolding(first, bytes) == nullptr) {
    SetLastError(ERROR_INVALID_ADDRESS);
    return false;
  }
  return change(reinterpret_cast<void*>(first), bytes);
}

LPVOID CommitPages(LPVOID address, size_t size) {
  void* pFirst = nullptr;
  const bool bCommitted = ChangeReservedPages(address, size, [&](void* p, size_t bytes) {
    if (mprotect(p, bytes, PROT_READ | PROT_WRITE) != 0) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return false;
    }
    AdviseHugeSpans(p, bytes);
    pFirst = p;
    return true;
  });
  return bCommitted ? pFirst : nullptr;
}

BOOL DecommitPages(LPVOID address, size_t size) {
  return ChangeReservedPages(address, size, [](void* p, size_t bytes) {
    // The memory goes back at once; the pages read as zeros when committed
    // again, and until then cannot be touched.
    madvise(p, bytes, MADV_DONTNEED);
    mprotect(p, bytes, PROT_NONE);
    return true;
  }) ? TRUE : FALSE;
}

BOOL ReleaseRegion(LPVOID address) {
  size_t mapped = 0;
  {
    RegionTable& regions = Regions();
    std::lock_guard<std::mutex> guard(regions.lock);
    auto it = regions.mapped.find(reinterpret_cast<uintptr_t>(address));
    if (it == regions.mapped.end()) {
      SetLastError(ERROR_INVALID_ADDRESS);
      return FALSE;
    }
    mapped = it->second.bytes;
    regions.mapped.erase(it);
  }
  munmap(address, mapped);
  return TRUE;
}

}  // namespace

LPVOID VirtualAlloc(LPVOID address, SIZE_T size, DWORD allocationType, DWORD protect) {
  if (size == 0 || size > SIZE_MAX - 2 * kHugeSpan) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (address == nullptr && allocationType == (MEM_COMMIT | MEM_RESERVE) && protect == PAGE_READWRITE)
    return NewRegion(size, false);
  if (address == nullptr && allocationType == MEM_RESERVE && protect == PAGE_NOACCESS) return NewRegion(size, true);
  if (address != nullptr && allocationType == MEM_COMMIT && protect == PAGE_READWRITE)
    return CommitPages(address, size);
  SetLastError(ERROR_INVALID_PARAMETER);
  return nullptr;
}

BOOL VirtualFree(LPVOID address, SIZE_T size, DWORD freeType) {
  if (freeType == MEM_RELEASE && size == 0) return ReleaseRegion(address);
  if (freeType == MEM_DECOMMIT && size > 0 && address != nullptr) return DecommitPages(address, size);
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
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
