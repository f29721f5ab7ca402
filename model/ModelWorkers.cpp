#include "ModelWorkers.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace {

// The pool lives for the process (never joined): a worker waits for a round
// and holds nothing another thread needs at exit.
//
// A round wakes only as many workers as its parts can use beside the caller,
// and is closed once the caller finds no part left: a worker that wakes
// after that does not join it, so the caller waits only for parts being
// worked, never for a worker still on its way (on a busy machine a woken
// thread can take milliseconds to run, and each one woken for nothing costs
// two context switches).
class CModelWorkerPool {
 public:
  CModelWorkerPool() {
    for (int i = 1; i < kModelWorkerCount; ++i) std::thread([this] { Loop(); }).detach();
  }

  // Opens `helpers` seats of the round running and wakes workers for them.
  // Only the thread that runs the round calls this, from its beside().
  void Seat(int helpers) {
    {
      std::lock_guard<std::mutex> lock(m_Lock);
      m_iSeats = helpers;
    }
    Wake(helpers);
  }

  // False when a round is already running: the caller works alone then.
  bool TryRun(int parts, const std::function<void(int)>& part) {
    return TryRunBeside(parts, std::min(parts - 1, kModelWorkerCount - 1), part, [] {});
  }

  // TryRun with the calling thread running beside() before it takes parts,
  // and up to `helpers` workers woken to take them meanwhile; with
  // bWakeLater none is woken until beside() calls Wake.
  bool TryRunBeside(int parts, int helpers, const std::function<void(int)>& part, const std::function<void()>& beside,
                    bool bWakeLater = false) {
    std::unique_lock<std::mutex> round(m_RoundLock, std::try_to_lock);
    if (!round.owns_lock()) return false;
    {
      std::lock_guard<std::mutex> lock(m_Lock);
      m_pPart = &part;
      m_iParts = parts;
      m_Next.store(0, std::memory_order_relaxed);
      m_iSeats = bWakeLater ? 0 : helpers;
      ++m_uRound;
    }
    if (!bWakeLater) Wake(helpers);
    std::exception_ptr thrown;
    try {
      beside();
    } catch (...) {
      // The parts refer to the caller's data: they end before it unwinds.
      thrown = std::current_exception();
    }
    Take(part, parts);
    std::unique_lock<std::mutex> lock(m_Lock);
    m_iSeats = 0;
    m_Done.wait(lock, [&] { return m_iWorking == 0; });
    m_pPart = nullptr;
    lock.unlock();
    if (thrown) std::rethrow_exception(thrown);
    return true;
  }

 private:
  void Wake(int helpers) {
    if (helpers >= kModelWorkerCount - 1) {
      m_Start.notify_all();
    } else {
      for (int i = 0; i < helpers; ++i) m_Start.notify_one();
    }
  }

  void Take(const std::function<void(int)>& part, int parts) {
    for (int i = m_Next.fetch_add(1, std::memory_order_relaxed); i < parts;
         i = m_Next.fetch_add(1, std::memory_order_relaxed)) {
      part(i);
    }
  }

  void Loop() {
    unsigned seen = 0;
    for (;;) {
      const std::function<void(int)>* pPart = nullptr;
      int parts = 0;
      {
        std::unique_lock<std::mutex> lock(m_Lock);
        m_Start.wait(lock, [&] { return m_iSeats > 0 && m_uRound != seen; });
        seen = m_uRound;
        --m_iSeats;
        ++m_iWorking;
        pPart = m_pPart;
        parts = m_iParts;
      }
      Take(*pPart, parts);
      std::lock_guard<std::mutex> lock(m_Lock);
      if (--m_iWorking == 0) m_Done.notify_one();
    }
  }

  std::mutex m_RoundLock;
  std::mutex m_Lock;
  std::condition_variable m_Start, m_Done;
  const std::function<void(int)>* m_pPart = nullptr;
  int m_iParts = 0;
  std::atomic<int> m_Next{0};
  // Workers that may still join the round (0 once it is closed), and those
  // that joined and are not done.
  int m_iSeats = 0;
  int m_iWorking = 0;
  unsigned m_uRound = 0;
};

CModelWorkerPool& Pool() {
  static CModelWorkerPool* pPool = new CModelWorkerPool;
  return *pPool;
}

}  // namespace

void RunModelParts(int count, int grain, const std::function<void(int begin, int end)>& job) {
  if (count <= 0) return;
  const int parts = std::min(kModelWorkerCount, count / std::max(1, grain));
  if (parts <= 1) {
    job(0, count);
    return;
  }
  // Consecutive parts of nearly equal length, the first ones one longer.
  auto part = [&](int i) {
    const int base = count / parts, extra = count % parts;
    const int begin = i * base + std::min(i, extra);
    job(begin, begin + base + (i < extra ? 1 : 0));
  };
  if (!Pool().TryRun(parts, part)) {
    for (int i = 0; i < parts; ++i) part(i);
  }
}

void CModelItemFeed::Add() {
  std::function<void()> onFirst;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_iAdded++ == 0) onFirst = std::move(m_onFirst);
  }
  m_more.notify_one();
  if (onFirst) onFirst();
}

void CModelItemFeed::Close() {
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_bClosed = true;
  }
  m_more.notify_all();
}

int CModelItemFeed::Next() {
  std::unique_lock<std::mutex> lock(m_lock);
  m_more.wait(lock, [&] { return m_iTaken < m_iAdded || m_bClosed; });
  return m_iTaken < m_iAdded ? m_iTaken++ : -1;
}

void RunModelFeedBeside(CModelItemFeed& feed, const std::function<void()>& produce,
                        const std::function<void(int)>& item, const std::function<void()>& beside) {
  auto produceAndClose = [&] {
    try {
      produce();
    } catch (...) {
      feed.Close();
      throw;
    }
    feed.Close();
  };
  // Each part is a consumer: it takes items until the feed is closed and
  // empty.
  auto consume = [&](int) {
    for (int i = feed.Next(); i >= 0; i = feed.Next()) item(i);
  };
  const int helpers = kModelWorkerCount - 1;
  {
    std::lock_guard<std::mutex> lock(feed.m_lock);
    feed.m_onFirst = [helpers] { Pool().Seat(helpers); };
  }
  const bool bRan = Pool().TryRunBeside(
      helpers, helpers, consume,
      [&] {
        produceAndClose();
        beside();
      },
      true);
  if (bRan) return;
  {
    std::lock_guard<std::mutex> lock(feed.m_lock);
    feed.m_onFirst = nullptr;
  }
  std::exception_ptr thrown;
  try {
    produceAndClose();
  } catch (...) {
    thrown = std::current_exception();
  }
  consume(0);
  if (thrown) std::rethrow_exception(thrown);
  beside();
}
