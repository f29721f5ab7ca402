// The picture of a window (PrintWindow: its frame, caption and children
// included) in a 32-bit DIB section, for probing a few pixels.
#pragma once

#include <algorithm>
#include <utility>

#include "HostWindowClass.h"
#include "windows.h"

class WindowPicture {
 public:
  explicit WindowPicture(HWND hwnd) {
    RECT r;
    GetWindowRect(hwnd, &r);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = r.right - r.left;
    info.bmiHeader.biHeight = -(r.bottom - r.top);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, nullptr, nullptr, 0);
    old_ = SelectObject(dc_, bitmap_);
    ok_ = PrintWindow(hwnd, dc_, 0) != FALSE;
  }
  ~WindowPicture() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  WindowPicture(const WindowPicture&) = delete;
  WindowPicture& operator=(const WindowPicture&) = delete;

  bool ok() const { return ok_; }
  // Window coordinates (the window rectangle's top-left is 0, 0).
  COLORREF At(int x, int y) const { return GetPixel(dc_, x, y); }
  // Pixels of the colour in the band [left, right) x [top, bottom).
  int Count(int left, int top, int right, int bottom, COLORREF colour) const {
    int n = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) n += At(x, y) == colour;
    return n;
  }
  // Columns in [left, right) of the band [top, bottom) holding dark (text) pixels.
  std::pair<int, int> InkSpan(int left, int top, int right, int bottom) const {
    int first = -1, last = -1;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) {
        COLORREF c = At(x, y);
        if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 96) {
          if (first < 0 || x < first) first = x;
          last = std::max(last, x);
        }
      }
    return {first, last};
  }

 private:
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  bool ok_ = false;
};

// A visible 400 x 300 top-level window in the button face colour, to hold
// the controls whose pictures a test probes.
inline HWND MakePictureHost() {
  RegisterPlainHostClass("VeskPictureHost");
  return CreateWindowExA(0, "VeskPictureHost", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                         nullptr, nullptr, nullptr);
}
