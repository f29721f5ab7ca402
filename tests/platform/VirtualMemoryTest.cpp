// Virtual memory regions: zeroed pages of their own, large ones on a 2 MB
// boundary, released whole once, and the forms not taken refused.

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "winbase.h"

namespace {

constexpr SIZE_T kSpan = SIZE_T{2} << 20;

// Whether every byte of the range lies in readable and writable mappings of
// this process, asked of the kernel, so that a region mapped short or read-only
// fails an assertion instead of the test's first touch.
bool MappedReadWrite(const void* start, SIZE_T size) {
  uintptr_t at = reinterpret_cast<uintptr_t>(start);
  const uintptr_t end = at + size;
  FILE* maps = std::fopen("/proc/self/maps", "r");
  if (maps == nullptr) return false;
  char line[512];
  while (at < end && std::fgets(line, sizeof(line), maps) != nullptr) {
    unsigned long from = 0, to = 0;
    char perms[5] = {};
    if (std::sscanf(line, "%lx-%lx %4s", &from, &to, perms) != 3) continue;
    if (from <= at && at < to && perms[0] == 'r' && perms[1] == 'w') at = to;
  }
  std::fclose(maps);
  return at >= end;
}

TEST(VirtualMemory, RegionsAreZeroedWritableAndLargeOnesStartOnTheirSpan) {
  const SIZE_T sizes[] = {1, 4096, 4097, kSpan - 1, kSpan, kSpan + 1, 3 * kSpan + 5};
  for (SIZE_T size : sizes) {
    SCOPED_TRACE(size);
    auto* p = static_cast<unsigned char*>(VirtualAlloc(nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(MappedReadWrite(p, size)) << "the region is mapped, readable and writable, to its last byte";
    if (size >= kSpan) {
      EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % kSpan, 0u);
    }
    for (SIZE_T i = 0; i < size; i += 4093) ASSERT_EQ(p[i], 0) << i;
    EXPECT_EQ(p[size - 1], 0);
    std::memset(p, 0x5a, size);
    EXPECT_EQ(p[size - 1], 0x5a);
    EXPECT_TRUE(VirtualFree(p, 0, MEM_RELEASE));
  }
}

TEST(VirtualMemory, OnlyARegionsStartIsReleasedAndOnlyOnce) {
  auto* p = static_cast<char*>(VirtualAlloc(nullptr, kSpan + 1, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  ASSERT_NE(p, nullptr);
  SetLastError(0);
  EXPECT_FALSE(VirtualFree(p + 4096, 0, MEM_RELEASE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ADDRESS));
  ASSERT_TRUE(MappedReadWrite(p, kSpan + 1)) << "a refused release leaves the whole region mapped";
  p[kSpan] = 1;
  EXPECT_FALSE(VirtualFree(p, kSpan + 1, MEM_RELEASE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(VirtualFree(p, 0, MEM_DECOMMIT));
  ASSERT_TRUE(MappedReadWrite(p, kSpan + 1)) << "a refused release leaves the whole region mapped";
  EXPECT_TRUE(VirtualFree(p, 0, MEM_RELEASE));
  // The whole region is given back to the system.
  errno = 0;
  EXPECT_EQ(msync(p, kSpan + 1, MS_ASYNC), -1);
  EXPECT_EQ(errno, ENOMEM);
  SetLastError(0);
  EXPECT_FALSE(VirtualFree(p, 0, MEM_RELEASE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ADDRESS));
}

TEST(VirtualMemory, FormsNotTakenAreRefused) {
  int local = 0;
  struct Case {
    LPVOID address;
    SIZE_T size;
    DWORD type;
    DWORD protect;
  };
  const Case cases[] = {
      {nullptr, 0, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE},
      {&local, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE},
      {nullptr, 4096, MEM_RESERVE, PAGE_READWRITE},
      {nullptr, 4096, MEM_COMMIT, PAGE_READWRITE},
      {nullptr, 4096, MEM_COMMIT | MEM_RESERVE, 0x02},
      {nullptr, 4096, MEM_RESERVE, 0x02},
      {&local, 4096, MEM_COMMIT, PAGE_NOACCESS},
      {&local, 4096, MEM_RESERVE, PAGE_NOACCESS},
      {nullptr, ~SIZE_T{0}, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE},
  };
  for (const Case& c : cases) {
    SetLastError(0);
    EXPECT_EQ(VirtualAlloc(c.address, c.size, c.type, c.protect), nullptr) << c.size << " " << c.type;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
}

size_t ResidentPages(const void* start, SIZE_T size);

// A reserved region holds no memory and cannot be touched; the pages
// committed in it read as zeros and keep what they hold when committed
// again; decommitted pages give their memory back and read as zeros once
// committed again. Commits and decommits outside every reserved region, or
// in a region committed at once, are refused.
TEST(VirtualMemory, AReservedRegionsPagesAreCommittedAndDecommittedApart) {
  const SIZE_T kReserved = 8 * kSpan;
  auto* base = static_cast<unsigned char*>(VirtualAlloc(nullptr, kReserved, MEM_RESERVE, PAGE_NOACCESS));
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(base) % kSpan, 0u);
  EXPECT_FALSE(MappedReadWrite(base, 4096));

  // From the page holding the address to the one holding the last byte.
  auto* p = static_cast<unsigned char*>(VirtualAlloc(base + kSpan + 100, kSpan + 4096, MEM_COMMIT, PAGE_READWRITE));
  ASSERT_EQ(p, base + kSpan);
  EXPECT_TRUE(MappedReadWrite(base + kSpan, kSpan + 8192));
  EXPECT_FALSE(MappedReadWrite(base + 2 * kSpan + 8192, 4096));
  EXPECT_FALSE(MappedReadWrite(base + kSpan - 4096, 4096));
  for (SIZE_T i = 0; i < kSpan + 8192; i += 4093) ASSERT_EQ(p[i], 0) << i;
  std::memset(p, 0x5a, kSpan + 8192);
  ASSERT_EQ(VirtualAlloc(p, 4096, MEM_COMMIT, PAGE_READWRITE), p);
  EXPECT_EQ(p[0], 0x5a) << "committed again, a page keeps what it holds";

  // A page-aligned end decommits no page past it.
  p[4096] = 0x77;
  ASSERT_TRUE(VirtualFree(p, 4096, MEM_DECOMMIT));
  EXPECT_FALSE(MappedReadWrite(p, 4096));
  EXPECT_TRUE(MappedReadWrite(p + 4096, 4096));
  EXPECT_EQ(p[4096], 0x77);
  ASSERT_TRUE(VirtualFree(p + 10, kSpan, MEM_DECOMMIT));
  EXPECT_FALSE(MappedReadWrite(p, 4096));
  ASSERT_EQ(VirtualAlloc(p, kSpan + 4096, MEM_COMMIT, PAGE_READWRITE), p);
  EXPECT_EQ(ResidentPages(p, kSpan), 0u) << "the decommitted pages' memory went back";
  EXPECT_EQ(p[0], 0);
  EXPECT_EQ(p[kSpan + 4095], 0);
  EXPECT_EQ(p[kSpan + 4096], 0x5a) << "the page past the decommitted ones keeps what it holds";

  SetLastError(0);
  EXPECT_EQ(VirtualAlloc(base + kReserved - 4096, 8192, MEM_COMMIT, PAGE_READWRITE), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ADDRESS));
  int local = 0;
  SetLastError(0);
  EXPECT_FALSE(VirtualFree(&local, 4, MEM_DECOMMIT));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ADDRESS));
  auto* committed = static_cast<unsigned char*>(VirtualAlloc(nullptr, kSpan, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  ASSERT_NE(committed, nullptr);
  EXPECT_EQ(VirtualAlloc(committed, 4096, MEM_COMMIT, PAGE_READWRITE), nullptr);
  EXPECT_FALSE(VirtualFree(committed, 4096, MEM_DECOMMIT));
  EXPECT_TRUE(MappedReadWrite(committed, kSpan)) << "a refused decommit leaves the region as it was";
  EXPECT_TRUE(VirtualFree(committed, 0, MEM_RELEASE));

  EXPECT_TRUE(VirtualFree(base, 0, MEM_RELEASE));
  errno = 0;
  EXPECT_EQ(msync(base, kReserved, MS_ASYNC), -1);
  EXPECT_EQ(errno, ENOMEM);
}

// Whether the kernel was advised to give the mapping holding the address
// huge pages (the "hg" flag of its entry in /proc/self/smaps).
bool AdvisedHuge(const void* p) {
  const uintptr_t at = reinterpret_cast<uintptr_t>(p);
  FILE* smaps = std::fopen("/proc/self/smaps", "r");
  if (smaps == nullptr) return false;
  char line[1024];
  bool inside = false, advised = false;
  while (std::fgets(line, sizeof(line), smaps) != nullptr) {
    unsigned long from = 0, to = 0;
    if (std::sscanf(line, "%lx-%lx ", &from, &to) == 2) {
      inside = from <= at && at < to;
    } else if (inside && std::strncmp(line, "VmFlags:", 8) == 0) {
      advised = std::strstr(line, " hg") != nullptr;
      break;
    }
  }
  std::fclose(smaps);
  return advised;
}

// The whole 2 MB spans of a region, or of what is committed in a reserved
// one, are advised as huge pages; the pages before the first whole span and
// after the last are not.
TEST(VirtualMemory, WholeSpansAreAdvisedAsHugePagesAndNothingElse) {
  auto* region = static_cast<unsigned char*>(VirtualAlloc(nullptr, 2 * kSpan + 8192, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  ASSERT_NE(region, nullptr);
  EXPECT_TRUE(AdvisedHuge(region));
  EXPECT_TRUE(AdvisedHuge(region + 2 * kSpan - 1));
  EXPECT_FALSE(AdvisedHuge(region + 2 * kSpan));
  EXPECT_TRUE(VirtualFree(region, 0, MEM_RELEASE));

  auto* base = static_cast<unsigned char*>(VirtualAlloc(nullptr, 8 * kSpan, MEM_RESERVE, PAGE_NOACCESS));
  ASSERT_NE(base, nullptr);
  EXPECT_FALSE(AdvisedHuge(base)) << "a reservation is advised as its pages are committed";
  ASSERT_EQ(VirtualAlloc(base + 4096, 2 * kSpan, MEM_COMMIT, PAGE_READWRITE), base + 4096);
  EXPECT_FALSE(AdvisedHuge(base + 4096)) << "before the first whole span";
  EXPECT_TRUE(AdvisedHuge(base + kSpan));
  EXPECT_TRUE(AdvisedHuge(base + 2 * kSpan - 1));
  EXPECT_FALSE(AdvisedHuge(base + 2 * kSpan)) << "after the last whole span";
  EXPECT_TRUE(VirtualFree(base, 0, MEM_RELEASE));
}

// A region the system cannot give fails as Windows' does, with nothing
// half made.
TEST(VirtualMemory, ARegionWithoutRoomIsNullWithNotEnoughMemory) {
  SetLastError(0);
  EXPECT_EQ(VirtualAlloc(nullptr, SIZE_MAX / 4, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
}

// Pages of the range present in memory, asked of the kernel.
size_t ResidentPages(const void* start, SIZE_T size) {
  const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t first = reinterpret_cast<uintptr_t>(start) & ~(page - 1);
  const size_t pages = (reinterpret_cast<uintptr_t>(start) + size - first + page - 1) / page;
  std::vector<unsigned char> in(pages);
  if (mincore(reinterpret_cast<void*>(first), pages * page, in.data()) != 0) return SIZE_MAX;
  size_t n = 0;
  for (unsigned char c : in) n += c & 1;
  return n;
}

// Prefetching brings in every page a range touches, partial pages at its
// ends too, in a region and on the heap, and changes nothing the pages hold.
TEST(VirtualMemory, PrefetchBringsInEveryPageOfTheRangesAndKeepsWhatTheyHold) {
  const SIZE_T kSize = kSpan + 5 * 4096 + 10;
  auto* region = static_cast<unsigned char*>(VirtualAlloc(nullptr, kSize, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  ASSERT_NE(region, nullptr);
  region[kSpan + 4096 + 7] = 0x5a;
  std::vector<unsigned char> heap(64 * 4096 + 100, 0x33);
  WIN32_MEMORY_RANGE_ENTRY ranges[] = {{region + 100, kSize - 100}, {heap.data() + 1, heap.size() - 1}};
  ASSERT_TRUE(PrefetchVirtualMemory(GetCurrentProcess(), 2, ranges, 0));
  EXPECT_EQ(ResidentPages(region, kSize), (kSize + 4095) / 4096) << "from the range's first page to its last";
  EXPECT_EQ(region[kSpan + 4096 + 7], 0x5a);
  for (SIZE_T i = 0; i < kSize; i += 4093) ASSERT_EQ(region[i], i == kSpan + 4096 + 7 ? 0x5a : 0) << i;
  for (size_t i = 0; i < heap.size(); i += 97) ASSERT_EQ(heap[i], 0x33) << i;
  EXPECT_TRUE(PrefetchVirtualMemory(GetCurrentProcess(), 0, nullptr, 0)) << "no ranges, nothing to do";
  EXPECT_TRUE(VirtualFree(region, 0, MEM_RELEASE));

  // One byte brings in its page; a range ending one byte into a page brings
  // in that page and not the next.
  auto* small = static_cast<unsigned char*>(VirtualAlloc(nullptr, 8 * 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  ASSERT_NE(small, nullptr);
  WIN32_MEMORY_RANGE_ENTRY edges[] = {{small + 4096 + 5, 1}, {small + 3 * 4096, 4096 + 1}};
  ASSERT_TRUE(PrefetchVirtualMemory(GetCurrentProcess(), 2, edges, 0));
  EXPECT_EQ(ResidentPages(small, 4096), 0u);
  EXPECT_EQ(ResidentPages(small + 4096, 4096), 1u);
  EXPECT_EQ(ResidentPages(small + 3 * 4096, 2 * 4096), 2u);
  EXPECT_EQ(ResidentPages(small + 5 * 4096, 3 * 4096), 0u);
  // Memory given back is not brought in again: the call fails.
  EXPECT_TRUE(VirtualFree(small, 0, MEM_RELEASE));
  SetLastError(0);
  EXPECT_FALSE(PrefetchVirtualMemory(GetCurrentProcess(), 1, edges, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
}

TEST(VirtualMemory, PrefetchTakesOnlyThisProcessAndNoFlags) {
  std::vector<unsigned char> block(4096);
  WIN32_MEMORY_RANGE_ENTRY range{block.data(), block.size()};
  struct Case {
    HANDLE process;
    ULONG_PTR entries;
    PWIN32_MEMORY_RANGE_ENTRY ranges;
    ULONG flags;
  };
  const Case cases[] = {
      {nullptr, 1, &range, 0},
      {reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-2)), 1, &range, 0},
      {GetCurrentProcess(), 1, &range, 1},
      {GetCurrentProcess(), 1, nullptr, 0},
  };
  for (const Case& c : cases) {
    SetLastError(0);
    EXPECT_FALSE(PrefetchVirtualMemory(c.process, c.entries, c.ranges, c.flags)) << c.entries << " " << c.flags;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
}

}  // namespace
