// The model's passes over large meshes (skinning, normals, bounds, automatic
// weights) share their vertices out among a few threads: each vertex or face
// is worked out alone, so the parts give exactly what one pass gives, and a
// character of millions of vertex records waits for memory on several cores
// at once instead of on one.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>

// Threads a pass is shared among, the calling thread included.
inline constexpr int kModelWorkerCount = 4;
// Fewer items than this are worked on the calling thread alone: waking the
// workers costs more than they would save.
inline constexpr int kModelPartGrain = 8192;

// Runs job(begin, end) over consecutive parts that together cover [0, count),
// each at least `grain` long (one part when count is below twice the grain),
// on the calling thread and the model workers, and returns when every part is
// done. Only as many workers as there are parts beside the calling thread's
// are woken, and the call waits only for parts begun, not for a worker still
// waking. A call made while another is running (from another thread, or from
// inside a job) runs its parts on its own thread, one after another.
void RunModelParts(int count, int grain, const std::function<void(int begin, int end)>& job);

// Items that appear over time: one producer numbers them 0, 1, 2... as it
// finds them and closes the feed at its end; the consumers take them in that
// order, each item once.
class CModelItemFeed {
 public:
  // Producer: the next item (numbered from 0 in the order added) may be
  // taken.
  void Add();
  // Producer: no item follows (items added stay to be taken).
  void Close();
  // Consumers: the next item, waiting until one is added; -1 once the feed
  // is closed and every item taken.
  int Next();

 private:
  std::mutex m_lock;
  std::condition_variable m_more;
  int m_iAdded = 0;
  int m_iTaken = 0;
  bool m_bClosed = false;
  // Called at the first item (the workers are woken only then).
  std::function<void()> m_onFirst;
  friend void RunModelFeedBeside(CModelItemFeed&, const std::function<void()>&, const std::function<void(int)>&,
                                 const std::function<void()>&);
};

// Runs produce() on the calling thread, which adds items to the feed, while
// the model workers run item(i) for every item as it is added; the feed is
// closed once produce() returns (or throws), and the calling thread then runs
// beside() (which may wait for items) and the items left. Returns once every
// item is done. The workers are woken at the first item: a producer that
// adds none costs no wake-up. When the workers are already running a call,
// produce() runs first, then the items, then beside(). What produce() or
// beside() throws is thrown once every item is done.
void RunModelFeedBeside(CModelItemFeed& feed, const std::function<void()>& produce,
                        const std::function<void(int)>& item, const std::function<void()>& beside);
