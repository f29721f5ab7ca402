// OpenGL contexts on memory DCs holding DIB sections: the pixel formats, the
// scene landing in the bitmap (bottom row first, as Windows' generic OpenGL
// writes it), contexts that behave as if each had its own surface, and the
// same scene drawn through Direct3D matching within a pixel at edges.
#include <gtest/gtest.h>

#include "windows.h"  // first, as in a Windows program: <GL/gl.h> keeps its APIENTRY

#include <GL/gl.h>

#include <cmath>
#include <cstring>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "EglRenderTestSupport.h"
#include "d3dx8.h"

namespace {

// The OpenGL calls, reached the way a Windows program may reach them.
struct Gl {
#define VESK_GL_CALL(name) decltype(&::name) name = reinterpret_cast<decltype(&::name)>(wglGetProcAddress(#name));
  VESK_GL_CALL(glClearColor)
  VESK_GL_CALL(glClear)
  VESK_GL_CALL(glViewport)
  VESK_GL_CALL(glMatrixMode)
  VESK_GL_CALL(glLoadIdentity)
  VESK_GL_CALL(glLoadMatrixf)
  VESK_GL_CALL(glOrtho)
  VESK_GL_CALL(glBegin)
  VESK_GL_CALL(glEnd)
  VESK_GL_CALL(glColor3f)
  VESK_GL_CALL(glColor4f)
  VESK_GL_CALL(glVertex3f)
  VESK_GL_CALL(glVertex2f)
  VESK_GL_CALL(glNormal3f)
  VESK_GL_CALL(glTexCoord2f)
  VESK_GL_CALL(glEnable)
  VESK_GL_CALL(glDisable)
  VESK_GL_CALL(glLightfv)
  VESK_GL_CALL(glLightModelfv)
  VESK_GL_CALL(glMaterialfv)
  VESK_GL_CALL(glColorMaterial)
  VESK_GL_CALL(glDepthFunc)
  VESK_GL_CALL(glFrontFace)
  VESK_GL_CALL(glCullFace)
  VESK_GL_CALL(glGenTextures)
  VESK_GL_CALL(glBindTexture)
  VESK_GL_CALL(glDeleteTextures)
  VESK_GL_CALL(glTexImage2D)
  VESK_GL_CALL(glTexParameteri)
  VESK_GL_CALL(glGetFloatv)
  VESK_GL_CALL(glFinish)
  VESK_GL_CALL(glIsEnabled)
  VESK_GL_CALL(glIsTexture)
  VESK_GL_CALL(glGetIntegerv)
  VESK_GL_CALL(glTranslatef)
  VESK_GL_CALL(glPushMatrix)
  VESK_GL_CALL(glGetString)
#undef VESK_GL_CALL
};

// A memory DC with a top-down DIB section selected, as the OpenGL device
// makes for each scene.
class SceneBitmap {
 public:
  SceneBitmap(int width, int height, int bitCount) : width_(width), height_(height), bitCount_(bitCount) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = WORD(bitCount);
    info.bmiHeader.biCompression = BI_RGB;
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
    old_ = SelectObject(dc_, bitmap_);
  }
  ~SceneBitmap() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  HDC dc() const { return dc_; }
  uint8_t* bits() const { return static_cast<uint8_t*>(bits_); }
  bool ok() const { return dc_ && bitmap_ && bits_; }
  // The pixel in OpenGL's coordinates: row 0 is the bottom row, which is the
  // first row in memory.
  uint32_t GlPixel(int x, int glY) const {
    const int pitch = (width_ * bitCount_ / 8 + 3) & ~3;
    const uint8_t* p = static_cast<const uint8_t*>(bits_) + glY * pitch + x * bitCount_ / 8;
    return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
  }
  void Fill(uint32_t rgb) {
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) {
        uint8_t* p = static_cast<uint8_t*>(bits_) + y * ((width_ * bitCount_ / 8 + 3) & ~3) + x * bitCount_ / 8;
        p[0] = uint8_t(rgb), p[1] = uint8_t(rgb >> 8), p[2] = uint8_t(rgb >> 16);
      }
  }
  // Upright image for looking at: memory rows are bottom-up here.
  void Save(const std::string& name) const {
    std::vector<uint32_t> image(size_t(width_) * height_);
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) image[size_t(y) * width_ + x] = GlPixel(x, height_ - 1 - y);
    rendertest::SaveRender(name, image.data(), width_, height_);
  }

 private:
  int width_, height_, bitCount_;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  void* bits_ = nullptr;
};

