// Host side of the export plug-ins: binds one library of the "Export" folder
// for the duration of one use (listing or one export).
#pragma once

#include "ExportRecords.h"
#include "ObjectBase.h"
#include "PluginInterfaces.h"
#include "wintypes.h"

class CMEExportDll : public CObjectBase {
 public:
  CMEExportDll();
  ~CMEExportDll() override;

  CMEExportDll(const CMEExportDll&) = delete;
  CMEExportDll& operator=(const CMEExportDll&) = delete;

  // Unloads what this object holds, then loads the library. A library that
  // does not load, or lacks either entry point, is not a plug-in: the result
  // is 0 and nothing stays loaded.
  int LoadExportDll(const char* pszPath);
  // Fills the information block through the plug-in. 0 without a plug-in,
  // when the plug-in declines, or when it reports an interface number other
  // than 100. Every text of the block comes back terminated within its field.
  int FileExportInfo(EXPORT_DLL_INFO* pInfo);
  // Calls the plug-in's export; 0 without a plug-in. The counts and pointers
  // of the tree are put back as they were handed over when the plug-in
  // returns, whatever it wrote into them, so that the release frees exactly
  // what the host allocated.
  int FileExport(EXPORT_DATA* pData, const char* pszPath, HWND hOwner);
  // Unloads; the unload's result, or 0 when nothing was loaded.
  int FreeExportDll();

  BOOL IsLoaded() const { return m_bLoaded; }

  HMODULE m_hModule;
  LPDLL_FILEEXPORT m_pfnFileExport;
  LPDLL_FILEEXPORTINFO m_pfnFileExportInfo;
  BOOL m_bLoaded;
};
