// The block stage of opening a document file: once the block index knows
// where every block begins and ends, the Mesh blocks are read on the model's
// workers, in file order one at a time each, and handed to the caller's
// thread in that order while later ones are read; the rest of the document
// (its motions, joints and keys) is read on a worker beside them. What each
// reading reported is kept with it, so that the caller tells it as one
// reader going through the motions, joints and keys and then from mesh to
// mesh would.
#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ObjectFile.h"
#include "SharedPositionIndex.h"

class CMEMesh;

class CMEVKOMeshBlocks {
 public:
  CMEVKOMeshBlocks();
  // Meshes not taken are destroyed here, on the caller's thread, as every
  // mesh is.
  ~CMEVKOMeshBlocks();
  CMEVKOMeshBlocks(const CMEVKOMeshBlocks&) = delete;
  CMEVKOMeshBlocks& operator=(const CMEVKOMeshBlocks&) = delete;

  // Runs readRest(), which reads the motions, joints and keys with
  // `blocks` (a reader of the file at pszPath), beside reading every Mesh
  // block the index of `blocks` finds, each mesh given its number as its id
  // and its vertices at one position linked; hands each mesh to take() on
  // the calling thread in file order, up to the first refused one, and
  // returns once no block is being read. take() must not use `blocks`. 1
  // when the rest read without damage and every mesh was taken; 0 when
  // either was refused (GetDamage says why; damage of the rest stops the
  // meshes, since a one-reader pass refuses the file before them). A failure
  // to allocate, on any thread, is thrown here once no block is being read.
  int Read(const char* pszPath, CMEVKOFile& blocks, const std::function<void()>& readRest,
           const std::function<void(int n, std::unique_ptr<CMEMesh>)>& take);

  // Each mesh read takes its rest pose (CMEMesh::ResetPose) on the thread
  // that read it, before take() receives it, so that the caller need not
  // take every mesh's in one pass once all are read. Off until set.
  void SetRestPoses(bool bRestPoses) { m_bRestPoses = bRestPoses; }

  // What the rest and then the meshes up to the first refused one
  // reported: the first damage (empty when nothing was refused), the first
  // place passed over and how many there were.
  const std::string& GetDamage() const { return m_told.strDamage; }
  const std::string& GetNote() const { return m_told.strNote; }
  int GetNoteCount() const { return m_told.iNotes; }
  // The plan for indexing mesh n, made by the worker that read it, for the
  // mesh as take() receives it (empty for a mesh read on the caller's
  // thread); take() may hand it to CMEMeshContainer::AddLinkedMesh.
  const CMEMeshIndexPlan& GetIndexPlan(int n) const { return m_slots[static_cast<size_t>(n)].plan; }

 private:
  struct MESLOT {
    std::unique_ptr<CMEMesh> mesh;
    CMEMeshIndexPlan plan;
    bool bDone = false;  // read, refused, or not wanted
    bool bRead = false;
    CMETokenFile::MEREPORTS reports{};
    std::exception_ptr thrown;
  };
  // Block n read into its slot by a reader from the free ones.
  void ReadBlock(const char* pszPath, const std::vector<CMEVKOFile::MEMESHBLOCK>& blocks, int n);
  // Block n read with the reader into its slot, what it throws kept there.
  void ReadInto(CMEVKOFile& reader, const CMEVKOFile::MEMESHBLOCK& block, int n);
  // Waits for slot n and adds its reports to what is told; false when its
  // mesh was refused (what it threw is thrown).
  bool Arrive(int n);
  // The rest read by readRest with `blocks`, into m_rest; a damaged rest
  // makes no further block wanted.
  void ReadRest(CMEVKOFile& blocks, const std::function<void()>& readRest);
  // m_told: the rest's reports before the meshes'.
  void TellRestFirst();

  std::vector<MESLOT> m_slots;
  MESLOT m_rest;  // bRead: read without damage
  std::mutex m_lock;
  std::condition_variable m_done;
  // Blocks after this one are not wanted (a refused mesh, or the caller
  // stopped).
  int m_iLastWanted = 0;
  // Readers opened on the file, kept for the next block.
  std::vector<std::unique_ptr<CMEVKOFile>> m_readers;
  CMETokenFile::MEREPORTS m_told{};
  bool m_bRestPoses = false;
};
