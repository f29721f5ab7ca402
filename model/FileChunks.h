// The bytes a document's block scan read, kept in the buffers it read them
// into, for the readers of the blocks it bounds: a mesh block's reader takes
// its bytes from memory where a chunk still holds them, instead of asking
// the system to copy the file a second time (that copy was most of what an
// open spent in the kernel beyond the import). The chunks are a bounded
// number of buffers of the token reader's size, reused as soon as no one
// needs their bytes any more; when all are in use the scan reads into its
// own buffer and the blocks there are read from the file, as they would be
// without chunks. Nothing waits on the chunks: they only save copies.
// Safe from any thread.
#pragma once

#include <cstddef>
#include <mutex>
#include <vector>

#include "wintypes.h"

class CMEFileChunks {
 public:
  // The bytes of the file from llBase on, iLength of them (at least one).
  struct MECHUNK {
    long long llBase = 0;
    int iLength = 0;
    BYTE* pBytes = nullptr;
    // The holds on it: the scan's (until every block in it is lent), a
    // block lent and not yet given back, a reader viewing it.
    int iHolds = 0;
    bool bScanHolds = false;
  };

  // At most iMaxChunks buffers of iChunkBytes each.
  CMEFileChunks(int iMaxChunks, int iChunkBytes);
  // Gives the buffers back to the kept blocks; every hold must be gone.
  ~CMEFileChunks();
  CMEFileChunks(const CMEFileChunks&) = delete;
  CMEFileChunks& operator=(const CMEFileChunks&) = delete;

  int GetChunkBytes() const { return m_iChunkBytes; }

  // The scan's side. A buffer to read the next bytes into, null when every
  // buffer is in use (or none can be had).
  BYTE* TakeBuffer();
  // The buffer holds iLength bytes from llBase on (iLength 0: it is not
  // used), held by the scan.
  void Add(BYTE* pBytes, long long llBase, int iLength);
  // A block [llBegin, llEnd) handed to a reader: every chunk with a byte
  // of it is held until GiveBack with the same bounds.
  void Lend(long long llBegin, long long llEnd);
  void GiveBack(long long llBegin, long long llEnd);
  // The scan no longer needs the bytes before llPos (every block there is
  // lent); with llPos -1 it needs none.
  void DropScanHolds(long long llPos);

  // A reader's side: the chunk that holds the byte at llPos, held for the
  // reader until Release; null when no chunk holds it.
  const MECHUNK* Find(long long llPos);
  void Release(const MECHUNK* pChunk);

  // How many bytes the readers took from chunks (for the tests and the
  // benchmark's notes).
  long long GetBytesServed() const;

 private:
  // m_lock held.
  void Unhold(MECHUNK& chunk);
  template <class F>
  void ForOverlapping(long long llBegin, long long llEnd, F f);

  const int m_iMaxChunks;
  const int m_iChunkBytes;
  mutable std::mutex m_lock;
  // The chunks with their bytes, in file order (a chunk stays where it is:
  // readers hold pointers to it).
  std::vector<MECHUNK*> m_aChunks;
  // Buffers no chunk uses; m_iBuffers made in all, carved from blocks of
  // kChunkBlockBytes.
  std::vector<BYTE*> m_aFree;
  int m_iBuffers = 0;
  std::vector<void*> m_aBlocks;
  long long m_llServed = 0;
};
