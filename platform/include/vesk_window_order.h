// Which window the window system keeps another above: what a test asks to
// see that a dialog or message box belongs to the window it was opened for.
#pragma once

#include "wintypes.h"

// The window hwnd's window is kept above (its transient parent), or that of
// the modal window on top (a message box, a file dialog) when hwnd is NULL;
// NULL when there is none.
VESK_PLATFORM_API HWND VeskGetTransientOwner(HWND hwnd);
