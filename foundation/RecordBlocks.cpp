#include "RecordBlocks.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <type_traits>

namespace {

// A character's meshes give up three arrays each; a block that finds no
// free place is freed.
constexpr int kKeptRecordPlaces = 256;

struct KeptRecordBlock {
  void* p = nullptr;
  size_t bytes = 0;  // RecordBlockBytes of what it was asked for
};

struct KeptRecordStore {
  std::mutex lock;
  KeptRecordBlock blocks[kKeptRecordPlaces];
  size_t held = 0;
  // Set once the store gave its blocks back at the end: a block given up
  // after that goes back at once.
  bool bClosed = false;
};

// In static memory and never torn down, so that an array destroyed after the
// others at exit still finds it; a plug-in holds a store of its own, which
// must not outlive the plug-in's code and data once it is unloaded.
static_assert(std::is_trivially_destructible_v<KeptRecordStore>);
constinit KeptRecordStore g_store;

KeptRecordStore& Store() { return g_store; }

// Gives the kept blocks back when the program ends or the plug-in that holds
// this store is unloaded, where nothing would refer to them any more.
struct KeptRecordRelease {
  ~KeptRecordRelease() {
    FreeKeptRecordBlocks();
    std::lock_guard<std::mutex> guard(g_store.lock);
    g_store.bClosed = true;
  }
};
KeptRecordRelease g_release;

bool IsKeptSize(size_t bytes) { return IsPrefaultBlock(bytes); }

void* TakeKept(size_t blockBytes) {
  KeptRecordStore& store = Store();
  std::lock_guard<std::mutex> guard(store.lock);
  for (KeptRecordBlock& block : store.blocks) {
    if (block.p != nullptr && block.bytes == blockBytes) {
      void* p = block.p;
      block = KeptRecordBlock();
      store.held -= blockBytes;
      return p;
    }
  }
  return nullptr;
}

bool Keep(void* p, size_t blockBytes) {
  KeptRecordStore& store = Store();
  std::lock_guard<std::mutex> guard(store.lock);
  if (store.bClosed || store.held + blockBytes > kKeptRecordBudget) return false;
  for (KeptRecordBlock& block : store.blocks) {
    if (block.p == nullptr) {
      block = KeptRecordBlock{p, blockBytes};
      store.held += blockBytes;
      return true;
    }
  }
  return false;
}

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
  const size_t blockBytes = RecordBlockBytes(bytes);
  if (!IsKeptSize(bytes)) return AllocateZeroedBlock(blockBytes);
  if (void* p = TakeKept(blockBytes)) {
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
  if (p == nullptr) return;
  const size_t blockBytes = RecordBlockBytes(bytes);
  if (IsKeptSize(bytes) && Keep(p, blockBytes)) return;
  FreeBlock(p, blockBytes);
}

size_t KeptRecordBlockBytes() {
  KeptRecordStore& store = Store();
  std::lock_guard<std::mutex> guard(store.lock);
  return store.held;
}

void FreeKeptRecordBlocks() {
  KeptRecordStore& store = Store();
  std::lock_guard<std::mutex> guard(store.lock);
  for (KeptRecordBlock& block : store.blocks) {
    if (block.p == nullptr) continue;
    FreeBlock(block.p, block.bytes);
    block = KeptRecordBlock();
  }
  store.held = 0;
}
