#include "VkoMeshBlocks.h"

#include <climits>

#include "Mesh.h"
#include "ModelWorkers.h"
#include "RecordArena.h"

namespace {

// What a mesh block's reader reads at a time. Its lines are not shared out
// (the workers each read a block), so a view of 64 KB loses nothing, stays in
// the processor's cache from the kernel's copy to the reading of its lines,
// and takes a quarter of the fresh pages of the token reader's 256 KB.
constexpr int kMeshBlockReadBytes = 64 << 10;

}  // namespace

CMEVKOMeshBlocks::CMEVKOMeshBlocks() {}

CMEVKOMeshBlocks::~CMEVKOMeshBlocks() {}

int CMEVKOMeshBlocks::Read(const char* pszPath, CMEVKOFile& blocks, const std::function<void()>& readRest,
                           const std::function<void(int n, std::unique_ptr<CMEMesh>)>& take) {
  m_slots.clear();
  m_aItems.clear();
  // Readers of another file are of no use.
  m_readers.clear();
  m_iLastWanted = INT_MAX;
  m_told = {};
  m_rest = MESLOT();
  CModelItemFeed feed;
  m_pFeed = &feed;
  bool bLone = false;
  int iResult = 1;
  std::exception_ptr thrown;
  try {
    RunModelFeedBeside(
        feed,
        [&] {
          try {
            bLone = !Scan(blocks);
          } catch (...) {
            std::lock_guard<std::mutex> guard(m_lock);
            m_iLastWanted = -1;
            throw;
          }
        },
        [&](int i) {
          int iMesh;
          {
            std::lock_guard<std::mutex> guard(m_lock);
            iMesh = m_aItems[static_cast<size_t>(i)];
          }
          if (iMesh < 0) {
            ReadRest(blocks, readRest);
            // This reader's buffers came from the caller's thread, whose
            // indexing can take their pages now.
            blocks.ReleaseBuffers();
          } else {
            ReadBlock(pszPath, iMesh);
          }
        },
        [&] {
          if (!bLone) iResult = TakeMeshes(take);
        });
  } catch (...) {
    thrown = std::current_exception();
  }
  m_pFeed = nullptr;
  if (bLone && !thrown) {
    ReadRest(blocks, readRest);
    if (m_rest.bRead && !m_slots.empty()) {
      const CMETokenFile::MEREPORTS kept = blocks.SaveReports();
      ReadInto(blocks, m_slots[0], 0);
      blocks.RestoreReports(kept);
      m_slots[0].bDone = true;
    }
    // The file is read: the buffers go to the kept blocks, where the next
    // reading or index of the process takes them up.
    blocks.ReleaseBuffers();
  }
  // As one reader would: what the rest threw or was refused for comes
  // before anything of the meshes; a failure before the rest was read (the
  // scan's) is thrown as it is.
  if (m_rest.thrown) std::rethrow_exception(m_rest.thrown);
  if (thrown && !m_rest.bDone) std::rethrow_exception(thrown);
  if (bLone && m_rest.bRead && !m_slots.empty()) {
    const bool bTaken = Arrive(0);
    TellRestFirst();
    if (!bTaken) return 0;
    take(0, std::move(m_slots[0].mesh));
    return 1;
  }
  TellRestFirst();
  if (!m_rest.bRead) return 0;
  if (thrown) std::rethrow_exception(thrown);
  return iResult;
}

bool CMEVKOMeshBlocks::Scan(CMEVKOFile& blocks) {
  blocks.ScanBlocks([&](const CMEVKOFile::MEMESHBLOCK& block) { AddMeshItem(block); });
  const std::vector<CMEVKOFile::MEMESHBLOCK> found = blocks.GetMeshBlocks();
  if (found.size() <= 1) {
    // A lone mesh is read after the rest by the index's own reader on this
    // thread, whose line reading then has the workers to itself: nothing
    // was handed out.
    if (!found.empty()) {
      m_slots.emplace_back();
      m_slots.back().block = found[0];
      m_slots.back().mesh = std::make_unique<CMEMesh>();
    }
    return false;
  }
  // The last mesh ends at the file's end, known only now; the rest needs
  // the whole index.
  AddItem(-1);
  AddMeshItem(found.back());
  return true;
}

void CMEVKOMeshBlocks::AddMeshItem(CMEVKOFile::MEMESHBLOCK block) {
  // Every mesh is made here so that none is destroyed on a worker.
  auto mesh = std::make_unique<CMEMesh>();
  int n;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    n = static_cast<int>(m_slots.size());
    m_slots.emplace_back();
    m_slots.back().block = block;
    m_slots.back().mesh = std::move(mesh);
  }
  AddItem(n);
}

void CMEVKOMeshBlocks::AddItem(int iMesh) {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_aItems.push_back(iMesh);
  }
  m_pFeed->Add();
}

