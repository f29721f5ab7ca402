// Where the program keeps its reports.
#pragma once

#include "wintypes.h"

// The folder (system path, no trailing separator) that takes the reports of a
// program living in programFolder. It is the Log folder next to the program
// whenever the program may write there; that folder is not made, so a
// developer's copy without one writes no reports. A program installed where
// it cannot write (a read-only program folder or Log folder) reports into the
// user's state folder instead: $XDG_STATE_HOME/vesk/Log, or
// ~/.local/state/vesk/Log, made when missing. For the running program's own
// folder, the environment variable VESK_LOG_FOLDER, when set, names the folder
// outright (each test process takes one of its own).
// Windows' rule for text results: the length when it fits, otherwise the size
// needed with its NUL; 0 when no folder can be named.
VESK_PLATFORM_API DWORD VeskGetLogFolder(LPCSTR programFolder, LPSTR buffer, DWORD size);
