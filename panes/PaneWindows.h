// Window classes of the panes' own windows (panels, stacking windows, the
// mode panel): one registration per cursor choice.
#pragma once

#include "windows.h"

// Redrawn on resize in both directions, double clicks, saved bits under
// popups; no background brush (the windows paint their own) and no icon.
// With bArrowCursor the standard arrow, else no class cursor.
const char* PaneWindowClass(BOOL bArrowCursor);
