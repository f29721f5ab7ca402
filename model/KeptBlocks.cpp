#include "KeptBlocks.h"

#include <cstdlib>
#include <mutex>

#include "LargeBlock.h"

namespace {

// A few dozen blocks at most: a reader's buffer each for the document's
// thread and the workers, and the index's blocks of doubling sizes below
// the large size. A block that finds no free place is freed.
constexpr int kKeptBlockPlaces = 48;

struct KeptBlock {
  void* p = nullptr;
  size_t bytes = 0;
};

struct KeptBlockStore {
  std::mutex lock;
  KeptBlock blocks[kKeptBlockPlaces];
  size_t held = 0;
};

// Never destroyed: a reader or an index that outlives the others at exit
// still finds it.
KeptBlockStore& Store() {
  static KeptBlockStore* const pStore = new KeptBlockStore;
  return *pStore;
}

}  // namespace

void* TakeKeptBlock(size_t bytes) {
  if (!IsLargeBlock(bytes)) {
    KeptBlockStore& store = Store();
    std::lock_guard<std::mutex> guard(store.lock);
    for (KeptBlock& block : store.blocks) {
      if (block.p != nullptr && block.bytes == bytes) {
        void* p = block.p;
        block = KeptBlock();
        store.held -= bytes;
        return p;
      }
    }
  }
  return std::malloc(bytes == 0 ? 1 : bytes);
}

void KeepBlock(void* p, size_t bytes) {
  if (p == nullptr) return;
  if (!IsLargeBlock(bytes)) {
    KeptBlockStore& store = Store();
    std::lock_guard<std::mutex> guard(store.lock);
    if (store.held + bytes <= kKeptBlockBudget) {
      for (KeptBlock& block : store.blocks) {
        if (block.p == nullptr) {
          block = KeptBlock{p, bytes};
          store.held += bytes;
          return;
        }
      }
    }
  }
  std::free(p);
}

size_t KeptBlockBytes() {
  KeptBlockStore& store = Store();
  std::lock_guard<std::mutex> guard(store.lock);
  return store.held;
}
