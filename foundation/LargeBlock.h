// Heap blocks for large record arrays. The first write to a page of fresh
// memory costs a fault, and on a virtual machine that fault is dear (tens of
// microseconds for each 4 KB page): a character of a million records would
// spend most of its import and its opening there. A large block is
// therefore placed on a 2 MB boundary and its whole 2 MB spans are offered
// to the kernel as huge pages, so that one fault brings in 2 MB. The part
// past the last whole span keeps small pages, so a block never holds more
// memory than it spans. Blocks are freed with std::free.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>

#if defined(__linux__)
#include <sys/mman.h>
#endif

inline constexpr size_t kLargeBlockSpan = size_t{2} << 20;

// Null when the heap has no room. The contents are undefined.
inline void* AllocateLargeBlock(size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  if (bytes >= kLargeBlockSpan) {
    void* p = nullptr;
    if (posix_memalign(&p, kLargeBlockSpan, bytes) != 0) return nullptr;
    // Refused advice (huge pages switched off) leaves ordinary pages.
    madvise(p, bytes / kLargeBlockSpan * kLargeBlockSpan, MADV_HUGEPAGE);
    return p;
  }
#endif
  return std::malloc(bytes == 0 ? 1 : bytes);
}

// Null when the heap has no room.
inline void* AllocateZeroedBlock(size_t bytes) {
  if (bytes < kLargeBlockSpan) return std::calloc(bytes == 0 ? 1 : bytes, 1);
  void* p = AllocateLargeBlock(bytes);
  if (p != nullptr) std::memset(p, 0, bytes);
  return p;
}
