// The record blocks of a document being read, carved one after another from
// one reserved range of address space whose 2 MB pages are committed as the
// carving reaches them. Blocks side by side take their memory in 2 MB pages,
// one fault each; blocks of their own take every block under 2 MB, and the
// part of a larger one past its last whole 2 MB span, a 4 KB page at a
// time, and on a virtual machine each such page costs a fault and a first
// touch of several microseconds, a large part of reading a character's
// records.
//
// The range is carved once: a block given back is not carved again, but a
// 2 MB page that no block holds any more is decommitted, its memory back to
// the system, and once no block is held at all the range goes back whole and
// the next block reserves a new one. Blocks come from the arena only while a
// CRecordArenaScope lives on the thread: the records read into a document,
// which live as long as the document does, so that few pages are kept for a
// block that outlives its neighbours. Safe from any thread; a block goes
// back through the module that took it, each module that links this library
// keeping an arena of its own (the document's records are the model's).
#pragma once

#include <cstddef>

// While one lives on a thread, the record blocks of kPrefaultBytes or more
// that the thread takes (RecordBlocks.h) come from the arena.
class CRecordArenaScope {
 public:
  CRecordArenaScope();
  ~CRecordArenaScope();
  CRecordArenaScope(const CRecordArenaScope&) = delete;
  CRecordArenaScope& operator=(const CRecordArenaScope&) = delete;
};

// Whether a CRecordArenaScope lives on the calling thread.
bool IsRecordArenaScope();

// A zeroed block of the bytes from the arena; null when the arena has no
// room left or the system gives it none, and the caller takes the block
// elsewhere.
void* TakeArenaBlock(size_t bytes);

// Gives a block of TakeArenaBlock back, with the bytes it was asked for;
// false, doing nothing, for a block that is not the arena's.
bool GiveArenaBlock(void* p, size_t bytes);

// What the arena holds now: its blocks, the bytes carved from its range's
// start, and the bytes of the 2 MB pages committed among them.
struct RecordArenaState {
  size_t blocks = 0;
  size_t carvedBytes = 0;
  size_t committedBytes = 0;
};
RecordArenaState GetRecordArenaState();
