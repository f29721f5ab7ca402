#include "VkoMeshBlocks.h"

#include <exception>
#include <mutex>

#include "Mesh.h"
#include "ModelWorkers.h"

CMEVKOMeshBlocks::CMEVKOMeshBlocks() {}

CMEVKOMeshBlocks::~CMEVKOMeshBlocks() {}

void CMEVKOMeshBlocks::Read(const char* pszPath, CMEVKOFile& blocks) {
  const std::vector<CMEVKOFile::MEMESHBLOCK> found = blocks.GetMeshBlocks();
  m_slots.clear();
  m_slots.resize(found.size());
  // Every mesh is made here so that none is destroyed on a worker.
  for (MESLOT& slot : m_slots) slot.mesh = std::make_unique<CMEMesh>();
  std::mutex lock;
  std::exception_ptr thrown;
  RunModelParts(static_cast<int>(found.size()), 1, [&](int begin, int end) {
    try {
      ReadPart(pszPath, found, begin, end);
    } catch (...) {
      // A worker must not end with an exception: it is carried to the caller.
      std::lock_guard<std::mutex> guard(lock);
      if (!thrown) thrown = std::current_exception();
    }
  });
  if (thrown) {
    m_slots.clear();
    std::rethrow_exception(thrown);
  }
  Tell();
}

void CMEVKOMeshBlocks::ReadPart(const char* pszPath, const std::vector<CMEVKOFile::MEMESHBLOCK>& blocks, int begin,
                                int end) {
  CMEVKOFile reader;
  if (!reader.OpenRead(pszPath)) return;  // refused without a word, as an unreadable file is
  for (int n = begin; n < end; ++n) {
    MESLOT& slot = m_slots[static_cast<size_t>(n)];
    // Each block's reports start empty, to be joined in file order.
    reader.RestoreReports({});
    slot.bRead = reader.ReadMeshBlock(*slot.mesh, blocks[static_cast<size_t>(n)], n) && !reader.IsDamaged();
    slot.reports = reader.SaveReports();
    if (!slot.bRead) return;  // the meshes after a refused one are not wanted
  }
}

void CMEVKOMeshBlocks::Tell() {
  m_told = {};
  m_iRead = 0;
  for (const MESLOT& slot : m_slots) {
    const CMETokenFile::MEREPORTS& r = slot.reports;
    if (m_told.iNotes == 0) m_told.strNote = r.strNote;
    m_told.iNotes += r.iNotes;
    if (!slot.bRead) {
      m_told.strDamage = r.strDamage;
      return;
    }
    ++m_iRead;
  }
}

std::unique_ptr<CMEMesh> CMEVKOMeshBlocks::Take(int n) {
  if (n < 0 || n >= m_iRead) return nullptr;
  return std::move(m_slots[static_cast<size_t>(n)].mesh);
}
