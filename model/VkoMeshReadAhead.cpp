#include "VkoMeshReadAhead.h"

#include "Mesh.h"

CMEVKOMeshReadAhead::CMEVKOMeshReadAhead(const char* pszPath, CMEVKOFile& blocks) : m_blocks(blocks) {
  m_reader.OpenRead(pszPath);
  m_blocks.SetMeshFoundHook([this](const CMEVKOFile::MEMESHMARK* pMark) {
    std::lock_guard<std::mutex> lock(m_lock);
    // An index built again (none is, in one open) tells nothing new.
    if (m_bIndexed) return;
    if (pMark != nullptr) {
      m_marks.push_back(*pMark);
    } else {
      m_bIndexed = true;
    }
    m_changed.notify_all();
  });
  m_thread = std::thread([this] { Read(); });
}

CMEVKOMeshReadAhead::~CMEVKOMeshReadAhead() {
  m_blocks.SetMeshFoundHook(nullptr);
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_bStop = true;
    m_changed.notify_all();
  }
  m_thread.join();
}

bool CMEVKOMeshReadAhead::WaitForMark(int n, std::unique_lock<std::mutex>& lock) {
  m_changed.wait(lock, [&] { return static_cast<int>(m_marks.size()) > n || m_bIndexed || m_bStop; });
  return !m_bStop && static_cast<int>(m_marks.size()) > n;
}

long long CMEVKOMeshReadAhead::EndOf(int n) {
  return static_cast<int>(m_marks.size()) > n + 1 ? m_marks[static_cast<size_t>(n) + 1].llPos : -1;
}

void CMEVKOMeshReadAhead::Read() {
  try {
    for (int n = 0;; ++n) {
      CMEVKOFile::MEMESHMARK mark;
      {
        std::unique_lock<std::mutex> lock(m_lock);
        if (!WaitForMark(n, lock)) break;
        mark = m_marks[static_cast<size_t>(n)];
      }
      // The mesh is begun as soon as it is found; its end is waited for only
      // once it is read (see ReadMeshBeforeItsEnd).
      auto mesh = std::make_unique<CMEMesh>();
      const bool bRead = m_reader.ReadMeshBeforeItsEnd(*mesh, mark, n, [&] {
        std::unique_lock<std::mutex> lock(m_lock);
        WaitForMark(n + 1, lock);
        return EndOf(n);
      }) && !m_reader.IsDamaged();
      std::lock_guard<std::mutex> lock(m_lock);
      // A refused mesh is kept too, so that it is destroyed on the caller's
      // thread with the others.
      m_meshes.push_back(std::move(mesh));
      if (!bRead || m_bStop) break;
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
