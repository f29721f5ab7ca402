// Internal: lets a thread started by _beginthreadex give up the mutexes it
// still owns before its handle is signalled, as Windows does.
#pragma once

namespace vesk::kernel {

// Marks every mutex the calling thread owns as abandoned and frees it.
void AbandonOwnedMutexes();

}  // namespace vesk::kernel
