// The names an export could not write as the user gave them. Both plug-ins
// tell the user the same way: one message once the files are written, one
// line per name with what it became, so a name another tool shows differently
// is never a surprise.
#pragma once

#include <string>

#include "windlg.h"
#include "windows.h"

// One line of that message: "\n" + the kind of object + ": " + the name as the
// user gave it + " → " + the name in the file.
inline std::string RenamedLine(const char* pszKind, const std::string& from, const std::string& to) {
  return std::string("\n") + pszKind + ": " + (from.empty() ? std::string("(名前なし)") : from) + " → " + to;
}

// Shows the message (warning icon, owned by the host's window, which may be
// null); nothing for an empty text.
inline void ShowRenamedNames(HWND hOwner, const std::string& text) {
  if (!text.empty()) MessageBoxA(hOwner, text.c_str(), "エラー", MB_OK | MB_ICONWARNING);
}
