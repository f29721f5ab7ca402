// Resource work (uploads, read-backs) and drawing on several threads: the
// contexts share one software-rasteriser screen, whose uploads walk the
// other contexts' scenes, so resource work waits until no other thread is
// in a scene, and a scene waits while resource work runs.
#include <gtest/gtest.h>

#include "windows.h"  // first, as in a Windows program: <GL/gl.h> keeps its APIENTRY

#include <GL/gl.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "vesk_gl_resources.h"

namespace {

class Bitmap {
 public:
  Bitmap() {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 8;
    info.bmiHeader.biHeight = -8;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
    old_ = SelectObject(dc_, bitmap_);
    PIXELFORMATDESCRIPTOR pfd{};
    pfd.nSize = sizeof(pfd);
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DRAW_TO_BITMAP | PFD_SUPPORT_OPENGL;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = 32;
    pfd.cDepthBits = 16;
    const int format = ChoosePixelFormat(dc_, &pfd);
    if (format != 0 && SetPixelFormat(dc_, format, &pfd)) rc_ = wglCreateContext(dc_);
  }
  ~Bitmap() {
    if (rc_) wglDeleteContext(rc_);
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  bool Begin() { return rc_ && wglMakeCurrent(dc_, rc_); }
  // The first pixel's colour as 0xRRGGBB.
  uint32_t Pixel() const { return *static_cast<const uint32_t*>(bits_) & 0xFFFFFF; }

 private:
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  void* bits_ = nullptr;
  HGLRC rc_ = nullptr;
};

// Waits until `count` threads are held at the gate; false only on a hang.
bool WaitForHeld(int count) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (VeskGLResourceWaiters() != count) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::yield();
  }
  return true;
}

// Through the platform, as the tests reach OpenGL.
void Clear(float red) {
  static const auto clearColor = reinterpret_cast<decltype(&::glClearColor)>(wglGetProcAddress("glClearColor"));
  static const auto clear = reinterpret_cast<decltype(&::glClear)>(wglGetProcAddress("glClear"));
  clearColor(red, 0.0f, 0.0f, 1.0f);
  clear(GL_COLOR_BUFFER_BIT);
}

void Finish() {
  static const auto finish = reinterpret_cast<decltype(&::glFinish)>(wglGetProcAddress("glFinish"));
  finish();
}

TEST(GLResourceGate, ResourceWorkWaitsForTheScenesOfOtherThreadsAndScenesWaitForIt) {
  Bitmap drawing;
  ASSERT_TRUE(drawing.Begin());
  Clear(1.0f);
  // Another thread's upload waits while this thread's scene is open.
  std::atomic<bool> worked{false};
  auto upload = std::async(std::launch::async, [&] {
    VeskBeginGLResourceWork();
    worked = true;
    VeskEndGLResourceWork();
  });
  ASSERT_TRUE(WaitForHeld(1));
  EXPECT_FALSE(worked);
  Finish();  // the scene's end lets it in
  upload.get();
  EXPECT_TRUE(worked);
  EXPECT_EQ(drawing.Pixel(), 0xFF0000u);
  wglMakeCurrent(nullptr, nullptr);

  // A scene another thread begins waits while this thread's work runs.
  VeskBeginGLResourceWork();
  std::atomic<bool> begun{false};
  auto scene = std::async(std::launch::async, [&] {
    Bitmap other;
    if (!other.Begin()) return 0u;
    begun = true;
    Clear(0.0f);
    Finish();
    wglMakeCurrent(nullptr, nullptr);
    return other.Pixel();
  });
  ASSERT_TRUE(WaitForHeld(1));
  EXPECT_FALSE(begun);
  VeskEndGLResourceWork();
  EXPECT_EQ(scene.get(), 0x000000u);
  EXPECT_TRUE(begun);
  EXPECT_EQ(VeskGLResourceWaiters(), 0);
}

TEST(GLResourceGate, AThreadInItsOwnSceneMayDoResourceWorkAndDrawOn) {
  Bitmap bitmap;
  ASSERT_TRUE(bitmap.Begin());
  Clear(0.0f);
  // Nested, as the platform's own work inside a caller's is.
  VeskBeginGLResourceWork();
  VeskBeginGLResourceWork();
  VeskEndGLResourceWork();
  VeskEndGLResourceWork();
  Clear(1.0f);
  Finish();
  EXPECT_EQ(bitmap.Pixel(), 0xFF0000u);
  // Another thread's work now gets in at once: the scene has ended.
  std::async(std::launch::async, [] {
    VeskBeginGLResourceWork();
    VeskEndGLResourceWork();
  }).get();
  wglMakeCurrent(nullptr, nullptr);
}

}  // namespace
