// Helpers shared by the window sources of the layer.
#pragma once

#include "window_core.h"

class QCursor;

namespace vesk::win {

// SendMessage within the user-interface thread; 0 for a window that is gone.
LRESULT Send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void DefaultMinMaxInfo(MINMAXINFO* info);
// The client area's top-left in the parent's client coordinates (screen
// coordinates for a top-level window).
POINT ClientOriginInParent(const Window* w);
// The part of the non-client area that the system's window frame draws for a
// captioned top-level window (zero for every other window).
RECT SystemFrameInsets(const Window* w);
// Default processing (DefWindowProc) of a message.
LRESULT DefaultProcessing(Window* w, UINT msg, WPARAM wParam, LPARAM lParam);
// Updates the client picture's size after a client size change; a window
// without a picture yet stays without one.
void ResizeClientImage(Window* w);
// The client picture at the client area's size, made when there is none
// (filled with the background), what it showed kept where both overlap.
void MakeClientImage(Window* w);
COLORREF BackgroundColor(const Window* w);
// Shows a cursor (NULL: none) where the mouse is, or on the capture window.
void ApplyCursorToHover(const QCursor* cursor);
// Set while the layer moves Qt's focus itself.
extern bool g_settingFocus;
// Guards against feeding back geometry that came from Qt itself.
extern bool g_applyingGeometry;

}  // namespace vesk::win
