#include "FileChunks.h"

#include <algorithm>

#include "RecordBlocks.h"

namespace {

// The buffers are carved from blocks of the record arrays' large size: the
// system hands such a block's pages in one 2 MB unit where a buffer of its
// own would take 64 faults of 4 KB, and a block given back is kept for the
// records or the chunks of the next reading.
constexpr size_t kChunkBlockBytes = kLargeBlockBytes;

}  // namespace

CMEFileChunks::CMEFileChunks(int iMaxChunks, int iChunkBytes) : m_iMaxChunks(iMaxChunks), m_iChunkBytes(iChunkBytes) {}

CMEFileChunks::~CMEFileChunks() {
  for (MECHUNK* pChunk : m_aChunks) delete pChunk;
  // The next reading of the process writes these pages again instead of
  // fresh ones.
  for (void* p : m_aBlocks) GiveRecordBlock(p, kChunkBlockBytes);
}

BYTE* CMEFileChunks::TakeBuffer() {
  std::lock_guard<std::mutex> guard(m_lock);
  if (m_aFree.empty()) {
    const int iPerBlock = static_cast<int>(kChunkBlockBytes / static_cast<size_t>(m_iChunkBytes));
    if (iPerBlock == 0 || m_iBuffers + iPerBlock > m_iMaxChunks) return nullptr;
    // Taken only by the scan, which the lock's other users never wait on
    // long.
    BYTE* pBlock = static_cast<BYTE*>(TakeRecordBlock(kChunkBlockBytes, true));
    if (pBlock == nullptr) return nullptr;
    m_aBlocks.push_back(pBlock);
    m_iBuffers += iPerBlock;
    for (int i = iPerBlock; i-- > 0;) m_aFree.push_back(pBlock + static_cast<size_t>(i) * static_cast<size_t>(m_iChunkBytes));
  }
  BYTE* p = m_aFree.back();
  m_aFree.pop_back();
  return p;
}

void CMEFileChunks::Add(BYTE* pBytes, long long llBase, int iLength) {
  if (pBytes == nullptr) return;
  std::lock_guard<std::mutex> guard(m_lock);
  if (iLength <= 0) {
    m_aFree.push_back(pBytes);
    return;
  }
  MECHUNK* pChunk = new MECHUNK;
  pChunk->llBase = llBase;
  pChunk->iLength = iLength;
  pChunk->pBytes = pBytes;
  pChunk->iHolds = 1;
  pChunk->bScanHolds = true;
  // The scan reads forward: a new chunk comes after every other.
  m_aChunks.push_back(pChunk);
}

template <class F>
void CMEFileChunks::ForOverlapping(long long llBegin, long long llEnd, F f) {
  // f may end a chunk's life and take it out of the vector: walking
  // backwards, only chunks already visited move.
  for (size_t i = m_aChunks.size(); i-- > 0;) {
    MECHUNK& chunk = *m_aChunks[i];
    if (chunk.llBase < llEnd && chunk.llBase + chunk.iLength > llBegin) f(chunk);
  }
}

void CMEFileChunks::Lend(long long llBegin, long long llEnd) {
  std::lock_guard<std::mutex> guard(m_lock);
  ForOverlapping(llBegin, llEnd, [](MECHUNK& chunk) { ++chunk.iHolds; });
}

void CMEFileChunks::GiveBack(long long llBegin, long long llEnd) {
  std::lock_guard<std::mutex> guard(m_lock);
  ForOverlapping(llBegin, llEnd, [&](MECHUNK& chunk) { Unhold(chunk); });
}

void CMEFileChunks::DropScanHolds(long long llPos) {
  std::lock_guard<std::mutex> guard(m_lock);
  for (size_t i = m_aChunks.size(); i-- > 0;) {
    MECHUNK& chunk = *m_aChunks[i];
    if (!chunk.bScanHolds || (llPos >= 0 && chunk.llBase + chunk.iLength > llPos)) continue;
    chunk.bScanHolds = false;
    Unhold(chunk);
  }
}

const CMEFileChunks::MECHUNK* CMEFileChunks::Find(long long llPos) {
  std::lock_guard<std::mutex> guard(m_lock);
  for (MECHUNK* pChunk : m_aChunks) {
    if (llPos < pChunk->llBase || llPos >= pChunk->llBase + pChunk->iLength) continue;
    ++pChunk->iHolds;
    m_llServed += pChunk->llBase + pChunk->iLength - llPos;
    return pChunk;
  }
  return nullptr;
}

void CMEFileChunks::Release(const MECHUNK* pChunk) {
  if (pChunk == nullptr) return;
  std::lock_guard<std::mutex> guard(m_lock);
  Unhold(*const_cast<MECHUNK*>(pChunk));
}

long long CMEFileChunks::GetBytesServed() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_llServed;
}

void CMEFileChunks::Unhold(MECHUNK& chunk) {
  if (--chunk.iHolds > 0) return;
  // No one needs its bytes: the buffer serves the scan's next read.
  m_aFree.push_back(chunk.pBytes);
  const auto it = std::find(m_aChunks.begin(), m_aChunks.end(), &chunk);
  delete *it;
  m_aChunks.erase(it);
}
