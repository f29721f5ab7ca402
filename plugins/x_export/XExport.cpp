// Entry points of the .X export plug-in ("Export" folder): the description
// the host lists, and the export, which has no options.
#include <algorithm>
#include <cstring>
#include <cstddef>
#include <string>

#include "ExportNameNotice.h"
#include "ExportRecords.h"
#include "PluginInterfaces.h"
#include "SafeFileSave.h"
#include "StdFile.h"
#include "XExporter.h"
#include "windlg.h"
#include "windows.h"

#define DLL_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Copies the text and its NUL into a field of the host's zeroed block.
template <size_t N>
void PutText(char (&field)[N], const char* pszText) {
  const size_t length = std::min(std::strlen(pszText), N - 1);
  std::memcpy(field, pszText, length);
  field[length] = 0;
}

// Writes the file under a temporary name as the text is made, and puts it
// in place once it is complete; 0 when any step fails, with nothing left
// behind. rRenamed receives the names the file holds under another name.
int SaveExport(const EXPORT_DATA& data, const char* pszPath, std::string& rRenamed) {
  CSafeFileSet files;
  CStdFile file;
  if (!file.Open(files.AddFile(pszPath), "wb")) return 0;
  CXFileExporter exporter(data, [&file](const char* pData, size_t iSize) {
    const int iCount = static_cast<int>(iSize);
    return file.Write(pData, iCount) == iCount;
  });
  const bool bWritten = exporter.Write();
  if (!file.Close() || !bWritten) return 0;
  rRenamed = exporter.GetNames().ChangeReport();
  return files.CommitAll();
}

}  // namespace

DLL_EXPORT BYTE Dll_FileExportInfo(EXPORT_DLL_INFO* pInfo) {
  pInfo->iVersion = kPluginInterfaceVersion;
  PutText(pInfo->szDescription, "Xファイル オブジェクト");
  PutText(pInfo->szExtension, "X");
  PutText(pInfo->szAuthor, "Kavro");
  PutText(pInfo->szVersion, "1.00");
  return 1;
}

DLL_EXPORT BYTE Dll_FileExport(EXPORT_DATA* pData, const char* pszPath, HWND hOwner) {
  if (pData == nullptr || pszPath == nullptr) return 0;
  std::string renamed;
  if (SaveExport(*pData, pszPath, renamed)) {
    ShowRenamedNames(hOwner, renamed);
    return 1;
  }
  std::string message = "ファイルを書き込めませんでした\nファイル: ";
  message += pszPath;
  MessageBoxA(hOwner, message.c_str(), "エラー", MB_OK | MB_ICONERROR);
  return 0;
}
