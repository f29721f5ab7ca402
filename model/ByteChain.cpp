/*
 * Keeps the blocks a scan fills in file order and lends parts of them to readers by counting
 * holds. The scan calls TakeBlock, reads, then calls Append, or Skip when it read elsewhere;
 * KeepFrom and EndScan give up its holds. Each piece that Lend puts into a view adds a hold, which
 * releasing the piece or the view takes away. The chain's mutex guards the deque, the holds and
 * the block count. Freed blocks go to one store shared by all chains of the process.
 */
#include "ByteChain.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "KeptBlockStore.h"
#include "LargeBlock.h"

namespace {

void FreeChainBlock(void* p, size_t bytes) { FreeBlock(p, bytes); }

// The blocks of the opens before, up to what one open may hold.
constinit CKeptBlockStore g_kept(size_t{kChainBlocksInFlight} * kChainBlockBytes, FreeChainBlock);
CKeptBlocksRelease g_release(g_kept);

void GiveBack(void* p, int iBytes) { g_kept.Give(p, static_cast<size_t>(iBytes)); }

}  // namespace

CMEChainView& CMEChainView::operator=(CMEChainView&& other) noexcept {
  if (this != &other) {
    // Blocks this view already holds go back first; overwriting the lists would lose their holds,
    // and those blocks would never return.
    Release();
    m_pChain = std::exchange(other.m_pChain, nullptr);
    m_aPieces = std::move(other.m_aPieces);
    m_aBlocks = std::move(other.m_aBlocks);
    other.m_aPieces.clear();
    other.m_aBlocks.clear();
  }
  return *this;
}

const CMEChainView::MEPIECE* CMEChainView::Find(long long llPos) const {
  for (const MEPIECE& piece : m_aPieces) {
    if (llPos >= piece.llStart && llPos < piece.llStart + piece.iLength) return &piece;
  }
  return nullptr;
}

void CMEChainView::ReleasePieceAt(long long llStart) {
  for (size_t i = 0; i < m_aPieces.size(); ++i) {
    if (m_aPieces[i].llStart == llStart) {
      // The index serves both lists, as Lend adds one entry to each per piece.
      m_pChain->ReleasePieces(*this, i, 1);
      return;
    }
  }
}

void CMEChainView::Release() {
  if (m_pChain != nullptr) m_pChain->ReleaseView(*this);
  m_pChain = nullptr;
  m_aPieces.clear();
  m_aBlocks.clear();
}

CMEByteChain::CMEByteChain(int iBlockBytes, int iMaxBlocks) : m_iBlockBytes(iBlockBytes), m_iMaxBlocks(iMaxBlocks) {}

CMEByteChain::~CMEByteChain() {
  EndScan();
  assert(m_iBlocks == 0);
}

unsigned char* CMEByteChain::TakeBlock() {
  {
    // The place is counted before the block is obtained, so the bound holds although the mutex is
    // free during the allocation; a failed allocation takes the count back below.
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_iBlocks >= m_iMaxBlocks) return nullptr;
    ++m_iBlocks;
  }
  const size_t bytes = static_cast<size_t>(m_iBlockBytes);
  void* p = g_kept.Take(bytes);
  // A new block's content does not matter: the scan writes what it reads.
  if (p == nullptr) p = AllocateZeroedBlock(bytes);
  if (p == nullptr) {
    std::lock_guard<std::mutex> guard(m_lock);
    --m_iBlocks;
  }
  return static_cast<unsigned char*>(p);
}

void CMEByteChain::Append(unsigned char* p, long long llStart, int iLength) {
  std::lock_guard<std::mutex> guard(m_lock);
  // Must come before the push, since LeaveCurrent takes the last entry for the current block.
  LeaveCurrent();
  if (iLength <= 0) {
    GiveBack(p, m_iBlockBytes);
    --m_iBlocks;
    return;
  }
  m_held.push_back(new MEBLOCK{p, llStart, iLength, 1});
  m_bCurrent = true;
}

void CMEByteChain::Skip() {
  std::lock_guard<std::mutex> guard(m_lock);
  LeaveCurrent();
}