PIXELFORMATDESCRIPTOR BitmapFormat(BYTE colourBits) {
  PIXELFORMATDESCRIPTOR pfd{};
  pfd.nSize = sizeof(pfd);
  pfd.nVersion = 1;
  pfd.dwFlags = PFD_DRAW_TO_BITMAP | PFD_SUPPORT_OPENGL;
  pfd.iPixelType = PFD_TYPE_RGBA;
  pfd.cColorBits = colourBits;
  pfd.cDepthBits = 16;
  pfd.iLayerType = PFD_MAIN_PLANE;
  return pfd;
}

HGLRC CreateSceneContext(HDC dc, BYTE colourBits) {
  const PIXELFORMATDESCRIPTOR pfd = BitmapFormat(colourBits);
  const int format = ChoosePixelFormat(dc, &pfd);
  if (format == 0 || !SetPixelFormat(dc, format, &pfd)) return nullptr;
  return wglCreateContext(dc);
}

// The scene of the render devices: a camera 5 units from the origin looking
// at it, 45 degrees; projection with glOrtho-free frustum math.
void LoadCamera(const Gl& gl, float aspect) {
  gl.glMatrixMode(GL_PROJECTION);
  D3DXMATRIX projection;  // an OpenGL perspective is D3D's right-handed one with depth -1..1
  const float f = 1.0f / std::tan(D3DX_PI / 8), n = 1.0f, far = 100.0f;
  projection = D3DXMATRIX(f / aspect, 0, 0, 0, 0, f, 0, 0, 0, 0, (far + n) / (n - far), -1, 0, 0,
                          2 * far * n / (n - far), 0);
  gl.glLoadMatrixf(projection);
  gl.glMatrixMode(GL_MODELVIEW);
  gl.glLoadIdentity();
  D3DXMATRIX view;
  D3DXMatrixTranslation(&view, 0, 0, -5);
  gl.glLoadMatrixf(view);
}

TEST(WglPixelFormat, BitmapFormatsMatchTheDescriptor) {
  SceneBitmap bitmap(8, 8, 24);
  ASSERT_TRUE(bitmap.ok());
  for (BYTE bits : {BYTE(24), BYTE(32)}) {
    const PIXELFORMATDESCRIPTOR want = BitmapFormat(bits);
    const int format = ChoosePixelFormat(bitmap.dc(), &want);
    ASSERT_GT(format, 0);
    PIXELFORMATDESCRIPTOR got{};
    EXPECT_GE(DescribePixelFormat(bitmap.dc(), format, sizeof(got), &got), format);
    EXPECT_EQ(got.cColorBits, bits);
    EXPECT_EQ(got.cDepthBits, 16);
    EXPECT_EQ(got.dwFlags & (PFD_DRAW_TO_BITMAP | PFD_SUPPORT_OPENGL), DWORD(PFD_DRAW_TO_BITMAP | PFD_SUPPORT_OPENGL));
    EXPECT_TRUE(SetPixelFormat(bitmap.dc(), format, &want));
    EXPECT_EQ(GetPixelFormat(bitmap.dc()), format);
  }
  PIXELFORMATDESCRIPTOR doubleBuffered = BitmapFormat(24);
  doubleBuffered.dwFlags |= PFD_DOUBLEBUFFER;
  EXPECT_EQ(ChoosePixelFormat(bitmap.dc(), &doubleBuffered), 0);
  EXPECT_FALSE(SetPixelFormat(bitmap.dc(), 99, nullptr));
}

TEST(WglContext, RefusesDcsWithoutFormatOrBitmap) {
  HDC bare = CreateCompatibleDC(nullptr);  // only the 1 x 1 stock bitmap
  EXPECT_EQ(wglCreateContext(bare), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PIXEL_FORMAT));
  const PIXELFORMATDESCRIPTOR pfd = BitmapFormat(24);
  ASSERT_TRUE(SetPixelFormat(bare, ChoosePixelFormat(bare, &pfd), &pfd));
  HGLRC rc = wglCreateContext(bare);
  ASSERT_NE(rc, nullptr);
  EXPECT_FALSE(wglMakeCurrent(bare, rc));
  EXPECT_EQ(wglGetCurrentContext(), nullptr);
  EXPECT_TRUE(wglDeleteContext(rc));
  EXPECT_FALSE(wglDeleteContext(rc));
  DeleteDC(bare);
}

