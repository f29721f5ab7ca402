#include "ExportHost.h"

#include <cstring>
#include <string>

#include "GdiWrappers.h"
#include "windows.h"

namespace {

void TerminateField(char* pszField, size_t iFieldSize) { pszField[iFieldSize - 1] = 0; }

}  // namespace

CMEExportDll::CMEExportDll()
    : m_hModule(nullptr), m_pfnFileExport(nullptr), m_pfnFileExportInfo(nullptr), m_bLoaded(0) {}

CMEExportDll::~CMEExportDll() { FreeExportDll(); }

int CMEExportDll::LoadExportDll(const char* pszPath) {
  FreeExportDll();
  HMODULE hModule = LoadLibraryA(pszPath);
  if (hModule == nullptr) {
    // A damaged library is skipped without a word to the user; the run-state
    // report says why.
    if (GetLastError() == ERROR_BAD_EXE_FORMAT)
      TraceRunState((std::string("CMEExportDll::LoadExportDll: not a loadable library: ") + pszPath).c_str());
    return 0;
  }
  LPDLL_FILEEXPORT pfnExport = reinterpret_cast<LPDLL_FILEEXPORT>(
      reinterpret_cast<void*>(GetProcAddress(hModule, DLL_FILEEXPORT_NAME)));
  LPDLL_FILEEXPORTINFO pfnInfo = reinterpret_cast<LPDLL_FILEEXPORTINFO>(
      reinterpret_cast<void*>(GetProcAddress(hModule, DLL_FILEEXPORTINFO_NAME)));
  if (pfnExport == nullptr || pfnInfo == nullptr) {
    FreeLibrary(hModule);
    return 0;
  }
  m_hModule = hModule;
  m_pfnFileExport = pfnExport;
  m_pfnFileExportInfo = pfnInfo;
  m_bLoaded = 1;
  return 1;
}

int CMEExportDll::FileExportInfo(EXPORT_DLL_INFO* pInfo) {
  if (m_pfnFileExportInfo == nullptr) return 0;
  const BYTE byResult = m_pfnFileExportInfo(pInfo);
  // The program shows and compares these texts; a plug-in that left one
  // unterminated must not make the program read past its field.
  TerminateField(pInfo->szDescription, sizeof(pInfo->szDescription));
  TerminateField(pInfo->szExtension, sizeof(pInfo->szExtension));
  TerminateField(pInfo->szAuthor, sizeof(pInfo->szAuthor));
  TerminateField(pInfo->szVersion, sizeof(pInfo->szVersion));
  if (byResult == 0) return 0;
  if (pInfo->iVersion != kPluginInterfaceVersion) return 0;
  return byResult;
}

int CMEExportDll::FileExport(EXPORT_DATA* pData, const char* pszPath, HWND hOwner) {
  if (m_pfnFileExport == nullptr) return 0;
  return m_pfnFileExport(pData, pszPath, hOwner);
}

int CMEExportDll::FreeExportDll() {
  if (!m_bLoaded) return 0;
  const BOOL bResult = FreeLibrary(m_hModule);
  m_hModule = nullptr;
  m_pfnFileExport = nullptr;
  m_pfnFileExportInfo = nullptr;
  m_bLoaded = 0;
  return bResult;
}
