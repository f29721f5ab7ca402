// WGL: OpenGL rendering contexts on device contexts. A context made current
// on a memory DC that holds a 24- or 32-bit DIB section renders into that
// bitmap: OpenGL sees the bitmap's pixels when the context is made current
// and its drawing lands in the bitmap's memory when the scene is finished
// (glFinish, glFlush, SwapBuffers, or making another context or none
// current). As with Windows' generic implementation, OpenGL's bottom row is
// the first row in memory. The OpenGL 1.1 calls themselves and GLU are
// Mesa's (<GL/gl.h>, <GL/glu.h>).
#pragma once

#include "wintypes.h"

typedef struct tagPIXELFORMATDESCRIPTOR {
  WORD nSize;
  WORD nVersion;
  DWORD dwFlags;
  BYTE iPixelType;
  BYTE cColorBits;
  BYTE cRedBits;
  BYTE cRedShift;
  BYTE cGreenBits;
  BYTE cGreenShift;
  BYTE cBlueBits;
  BYTE cBlueShift;
  BYTE cAlphaBits;
  BYTE cAlphaShift;
  BYTE cAccumBits;
  BYTE cAccumRedBits;
  BYTE cAccumGreenBits;
  BYTE cAccumBlueBits;
  BYTE cAccumAlphaBits;
  BYTE cDepthBits;
  BYTE cStencilBits;
  BYTE cAuxBuffers;
  BYTE iLayerType;
  BYTE bReserved;
  DWORD dwLayerMask;
  DWORD dwVisibleMask;
  DWORD dwDamageMask;
} PIXELFORMATDESCRIPTOR, *PPIXELFORMATDESCRIPTOR, *LPPIXELFORMATDESCRIPTOR;
static_assert(sizeof(PIXELFORMATDESCRIPTOR) == 40, "Windows record size");

#define PFD_TYPE_RGBA 0
#define PFD_TYPE_COLORINDEX 1
#define PFD_MAIN_PLANE 0
#define PFD_OVERLAY_PLANE 1
#define PFD_UNDERLAY_PLANE (-1)

#define PFD_DOUBLEBUFFER 0x00000001
#define PFD_STEREO 0x00000002
#define PFD_DRAW_TO_WINDOW 0x00000004
#define PFD_DRAW_TO_BITMAP 0x00000008
#define PFD_SUPPORT_GDI 0x00000010
#define PFD_SUPPORT_OPENGL 0x00000020
#define PFD_GENERIC_FORMAT 0x00000040
#define PFD_NEED_PALETTE 0x00000080
#define PFD_NEED_SYSTEM_PALETTE 0x00000100
#define PFD_SWAP_EXCHANGE 0x00000200
#define PFD_SWAP_COPY 0x00000400
#define PFD_SWAP_LAYER_BUFFERS 0x00000800
#define PFD_GENERIC_ACCELERATED 0x00001000
#define PFD_DEPTH_DONTCARE 0x20000000
#define PFD_DOUBLEBUFFER_DONTCARE 0x40000000
#define PFD_STEREO_DONTCARE 0x80000000

#define ERROR_INVALID_PIXEL_FORMAT 2000L
#ifndef ERROR_BUSY
#define ERROR_BUSY 170L
#endif

// The offered formats draw to bitmaps of 24 or 32 bits with a 16- or
// 24-bit depth buffer (the latter with 8 stencil bits). 0 when no format has
// every flag the descriptor asks for.
VESK_PLATFORM_API int ChoosePixelFormat(HDC hdc, const PIXELFORMATDESCRIPTOR* descriptor);
// A memory DC's format may be set again (each new scene DC sets its own).
VESK_PLATFORM_API BOOL SetPixelFormat(HDC hdc, int format, const PIXELFORMATDESCRIPTOR* descriptor);
VESK_PLATFORM_API int GetPixelFormat(HDC hdc);
// The number of formats; the descriptor of one of them when asked.
VESK_PLATFORM_API int DescribePixelFormat(HDC hdc, int format, UINT bytes, LPPIXELFORMATDESCRIPTOR descriptor);
// Copies the finished scene of the context current on hdc into its bitmap.
VESK_PLATFORM_API BOOL SwapBuffers(HDC hdc);

// A context with OpenGL's initial state, for a DC whose pixel format is set.
VESK_PLATFORM_API HGLRC wglCreateContext(HDC hdc);
// Makes the context current on the calling thread, drawing into the DC's
// bitmap (NULL context: none current). FALSE for a DC without a 24- or
// 32-bit DIB section, or a context current on another thread.
VESK_PLATFORM_API BOOL wglMakeCurrent(HDC hdc, HGLRC context);
VESK_PLATFORM_API BOOL wglDeleteContext(HGLRC context);
VESK_PLATFORM_API HGLRC wglGetCurrentContext();
VESK_PLATFORM_API HDC wglGetCurrentDC();
// Any OpenGL entry point by name (Mesa offers every one this way).
VESK_PLATFORM_API FARPROC wglGetProcAddress(LPCSTR name);
// Contexts do not share objects here: always FALSE.
VESK_PLATFORM_API BOOL wglShareLists(HGLRC first, HGLRC second);