// A lit triangle, a culled one and a depth-tested pair, in 24- and 32-bit
// bitmaps: the colours of the lighting equation at the right places.
TEST(WglContext, SceneLandsInTheBitmapBottomRowFirst) {
  for (int bitCount : {24, 32}) {
    SCOPED_TRACE(bitCount);
    SceneBitmap bitmap(64, 48, bitCount);
    ASSERT_TRUE(bitmap.ok());
    HGLRC rc = CreateSceneContext(bitmap.dc(), BYTE(bitCount));
    ASSERT_NE(rc, nullptr);
    ASSERT_TRUE(wglMakeCurrent(bitmap.dc(), rc));
    EXPECT_EQ(wglGetCurrentContext(), rc);
    EXPECT_EQ(wglGetCurrentDC(), bitmap.dc());
    Gl gl;
    GLfloat viewport[4];
    gl.glGetFloatv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 64.0f);  // the viewport starts as the whole bitmap
    EXPECT_EQ(viewport[3], 48.0f);
    gl.glClearColor(0.0f, 0.0f, 0.25f, 1.0f);
    gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    LoadCamera(gl, 64.0f / 48.0f);
    gl.glEnable(GL_DEPTH_TEST);
    gl.glEnable(GL_LIGHTING);
    gl.glEnable(GL_LIGHT0);
    gl.glEnable(GL_COLOR_MATERIAL);
    gl.glEnable(GL_CULL_FACE);
    const GLfloat towardsViewer[4] = {0, 0, 1, 0}, half[4] = {0.5f, 0.5f, 0.5f, 1}, quarter[4] = {0.25f, 0.25f, 0.25f, 1};
    gl.glLightfv(GL_LIGHT0, GL_POSITION, towardsViewer);
    gl.glLightfv(GL_LIGHT0, GL_DIFFUSE, half);
    gl.glLightModelfv(GL_LIGHT_MODEL_AMBIENT, quarter);
    gl.glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    // Upper half: a lit counter-clockwise triangle (front facing).
    gl.glBegin(GL_TRIANGLES);
    gl.glColor3f(1.0f, 0.5f, 0.0f);
    gl.glNormal3f(0, 0, 1);
    gl.glVertex3f(-1.5f, 0.2f, 0), gl.glVertex3f(-0.5f, 0.2f, 0), gl.glVertex3f(-1.0f, 1.2f, 0);
    // Clockwise: culled.
    gl.glColor3f(1, 1, 1);
    gl.glVertex3f(0.5f, 0.2f, 0), gl.glVertex3f(1.0f, 1.2f, 0), gl.glVertex3f(1.5f, 0.2f, 0);
    gl.glEnd();
    // Lower half: a near red quad drawn before a far green one.
    gl.glDisable(GL_LIGHTING);
    gl.glBegin(GL_TRIANGLES);
    gl.glColor3f(1, 0, 0);
    gl.glVertex3f(-0.5f, -1.2f, 1), gl.glVertex3f(0.5f, -1.2f, 1), gl.glVertex3f(0.0f, -0.2f, 1);
    gl.glColor3f(0, 1, 0);
    gl.glVertex3f(-1.0f, -1.4f, -1), gl.glVertex3f(1.0f, -1.4f, -1), gl.glVertex3f(0.0f, -0.1f, -1);
    gl.glEnd();
    gl.glFinish();  // the scene is in the bitmap now, before the context is let go
    // Lit: 0.5 * (1, 0.5, 0) + 0.25 * (1, 0.5, 0).
    EXPECT_LE(rendertest::ColourDistance(bitmap.GlPixel(20, 32), 0xBF6000), 2) << std::hex << bitmap.GlPixel(20, 32);
    EXPECT_EQ(bitmap.GlPixel(44, 32), 0x000040u);  // culled: background
    EXPECT_EQ(bitmap.GlPixel(32, 12), 0xFF0000u);  // the nearer quad wins
    EXPECT_TRUE(wglMakeCurrent(nullptr, nullptr));
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
    bitmap.Save("wgl_scene_" + std::to_string(bitCount));
    EXPECT_TRUE(wglDeleteContext(rc));
  }
}

