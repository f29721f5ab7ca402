/*
 * Reads and changes window state through Win32 calls and packs colours for GDI. The enable and
 * show setters compare first and leave the window alone when nothing would change; the geometry
 * getters write their result only after the queries they need have succeeded.
 */
#include "WndHelpers.h"

#include "TextString.h"

int WndSetEnable(HWND hwnd, int state) {
  BOOL enable = state == 1;
  // An unchanged window gives 1; otherwise the result is EnableWindow's, which is nonzero if the
  // window was disabled before.
  if ((IsWindowEnabled(hwnd) != FALSE) == (enable != FALSE)) return 1;
  return EnableWindow(hwnd, enable);
}

int WndSetShow(HWND hwnd, int state) {
  // The window's own style bit is read, because IsWindowVisible also depends on the parents.
  bool visible = (GetWindowLongA(hwnd, GWL_STYLE) & WS_VISIBLE) != 0;
  if (visible == (state == 1)) return 0;
  ShowWindow(hwnd, state == 1 ? SW_SHOWNORMAL : SW_HIDE);
  return 1;
}

int WndGetText(CTextString& out, HWND hwnd) {
  int length = GetWindowTextLengthA(hwnd);
  out.Reserve(length + 2);
  return GetWindowTextA(hwnd, out.GetPtr(), length + 2);
}

void WndSetText(const char* text, HWND hwnd) { SetWindowTextA(hwnd, text); }

void WndSetFont(HWND hwnd, HFONT font, int redraw) {
  SendMessageA(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), redraw);
}

int WndGetClientSize(CIntPoint& out, HWND hwnd) {
  RECT r;
  if (!GetClientRect(hwnd, &r)) return 0;
  out.Set(r.right - r.left, r.bottom - r.top);
  return 1;
}

int WndGetWindowSize(CIntPoint& out, HWND hwnd) {
  RECT r;
  if (!GetWindowRect(hwnd, &r)) return 0;
  out.Set(r.right - r.left, r.bottom - r.top);
  return 1;
}

int WndGetRectInParent(CIntRect& out, HWND hwnd) {
  RECT r;
  HWND parent = GetParent(hwnd);
  if (!GetWindowRect(hwnd, &r) || !parent) return 0;
  // With the parent's client origin at screen (100, 50), a window at (110, 70)-(210, 120) gives
  // (10, 20, 110, 70).
  POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
  if (!ScreenToClient(parent, &corners[0]) || !ScreenToClient(parent, &corners[1])) return 0;
  out = CIntRect(corners[0].x, corners[0].y, corners[1].x, corners[1].y);
  return 1;
}

int WndGetScrollPos(CIntPoint& out, HWND hwnd) {
  SCROLLINFO h{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 0, 0};
  SCROLLINFO v = h;
  if (!GetScrollInfo(hwnd, SB_HORZ, &h) || !GetScrollInfo(hwnd, SB_VERT, &v)) return 0;
  out.Set(h.nPos, v.nPos);
  return 1;
}

// One matching bit of the mask is enough.
int WndHasStyle(HWND hwnd, DWORD mask) { return (static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE)) & mask) ? 1 : 0; }

DWORD SysColor(int index) { return GetSysColor(index); }

DWORD& SetRGB(DWORD& out, int red, int green, int blue) {
  out = MakeRGB(red, green, blue);
  return out;
}

DWORD MakeRGB(int red, int green, int blue) {
  // Masking keeps a channel out of its neighbours: 256 counts as 0. Red 255, green 128, blue 0
  // gives 0x000080FF.
  return static_cast<DWORD>(red & 0xFF) | static_cast<DWORD>(green & 0xFF) << 8 | static_cast<DWORD>(blue & 0xFF) << 16;
}
