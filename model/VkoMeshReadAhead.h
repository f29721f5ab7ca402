// The meshes of a document file read one after another on a thread of their
// own, ahead of the caller, which takes them in order: opening a document
// finds its blocks, reads its motions and joints, and links and indexes each
// mesh while the meshes are being read.
#pragma once

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "ObjectFile.h"

class CMEMesh;

class CMEVKOMeshReadAhead {
 public:
  // Reads the file at pszPath with a reader of its own, each mesh as soon as
  // the block index of `blocks` (the caller's reader of the same file, whose
  // index is not built yet) has found it. Every mesh is given its number as
  // its id.
  CMEVKOMeshReadAhead(const char* pszPath, CMEVKOFile& blocks);
  // Stops after the mesh being read, and waits for it. Meshes not taken are
  // destroyed here, on the caller's thread, as every mesh is.
  ~CMEVKOMeshReadAhead();
  CMEVKOMeshReadAhead(const CMEVKOMeshReadAhead&) = delete;
  CMEVKOMeshReadAhead& operator=(const CMEVKOMeshReadAhead&) = delete;

  // Mesh n (taken in order once the index is built), waiting until it has
  // been read; null when it, or one before it, was refused: Reader() then
  // says why. A failure to allocate while reading is thrown here.
  std::unique_ptr<CMEMesh> Take(int n);
  // What the meshes' reading reported (damage and places passed over); to
  // be asked once a Take has answered null or every mesh has been taken.
  const CMEVKOFile& Reader() const { return m_reader; }

 private:
  void Read();
  // Waits until the index has found mesh n or is done, or the caller has
  // stopped; false when there is no mesh n to read.
  bool WaitForMark(int n, std::unique_lock<std::mutex>& lock);
  // The place of the Mesh keyword after mesh n, as far as the index has
  // found them; -1 for none (the mesh ends with the file).
  long long EndOf(int n);

  CMEVKOFile& m_blocks;
  CMEVKOFile m_reader;
  std::mutex m_lock;
  std::condition_variable m_changed;
  std::vector<CMEVKOFile::MEMESHMARK> m_marks;  // the Mesh keywords found so far
  bool m_bIndexed = false;          // the index is whole
  std::vector<std::unique_ptr<CMEMesh>> m_meshes;
  int m_iRead = 0;        // meshes read whole
  bool m_bEnded = false;  // no more will be read
  bool m_bStop = false;   // the caller gave up waiting
  std::exception_ptr m_thrown;
  std::thread m_thread;  // last: it starts once the rest is ready
};
