// Heap blocks for large record arrays. The first write to a page of fresh
// memory costs a fault, and on a virtual machine that fault is dear (tens of
// microseconds for each 4 KB page): a character of a million records would
// spend most of its import and its opening there. A block of 2 MB or more is
// therefore mapped on its own, on a 2 MB boundary, and its whole 2 MB spans
// are offered to the kernel as huge pages, so that one fault brings in 2 MB.
// The part past the last whole span keeps small pages, so a block never
// holds more memory than it spans; freeing it gives its pages back at once.
// Such a block lies outside the heap, so the heap's own pages never turn
// into huge ones (a chunk header written into a freed huge span would take
// 2 MB). The caller frees a block with FreeBlock, giving the size it asked
// for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

inline constexpr size_t kLargeBlockSpan = size_t{2} << 20;

#if defined(__linux__) && defined(MADV_HUGEPAGE)
inline bool IsLargeBlock(size_t bytes) { return bytes >= kLargeBlockSpan; }

inline size_t LargeBlockMapped(size_t bytes) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  return (bytes + page - 1) / page * page;
}
#else
inline bool IsLargeBlock(size_t) { return false; }
#endif

// Zeroed; null when there is no room.
inline void* AllocateZeroedBlock(size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  if (IsLargeBlock(bytes)) {
    if (bytes > SIZE_MAX - 2 * kLargeBlockSpan) return nullptr;
    const size_t mapped = LargeBlockMapped(bytes);
    // Mapped a span larger, then cut down to the block on its boundary.
    const size_t reserved = mapped + kLargeBlockSpan;
    void* pMap = mmap(nullptr, reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pMap == MAP_FAILED) return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(pMap);
    const uintptr_t aligned = (start + kLargeBlockSpan - 1) & ~(uintptr_t{kLargeBlockSpan} - 1);
    if (aligned > start) munmap(pMap, aligned - start);
    const uintptr_t end = start + reserved;
    if (end > aligned + mapped) munmap(reinterpret_cast<void*>(aligned + mapped), end - (aligned + mapped));
    void* p = reinterpret_cast<void*>(aligned);
    // Refused advice (huge pages switched off) leaves ordinary pages.
    madvise(p, bytes / kLargeBlockSpan * kLargeBlockSpan, MADV_HUGEPAGE);
    return p;  // fresh mappings read as zeros
  }
#endif
  return std::calloc(bytes == 0 ? 1 : bytes, 1);
}

// Frees a block of AllocateZeroedBlock, given the size asked for; null is
// passed over.
inline void FreeBlock(void* p, size_t bytes) {
  if (p == nullptr) return;
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  if (IsLargeBlock(bytes)) {
    munmap(p, LargeBlockMapped(bytes));
    return;
  }
#endif
  std::free(p);
}