int CMEVKOMeshBlocks::TakeMeshes(const std::function<void(int n, std::unique_ptr<CMEMesh>)>& take) {
  try {
    const int iCount = static_cast<int>(m_slots.size());
    for (int n = 0; n < iCount; ++n) {
      if (!Arrive(n)) return 0;
      take(n, std::move(m_slots[static_cast<size_t>(n)].mesh));
      m_slots[static_cast<size_t>(n)].plan.Clear();
    }
    return 1;
  } catch (...) {
    // No block is wanted any more; the workers finish the ones begun.
    std::lock_guard<std::mutex> guard(m_lock);
    m_iLastWanted = -1;
    throw;
  }
}

void CMEVKOMeshBlocks::ReadRest(CMEVKOFile& blocks, const std::function<void()>& readRest) {
  try {
    readRest();
    m_rest.bRead = !blocks.IsDamaged();
    m_rest.reports = blocks.SaveReports();
  } catch (...) {
    m_rest.bRead = false;
    m_rest.thrown = std::current_exception();
  }
  std::lock_guard<std::mutex> guard(m_lock);
  if (!m_rest.bRead) m_iLastWanted = -1;
  m_rest.bDone = true;
  m_done.notify_all();
}

void CMEVKOMeshBlocks::TellRestFirst() {
  const CMETokenFile::MEREPORTS& r = m_rest.reports;
  if (!m_rest.bRead) {
    // One reader stops at the rest: nothing the meshes read meanwhile is
    // told.
    m_told = r;
    return;
  }
  if (r.iNotes > 0) m_told.strNote = r.strNote;
  m_told.iNotes += r.iNotes;
}

void CMEVKOMeshBlocks::ReadBlock(const char* pszPath, int n) {
  std::unique_ptr<CMEVKOFile> reader;
  bool bWanted;
  MESLOT* pSlot;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    pSlot = &m_slots[static_cast<size_t>(n)];
    bWanted = n <= m_iLastWanted;
    if (bWanted && !m_readers.empty()) {
      reader = std::move(m_readers.back());
      m_readers.pop_back();
    }
  }
  if (bWanted) {
    MESLOT& slot = *pSlot;
    try {
      // Each reader reads its blocks from the file, which the page cache
      // holds after the scan; a file that cannot be opened again is refused
      // without a word, as an unreadable file is.
      if (!reader) {
        reader = std::make_unique<CMEVKOFile>();
        // The workers are all reading meshes: a block's lines are read on
        // its own worker, 64 KB at a time.
        reader->LimitReads(kMeshBlockReadBytes);
        if (!reader->OpenRead(pszPath)) reader.reset();
      }
      if (reader) ReadInto(*reader, slot, n);
      // What the indexing can learn from the mesh alone is worked out here,
      // so that the caller's thread, which indexes one mesh after another,
      // is left with less to do.
      if (slot.bRead) slot.plan.Prepare(*slot.mesh);
    } catch (...) {
      // Making or opening the reader failed.
      slot.bRead = false;
      slot.thrown = std::current_exception();
    }
  }
  MESLOT& slot = *pSlot;
  std::lock_guard<std::mutex> guard(m_lock);
  if (reader) m_readers.push_back(std::move(reader));
  if (bWanted && !slot.bRead && n < m_iLastWanted) m_iLastWanted = n;
  slot.bDone = true;
  m_done.notify_all();
}

void CMEVKOMeshBlocks::ReadInto(CMEVKOFile& reader, MESLOT& slot, int n) {
  // The mesh's records live as long as the document: they are carved side
  // by side from the record arena, whose 2 MB pages cost one fault each.
  CRecordArenaScope arena;
  try {
    // Each block's reports start empty, to be joined in file order.
    reader.RestoreReports({});
    slot.bRead = reader.ReadMeshBlock(*slot.mesh, slot.block, n) && !reader.IsDamaged();
    slot.reports = reader.SaveReports();
    if (slot.bRead) {
      slot.mesh->LinkSamePositionVertices();
      // Nothing the caller does with the mesh before it is shown moves its
      // positions or faces, so its rest pose can be taken here, beside the
      // reading of the meshes after it.
      if (m_bRestPoses) slot.mesh->ResetPose();
    }
  } catch (...) {
    // A worker must not end with an exception: the caller meets it in Arrive.
    slot.bRead = false;
    slot.thrown = std::current_exception();
  }
}

bool CMEVKOMeshBlocks::Arrive(int n) {
  std::unique_lock<std::mutex> lock(m_lock);
  MESLOT& slot = m_slots[static_cast<size_t>(n)];
  // A block no longer wanted (the rest was refused) is not waited for.
  m_done.wait(lock, [&] { return slot.bDone || n > m_iLastWanted; });
  if (n > m_iLastWanted) return false;
  if (slot.thrown) std::rethrow_exception(slot.thrown);
  const CMETokenFile::MEREPORTS& r = slot.reports;
  if (m_told.iNotes == 0) m_told.strNote = r.strNote;
  m_told.iNotes += r.iNotes;
  if (!slot.bRead) m_told.strDamage = r.strDamage;
  return slot.bRead;
}
