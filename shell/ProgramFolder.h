// The program folder, without a trailing separator: where Log, Weight and
// Export are. Kept below the application, so that the trace, the document
// and the devices find it without reaching the start-up code.
#pragma once

#include "TextString.h"
#include "wintypes.h"

// Until start-up has fixed it, the folder of the program file.
void GetAppDir(CTextString& out);
// Start-up fixes the folder once; tests point it at a folder of their own
// (empty: back to the folder of the program file).
void SetAppDir(LPCSTR folder);
// Whether a folder has been fixed.
BOOL IsAppDirSet();
