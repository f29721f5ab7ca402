// The bytes of a file as one pass reads them (the block scan of an open),
// kept in blocks so that the readers of the file's parts (the mesh blocks,
// on the model's workers) take them from memory instead of reading them from
// the file a second time. The blocks are 2 MB regions on large pages: a
// fresh one costs one fault and the clearing of 2 MB, where 512 fresh 4 KB
// pages cost this machine about what the copy they save does. A block goes
// back to the chain's kept blocks once neither the scan nor any reader needs
// it, for the next open of the process. How many blocks stand at once is
// bounded: past the bound the scan reads into a buffer of its own, and the
// bytes it did not keep are read from the file. It never waits for the
// readers: with the scan held back to their pace, the workers waited for
// the next part to be bounded (at 800,000 positions the open's wall time
// rose from 0.34-0.50 of the import's to 0.67-0.75).
#pragma once

#include <deque>
#include <mutex>
#include <vector>

// The size of a block, and how many may stand at once (and are kept for the
// next open).
inline constexpr int kChainBlockBytes = 2 << 20;
inline constexpr int kChainBlocksInFlight = 8;
// A block is lent in pieces of this size at most: a reader's view of the
// bytes is what its own buffer would hold, so that its notes of the lines in
// view stay as small.
inline constexpr int kChainPieceBytes = 1 << 18;

class CMEByteChain;

// Blocks of a chain lent to one reader, from its part's first byte at least
// up to its part's end; given back when the view is released or destroyed.
class CMEChainView {
 public:
  struct MEPIECE {
    const unsigned char* p;
    long long llStart;
    int iLength;
  };
  CMEChainView() = default;
  CMEChainView(CMEChainView&& other) noexcept { *this = std::move(other); }
  CMEChainView& operator=(CMEChainView&& other) noexcept;
  CMEChainView(const CMEChainView&) = delete;
  CMEChainView& operator=(const CMEChainView&) = delete;
  ~CMEChainView() { Release(); }

  bool Empty() const { return m_aPieces.empty(); }
  // Whether the view holds its bytes up to llEnd (its pieces follow one
  // another without a gap).
  bool Reaches(long long llEnd) const {
    return !m_aPieces.empty() && m_aPieces.back().llStart + m_aPieces.back().iLength >= llEnd;
  }
  // The piece holding the byte at llPos, null when no piece does.
  const MEPIECE* Find(long long llPos) const;
  void Release();
  // Gives back the piece that begins at llStart, if the view holds it: a
  // reader leaving a piece behind lets the scan use its room while it reads
  // on (pieces it went past by a seek stay).
  void ReleasePieceAt(long long llStart);

 private:
  friend class CMEByteChain;
  CMEByteChain* m_pChain = nullptr;
  std::vector<MEPIECE> m_aPieces;
  std::vector<void*> m_aBlocks;  // the chain's records of the pieces
};

class CMEByteChain {
 public:
  explicit CMEByteChain(int iBlockBytes = kChainBlockBytes, int iMaxBlocks = kChainBlocksInFlight);
  // Every view must have been released.
  ~CMEByteChain();
  CMEByteChain(const CMEByteChain&) = delete;
  CMEByteChain& operator=(const CMEByteChain&) = delete;

  int BlockBytes() const { return m_iBlockBytes; }

  // The scan's side, one thread. A block for the next read, null when the
  // bound is reached or there is no room: the scan then reads elsewhere and
  // calls Skip.
  unsigned char* TakeBlock();
  // The block of TakeBlock, filled with iLength bytes from llStart, becomes
  // the scan's current one; the one before is let go unless KeepFrom keeps
  // it. A block filled with nothing goes back (iLength 0).
  void Append(unsigned char* p, long long llStart, int iLength);
  // The scan read elsewhere: it has no current block.
  void Skip();
  // The scan may still lend the bytes from llPos on (a part begun there):
  // blocks wholly before it are let go, those after kept.
  void KeepFrom(long long llPos);
  // The blocks holding [llBegin, llEnd), lent from llBegin on as far as the
  // chain holds the bytes without a gap (a reader takes the rest from the
  // file); an empty view when the chain does not hold llBegin.
  CMEChainView Lend(long long llBegin, long long llEnd);
  // The scan is done: it lets every block go (lent ones stay with their
  // views).
  void EndScan();

  // Parts lent (whole or from their first byte on), and parts asked for of
  // which nothing was lent (for tests and the benchmark's notes).
  int GetLentCount() const { return m_iLent; }
  int GetMissedCount() const { return m_iMissed; }

 private:
  friend class CMEChainView;
  struct MEBLOCK {
    unsigned char* p;
    long long llStart;
    int iLength;
    int iRefs;  // the scan's hold (1) and each view's
  };
  void Unref(MEBLOCK* pBlock);  // with m_lock held
  void LetGo(MEBLOCK* pBlock);  // the scan's hold, with m_lock held
  // The scan's current block is no longer read into: it is let go unless
  // KeepFrom keeps it (with m_lock held).
  void LeaveCurrent();
  void ReleaseView(CMEChainView& view);
  // The pieces [iFirst, iFirst + iCount) of the view given back.
  void ReleasePieces(CMEChainView& view, size_t iFirst, size_t iCount);

  const int m_iBlockBytes;
  const int m_iMaxBlocks;
  std::mutex m_lock;
  // The blocks the scan holds, in file order; the last is its current one
  // when m_bCurrent.
  std::deque<MEBLOCK*> m_held;
  bool m_bCurrent = false;
  long long m_llKeepFrom = -1;  // -1: nothing kept beyond the current block
  int m_iBlocks = 0;            // standing, held or lent
  int m_iLent = 0;
  int m_iMissed = 0;
};
