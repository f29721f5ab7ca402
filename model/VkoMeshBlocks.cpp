#include "VkoMeshBlocks.h"

#include <climits>

#include "Mesh.h"
#include "ModelWorkers.h"

CMEVKOMeshBlocks::CMEVKOMeshBlocks() {}

CMEVKOMeshBlocks::~CMEVKOMeshBlocks() {}

int CMEVKOMeshBlocks::Read(const char* pszPath, CMEVKOFile& blocks,
                           const std::function<void(int n, std::unique_ptr<CMEMesh>)>& take) {
  const std::vector<CMEVKOFile::MEMESHBLOCK> found = blocks.GetMeshBlocks();
  const int iCount = static_cast<int>(found.size());
  m_slots.clear();
  m_slots.resize(found.size());
  // Every mesh is made here so that none is destroyed on a worker.
  for (MESLOT& slot : m_slots) slot.mesh = std::make_unique<CMEMesh>();
  m_iLastWanted = INT_MAX;
  m_told = {};
  if (iCount == 1) {
    // A lone mesh is read by the index's own reader on this thread, whose
    // line reading then has the workers to itself.
    const CMETokenFile::MEREPORTS kept = blocks.SaveReports();
    ReadInto(blocks, found[0], 0);
    blocks.RestoreReports(kept);
    m_slots[0].bDone = true;
    if (!Arrive(0)) return 0;
    take(0, std::move(m_slots[0].mesh));
    return 1;
  }
  int iResult = 1;
  RunModelItemsBeside(
      iCount, [&](int n) { ReadBlock(pszPath, found, n); },
      [&] {
        try {
          for (int n = 0; n < iCount; ++n) {
            if (!Arrive(n)) {
              iResult = 0;
              return;
            }
            take(n, std::move(m_slots[static_cast<size_t>(n)].mesh));
          }
        } catch (...) {
          // No block is wanted any more; the workers finish the ones begun.
          std::lock_guard<std::mutex> guard(m_lock);
          m_iLastWanted = -1;
          throw;
        }
      });
  return iResult;
}

void CMEVKOMeshBlocks::ReadBlock(const char* pszPath, const std::vector<CMEVKOFile::MEMESHBLOCK>& blocks, int n) {
  MESLOT& slot = m_slots[static_cast<size_t>(n)];
  std::unique_ptr<CMEVKOFile> reader;
  bool bWanted;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    bWanted = n <= m_iLastWanted;
    if (bWanted && !m_readers.empty()) {
      reader = std::move(m_readers.back());
      m_readers.pop_back();
    }
  }
  if (bWanted) {
    try {
      if (!reader) {
        reader = std::make_unique<CMEVKOFile>();
        // A file that cannot be opened again is refused without a word, as
        // an unreadable file is.
        if (!reader->OpenRead(pszPath)) reader.reset();
      }
      if (reader) ReadInto(*reader, blocks[static_cast<size_t>(n)], n);
    } catch (...) {
      // Making or opening the reader failed.
      slot.bRead = false;
      slot.thrown = std::current_exception();
    }
  }
  std::lock_guard<std::mutex> guard(m_lock);
  if (reader) m_readers.push_back(std::move(reader));
  if (bWanted && !slot.bRead && n < m_iLastWanted) m_iLastWanted = n;
  slot.bDone = true;
  m_done.notify_all();
}

void CMEVKOMeshBlocks::ReadInto(CMEVKOFile& reader, const CMEVKOFile::MEMESHBLOCK& block, int n) {
  MESLOT& slot = m_slots[static_cast<size_t>(n)];
  try {
    // Each block's reports start empty, to be joined in file order.
    reader.RestoreReports({});
    slot.bRead = reader.ReadMeshBlock(*slot.mesh, block, n) && !reader.IsDamaged();
    slot.reports = reader.SaveReports();
    if (slot.bRead) slot.mesh->LinkSamePositionVertices();
  } catch (...) {
    // A worker must not end with an exception: the caller meets it in Arrive.
    slot.bRead = false;
    slot.thrown = std::current_exception();
  }
}

bool CMEVKOMeshBlocks::Arrive(int n) {
  std::unique_lock<std::mutex> lock(m_lock);
  MESLOT& slot = m_slots[static_cast<size_t>(n)];
  m_done.wait(lock, [&] { return slot.bDone; });
  if (slot.thrown) std::rethrow_exception(slot.thrown);
  const CMETokenFile::MEREPORTS& r = slot.reports;
  if (m_told.iNotes == 0) m_told.strNote = r.strNote;
  m_told.iNotes += r.iNotes;
  if (!slot.bRead) m_told.strDamage = r.strDamage;
  return slot.bRead;
}
