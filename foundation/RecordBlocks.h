// Blocks of the record arrays (CArrayBuffer), which are sized to what their
// caller is about to fill. A block of kPrefaultBytes or more that an array
// gives up is kept for the next array of its size class, on whatever thread
// asks, instead of going back to the heap or the system: reading a character
// allocates each mesh's records on the worker that reads it, and without
// this a worker's heap keeps what it frees to itself, the records a closed
// document gives up go back only to the thread that made them, and every
// reading touches fresh pages, each a fault of tens of microseconds on a
// virtual machine (and the large blocks' 2 MB spans cleared by the system).
// What is kept is bounded (kKeptRecordBudget); smaller blocks take the heap
// as before. Safe from any thread.
#pragma once

#include <cstddef>

#include "LargeBlock.h"

// The most the kept record blocks hold together: the records of a
// character of about 50,000 positions and more.
inline constexpr size_t kKeptRecordBudget = size_t{64} << 20;

// The bytes a block asked for takes: from kPrefaultBytes on, rounded up to
// an eighth of the power of two at or below it, so that arrays of nearly the
// same size (the meshes of one character) share blocks; below it, as asked.
size_t RecordBlockBytes(size_t bytes);

// A zeroed block for an array of bytes: on a thread in a CRecordArenaScope,
// one carved from the record arena (RecordArena.h); otherwise a kept one of
// its class, or a new one (a large block from the system, a smaller one from
// the heap). With
// bPrefault, a new block's pages come in with one call before they are
// cleared and written (PrefaultBlock), not at a fault each. When no new
// block can be had, the kept ones are freed and it is asked for again; null
// when there is no room even then.
void* TakeRecordBlock(size_t bytes, bool bPrefault);
// Gives a block of TakeRecordBlock back with the bytes it was asked for, on
// any thread: the arena's to the arena, others kept while the budget allows
// and freed otherwise. Null is passed over.
void GiveRecordBlock(void* p, size_t bytes);
// The bytes the kept record blocks hold now.
size_t KeptRecordBlockBytes();
// Frees every kept record block.
void FreeKeptRecordBlocks();
