// Saving exported files so that a target either receives its complete new
// content or stays as it was: each file is written under a new name of its
// own in the target's folder and put in place of the target only once every
// file of the export has been written and closed without an error.
#pragma once

#include <memory>
#include <vector>

#include "StdFile.h"
#include "TextString.h"

class CSafeFileSet {
 public:
  CSafeFileSet() {}
  // Removes the temporary files that were not put in place.
  ~CSafeFileSet();
  CSafeFileSet(const CSafeFileSet&) = delete;
  CSafeFileSet& operator=(const CSafeFileSet&) = delete;

  // Registers a target; the result is the temporary name to write it under,
  // valid while the set lives. Null when the target may not be replaced (a
  // write-protected file, a folder that takes no new file): GetFailedTarget
  // then names it.
  const char* AddFile(const char* pszTarget);
  // Puts every temporary file in place of its target, in the order they
  // were added. 0 at the first that fails; GetFailedTarget then names it.
  int CommitAll();
  // Removes every temporary file not yet put in place.
  void DiscardAll();
  const char* GetFailedTarget() const { return m_strFailed.GetPtr(); }

 private:
  // Held by pointer: AddFile hands out the temporary name's storage.
  std::vector<std::unique_ptr<CStdFileReplacement>> m_aFiles;
  CTextString m_strFailed;
};