void CMEByteChain::LeaveCurrent() {
  if (!m_bCurrent) return;
  m_bCurrent = false;
  MEBLOCK* pLast = m_held.back();
  // With KeepFrom at 3000000, a 2 MB block from 0 ends at 2097152 and is let go, while the next,
  // ending at 4194304, stays.
  if (m_llKeepFrom < 0 || pLast->llStart + pLast->iLength <= m_llKeepFrom) {
    m_held.pop_back();
    LetGo(pLast);
  }
}

void CMEByteChain::KeepFrom(long long llPos) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_llKeepFrom = llPos;
  // The current block stays: the scan reads on in it.
  const size_t iKeep = m_bCurrent ? 1 : 0;
  // The deque runs in file order, so the first block reaching past llPos ends the loop.
  while (m_held.size() > iKeep && m_held.front()->llStart + m_held.front()->iLength <= llPos) {
    MEBLOCK* pFirst = m_held.front();
    m_held.pop_front();
    LetGo(pFirst);
  }
}

CMEChainView CMEByteChain::Lend(long long llBegin, long long llEnd) {
  CMEChainView view;
  std::lock_guard<std::mutex> guard(m_lock);
  long long llNext = llBegin;
  std::vector<MEBLOCK*> aBlocks;
  for (MEBLOCK* pBlock : m_held) {
    const long long llBlockEnd = pBlock->llStart + pBlock->iLength;
    if (llBlockEnd <= llNext) continue;
    // A gap (the scan read elsewhere) leaves the part to the file.
    if (pBlock->llStart > llNext) break;
    aBlocks.push_back(pBlock);
    llNext = llBlockEnd;
    if (llNext >= llEnd) break;
  }
  if (aBlocks.empty()) {
    ++m_iMissed;
    return view;
  }
  ++m_iLent;
  view.m_pChain = this;
  for (MEBLOCK* pBlock : aBlocks) {
    for (int iAt = 0; iAt < pBlock->iLength; iAt += kChainPieceBytes) {
      const long long llPieceStart = pBlock->llStart + iAt;
      const int iPiece = std::min(kChainPieceBytes, pBlock->iLength - iAt);
      // Only the pieces the part reaches (and the one its end lies in).
      if (llPieceStart + iPiece <= llBegin || llPieceStart > llEnd) continue;
      // For bytes 300000 to 600000 of a full 2 MB block from 0, the pieces at 262144 and 524288
      // are lent, and the block's holds rise from 1 to 3.
      ++pBlock->iRefs;
      view.m_aPieces.push_back({pBlock->p + iAt, llPieceStart, iPiece});
      view.m_aBlocks.push_back(pBlock);
    }
  }
  return view;
}

void CMEByteChain::EndScan() {
  std::lock_guard<std::mutex> guard(m_lock);
  while (!m_held.empty()) {
    MEBLOCK* pBlock = m_held.front();
    m_held.pop_front();
    LetGo(pBlock);
  }
  m_bCurrent = false;
  m_llKeepFrom = -1;
}

void CMEByteChain::LetGo(MEBLOCK* pBlock) { Unref(pBlock); }

void CMEByteChain::Unref(MEBLOCK* pBlock) {
  // Pieces count singly, so a block returns only after its last lent piece and the scan's hold are
  // gone; until then it takes up a place in TakeBlock's bound.
  if (--pBlock->iRefs > 0) return;
  GiveBack(pBlock->p, m_iBlockBytes);
  delete pBlock;
  --m_iBlocks;
}

void CMEByteChain::ReleaseView(CMEChainView& view) { ReleasePieces(view, 0, view.m_aBlocks.size()); }

void CMEByteChain::ReleasePieces(CMEChainView& view, size_t iFirst, size_t iCount) {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    for (size_t i = iFirst; i < iFirst + iCount; ++i) Unref(static_cast<MEBLOCK*>(view.m_aBlocks[i]));
  }
  const auto first = static_cast<ptrdiff_t>(iFirst), last = static_cast<ptrdiff_t>(iFirst + iCount);
  view.m_aBlocks.erase(view.m_aBlocks.begin() + first, view.m_aBlocks.begin() + last);
  view.m_aPieces.erase(view.m_aPieces.begin() + first, view.m_aPieces.begin() + last);
}
