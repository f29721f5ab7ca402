// Pieces the document's file commands share: the file dialogs of the joint
// and motion files, their failure messages, and saving through a temporary
// file so that a failed save never damages the file it would replace.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <new>
#include <string>

#include "StdFile.h"
#include "TextString.h"
#include "afx_app.h"
#include "afxdlgs.h"
#include "crtio.h"

namespace file_command {

inline const char kReadFailed[] = "ファイルの読み込みに失敗しました";
inline const char kWriteFailed[] = "ファイルの書き込みに失敗しました";
inline const char kInputFailed[] = "ファイル入力に失敗しました";
inline const char kOutputFailed[] = "ファイル出力に失敗しました";
inline const char kOutOfMemory[] = "メモリが足りません";

// The initial file name of a joint or motion file dialog: the document's
// title with the file's own extension, in the document's folder when it has
// one. Starting from the document's path would offer to overwrite the .vko.
inline std::string InitialFileName(const char* docPath, const char* docTitle, const char* extension) {
  CTextString title(docTitle ? docTitle : "");
  CTextString stem;
  if (!title.GetFileTitle(stem) || stem.GetLength() == 0) stem = title;
  std::string name = std::string(stem.GetPtr()) + "." + extension;
  CTextString folder;
  if (docPath && docPath[0] != '\0' && CTextString(docPath).GetDirectory(folder) && folder.GetLength() > 0)
    name = std::string(folder.GetPtr()) + "/" + name;
  return name;
}

// Runs a file dialog; the chosen path, or empty after Cancel.
inline std::string AskFileName(BOOL open, const char* defExt, const std::string& initial, const char* filter) {
  const DWORD flags = open ? OFN_READONLY : (OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT);
  CFileDialog dialog(open, defExt, initial.c_str(), flags, filter, nullptr);
  if (dialog.DoModal() != IDOK) return std::string();
  return dialog.GetPathName();
}

// The message of a save that failed: the file, since the user may have to
// change its permissions or make room for it, and why in the system's words
// (error is the runtime's error number at the failure, 0 when unknown).
inline std::string WriteFailedMessage(const char* head, const char* target, int error) {
  std::string text = std::string(head) + "\n" + (target ? target : "");
  const std::string reason = CrtErrorReason(error);
  if (!reason.empty()) text += "\n" + reason;
  return text;
}

// Writes the file through write(file) under a new name of its own beside the
// target, checks that every write reached the disk (flush, error state,
// close) and only then puts it in place of the target (see
// CStdFileReplacement). A target that may not be replaced is refused before
// anything is written. On any failure nothing is left behind, the target
// stays as it was and "ファイルの書き込みに失敗しました" is shown with the file
// and the reason (running out of memory is the caller's to catch: the
// replacement removes its file as the exception passes).
// refused(error) makes the message for a target that may not be replaced.
template <class FILE_T, class WRITE, class REFUSED>
int SaveThroughTemporary(const char* target, const char* mode, WRITE write, REFUSED refused) {
  CStdFileReplacement replacement;
  if (!replacement.Begin(target)) {
    AfxMessageBox(refused(CrtLastError()).c_str());
    return 0;
  }
  int error = 0;
  bool written = false;
  {
    FILE_T file;
    if (file.Open(replacement.GetTemporaryName(), mode)) {
      write(file);
      written = std::fflush(file.GetStream()) == 0 && std::ferror(file.GetStream()) == 0;
      if (!written) error = CrtLastError();
      if (!file.Close() && written) {
        error = CrtLastError();
        written = false;
      }
    } else {
      error = CrtLastError();
    }
  }
  if (written) {
    if (replacement.Commit()) return 1;
    error = CrtLastError();
  }
  replacement.Discard();
  AfxMessageBox(WriteFailedMessage(kWriteFailed, target, error).c_str());
  return 0;
}

template <class FILE_T, class WRITE>
int SaveThroughTemporary(const char* target, const char* mode, WRITE write) {
  return SaveThroughTemporary<FILE_T>(target, mode, write,
                                      [&](int error) { return WriteFailedMessage(kWriteFailed, target, error); });
}

// Runs one file command's work on the file at path. Running out of memory on
// the way refuses the file instead of ending the program: undo() puts back
// what the work had changed of the document, the user is told with head and
// the file's name, and the result is 0.
//
// What the work took may stay in the node pools after it gave up, so the
// message could find no memory of its own: a reserve taken at start-up is
// given back for the message and taken again after it.
class CMemoryReserve {
 public:
  static CMemoryReserve& Get() {
    static CMemoryReserve reserve;
    return reserve;
  }
  void Release() { m_pBlock.reset(); }
  void Renew() {
    if (!m_pBlock) m_pBlock.reset(new (std::nothrow) char[kBytes]);
  }

 private:
  static constexpr size_t kBytes = size_t{1} << 20;
  CMemoryReserve() { Renew(); }
  std::unique_ptr<char[]> m_pBlock;
};
inline CMemoryReserve& g_memoryReserveAtStart = CMemoryReserve::Get();

template <class WORK, class UNDO>
int RefuseOnOutOfMemory(const char* head, const char* path, WORK work, UNDO undo) {
  try {
    return work();
  } catch (const std::bad_alloc&) {
    CMemoryReserve::Get().Release();
    undo();
    AfxMessageBox((std::string(head) + "\n" + (path ? path : "") + "\n" + kOutOfMemory).c_str());
    CMemoryReserve::Get().Renew();
    return 0;
  }
}

}  // namespace file_command
