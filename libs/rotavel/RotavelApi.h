// The entry points of the camera controller library as a host binds them by
// name (GetProcAddress): plain C functions. A controller handle is the
// address of the controller. Every entry looks the handle up among the live
// controllers: for one that is not (or no longer) live, Dll_CleanUp does
// nothing and returns 1, Dll_GetConWnd returns null and the others do nothing
// and return 0.
#pragma once

#include "CameraState.h"
#include "windows.h"

typedef void* HVIEWCONTROLLER;

// A controller strip inside the host window; null when its window could not
// be made.
typedef HVIEWCONTROLLER (*PFN_ROTAVEL_CREATE)(HWND hwndHost);
// Destroys the controller; 1 also for a handle that is not live.
typedef int (*PFN_ROTAVEL_CLEANUP)(HVIEWCONTROLLER hController);
// 250.0.
typedef float (*PFN_ROTAVEL_VER)();
typedef HWND (*PFN_ROTAVEL_GETCONWND)(HVIEWCONTROLLER hController);
// Camera placement matrix (16 floats, row vectors) of type 0, 1 or 2 (low
// 8 bits of dwType); other types leave pMatrix untouched. May be called from
// any thread.
typedef int (*PFN_ROTAVEL_GETMATRIX)(HVIEWCONTROLLER hController, DWORD dwType, float* pMatrix);
// The host's window messages; WM_SIZE lays the strip out again.
typedef int (*PFN_ROTAVEL_MESSAGE)(HVIEWCONTROLLER hController, UINT uMsg, WPARAM wParam, LPARAM lParam);
typedef int (*PFN_ROTAVEL_SETSTATE)(HVIEWCONTROLLER hController, const MATRIX_CONTROLLER_STATE* pState);
typedef int (*PFN_ROTAVEL_GETSTATE)(HVIEWCONTROLLER hController, MATRIX_CONTROLLER_STATE* pState);
typedef int (*PFN_ROTAVEL_RESETPOS)(HVIEWCONTROLLER hController);

// Camera matrix types: 0 plain, 1 built in a frame mirrored in X (the
// program's Direct3D device), 2 with the yaw negated (its OpenGL device).
enum : DWORD { ROTAVEL_MATRIX_PLAIN = 0, ROTAVEL_MATRIX_MIRRORED = 1, ROTAVEL_MATRIX_YAWNEGATED = 2 };
