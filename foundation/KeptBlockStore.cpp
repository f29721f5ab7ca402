/*
 * Passes given-up blocks to later requests of the same size through a fixed table guarded by one
 * mutex. Give puts a block in the first empty place and Take empties it again, while m_held tracks
 * the bytes in the filled places.
 */
#include "KeptBlockStore.h"

#include <type_traits>

// Global stores must outlive every block given up at exit.
static_assert(std::is_trivially_destructible_v<CKeptBlockStore>);

void* CKeptBlockStore::Take(size_t bytes) {
  std::lock_guard<std::mutex> guard(m_lock);
  for (MEKEPTBLOCK& block : m_blocks) {
    if (block.p != nullptr && block.bytes == bytes) {
      void* p = block.p;
      block = MEKEPTBLOCK();
      m_held -= bytes;
      return p;
    }
  }
  return nullptr;
}

void CKeptBlockStore::Give(void* p, size_t bytes) {
  if (p == nullptr) return;
  // Keep has released m_lock on return, so a refused block is freed without holding up other
  // threads.
  if (!Keep(p, bytes)) m_free(p, bytes);
}

bool CKeptBlockStore::Keep(void* p, size_t bytes) {
  std::lock_guard<std::mutex> guard(m_lock);
  if (m_bClosed || m_held + bytes > m_budget) return false;
  for (MEKEPTBLOCK& block : m_blocks) {
    if (block.p == nullptr) {
      block = MEKEPTBLOCK{p, bytes};
      m_held += bytes;
      return true;
    }
  }
  return false;
}

size_t CKeptBlockStore::Held() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_held;
}

void CKeptBlockStore::FreeAll() {
  std::lock_guard<std::mutex> guard(m_lock);
  FreeLocked();
}

void CKeptBlockStore::Close() {
  std::lock_guard<std::mutex> guard(m_lock);
  m_bClosed = true;
  FreeLocked();
}

void CKeptBlockStore::FreeLocked() {
  for (MEKEPTBLOCK& block : m_blocks) {
    if (block.p == nullptr) continue;
    // m_lock is held and not recursive: a free function calling back into this store would
    // deadlock.
    m_free(block.p, block.bytes);
    block = MEKEPTBLOCK();
  }
  m_held = 0;
}
