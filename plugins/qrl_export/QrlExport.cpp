// Entry points of the QRL export plug-in ("Export" folder): the description
// the host lists, and the export with its options dialog.
#include <algorithm>
#include <cstring>

#include "ExportRecords.h"
#include "PluginInterfaces.h"
#include "QrlConvert.h"
#include "QrlOptionDlg.h"

#define DLL_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The one-file-per-mesh choice. It starts cleared at every export, whether or
// not the host unloaded the library in between.
int g_bPerMesh = 0;

// Copies the text and its NUL into a field of the host's zeroed block.
template <size_t N>
void PutText(char (&field)[N], const char* pszText) {
  const size_t length = std::min(std::strlen(pszText), N - 1);
  std::memcpy(field, pszText, length);
  field[length] = 0;
}

}  // namespace

DLL_EXPORT BYTE Dll_FileExportInfo(EXPORT_DLL_INFO* pInfo) {
  pInfo->iVersion = kPluginInterfaceVersion;
  PutText(pInfo->szDescription, "QRLファイル オブジェクト");
  PutText(pInfo->szExtension, "QRL");
  PutText(pInfo->szAuthor, "Kavro");
  PutText(pInfo->szVersion, "1.00");
  return 1;
}

DLL_EXPORT BYTE Dll_FileExport(EXPORT_DATA* pData, const char* pszPath, HWND hOwner) {
  if (pData == nullptr || pszPath == nullptr) return 0;
  g_bPerMesh = 0;
  CQrlOptionDlg dialog(CWnd::FromHandle(hOwner), g_bPerMesh);
  if (dialog.DoModal() != IDOK) return 0;
  g_bPerMesh = dialog.IsPerMesh();
  const int iResult =
      g_bPerMesh == 1 ? ExportQrlPerMesh(pData, pszPath, hOwner) : ExportQrlSingleFile(pData, pszPath, hOwner);
  return iResult ? 1 : 0;
}
