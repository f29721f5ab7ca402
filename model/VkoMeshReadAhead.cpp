#include "VkoMeshReadAhead.h"

#include "Mesh.h"
#include "ObjectFile.h"

CMEVKOMeshReadAhead::CMEVKOMeshReadAhead(CMEVKOFile& file, int iMeshes)
    : m_file(file), m_meshes(static_cast<size_t>(iMeshes > 0 ? iMeshes : 0)), m_thread([this] { Read(); }) {}

CMEVKOMeshReadAhead::~CMEVKOMeshReadAhead() {
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_bStop = true;
  }
  m_thread.join();
}

void CMEVKOMeshReadAhead::Read() {
  const int iMeshes = static_cast<int>(m_meshes.size());
  try {
    for (int i = 0; i < iMeshes; ++i) {
      {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_bStop) break;
      }
      auto mesh = std::make_unique<CMEMesh>();
      const bool bRead = m_file.ReadMesh(*mesh, i, i) && !m_file.IsDamaged();
      std::lock_guard<std::mutex> lock(m_lock);
      // A refused mesh is kept too, so that it is destroyed on the caller's
      // thread with the others.
      m_meshes[static_cast<size_t>(i)] = std::move(mesh);
      if (!bRead) break;
      ++m_iRead;
      m_changed.notify_all();
    }
  } catch (...) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_thrown = std::current_exception();
  }
  std::lock_guard<std::mutex> lock(m_lock);
  m_bEnded = true;
  m_changed.notify_all();
}

std::unique_ptr<CMEMesh> CMEVKOMeshReadAhead::Take(int n) {
  std::unique_lock<std::mutex> lock(m_lock);
  m_changed.wait(lock, [&] { return m_iRead > n || m_bEnded; });
  if (n >= 0 && n < m_iRead) return std::move(m_meshes[static_cast<size_t>(n)]);
  if (m_thrown) std::rethrow_exception(m_thrown);
  return nullptr;
}
