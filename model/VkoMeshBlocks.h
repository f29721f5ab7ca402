// The mesh stage of opening a document file: once the block index knows
// where every Mesh block begins and ends, the blocks are read on the model's
// workers, in file order one at a time each, and handed to the caller's
// thread in that order while later ones are read. What each block reported
// is kept with it, so that the caller tells it as one reader going from
// mesh to mesh would.
#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ObjectFile.h"

class CMEMesh;

class CMEVKOMeshBlocks {
 public:
  CMEVKOMeshBlocks();
  // Meshes not taken are destroyed here, on the caller's thread, as every
  // mesh is.
  ~CMEVKOMeshBlocks();
  CMEVKOMeshBlocks(const CMEVKOMeshBlocks&) = delete;
  CMEVKOMeshBlocks& operator=(const CMEVKOMeshBlocks&) = delete;

  // Reads every Mesh block the index of `blocks` (a reader of the file at
  // pszPath) finds, each mesh given its number as its id and its vertices
  // at one position linked, and hands each to take() on the calling thread
  // in file order, up to the first refused one; returns once no block is
  // being read. 1 when every mesh was taken, 0 when one was refused
  // (GetDamage says why). A failure to allocate, on any thread, is thrown
  // here once no block is being read.
  int Read(const char* pszPath, CMEVKOFile& blocks, const std::function<void(int n, std::unique_ptr<CMEMesh>)>& take);

  // What the meshes up to the first refused one reported: its damage (empty
  // when none was refused), the first place passed over and how many there
  // were.
  const std::string& GetDamage() const { return m_told.strDamage; }
  const std::string& GetNote() const { return m_told.strNote; }
  int GetNoteCount() const { return m_told.iNotes; }

 private:
  struct MESLOT {
    std::unique_ptr<CMEMesh> mesh;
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

  std::vector<MESLOT> m_slots;
  std::mutex m_lock;
  std::condition_variable m_done;
  // Blocks after this one are not wanted (a refused mesh, or the caller
  // stopped).
  int m_iLastWanted = 0;
  // Readers opened on the file, kept for the next block.
  std::vector<std::unique_ptr<CMEVKOFile>> m_readers;
  CMETokenFile::MEREPORTS m_told{};
};
