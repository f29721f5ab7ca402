// The records and entry points shared with the plug-in libraries of the
// "Export" and "Weight" folders. The information blocks keep their exact
// Windows layout: the host zeroes a block, writes its size and hands it over;
// the plug-in fills the rest.
#pragma once

#include <cstddef>

#include "wintypes.h"

// Interface number every plug-in of this generation reports.
inline constexpr int kPluginInterfaceVersion = 100;

// Information block of a curve plug-in ("Weight" folder), 332 bytes.
struct WEIGHT_DLL_INFO {
  DWORD dwSize;         // 332, written by the host; the plug-in leaves it alone
  DWORD dwVersion;      // interface number, 100
  DWORD dwTypeNum;      // curves offered, numbered 0 .. dwTypeNum - 1
  char szAuthor[256];   // NUL-terminated
  char szVersion[64];   // NUL-terminated, for example "1.00"
};
static_assert(sizeof(WEIGHT_DLL_INFO) == 332, "curve plug-in information block");
static_assert(offsetof(WEIGHT_DLL_INFO, dwVersion) == 4 && offsetof(WEIGHT_DLL_INFO, dwTypeNum) == 8 &&
                  offsetof(WEIGHT_DLL_INFO, szAuthor) == 12 && offsetof(WEIGHT_DLL_INFO, szVersion) == 268,
              "curve plug-in information block offsets");

// Information block of an export plug-in ("Export" folder), 588 bytes.
struct EXPORT_DLL_INFO {
  int iSize;               // 588, written by the host
  int iVersion;            // interface number, 100; the host does not read it
  char szDescription[256]; // file type shown in the file dialog
  char szExtension[4];     // extension without the dot; the host reads 3 bytes
  char szAuthor[256];
  char szVersion[64];
};
static_assert(sizeof(EXPORT_DLL_INFO) == 588, "export plug-in information block");
static_assert(offsetof(EXPORT_DLL_INFO, szDescription) == 8 && offsetof(EXPORT_DLL_INFO, szExtension) == 264 &&
                  offsetof(EXPORT_DLL_INFO, szAuthor) == 268 && offsetof(EXPORT_DLL_INFO, szVersion) == 524,
              "export plug-in information block offsets");

struct EXPORT_DATA;

// Entry points, looked up by these names with GetProcAddress; C calling
// convention.
#define DLL_WEIGHTINFO_NAME "Dll_WeightInfo"
#define DLL_CALCWEIGHT_NAME "Dll_CalcWeight"
#define DLL_FILEEXPORTINFO_NAME "Dll_FileExportInfo"
#define DLL_FILEEXPORT_NAME "Dll_FileExport"

extern "C" {
// Fills the block; returns 1.
typedef int (*LPDLL_WEIGHTINFO)(WEIGHT_DLL_INFO* pInfo);
// The curve's value at t; -1 for a curve number the plug-in does not know.
typedef float (*LPDLL_CALCWEIGHT)(int iType, float t);
// Fills the block; non-zero when the plug-in offers itself.
typedef BYTE (*LPDLL_FILEEXPORTINFO)(EXPORT_DLL_INFO* pInfo);
// Writes the target file from the records; non-zero after writing, 0 when the
// user cancelled. The plug-in never changes or keeps the records.
typedef BYTE (*LPDLL_FILEEXPORT)(EXPORT_DATA* pData, const char* pszPath, HWND hOwner);
}
