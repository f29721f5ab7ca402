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

#include "EglRenderTestSupport.h"
#include "d3d8.h"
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
  // Writes the first pixel into the bitmap's memory, as a program may.
  void SetPixel(uint32_t rgb) { *static_cast<uint32_t*>(bits_) = rgb; }

 private:
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  void* bits_ = nullptr;
  HGLRC rc_ = nullptr;
};

// Waits until the condition holds; false only on a hang (the gate itself
// gives up on a thread that never ends its scene after a minute).
template <typename Condition>
bool WaitFor(Condition condition) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::yield();
  }
  return true;
}

bool WaitForHeld(int count) {
  return WaitFor([count] { return VeskGLResourceWaiters() == count; });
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

// Lets a waiting thread go however the test ends, or its future never
// returns.
struct Releaser {
  std::atomic<bool>& flag;
  ~Releaser() { flag = true; }
};

// Another thread's resource work, started now; `worked` turns true inside it.
std::future<void> WorkElsewhere(std::atomic<bool>& worked) {
  return std::async(std::launch::async, [&worked] {
    VeskBeginGLResourceWork();
    worked = true;
    VeskEndGLResourceWork();
  });
}

TEST(GLResourceGate, ResourceWorkWaitsForTheScenesOfOtherThreadsAndScenesWaitForIt) {
  Bitmap drawing;
  // A context made current on a bitmap has begun a scene, drawn or not.
  ASSERT_TRUE(drawing.Begin());
  std::atomic<bool> worked{false};
  auto upload = WorkElsewhere(worked);
  ASSERT_TRUE(WaitForHeld(1));
  EXPECT_FALSE(worked);
  Clear(1.0f);
  Finish();  // the scene's end lets it in
  EXPECT_TRUE(WaitFor([&] { return worked.load(); }));
  upload.get();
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

// A context made current again on the bitmap it last read back, which
// nothing has written since, holds its pixels already: its scene begins
// without an upload, so without waiting for another thread's scene. A
// bitmap written in between is loaded again, whatever the wait.
TEST(GLResourceGate, ASceneOnTheBitmapItLastReadBackBeginsWhileOthersDraw) {
  Bitmap mine;
  ASSERT_TRUE(mine.Begin());
  Clear(1.0f);
  Finish();
  wglMakeCurrent(nullptr, nullptr);
  ASSERT_EQ(mine.Pixel(), 0xFF0000u);

  std::atomic<bool> drawing{false}, release{false};
  auto other = std::async(std::launch::async, [&] {
    Bitmap bitmap;
    if (!bitmap.Begin()) return;
    Clear(0.0f);
    drawing = true;
    while (!release) std::this_thread::yield();
    Finish();
    wglMakeCurrent(nullptr, nullptr);
  });
  Releaser letGo{release};
  ASSERT_TRUE(WaitFor([&] { return drawing.load(); }));
  std::atomic<bool> begun{false};
  auto again = std::async(std::launch::async, [&] {
    if (!mine.Begin()) return 0u;
    begun = true;
    Finish();  // nothing drawn: the read-back gives the held pixels
    wglMakeCurrent(nullptr, nullptr);
    return mine.Pixel();
  });
  ASSERT_TRUE(WaitFor([&] { return begun.load() || VeskGLResourceWaiters() > 0; }));
  EXPECT_TRUE(begun);
  release = true;
  EXPECT_EQ(again.get(), 0xFF0000u);
  other.get();

  // Written by hand since its last read-back, the bitmap is loaded.
  mine.SetPixel(0x00FF00u);
  ASSERT_TRUE(mine.Begin());
  Finish();
  wglMakeCurrent(nullptr, nullptr);
  EXPECT_EQ(mine.Pixel(), 0x00FF00u);
  EXPECT_EQ(VeskGLResourceWaiters(), 0);
}

// A thread in the middle of its scene that needs resource work (a texture
// made on the way) gets it at once, then goes on drawing, and its scene
// holds other threads' work off again until it ends.
TEST(GLResourceGate, AThreadInItsOwnSceneDoesResourceWorkAndDrawsOn) {
  std::atomic<int> stage{0};
  std::atomic<bool> inner{false}, release{false};
  auto drawer = std::async(std::launch::async, [&] {
    Bitmap bitmap;
    if (!bitmap.Begin()) {
      stage = -1;
      return 0u;
    }
    Clear(0.0f);
    VeskBeginGLResourceWork();  // nested, as the platform's own work inside a caller's
    VeskBeginGLResourceWork();
    VeskEndGLResourceWork();
    stage = 1;
    while (!inner) std::this_thread::yield();
    VeskEndGLResourceWork();
    Clear(1.0f);
    stage = 2;
    while (!release) std::this_thread::yield();
    Finish();
    wglMakeCurrent(nullptr, nullptr);
    return bitmap.Pixel();
  });
  Releaser letGo{release}, letGoInner{inner};
  // Held at the gate, it would wait for its own scene.
  ASSERT_TRUE(WaitFor([&] { return stage.load() != 0 || VeskGLResourceWaiters() > 0; }));
  EXPECT_EQ(stage.load(), 1);
  EXPECT_EQ(VeskGLResourceWaiters(), 0);
  // The outer work holds others off after the inner one ended.
  std::atomic<bool> worked{false};
  auto upload = WorkElsewhere(worked);
  ASSERT_TRUE(WaitForHeld(1));
  EXPECT_FALSE(worked);
  inner = true;
  // It gets in at the outer work's end (the drawing thread finished its
  // scene before its own work), and the thread then draws on.
  EXPECT_TRUE(WaitFor([&] { return worked.load(); }));
  upload.get();
  ASSERT_TRUE(WaitFor([&] { return stage.load() == 2; }));
  // Drawing on, the scene holds the next work off until its end.
  std::atomic<bool> later{false};
  auto next = WorkElsewhere(later);
  ASSERT_TRUE(WaitForHeld(1));
  EXPECT_FALSE(later);
  release = true;
  EXPECT_EQ(drawer.get(), 0xFF0000u);
  EXPECT_TRUE(WaitFor([&] { return later.load(); }));
  next.get();
}

// A Direct3D device's scene holds other threads' resource work off from its
// first clear to EndScene, whose read-back of the picture waits its turn.
TEST(GLResourceGate, ADirect3DSceneHoldsResourceWorkOffUntilItEnds) {
  IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  ASSERT_NE(d3d, nullptr);
  IDirect3DDevice8* device = nullptr;
  D3DPRESENT_PARAMETERS pp = rendertest::WindowedParams(16);
  ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device), D3D_OK);
  std::atomic<int> stage{0};
  std::atomic<bool> release{false};
  auto scene = std::async(std::launch::async, [&] {
    if (device->BeginScene() != D3D_OK) return false;
    if (device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0) != D3D_OK) return false;
    stage = 1;
    while (!release) std::this_thread::yield();
    return device->EndScene() == D3D_OK;
  });
  Releaser letGo{release};
  ASSERT_TRUE(WaitFor([&] { return stage.load() == 1; }));
  std::atomic<bool> worked{false};
  auto upload = WorkElsewhere(worked);
  ASSERT_TRUE(WaitForHeld(1));
  EXPECT_FALSE(worked);
  release = true;
  EXPECT_TRUE(scene.get());
  EXPECT_TRUE(WaitFor([&] { return worked.load(); }));
  upload.get();
  device->Release();
  d3d->Release();
}

}  // namespace