TEST(WglContext, TexturedQuadShowsItsTexels) {
  SceneBitmap bitmap(32, 32, 24);
  HGLRC rc = CreateSceneContext(bitmap.dc(), 24);
  ASSERT_TRUE(wglMakeCurrent(bitmap.dc(), rc));
  Gl gl;
  const uint8_t texels[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};  // RGBA, 2 x 2
  GLuint texture = 0;
  gl.glGenTextures(1, &texture);
  gl.glBindTexture(GL_TEXTURE_2D, texture);
  gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
  gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  gl.glEnable(GL_TEXTURE_2D);
  gl.glBegin(GL_QUADS);
  gl.glColor3f(1, 1, 1);
  gl.glTexCoord2f(0, 0), gl.glVertex2f(-1, -1);
  gl.glTexCoord2f(1, 0), gl.glVertex2f(1, -1);
  gl.glTexCoord2f(1, 1), gl.glVertex2f(1, 1);
  gl.glTexCoord2f(0, 1), gl.glVertex2f(-1, 1);
  gl.glEnd();
  ASSERT_TRUE(wglMakeCurrent(nullptr, nullptr));
  bitmap.Save("wgl_texture");
  EXPECT_EQ(bitmap.GlPixel(8, 8), 0xFF0000u);  // texel row 0 is OpenGL's bottom
  EXPECT_EQ(bitmap.GlPixel(24, 8), 0x00FF00u);
  EXPECT_EQ(bitmap.GlPixel(8, 24), 0x0000FFu);
  EXPECT_EQ(bitmap.GlPixel(24, 24), 0xFFFFFFu);
  wglDeleteContext(rc);
}

// Two scene DCs, two contexts: each keeps its own state and its own pixels,
// and what a bitmap held before is there for OpenGL to draw over.
TEST(WglContext, ContextsAndBitmapsStaySeparate) {
  SceneBitmap first(16, 16, 32), second(16, 16, 24);
  first.Fill(0x123456);
  HGLRC a = CreateSceneContext(first.dc(), 32), b = CreateSceneContext(second.dc(), 24);
  ASSERT_TRUE(a && b);
  Gl gl;
  ASSERT_TRUE(wglMakeCurrent(first.dc(), a));
  gl.glEnable(GL_CULL_FACE);
  gl.glBegin(GL_TRIANGLES);  // a small triangle in the bottom-left corner only
  gl.glColor3f(1, 1, 0);
  gl.glVertex2f(-1, -1), gl.glVertex2f(-0.5f, -1), gl.glVertex2f(-1, -0.5f);
  gl.glEnd();
  ASSERT_TRUE(wglMakeCurrent(second.dc(), b));  // switching stores the first scene
  EXPECT_EQ(first.GlPixel(0, 0), 0xFFFF00u);
  EXPECT_EQ(first.GlPixel(15, 15), 0x123456u);  // untouched pixels keep the bitmap's own
  gl.glClearColor(0, 1, 0, 1);
  gl.glClear(GL_COLOR_BUFFER_BIT);
  ASSERT_TRUE(wglMakeCurrent(first.dc(), a));
  gl.glClear(GL_COLOR_BUFFER_BIT);  // the first context's clear colour is still its own (black)
  ASSERT_TRUE(wglMakeCurrent(nullptr, nullptr));
  EXPECT_EQ(first.GlPixel(8, 8), 0x000000u);
  EXPECT_EQ(second.GlPixel(8, 8), 0x00FF00u);
  EXPECT_TRUE(wglDeleteContext(a));
  EXPECT_TRUE(wglDeleteContext(b));
}

// Checking the owner and taking the context is one step: while another
// thread has it current, it can be neither made current here nor deleted.
TEST(WglContext, AContextIsCurrentOnOneThreadAtATime) {
  SceneBitmap mine(8, 8, 32), theirs(8, 8, 32);
  HGLRC rc = CreateSceneContext(mine.dc(), 32);
  ASSERT_TRUE(rc);
  std::promise<bool> held;
  std::promise<void> letGo;
  std::thread worker([&] {
    held.set_value(wglMakeCurrent(theirs.dc(), rc));
    letGo.get_future().wait();
    wglMakeCurrent(nullptr, nullptr);
  });
  ASSERT_TRUE(held.get_future().get());
  EXPECT_FALSE(wglMakeCurrent(mine.dc(), rc));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_BUSY));
  EXPECT_FALSE(wglDeleteContext(rc));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_BUSY));
  letGo.set_value();
  worker.join();
  EXPECT_TRUE(wglMakeCurrent(mine.dc(), rc));
  EXPECT_TRUE(wglMakeCurrent(nullptr, nullptr));
  EXPECT_TRUE(wglDeleteContext(rc));
}

