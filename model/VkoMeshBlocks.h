// The mesh stage of opening a document file: once the block index knows
// where every Mesh block begins and ends, the blocks are read on the model's
// workers, each part with a reader of its own, and what each block reported
// is kept with it, so that the caller tells it in the order one reader
// going from mesh to mesh would.
#pragma once

#include <memory>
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
  // pszPath) finds, each mesh given its number as its id; returns once all
  // are read. A failure to allocate is thrown here, on the caller's thread,
  // once every part has stopped.
  void Read(const char* pszPath, CMEVKOFile& blocks);

  int GetCount() const { return static_cast<int>(m_slots.size()); }
  // Mesh n; null when it, or one before it, was refused (GetDamage then
  // says why).
  std::unique_ptr<CMEMesh> Take(int n);
  // What the meshes up to the first refused one reported: its damage (empty
  // when none was refused), the first place passed over and how many there
  // were.
  const std::string& GetDamage() const { return m_told.strDamage; }
  const std::string& GetNote() const { return m_told.strNote; }
  int GetNoteCount() const { return m_told.iNotes; }

 private:
  struct MESLOT {
    std::unique_ptr<CMEMesh> mesh;
    bool bRead = false;
    CMETokenFile::MEREPORTS reports{};
  };
  // The meshes [begin, end) with one reader, up to the first refused.
  void ReadPart(const char* pszPath, const std::vector<CMEVKOFile::MEMESHBLOCK>& blocks, int begin, int end);
  // The slots' reports joined as one reader of them in order tells them.
  void Tell();

  std::vector<MESLOT> m_slots;
  int m_iRead = 0;  // meshes read whole before the first refused
  CMETokenFile::MEREPORTS m_told{};
};
