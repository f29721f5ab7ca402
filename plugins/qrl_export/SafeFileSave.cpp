#include "SafeFileSave.h"

#include "windows.h"

namespace {

// Beside the target, so that the move stays within one file system.
const char kTempSuffix[] = ".vesktmp";

}  // namespace

CSafeFileSet::~CSafeFileSet() { DiscardAll(); }

const char* CSafeFileSet::AddFile(const char* pszTarget) {
  auto pFile = std::make_unique<FILEPAIR>();
  pFile->strTarget = pszTarget;
  pFile->strTemp = pFile->strTarget + kTempSuffix;
  pFile->bDone = 0;
  m_aFiles.push_back(std::move(pFile));
  return m_aFiles.back()->strTemp.GetPtr();
}

int CSafeFileSet::CommitAll() {
  for (const auto& pFile : m_aFiles) {
    if (pFile->bDone) continue;
    if (!MoveFileExA(pFile->strTemp, pFile->strTarget, MOVEFILE_REPLACE_EXISTING)) {
      m_strFailed = pFile->strTarget;
      DiscardAll();
      return 0;
    }
    pFile->bDone = 1;
  }
  return 1;
}

void CSafeFileSet::DiscardAll() {
  for (const auto& pFile : m_aFiles) {
    if (pFile->bDone) continue;
    // A temporary file that was never created is simply not there.
    DeleteFileA(pFile->strTemp);
    pFile->bDone = 1;
  }
}
