#include "ProgramFolder.h"

#include "windows.h"

namespace {

// Made on first use, so that a trace written during another unit's static
// start finds it.
CTextString& AppDir() {
  static CTextString folder;
  return folder;
}

}  // namespace

void GetAppDir(CTextString& out) {
  if (AppDir().GetLength() > 0) {
    out = AppDir();
    return;
  }
  char module[MAX_PATH] = {0};
  GetModuleFileNameA(nullptr, module, sizeof(module));
  CTextString path(module);
  if (!path.GetDirectory(out)) out = ".";
}

void SetAppDir(LPCSTR folder) { AppDir() = folder ? folder : ""; }

BOOL IsAppDirSet() { return AppDir().GetLength() > 0 ? TRUE : FALSE; }
