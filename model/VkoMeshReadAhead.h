// The meshes of a document file read one after another on a thread of their
// own, ahead of the caller, which takes them in order: opening a document
// links and indexes each mesh while the next one is being read.
#pragma once

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CMEMesh;
class CMEVKOFile;

class CMEVKOMeshReadAhead {
 public:
  // Starts reading meshes 0 to iMeshes - 1 (each given its number as its id).
  // Until the last is taken, or one is refused, the file belongs to the
  // reading thread.
  CMEVKOMeshReadAhead(CMEVKOFile& file, int iMeshes);
  // Stops after the mesh being read, and waits for it. Meshes not taken are
  // destroyed here, on the caller's thread, as every mesh is.
  ~CMEVKOMeshReadAhead();
  CMEVKOMeshReadAhead(const CMEVKOMeshReadAhead&) = delete;
  CMEVKOMeshReadAhead& operator=(const CMEVKOMeshReadAhead&) = delete;

  // Mesh n (taken in order), waiting until it has been read; null when it,
  // or one before it, was refused: the file then says why and is the
  // caller's again. A failure to allocate while reading is thrown here.
  std::unique_ptr<CMEMesh> Take(int n);

 private:
  void Read();

  CMEVKOFile& m_file;
  std::vector<std::unique_ptr<CMEMesh>> m_meshes;
  std::mutex m_lock;
  std::condition_variable m_changed;
  int m_iRead = 0;         // meshes read whole
  bool m_bEnded = false;   // no more will be read
  bool m_bStop = false;    // the caller gave up waiting
  std::exception_ptr m_thrown;
  std::thread m_thread;    // last: it starts once the rest is ready
};
