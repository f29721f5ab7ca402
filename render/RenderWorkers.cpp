#include "RenderWorkers.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace {

thread_local int tWorkerSlot = -1;
// Whether the calling thread is one of the pool's, render worker or not.
thread_local bool tInPool = false;

// The pool lives for the process (never joined): a worker waits for work
// and holds nothing another thread needs at exit.
class CRenderWorkerPool {
 public:
  CRenderWorkerPool() {
    for (int lane = 0; lane < kShareWorkerCount; ++lane) {
      std::thread([this, lane] { Loop(lane); }).detach();
    }
  }

  // Job i on lane slots[i] % lanes (i % lanes without slots).
  void Run(int count, const std::function<void(int)>& job, const int* slots, int lanes) {
    // One redraw at a time: a second caller waits for the first to finish.
    std::lock_guard<std::mutex> runLock(m_RunLock);
    {
      std::lock_guard<std::mutex> lock(m_Lock);
      m_pJob = &job;
      for (auto& pending : m_Pending) pending.clear();
      for (int i = 0; i < count; ++i) {
        const int lane = (slots ? slots[i] : i) % lanes;
        m_Pending[lane < 0 ? 0 : lane].push_back(i);
      }
      m_iBusy = 0;
      for (auto& pending : m_Pending) m_iBusy += pending.empty() ? 0 : 1;
      ++m_uRound;
    }
    m_Start.notify_all();
    std::unique_lock<std::mutex> lock(m_Lock);
    m_Done.wait(lock, [&] { return m_iBusy == 0; });
    m_pJob = nullptr;
  }

 private:
  void Loop(int lane) {
    tWorkerSlot = lane < kRenderWorkerCount ? lane : -1;
    tInPool = true;
    unsigned seen = 0;
    std::vector<int> mine;
    for (;;) {
      const std::function<void(int)>* pJob = nullptr;
      {
        std::unique_lock<std::mutex> lock(m_Lock);
        m_Start.wait(lock, [&] { return m_uRound != seen; });
        seen = m_uRound;
        mine.swap(m_Pending[lane]);
        m_Pending[lane].clear();
        pJob = m_pJob;
      }
      if (mine.empty()) continue;
      for (int i : mine) (*pJob)(i);
      mine.clear();
      {
        std::lock_guard<std::mutex> lock(m_Lock);
        --m_iBusy;
      }
      m_Done.notify_all();
    }
  }

  std::mutex m_RunLock;
  std::mutex m_Lock;
  std::condition_variable m_Start, m_Done;
  const std::function<void(int)>* m_pJob = nullptr;
  std::vector<int> m_Pending[kShareWorkerCount];
  int m_iBusy = 0;
  unsigned m_uRound = 0;
};

CRenderWorkerPool& Pool() {
  static CRenderWorkerPool* pPool = new CRenderWorkerPool;
  return *pPool;
}

// The jobs over the first `lanes` threads of the pool; called on one of the
// pool's threads, they run there one after another.
void RunOnLanes(int count, const std::function<void(int)>& job, const int* chosen, int lanes) {
  if (count <= 0) return;
  if (tInPool) {
    for (int i = 0; i < count; ++i) job(i);
    return;
  }
  Pool().Run(count, job, chosen, lanes);
}

}  // namespace

void RunRenderJobs(int count, const std::function<void(int)>& job, const int* slots) {
  RunOnLanes(count, job, slots, kRenderWorkerCount);
}

void RunShareJobs(int count, const std::function<void(int)>& job, const int* lanes) {
  RunOnLanes(count, job, lanes, kShareWorkerCount);
}

int GetRenderWorkerSlot() { return tWorkerSlot; }
