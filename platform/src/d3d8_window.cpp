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

namespace {

// The bitmap frames of one size go through; a device presents the same size
// frame after frame, so it is made once, not for every frame.
struct FrameBitmap {
  int width = 0, height = 0;
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  uint8_t* bits = nullptr;

  bool Fit(HDC like, int w, int h) {
    if (bitmap && w == width && h == height) return true;
    Free();
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = h;  // bottom-up, as OpenGL reads its rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* memory = nullptr;
    dc = CreateCompatibleDC(like);
    bitmap = dc ? CreateDIBSection(dc, &info, DIB_RGB_COLORS, &memory, nullptr, 0) : nullptr;
    if (!bitmap || !memory) {
      Free();
      return false;
    }
    old = SelectObject(dc, bitmap);
    bits = static_cast<uint8_t*>(memory);
    width = w, height = h;
    return true;
  }
  void Free() {
    if (dc && old) SelectObject(dc, old);
    if (bitmap) DeleteObject(bitmap);
    if (dc) DeleteDC(dc);
    *this = FrameBitmap();
  }
};

FrameBitmap& PresentBitmap() {
  static FrameBitmap bitmap;  // presenting happens on the user-interface thread only
  return bitmap;
}

}  // namespace

bool DrawPixelsToWindow(HWND window, int width, int height, const RECT& destination,
                        const std::function<bool(uint8_t* pixels)>& fill) {
  HDC windowDc = GetDC(window);
  if (!windowDc) return false;
  FrameBitmap& frame = PresentBitmap();
  bool drawn = false;
  if (frame.Fit(windowDc, width, height) && fill(frame.bits)) {
    const int destWidth = destination.right - destination.left, destHeight = destination.bottom - destination.top;
    if (destWidth == width && destHeight == height)
      drawn = BitBlt(windowDc, destination.left, destination.top, width, height, frame.dc, 0, 0, SRCCOPY);
    else
      drawn = StretchBlt(windowDc, destination.left, destination.top, destWidth, destHeight, frame.dc, 0, 0, width,
                         height, SRCCOPY);
  }
  ReleaseDC(window, windowDc);
  return drawn;
}

}  // namespace vesk::d3d
