// Window helpers that change a window only when the change is real (no
// flicker, no needless messages), and the colour helpers.
#pragma once

#include "IntGeometry.h"
#include "windows.h"

class CTextString;

// "State" 1 means on; any other value means off.
int WndSetEnable(HWND hwnd, int state);
int WndSetShow(HWND hwnd, int state);
int WndGetText(CTextString& out, HWND hwnd);
void WndSetText(const char* text, HWND hwnd);
void WndSetFont(HWND hwnd, HFONT font, int redraw);
int WndGetClientSize(CIntPoint& out, HWND hwnd);
int WndGetWindowSize(CIntPoint& out, HWND hwnd);
int WndGetRectInParent(CIntRect& out, HWND hwnd);
int WndGetScrollPos(CIntPoint& out, HWND hwnd);
int WndHasStyle(HWND hwnd, DWORD mask);

// Colours: GDI colour references (red in the low byte); pixels 0xAARRGGBB.
DWORD SysColor(int index);
DWORD& SetRGB(DWORD& out, int red, int green, int blue);
DWORD MakeRGB(int red, int green, int blue);
inline DWORD ColorGetRed(DWORD color) { return color & 0xFF; }
inline DWORD ColorGetGreen(DWORD color) { return color >> 8; }
inline DWORD ColorGetBlue(DWORD color) { return color >> 16; }
inline DWORD ColorToCOLORREF(DWORD color) { return color & 0x00FFFFFF; }
inline DWORD COLORREFToColor(DWORD color) { return color & 0x00FFFFFF; }
inline DWORD SwapRedBlue(DWORD color) {
  return (color & 0xFF) << 16 | (color & 0xFF00) | ((color >> 16) & 0xFF);
}
inline DWORD COLORREFToARGB(DWORD color, int alpha) {
  return static_cast<DWORD>(alpha & 0xFF) << 24 | (color & 0xFF) << 16 | (color & 0xFF00) | ((color >> 16) & 0xFF);
}
