// Presenting into windows goes through the window's GDI device context.
#include "d3d8_impl.h"

namespace vesk::d3d {

bool WindowClientSize(HWND, UINT*, UINT*) { return false; }

bool DrawPixelsToWindow(HWND, const uint32_t*, int, int, const RECT&) { return false; }

}  // namespace vesk::d3d
