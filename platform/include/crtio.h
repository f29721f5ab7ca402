// The C runtime's stream calls as the Windows runtime offered them: paths are
// code page 932 text, and a mode with 't' opens the file in text mode (CRLF on
// disk, '\n' in the program).
#pragma once

#include <cstdio>

#include "wintypes.h"

// Opens a runtime stream; returns null (errno set) on failure or when the path
// cannot be expressed on this system.
VESK_PLATFORM_API FILE* CrtFileOpen(const char* path, const char* mode);