// Threads other than the first make, draw with and delete contexts of their
// own at the same time (more than are kept spare, so new ones are made
// there): EGL binds its rendering API per thread, and a thread that had not
// bound OpenGL got no context at all.
TEST(WglContext, ThreadsMakeAndDrawWithContextsOfTheirOwnAtOnce) {
  constexpr int kThreads = 4, kPerThread = 3;
  std::vector<std::thread> threads;
  std::vector<int> drawn(kThreads, 0);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &drawn] {
      Gl gl;
      std::vector<std::unique_ptr<SceneBitmap>> bitmaps;
      std::vector<HGLRC> contexts;
      for (int k = 0; k < kPerThread; ++k) {
        bitmaps.push_back(std::make_unique<SceneBitmap>(8, 8, 32));
        contexts.push_back(CreateSceneContext(bitmaps.back()->dc(), 32));
      }
      for (int round = 0; round < 3; ++round) {
        for (int k = 0; k < kPerThread; ++k) {
          if (!contexts[size_t(k)] || !wglMakeCurrent(bitmaps[size_t(k)]->dc(), contexts[size_t(k)])) continue;
          if (wglGetCurrentContext() != contexts[size_t(k)]) continue;
          const float red = float(t * kPerThread + k + 1) / 16.0f;
          gl.glClearColor(red, 0.0f, 1.0f, 1.0f);
          gl.glClear(GL_COLOR_BUFFER_BIT);
          gl.glFinish();
          wglMakeCurrent(nullptr, nullptr);
          const uint32_t pixel = bitmaps[size_t(k)]->GlPixel(3, 5);
          if ((pixel & 0xFF) == 0xFF && (pixel >> 16) == uint32_t(std::lround(red * 255.0f))) ++drawn[size_t(t)];
        }
      }
      for (HGLRC rc : contexts) {
        if (rc) wglDeleteContext(rc);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(drawn, std::vector<int>(kThreads, 3 * kPerThread));
}

// However a program leaves a context, the next one it makes starts from
// OpenGL's initial state (contexts are kept and reused underneath).
TEST(WglContext, DeletedContextLeavesNothingToTheNextOne) {
  SceneBitmap bitmap(8, 8, 32);
  Gl gl;
  // A context that has handed out many names already, as one does after a
  // few hundred scenes: what is left behind lies far above the first names.
  {
    HGLRC rc = CreateSceneContext(bitmap.dc(), 32);
    ASSERT_TRUE(rc);
    ASSERT_TRUE(wglMakeCurrent(bitmap.dc(), rc));
    for (int i = 0; i < 300; ++i) {
      GLuint name = 0;
      gl.glGenTextures(1, &name);
      gl.glBindTexture(GL_TEXTURE_2D, name);
      gl.glDeleteTextures(1, &name);
    }
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(rc);
  }
  GLuint texture = 0;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    HGLRC rc = CreateSceneContext(bitmap.dc(), 32);
    ASSERT_TRUE(rc);
    ASSERT_TRUE(wglMakeCurrent(bitmap.dc(), rc));
    GLfloat clear[4] = {1, 1, 1, 1}, projection[16] = {};
    gl.glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    gl.glGetFloatv(GL_PROJECTION_MATRIX, projection);
    GLint mode = 0, viewport[4] = {};
    gl.glGetIntegerv(GL_MATRIX_MODE, &mode);
    gl.glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(clear[0], 0.0f);
    EXPECT_FALSE(gl.glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(gl.glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(projection[12], 0.0f);
    EXPECT_EQ(mode, GL_MODELVIEW);
    EXPECT_EQ(viewport[2], 8);
    if (texture) { EXPECT_FALSE(gl.glIsTexture(texture)); }
    // Everything a careless program leaves behind.
    gl.glClearColor(1, 0, 0, 1);
    gl.glEnable(GL_LIGHTING);
    gl.glEnable(GL_DEPTH_TEST);
    gl.glMatrixMode(GL_PROJECTION);
    gl.glPushMatrix();
    gl.glTranslatef(3, 0, 0);
    gl.glGenTextures(1, &texture);
    gl.glBindTexture(GL_TEXTURE_2D, texture);
    gl.glViewport(0, 0, 2, 2);
    EXPECT_TRUE(wglDeleteContext(rc));
  }
}

// The scene is copied into the bitmap at glFinish and again at release only
// when something was drawn since: what GDI puts in the bitmap after the
// finish stays, as it does where OpenGL draws in the bitmap's own memory,
// and a clear after the finish still lands. The padding at the end of a
// 24-bit bitmap's rows is never written.
TEST(WglContext, AFinishedSceneIsCopiedAgainOnlyWhenDrawnOn) {
  SceneBitmap bitmap(5, 4, 24);  // 15 bytes a row, padded to 16
  ASSERT_TRUE(bitmap.ok());
  bitmap.Fill(0x123456);
  for (int y = 0; y < 4; ++y) bitmap.bits()[y * 16 + 15] = 0xAB;
  HGLRC rc = CreateSceneContext(bitmap.dc(), 24);
  ASSERT_TRUE(rc);
  Gl gl;
  ASSERT_TRUE(wglMakeCurrent(bitmap.dc(), rc));
  gl.glBegin(GL_TRIANGLES);  // the bottom-left pixel only
  gl.glColor3f(1, 1, 0);
  gl.glVertex2f(-1, -1), gl.glVertex2f(-0.5f, -1), gl.glVertex2f(-1, -0.5f);
  gl.glEnd();
  gl.glFinish();
  EXPECT_EQ(bitmap.GlPixel(0, 0), 0xFFFF00u);
  EXPECT_EQ(bitmap.GlPixel(4, 3), 0x123456u);
  uint8_t* gdi = bitmap.bits() + 3 * 16 + 4 * 3;  // as GDI would draw it
  gdi[0] = 0xFF, gdi[1] = 0, gdi[2] = 0;
  ASSERT_TRUE(wglMakeCurrent(nullptr, nullptr));
  EXPECT_EQ(bitmap.GlPixel(4, 3), 0x0000FFu);

  ASSERT_TRUE(wglMakeCurrent(bitmap.dc(), rc));
  gl.glFinish();
  gl.glClearColor(0, 1, 0, 1);
  gl.glClear(GL_COLOR_BUFFER_BIT);
  ASSERT_TRUE(wglMakeCurrent(nullptr, nullptr));
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 5; ++x) EXPECT_EQ(bitmap.GlPixel(x, y), 0x00FF00u) << x << "," << y;
    EXPECT_EQ(bitmap.bits()[y * 16 + 15], 0xAB) << y;
  }
  EXPECT_TRUE(wglDeleteContext(rc));
}

