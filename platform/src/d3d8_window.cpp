// Presenting into windows goes through the window's GDI device context, as
// any other drawing of the program does.
#include "windows.h"  // first: the GL headers leave Windows' macros alone


#include "d3d8_impl.h"

namespace vesk::d3d {

bool WindowClientSize(HWND window, UINT* width, UINT* height) {
  RECT client;
  if (!window || !GetClientRect(window, &client)) return false;
  *width = UINT(client.right - client.left);
  *height = UINT(client.bottom - client.top);
  return true;
}

bool DrawPixelsToWindow(HWND window, int width, int height, const RECT& destination,
                        const std::function<bool(uint8_t* pixels)>& fill) {
  HDC windowDc = GetDC(window);
  if (!windowDc) return false;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down, as the surface's rows come
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC memoryDc = CreateCompatibleDC(windowDc);
  HBITMAP bitmap = memoryDc ? CreateDIBSection(memoryDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
  bool drawn = false;
  if (bitmap && bits && fill(static_cast<uint8_t*>(bits))) {
    HGDIOBJ old = SelectObject(memoryDc, bitmap);
    const int destWidth = destination.right - destination.left, destHeight = destination.bottom - destination.top;
    if (destWidth == width && destHeight == height)
      drawn = BitBlt(windowDc, destination.left, destination.top, width, height, memoryDc, 0, 0, SRCCOPY);
    else
      drawn = StretchBlt(windowDc, destination.left, destination.top, destWidth, destHeight, memoryDc, 0, 0, width,
                         height, SRCCOPY);
    SelectObject(memoryDc, old);
  }
  if (bitmap) DeleteObject(bitmap);
  if (memoryDc) DeleteDC(memoryDc);
  ReleaseDC(window, windowDc);
  return drawn;
}

}  // namespace vesk::d3d
