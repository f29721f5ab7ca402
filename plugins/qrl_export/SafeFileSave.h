// Saving exported files so that a target either receives its complete new
// content or stays as it was: each file is written under a temporary name in
// the target's folder and moved over the target only once every file of the
// export has been written and closed without an error.
#pragma once

#include <memory>
#include <vector>

#include "TextString.h"

class CSafeFileSet {
 public:
  CSafeFileSet() {}
  // Removes the temporary files that were not put in place.
  ~CSafeFileSet();
  CSafeFileSet(const CSafeFileSet&) = delete;
  CSafeFileSet& operator=(const CSafeFileSet&) = delete;

  // Registers a target; the result is the temporary name to write it under,
  // valid while the set lives.
  const char* AddFile(const char* pszTarget);
  // Moves every temporary file over its target, in the order they were
  // added. 0 at the first move that fails; GetFailedTarget then names it.
  int CommitAll();
  // Removes every temporary file not yet moved.
  void DiscardAll();
  const char* GetFailedTarget() const { return m_strFailed.GetPtr(); }

 private:
  struct FILEPAIR {
    CTextString strTarget;
    CTextString strTemp;
    BOOL bDone;
  };
  // Held by pointer: AddFile hands out the temporary name's storage.
  std::vector<std::unique_ptr<FILEPAIR>> m_aFiles;
  CTextString m_strFailed;
};