// A context made current on another bitmap of the same size draws into the
// framebuffer it already has: each scene still starts from its own bitmap's
// pixels, whatever the last one drew, and lands in its own bitmap.
TEST(WglContext, BitmapsOfOneSizeShareAFramebufferYetKeepTheirPictures) {
  Gl gl;
  SceneBitmap first(8, 8, 32), second(8, 8, 32);
  ASSERT_TRUE(first.ok() && second.ok());
  first.Fill(0x112233);
  second.Fill(0x445566);
  HGLRC rc = CreateSceneContext(first.dc(), 32);
  ASSERT_TRUE(rc);
  const float corners[2][2] = {{-1, -1}, {1, 1}};  // bottom-left, then top-right
  SceneBitmap* bitmaps[2] = {&first, &second};
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(SetPixelFormat(bitmaps[i]->dc(), GetPixelFormat(first.dc()), nullptr));
    ASSERT_TRUE(wglMakeCurrent(bitmaps[i]->dc(), rc));
    const float x = corners[i][0], y = corners[i][1], step = -0.5f * x;
    gl.glBegin(GL_TRIANGLES);
    gl.glColor3f(1, 0, 1);
    gl.glVertex2f(x, y), gl.glVertex2f(x + step, y), gl.glVertex2f(x, y + step);
    gl.glEnd();
    gl.glFinish();
  }
  ASSERT_TRUE(wglMakeCurrent(nullptr, nullptr));
  EXPECT_EQ(first.GlPixel(0, 0), 0xFF00FFu);
  EXPECT_EQ(first.GlPixel(7, 7), 0x112233u);
  EXPECT_EQ(second.GlPixel(0, 0), 0x445566u);
  EXPECT_EQ(second.GlPixel(7, 7), 0xFF00FFu);
  EXPECT_TRUE(wglDeleteContext(rc));
}

