// The block stage of opening a document file: while the block scan goes
// through the file on the caller's thread, each Mesh block is handed to the
// model's workers as soon as the next Mesh keyword bounds it, so that every
// block is read once, with its bounds known, beside the scan; once the scan
// is done the rest of the document (its motions, joints and keys) and the
// last mesh follow. The meshes are handed to the caller's thread in file
// order while later ones are read. What each reading reported is kept with
// it, so that the caller tells it as one reader going through the motions,
// joints and keys and then from mesh to mesh would.
#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ObjectFile.h"
#include "SharedPositionIndex.h"

class CMEMesh;
class CModelItemFeed;

class CMEVKOMeshBlocks {
 public:
  CMEVKOMeshBlocks();
  // Meshes not taken are destroyed here, on the caller's thread, as every
  // mesh is.
  ~CMEVKOMeshBlocks();
  CMEVKOMeshBlocks(const CMEVKOMeshBlocks&) = delete;
  CMEVKOMeshBlocks& operator=(const CMEVKOMeshBlocks&) = delete;

  // Scans `blocks` (a reader of the file at pszPath, just opened) for its
  // block index and reads every Mesh block it finds, each mesh given its
  // number as its id and its vertices at one position linked, beside
  // readRest(), which reads the motions, joints and keys with `blocks` once
  // the scan is done; hands each mesh to take() on the calling thread in
  // file order, up to the first refused one, and returns once no block is
  // being read. take() must not use `blocks`; GetMeshCount answers there. 1
  // when the rest read without damage and every mesh was taken; 0 when
  // either was refused (GetDamage says why; damage of the rest stops the
  // meshes, since a one-reader pass refuses the file before them; a file
  // cut short while it was read is refused with no damage told, as an
  // unreadable one). A failure to allocate, on any thread, is thrown here
  // once no block is being read.
  int Read(const char* pszPath, CMEVKOFile& blocks, const std::function<void()>& readRest,
           const std::function<void(int n, std::unique_ptr<CMEMesh>)>& take);

  // Each mesh read takes its rest pose (CMEMesh::ResetPose) on the thread
  // that read it, before take() receives it, so that the caller need not
  // take every mesh's in one pass once all are read. Off until set.
  void SetRestPoses(bool bRestPoses) { m_bRestPoses = bRestPoses; }

  // The Mesh blocks the scan found (known once the scan is done, before
  // take() receives the first mesh).
  int GetMeshCount() const { return static_cast<int>(m_slots.size()); }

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
    CMEVKOFile::MEMESHBLOCK block{};
    std::unique_ptr<CMEMesh> mesh;
    CMEMeshIndexPlan plan;
    bool bDone = false;  // read, refused, or not wanted
    bool bRead = false;
    CMETokenFile::MEREPORTS reports{};
    std::exception_ptr thrown;
  };
  // The scan's part, on the caller's thread: a slot for the block, made
  // here with its mesh, and an item for the workers (mesh n, or -1 for the
  // rest).
  void AddMeshItem(CMEVKOFile::MEMESHBLOCK block);
  // The scan, with every Mesh block it bounds made an item; false for a
  // file of one mesh or none (the slot of its mesh made), which the
  // caller's thread reads.
  bool Scan(CMEVKOFile& blocks);
  void AddItem(int iMesh);
  // Block n read into its slot by a reader from the free ones, opened on
  // the file at pszPath.
  void ReadBlock(const char* pszPath, int n);
  // The slot's block read with the reader into it, what it throws kept there.
  void ReadInto(CMEVKOFile& reader, MESLOT& slot, int n);
  // Every mesh arrived and taken in file order, up to the first refused one.
  int TakeMeshes(const std::function<void(int n, std::unique_ptr<CMEMesh>)>& take);
  // Waits for slot n and adds its reports to what is told; false when its
  // mesh was refused (what it threw is thrown).
  bool Arrive(int n);
  // The rest read by readRest with `blocks`, into m_rest; a damaged rest
  // makes no further block wanted.
  void ReadRest(CMEVKOFile& blocks, const std::function<void()>& readRest);
  // m_told: the rest's reports before the meshes'.
  void TellRestFirst();

  // Grown by the scan while workers read the slots before (a deque keeps
  // their places); m_slots and m_aItems change only under m_lock.
  std::deque<MESLOT> m_slots;
  std::vector<int> m_aItems;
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
  // Where the scan adds the workers' items, during Read.
  CModelItemFeed* m_pFeed = nullptr;
};
