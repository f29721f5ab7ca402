// A bounded store of memory blocks given up for the next request of the same
// size, shared by every thread. Reading a character makes and drops blocks of
// the same few sizes on the document's thread and on the model's workers;
// glibc keeps what a thread frees to that thread's own heap arena, so without
// a store shared by all, the next reading touches fresh pages, each a fault
// of tens of microseconds on a virtual machine. What a store holds is bounded
// by its budget and its places; a block that finds no room goes back to
// where it came from.
//
// A store is meant to be a constinit global, never torn down, so that a block
// given up after the others at exit still finds it; CKeptBlocksRelease gives
// its blocks back when the program ends or the plug-in holding it is
// unloaded, and closes it so that later blocks go back at once.
#pragma once

#include <cstddef>
#include <mutex>

class CKeptBlockStore {
 public:
  // How a block goes back to where it came from, given its bytes.
  using FreeFunction = void (*)(void* p, size_t bytes);

  constexpr CKeptBlockStore(size_t budget, FreeFunction freeBlock) : m_budget(budget), m_free(freeBlock) {}
  CKeptBlockStore(const CKeptBlockStore&) = delete;
  CKeptBlockStore& operator=(const CKeptBlockStore&) = delete;

  // A kept block of exactly the bytes, out of the store, its bytes as they
  // were left; null when none is kept.
  void* Take(size_t bytes);
  // Keeps the block while the budget and the places allow and the store is
  // open; otherwise frees it. Null is passed over.
  void Give(void* p, size_t bytes);
  // The bytes the store holds now.
  size_t Held();
  // Frees every kept block.
  void FreeAll();
  // Frees every kept block; blocks given after this are freed at once.
  void Close();

 private:
  // A character's meshes give up three arrays each; a block that finds no
  // free place is freed.
  static constexpr int kPlaces = 256;
  struct MEKEPTBLOCK {
    void* p = nullptr;
    size_t bytes = 0;
  };
  bool Keep(void* p, size_t bytes);
  void FreeLocked();  // with m_lock held

  std::mutex m_lock;
  MEKEPTBLOCK m_blocks[kPlaces]{};
  size_t m_held = 0;
  bool m_bClosed = false;
  const size_t m_budget;
  const FreeFunction m_free;
};

// Closes its store when destroyed: a global of this beside the store gives
// the blocks back at exit or when the plug-in that holds both is unloaded.
class CKeptBlocksRelease {
 public:
  explicit CKeptBlocksRelease(CKeptBlockStore& store) : m_store(store) {}
  ~CKeptBlocksRelease() { m_store.Close(); }
  CKeptBlocksRelease(const CKeptBlocksRelease&) = delete;
  CKeptBlocksRelease& operator=(const CKeptBlocksRelease&) = delete;

 private:
  CKeptBlockStore& m_store;
};
