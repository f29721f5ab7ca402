// The model's passes over large meshes (skinning, normals, bounds, automatic
// weights) share their vertices out among a few threads: each vertex or face
// is worked out alone, so the parts give exactly what one pass gives, and a
// character of millions of vertex records waits for memory on several cores
// at once instead of on one.
#pragma once

#include <functional>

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

// Runs item(i) for every i in [0, count) on the model workers, handed out one
// at a time in the order of i, while the calling thread runs beside() (which
// may wait for items); the calling thread then takes the items left and
// returns once every item is done. When the workers are already running a
// call, the items run on the calling thread first, then beside(). What
// beside() throws is thrown once every item is done.
void RunModelItemsBeside(int count, const std::function<void(int)>& item, const std::function<void()>& beside);
