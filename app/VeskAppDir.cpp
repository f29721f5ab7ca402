/*
 * Holds the program folder, derived from the executable's path on each call until one is set.
 */
#include "VeskApp.h"

#include <cstring>

#include "windows.h"

CTextString CVeskApp::m_strAppDir;

void CVeskApp::GetAppDir(CTextString& out) {
  if (m_strAppDir.GetLength() > 0) {
    out = m_strAppDir;
    return;
  }
  char module[MAX_PATH] = {0};
  GetModuleFileNameA(nullptr, module, sizeof(module));
  CTextString path(module);
  if (!path.GetDirectory(out)) out = ".";
}

// Null or empty restores the lookup.
void CVeskApp::SetAppDir(LPCSTR folder) { m_strAppDir = folder ? folder : ""; }
