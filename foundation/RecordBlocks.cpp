#include "RecordBlocks.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "KeptBlockStore.h"
#include "RecordArena.h"

namespace {

// The store serves every thread: a block a closed document gives up on the
// document's thread serves the next reading's workers.
constinit CKeptBlockStore g_store(kKeptRecordBudget, FreeBlock);
CKeptBlocksRelease g_release(g_store);

bool IsKeptSize(size_t bytes) { return IsPrefaultBlock(bytes); }

// A block's bytes decide where it came from, as AllocateZeroedBlock and
// FreeBlock decide it.
void* NewBlock(size_t blockBytes, size_t bytes, bool bPrefault) {
  if (IsLargeBlock(blockBytes)) {
    // The system's fresh pages read as zeros.
    void* p = AllocateZeroedBlock(blockBytes);
    if (p != nullptr && bPrefault) PrefaultBlock(p, bytes);
    return p;
  }
  if (!bPrefault) return std::calloc(blockBytes, 1);
  // The heap may hand back memory whose pages it gave to the system: calloc
  // would clear it at a fault a page. Brought in first, it is cleared where
  // it stands.
  void* p = std::malloc(blockBytes);
  if (p == nullptr) return nullptr;
  PrefaultBlock(p, bytes);
  std::memset(p, 0, bytes);
  return p;
}

}  // namespace

size_t RecordBlockBytes(size_t bytes) {
  if (!IsKeptSize(bytes)) return bytes;
  const size_t top = size_t{1} << (63 - __builtin_clzll(static_cast<unsigned long long>(bytes)));
  const size_t step = top / 8;
  if (bytes > SIZE_MAX - step) return bytes;
  return (bytes + step - 1) / step * step;
}

void* TakeRecordBlock(size_t bytes, bool bPrefault) {
  // The records a document is read into lie side by side in the arena, on
  // 2 MB pages, with no rounding to a size class.
  if (IsRecordArenaScope()) {
    if (void* p = TakeArenaBlock(bytes)) return p;
  }
  const size_t blockBytes = RecordBlockBytes(bytes);
  if (!IsKeptSize(bytes)) return AllocateZeroedBlock(blockBytes);
  if (void* p = g_store.Take(blockBytes)) {
    // Its pages are in memory: written before, they are cleared in place.
    std::memset(p, 0, bytes);
    return p;
  }
  if (void* p = NewBlock(blockBytes, bytes, bPrefault)) return p;
  // Memory held for reuse is no reason to refuse a reading: the kept blocks
  // go back and the block is asked for once more.
  if (KeptRecordBlockBytes() == 0) return nullptr;
  FreeKeptRecordBlocks();
  return NewBlock(blockBytes, bytes, bPrefault);
}

void GiveRecordBlock(void* p, size_t bytes) {
  if (p == nullptr || GiveArenaBlock(p, bytes)) return;
  const size_t blockBytes = RecordBlockBytes(bytes);
  if (IsKeptSize(bytes)) {
    g_store.Give(p, blockBytes);
    return;
  }
  FreeBlock(p, blockBytes);
}

size_t KeptRecordBlockBytes() { return g_store.Held(); }

void FreeKeptRecordBlocks() { g_store.FreeAll(); }
