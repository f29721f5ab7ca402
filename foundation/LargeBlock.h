// Heap blocks for large record arrays. A block of 2 MB or more is a virtual
// memory region of its own rather than heap memory: the system hands its
// pages in large units, so a character of a million records does not spend
// its import and its opening faulting in fresh 4 KB pages, and freeing the
// block gives its pages back at once instead of leaving a hole in the heap.
// Smaller blocks stay on the heap. The caller frees a block with FreeBlock,
// giving the size it asked for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "winbase.h"

inline constexpr size_t kLargeBlockBytes = size_t{2} << 20;

inline bool IsLargeBlock(size_t bytes) { return bytes >= kLargeBlockBytes; }

// Zeroed; null when there is no room.
inline void* AllocateZeroedBlock(size_t bytes) {
  if (IsLargeBlock(bytes)) return VirtualAlloc(nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  return std::calloc(bytes == 0 ? 1 : bytes, 1);
}

// Frees a block of AllocateZeroedBlock, given the size asked for; null is
// passed over.
inline void FreeBlock(void* p, size_t bytes) {
  if (p == nullptr) return;
  if (IsLargeBlock(bytes)) {
    VirtualFree(p, 0, MEM_RELEASE);
    return;
  }
  std::free(p);
}

// Blocks from this size on that are about to be written whole take their
// pages in one call (PrefaultBlock) rather than by a fault at the first write
// to each 4 KB page; each such fault costs tens of microseconds on a virtual
// machine, and the small pages of a block (all of a block under 2 MB, the
// part of a large one past its last whole 2 MB span) are most of the fresh
// pages reading a character takes. Smaller blocks mostly reuse heap memory
// already in use.
inline constexpr size_t kPrefaultBytes = size_t{64} << 10;

inline bool IsPrefaultBlock(size_t bytes) { return bytes >= kPrefaultBytes; }

// Brings the pages of bytes at p (in a block IsPrefaultBlock takes) into
// memory, as the writes about to fill them would; what they hold stays. A
// system that cannot leaves them to come in at their first touch.
inline void PrefaultBlock(void* p, size_t bytes) {
  if (p == nullptr || bytes == 0) return;
  WIN32_MEMORY_RANGE_ENTRY range{p, bytes};
  PrefetchVirtualMemory(GetCurrentProcess(), 1, &range, 0);
}

// The same blocks for a standard container: a large copy of records (an undo
// snapshot of a whole character) takes its pages in large units too. A
// smaller block comes from the heap as it is, not cleared: the container
// makes every element it holds, and room reserved and left unused then
// touches no page.
template <class T>
struct CLargeBlockAllocator {
  using value_type = T;
  CLargeBlockAllocator() = default;
  template <class U>
  CLargeBlockAllocator(const CLargeBlockAllocator<U>&) noexcept {}
  T* allocate(size_t n) {
    void* p = nullptr;
    if (n <= SIZE_MAX / sizeof(T)) {
      const size_t bytes = n * sizeof(T);
      p = IsLargeBlock(bytes) ? AllocateZeroedBlock(bytes) : std::malloc(bytes == 0 ? 1 : bytes);
    }
    if (p == nullptr) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, size_t n) noexcept { FreeBlock(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const CLargeBlockAllocator<U>&) const noexcept {
    return true;
  }
};
