#include "RecordArena.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <type_traits>

#include "winbase.h"

namespace {

constexpr size_t kPageBytes = size_t{2} << 20;
// Blocks start on a cache line: two workers' blocks never share one.
constexpr size_t kBlockAlign = 64;
// Address space only: the range holds the memory of the pages committed in
// it, no more. 64 GB outlasts many readings of the largest characters
// before the carving must start again.
constexpr size_t kRangeBytes = size_t{64} << 30;
constexpr size_t kPages = kRangeBytes / kPageBytes;

thread_local int t_iScopes = 0;

class CRecordArena {
 public:
  void* Take(size_t bytes) {
    if (bytes == 0 || bytes > kRangeBytes - kBlockAlign) return nullptr;
    const size_t size = (bytes + kBlockAlign - 1) / kBlockAlign * kBlockAlign;
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_pBase.load(std::memory_order_relaxed) == nullptr && !Reserve()) return nullptr;
    if (size > kRangeBytes - m_iCarved) return nullptr;
    const size_t end = m_iCarved + size;
    if (end > m_iCommitted && !CommitTo(end)) return nullptr;
    for (size_t page = m_iCarved / kPageBytes; page <= (end - 1) / kPageBytes; ++page) ++m_pLive[page];
    char* p = m_pBase.load(std::memory_order_relaxed) + m_iCarved;
    m_iCarved = end;
    ++m_iBlocks;
    return p;
  }

  bool Give(void* p, size_t bytes) {
    char* pBase = m_pBase.load(std::memory_order_acquire);
    char* pBlock = static_cast<char*>(p);
    if (pBase == nullptr || pBlock < pBase || pBlock >= pBase + kRangeBytes) return false;
    const size_t offset = static_cast<size_t>(pBlock - pBase);
    const size_t size = (bytes + kBlockAlign - 1) / kBlockAlign * kBlockAlign;
    std::lock_guard<std::mutex> guard(m_lock);
    const size_t end = offset + (size == 0 ? 1 : size);
    for (size_t page = offset / kPageBytes; page <= (end - 1) / kPageBytes; ++page) {
      // A page the carving has left behind is held by no block again once
      // its last goes.
      if (--m_pLive[page] == 0 && (page + 1) * kPageBytes <= m_iCarved) Decommit(page * kPageBytes, kPageBytes);
    }
    if (--m_iBlocks == 0) Release();
    return true;
  }

  RecordArenaState State() {
    std::lock_guard<std::mutex> guard(m_lock);
    return RecordArenaState{m_iBlocks, m_iCarved, m_iCommittedPages * kPageBytes};
  }

 private:
  bool Reserve() {
    m_pLive = static_cast<int*>(std::calloc(kPages, sizeof(int)));
    void* p = m_pLive != nullptr ? VirtualAlloc(nullptr, kRangeBytes, MEM_RESERVE, PAGE_NOACCESS) : nullptr;
    if (p == nullptr) {
      // A system that will not reserve the range (a small address space, a
      // limit on it) keeps the blocks where they came from before.
      std::free(m_pLive);
      m_pLive = nullptr;
      return false;
    }
    m_pBase.store(static_cast<char*>(p), std::memory_order_release);
    return true;
  }

  // Commits the pages from the committed end to the one holding end - 1.
  bool CommitTo(size_t end) {
    const size_t to = (end + kPageBytes - 1) / kPageBytes * kPageBytes;
    char* pBase = m_pBase.load(std::memory_order_relaxed);
    if (VirtualAlloc(pBase + m_iCommitted, to - m_iCommitted, MEM_COMMIT, PAGE_READWRITE) == nullptr) return false;
    m_iCommittedPages += (to - m_iCommitted) / kPageBytes;
    m_iCommitted = to;
    return true;
  }

  void Decommit(size_t offset, size_t bytes) {
    VirtualFree(m_pBase.load(std::memory_order_relaxed) + offset, bytes, MEM_DECOMMIT);
    m_iCommittedPages -= bytes / kPageBytes;
  }

  // No block is held: the range goes back whole, so that memory committed
  // in it is never more than the blocks held need, and a limit put on the
  // process's address space since binds the next reading as it binds the
  // heap's. The next block reserves a range anew, on pages that read as
  // zeros.
  void Release() {
    char* pBase = m_pBase.load(std::memory_order_relaxed);
    // Cleared before the range goes: an address the system hands out again
    // is then never taken for the arena's.
    m_pBase.store(nullptr, std::memory_order_release);
    VirtualFree(pBase, 0, MEM_RELEASE);
    std::free(m_pLive);
    m_pLive = nullptr;
    m_iCarved = 0;
    m_iCommitted = 0;
    m_iCommittedPages = 0;
  }

  std::mutex m_lock;
  std::atomic<char*> m_pBase{nullptr};  // null while no range is reserved; read without the lock
  int* m_pLive = nullptr;           // for each page, the blocks that lie on it
  size_t m_iCarved = 0;             // bytes carved from the start of the range
  size_t m_iCommitted = 0;          // bytes from the start whose pages were committed
  size_t m_iCommittedPages = 0;     // of those, the pages not decommitted since
  size_t m_iBlocks = 0;
};

// Made before any code runs and never destroyed (nothing in it needs a
// destructor): a block given back by a static destructor finds it, and a
// module that never takes a block holds no memory for it.
constinit CRecordArena g_arena;
static_assert(std::is_trivially_destructible_v<CRecordArena>);

CRecordArena& Arena() { return g_arena; }

}  // namespace

CRecordArenaScope::CRecordArenaScope() { ++t_iScopes; }

CRecordArenaScope::~CRecordArenaScope() { --t_iScopes; }

bool IsRecordArenaScope() { return t_iScopes > 0; }

void* TakeArenaBlock(size_t bytes) { return Arena().Take(bytes); }

bool GiveArenaBlock(void* p, size_t bytes) { return p != nullptr && Arena().Give(p, bytes); }

RecordArenaState GetRecordArenaState() { return Arena().State(); }
