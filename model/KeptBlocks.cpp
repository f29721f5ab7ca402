/*
 * Sends small blocks through one shared store and large ones straight to malloc and free; both
 * functions choose by size, so a block must come back with the size it was taken with.
 */
#include "KeptBlocks.h"

#include <cstdlib>

#include "KeptBlockStore.h"
#include "LargeBlock.h"

namespace {

void FreeHeapBlock(void* p, size_t) { std::free(p); }

constinit CKeptBlockStore g_store(kKeptBlockBudget, FreeHeapBlock);
CKeptBlocksRelease g_release(g_store);

}  // namespace

void* TakeKeptBlock(size_t bytes) {
  if (!IsLargeBlock(bytes)) {
    if (void* p = g_store.Take(bytes)) return p;
  }
  // malloc(0) may return null, which a caller would take for no room.
  return std::malloc(bytes == 0 ? 1 : bytes);
}

void KeepBlock(void* p, size_t bytes) {
  if (p == nullptr) return;
  if (IsLargeBlock(bytes)) {
    std::free(p);
    return;
  }
  g_store.Give(p, bytes);
}

size_t KeptBlockBytes() { return g_store.Held(); }