// The render devices draw one scene through either API; what they draw must
// agree within a pixel at edges. A triangle under the same camera, once
// through OpenGL into a bitmap and once through Direct3D into a target.
TEST(WglContext, Direct3DAndOpenGLAgreeWithinAPixelAtEdges) {
  constexpr int kSize = 64;
  const float triangle[3][3] = {{-1.3f, -1.1f, 0.3f}, {0.2f, 1.4f, -0.2f}, {1.5f, -0.6f, 0.0f}};
  std::vector<bool> glMask(kSize * kSize), d3dMask(kSize * kSize);
  {
    SceneBitmap bitmap(kSize, kSize, 24);
    HGLRC rc = CreateSceneContext(bitmap.dc(), 24);
    ASSERT_TRUE(wglMakeCurrent(bitmap.dc(), rc));
    Gl gl;
    gl.glClearColor(0, 0, 0, 1);
    gl.glClear(GL_COLOR_BUFFER_BIT);
    LoadCamera(gl, 1.0f);
    gl.glBegin(GL_TRIANGLES);
    gl.glColor3f(1, 1, 1);
    for (const auto& v : triangle) gl.glVertex3f(v[0], v[1], v[2]);
    gl.glEnd();
    ASSERT_TRUE(wglMakeCurrent(nullptr, nullptr));
    wglDeleteContext(rc);
    for (int y = 0; y < kSize; ++y)  // top-down like the Direct3D target
      for (int x = 0; x < kSize; ++x) glMask[y * kSize + x] = bitmap.GlPixel(x, kSize - 1 - y) != 0;
  }
  {
    IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    D3DPRESENT_PARAMETERS pp = rendertest::WindowedParams(kSize);
    pp.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    IDirect3DDevice8* device = nullptr;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device), D3D_OK);
    D3DXMATRIX projection, view;
    D3DXMatrixPerspectiveFovRH(&projection, D3DX_PI / 4, 1.0f, 1.0f, 100.0f);
    D3DXMatrixTranslation(&view, 0, 0, -5);  // the same right-handed view
    device->SetTransform(D3DTS_PROJECTION, &projection);
    device->SetTransform(D3DTS_VIEW, &view);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    struct Vertex {
      float x, y, z;
      D3DCOLOR colour;
    } vertices[3];
    for (int i = 0; i < 3; ++i) vertices[i] = {triangle[i][0], triangle[i][1], triangle[i][2], 0xFFFFFFFF};
    device->BeginScene();
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, vertices, sizeof(Vertex)), D3D_OK);
    device->EndScene();
    IDirect3DSurface8* back = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(back->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x)
        d3dMask[y * kSize + x] =
            (*reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4) & 0xFFFFFF) != 0;
    back->UnlockRect();
    back->Release();
    EXPECT_EQ(device->Release(), 0u);
    d3d->Release();
  }
  int covered = 0, differing = 0;
  std::vector<uint32_t> comparison(kSize * kSize);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const int i = y * kSize + x;
      covered += glMask[i];
      comparison[i] = (glMask[i] ? 0xFF0000 : 0) | (d3dMask[i] ? 0x00FF00 : 0);
      if (glMask[i] == d3dMask[i]) continue;
      ++differing;
      // A differing pixel lies on an edge: a neighbour of it is drawn by the
      // API that left it out.
      bool edge = false;
      const std::vector<bool>& other = glMask[i] ? d3dMask : glMask;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = x + dx, ny = y + dy;
          if (nx >= 0 && ny >= 0 && nx < kSize && ny < kSize && other[ny * kSize + nx]) edge = true;
        }
      EXPECT_TRUE(edge) << x << "," << y;
    }
  rendertest::SaveRender("gl_vs_d3d", comparison.data(), kSize, kSize);
  EXPECT_GT(covered, 300);
  EXPECT_LT(differing, covered / 10);
}

