/*
 * Keeps one pending replacement per target and commits them in order, or discards them.
 */
#include "SafeFileSave.h"

CSafeFileSet::~CSafeFileSet() { DiscardAll(); }

const char* CSafeFileSet::AddFile(const char* pszTarget) {
  auto pFile = std::make_unique<CStdFileReplacement>();
  if (!pFile->Begin(pszTarget)) {
    m_strFailed = pszTarget ? pszTarget : "";
    return nullptr;
  }
  m_aFiles.push_back(std::move(pFile));
  return m_aFiles.back()->GetTemporaryName();
}

int CSafeFileSet::CommitAll() {
  for (const auto& pFile : m_aFiles) {
    if (!pFile->Commit()) {
      m_strFailed = pFile->GetTarget();
      // With targets A, B and C, a failure at B leaves A replaced and drops B and C.
      DiscardAll();
      return 0;
    }
  }
  m_aFiles.clear();
  return 1;
}

void CSafeFileSet::DiscardAll() {
  for (const auto& pFile : m_aFiles) pFile->Discard();
}
