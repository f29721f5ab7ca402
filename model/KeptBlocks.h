// Blocks that reading and indexing hold for a while and then give up (a
// token reader's buffer, the blocks of the shared-position index) are kept
// for the next that asks for the same size instead of going back to the
// heap: the next open or import of the process then writes pages it has
// written before, where fresh ones must first be cleared by the system (on
// a virtual machine each fresh 4 KB page costs more than filling it). What
// is kept is bounded (kKeptBlockBudget); blocks of the large size
// (LargeBlock.h) are regions of their own that go back at once and are not
// kept. Safe from any thread.
#pragma once

#include <cstddef>

// The most the kept blocks hold together.
inline constexpr size_t kKeptBlockBudget = size_t{8} << 20;

// A block of the size: one kept, or a new one from the heap; its bytes are
// whatever they were. Null when there is no room.
void* TakeKeptBlock(size_t bytes);
// Gives a block of TakeKeptBlock back: kept while the budget allows, freed
// otherwise. Null is passed over.
void KeepBlock(void* p, size_t bytes);
// The bytes the kept blocks hold now.
size_t KeptBlockBytes();