// Direct3D keeps its context current from draw to draw within a scene
// instead of switching per draw, yet whatever else is asked for meanwhile
// gets its own context: two devices whose scenes interleave draw by draw,
// and a WGL context made current between their draws, each keep their own
// state and pixels; once the scenes end no context is left current behind
// the program's back.
TEST(WglContext, Direct3DScenesInterleaveWithEachOtherAndWithOpenGL) {
  constexpr int kSize = 32, kBandRows = 6;
  struct ScreenVertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
  };
  const D3DCOLOR kBackground[2] = {0xFF0000FF, 0xFF000080};
  auto bandColour = [](int device, int band) { return 0xFF000000u | (0x40u * (band + 1)) << (device ? 8 : 16); };
  IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  ASSERT_NE(d3d, nullptr);
  IDirect3DDevice8* devices[2] = {};
  for (IDirect3DDevice8*& device : devices) {
    D3DPRESENT_PARAMETERS pp = rendertest::WindowedParams(kSize);
    pp.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device), D3D_OK);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
  }
  // Each band covers rows 8k..8k+5 of its device's target.
  auto drawBand = [&](int device, int band) {
    const float top = 8.0f * band - 0.5f, bottom = top + kBandRows, right = kSize - 0.5f;
    const D3DCOLOR c = bandColour(device, band);
    const ScreenVertex strip[4] = {{-0.5f, top, 0.5f, 1, c}, {right, top, 0.5f, 1, c}, {-0.5f, bottom, 0.5f, 1, c},
                                   {right, bottom, 0.5f, 1, c}};
    EXPECT_EQ(devices[device]->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, strip, sizeof(ScreenVertex)), D3D_OK);
  };
  SceneBitmap bitmap(kSize, kSize, 32);
  ASSERT_TRUE(bitmap.ok());
  HGLRC rc = CreateSceneContext(bitmap.dc(), 32);
  ASSERT_NE(rc, nullptr);
  Gl gl;

  for (int d = 0; d < 2; ++d) {
    ASSERT_EQ(devices[d]->BeginScene(), D3D_OK);
    ASSERT_EQ(devices[d]->Clear(0, nullptr, D3DCLEAR_TARGET, kBackground[d], 1.0f, 0), D3D_OK);
  }
  drawBand(0, 0), drawBand(1, 0);
  // The program's own context between the draws: its state is its own.
  ASSERT_TRUE(wglMakeCurrent(bitmap.dc(), rc));
  gl.glClearColor(1, 0, 0, 1);
  drawBand(0, 1), drawBand(1, 1);
  GLfloat clear[4] = {};
  gl.glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
  EXPECT_EQ(clear[0], 1.0f);
  EXPECT_EQ(clear[2], 0.0f);
  gl.glClear(GL_COLOR_BUFFER_BIT);
  gl.glFinish();
  ASSERT_TRUE(wglMakeCurrent(nullptr, nullptr));
  drawBand(1, 2), drawBand(0, 2), drawBand(0, 3), drawBand(1, 3);
  for (IDirect3DDevice8* device : devices) ASSERT_EQ(device->EndScene(), D3D_OK);
  EXPECT_EQ(gl.glGetString(GL_RENDERER), nullptr) << "a context stayed current after the scenes";

  for (int y = 0; y < kSize; y += 3)
    for (int x = 0; x < kSize; x += 5) ASSERT_EQ(bitmap.GlPixel(x, y), 0xFF0000u) << x << "," << y;
  for (int d = 0; d < 2; ++d) {
    IDirect3DSurface8* back = nullptr;
    ASSERT_EQ(devices[d]->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(back->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    for (int y = 0; y < kSize; ++y) {
      const uint32_t expected = (y % 8 < kBandRows ? bandColour(d, y / 8) : kBackground[d]) & 0xFFFFFF;
      for (int x = 0; x < kSize; x += 7) {
        const uint32_t pixel = *reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) +
                                                                   y * locked.Pitch + x * 4);
        EXPECT_EQ(pixel & 0xFFFFFF, expected) << "device " << d << " at " << x << "," << y;
      }
    }
    back->UnlockRect();
    back->Release();
  }
  EXPECT_TRUE(wglDeleteContext(rc));
  for (IDirect3DDevice8* device : devices) EXPECT_EQ(device->Release(), 0u);
  d3d->Release();
}

// Threads that each make a context per scene and delete it afterwards, as
// the render workers' OpenGL devices do, hand the spare contexts on to one
// another: a context deleted on one thread is taken by another for its next
// scene, and every scene must get its context made current and drawn.
TEST(WglContext, ContextsDeletedOnOneThreadServeTheNextSceneOnAnother) {
  constexpr int kThreads = 4, kScenes = 200;
  std::vector<std::thread> threads;
  std::vector<int> drawn(kThreads, 0);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &drawn] {
      Gl gl;
      SceneBitmap bitmap(8, 8, 32);
      for (int scene = 0; scene < kScenes; ++scene) {
        HGLRC rc = CreateSceneContext(bitmap.dc(), 32);
        if (!rc) continue;
        const float green = float((t * kScenes + scene) % 200 + 1) / 255.0f;
        if (wglMakeCurrent(bitmap.dc(), rc)) {
          gl.glClearColor(0.0f, green, 1.0f, 1.0f);
          gl.glClear(GL_COLOR_BUFFER_BIT);
          gl.glFinish();
          wglMakeCurrent(nullptr, nullptr);
          if (bitmap.GlPixel(2, 6) == (uint32_t(std::lround(green * 255.0f)) << 8 | 0xFFu)) ++drawn[size_t(t)];
        }
        wglDeleteContext(rc);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(drawn, std::vector<int>(kThreads, kScenes));
}

}  // namespace
