// Entry points of the .X export plug-in ("Export" folder): the description
// the host lists, and the export, which has no options.
#include <algorithm>
#include <cstring>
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

// Writes the text under a temporary name and puts it in place; 0 when any
// step fails, with nothing left behind.
int SaveText(const std::string& text, const char* pszPath) {
  CSafeFileSet files;
  CStdFile file;
  if (!file.Open(files.AddFile(pszPath), "wb")) return 0;
  const int iSize = static_cast<int>(text.size());
  const int iWritten = file.Write(text.data(), iSize);
  if (!file.Close() || iWritten != iSize) return 0;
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
  CXFileExporter exporter(*pData);
  if (SaveText(exporter.BuildText(), pszPath)) {
    ShowRenamedNames(hOwner, exporter.GetNames().ChangeReport());
    return 1;
  }
  std::string message = "ファイルを書き込めませんでした\nファイル: ";
  message += pszPath;
  MessageBoxA(hOwner, message.c_str(), "エラー", MB_OK | MB_ICONERROR);
  return 0;
}
