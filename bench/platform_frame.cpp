// The cost of a frame through the platform layer, at 512 x 512.
//
// OpenGL: the program's OpenGL device makes a context for each scene, draws
// it into a DIB section and deletes the context again. Goal: that frame
// within 1.5x of the same scene drawn in a context kept current.
//   WglScene/KeptContext   draw, read back (glFinish)
//   WglScene/NewContext    create, make current, draw, read back, delete
// Presenting: a Direct3D swap chain's Present (read back and drawn into the
// window) against OpenGL's read back and BitBlt into the window. Goal: the
// Present within 1.5x of the OpenGL path.
//   Present/GlReadBackAndBlit   clear, glFinish, BitBlt to the window
//   Present/Direct3D            clear, Present
#include "windows.h"  // first, as in a Windows program: <GL/gl.h> keeps its APIENTRY

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cmath>

#include "d3d8.h"

namespace {

constexpr int kSize = 512;

// The OpenGL calls, reached the way a Windows program may reach them.
struct Gl {
#define VESK_GL_CALL(name) decltype(&::name) name = reinterpret_cast<decltype(&::name)>(wglGetProcAddress(#name));
  VESK_GL_CALL(glClearColor)
  VESK_GL_CALL(glClear)
  VESK_GL_CALL(glMatrixMode)
  VESK_GL_CALL(glLoadIdentity)
  VESK_GL_CALL(glFrustum)
  VESK_GL_CALL(glTranslatef)
  VESK_GL_CALL(glEnable)
  VESK_GL_CALL(glLightfv)
  VESK_GL_CALL(glMaterialfv)
  VESK_GL_CALL(glBegin)
  VESK_GL_CALL(glEnd)
  VESK_GL_CALL(glNormal3f)
  VESK_GL_CALL(glVertex3f)
  VESK_GL_CALL(glFinish)
#undef VESK_GL_CALL
};

const Gl& GlCalls() {
  static Gl gl;
  return gl;
}

// A memory DC with a 512 x 512 32-bit DIB section, as the OpenGL device makes.
class SceneBitmap {
 public:
  SceneBitmap() {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = kSize;
    info.bmiHeader.biHeight = -kSize;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    dc_ = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    old_ = SelectObject(dc_, bitmap_);
    PIXELFORMATDESCRIPTOR pfd{};
    pfd.nSize = sizeof(pfd);
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DRAW_TO_BITMAP | PFD_SUPPORT_OPENGL;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = 32;
    pfd.cDepthBits = 16;
    SetPixelFormat(dc_, ChoosePixelFormat(dc_, &pfd), &pfd);
  }
  ~SceneBitmap() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  HDC dc() const { return dc_; }

 private:
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

// A lit sphere of 32 x 32 quads under a perspective camera.
void DrawLitScene(const Gl& gl) {
  gl.glClearColor(0.2f, 0.2f, 0.3f, 1);
  gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  gl.glMatrixMode(GL_PROJECTION);
  gl.glLoadIdentity();
  gl.glFrustum(-0.5, 0.5, -0.5, 0.5, 1, 20);
  gl.glMatrixMode(GL_MODELVIEW);
  gl.glLoadIdentity();
  gl.glTranslatef(0, 0, -4);
  gl.glEnable(GL_DEPTH_TEST);
  gl.glEnable(GL_LIGHTING);
  gl.glEnable(GL_LIGHT0);
  const GLfloat light[4] = {1, 1, 2, 0}, diffuse[4] = {0.8f, 0.6f, 0.4f, 1};
  gl.glLightfv(GL_LIGHT0, GL_POSITION, light);
  gl.glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
  constexpr int kBands = 32;
  const float pi = 3.14159265f;
  gl.glBegin(GL_QUADS);
  for (int i = 0; i < kBands; ++i) {
    for (int j = 0; j < kBands; ++j) {
      const int corners[4][2] = {{i, j}, {i + 1, j}, {i + 1, j + 1}, {i, j + 1}};
      for (const auto& c : corners) {
        const float theta = pi * float(c[0]) / kBands, phi = 2 * pi * float(c[1]) / kBands;
        const float x = std::sin(theta) * std::cos(phi), y = std::cos(theta), z = std::sin(theta) * std::sin(phi);
        gl.glNormal3f(x, y, z);
        gl.glVertex3f(x, y, z);
      }
    }
  }
  gl.glEnd();
}

void WglSceneKeptContext(benchmark::State& state) {
  SceneBitmap bitmap;
  const Gl& gl = GlCalls();
  HGLRC rc = wglCreateContext(bitmap.dc());
  wglMakeCurrent(bitmap.dc(), rc);
  for (auto _ : state) {
    DrawLitScene(gl);
    gl.glFinish();  // the scene lands in the bitmap
  }
  wglMakeCurrent(nullptr, nullptr);
  wglDeleteContext(rc);
}
BENCHMARK(WglSceneKeptContext)->Name("WglScene/KeptContext")->Unit(benchmark::kMillisecond);

void WglSceneNewContext(benchmark::State& state) {
  SceneBitmap bitmap;
  const Gl& gl = GlCalls();
  for (auto _ : state) {
    HGLRC rc = wglCreateContext(bitmap.dc());
    wglMakeCurrent(bitmap.dc(), rc);
    DrawLitScene(gl);
    gl.glFinish();
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(rc);
  }
}
BENCHMARK(WglSceneNewContext)->Name("WglScene/NewContext")->Unit(benchmark::kMillisecond);

HWND MakeWindow() {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "VeskBenchView";
  RegisterClassA(&wc);
  return CreateWindowExA(0, "VeskBenchView", "", WS_POPUP | WS_VISIBLE, 0, 0, kSize, kSize, nullptr, nullptr,
                         nullptr, nullptr);
}

void PresentGlReadBackAndBlit(benchmark::State& state) {
  SceneBitmap bitmap;
  HWND window = MakeWindow();
  const Gl& gl = GlCalls();
  HGLRC rc = wglCreateContext(bitmap.dc());
  wglMakeCurrent(bitmap.dc(), rc);
  for (auto _ : state) {
    gl.glClearColor(0.2f, 0.2f, 0.3f, 1);
    gl.glClear(GL_COLOR_BUFFER_BIT);
    gl.glFinish();
    HDC windowDc = GetDC(window);
    BitBlt(windowDc, 0, 0, kSize, kSize, bitmap.dc(), 0, 0, SRCCOPY);
    ReleaseDC(window, windowDc);
  }
  wglMakeCurrent(nullptr, nullptr);
  wglDeleteContext(rc);
  DestroyWindow(window);
}
BENCHMARK(PresentGlReadBackAndBlit)->Name("Present/GlReadBackAndBlit")->Unit(benchmark::kMillisecond);

void PresentDirect3D(benchmark::State& state) {
  HWND window = MakeWindow();
  IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  D3DPRESENT_PARAMETERS pp{};
  pp.BackBufferWidth = pp.BackBufferHeight = kSize;
  pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  pp.Windowed = TRUE;
  IDirect3DDevice8* device = nullptr;
  if (!d3d || d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp,
                                &device) != D3D_OK) {
    state.SkipWithError("no Direct3D device");
  } else {
    for (auto _ : state) {
      device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(51, 51, 77), 1, 0);
      device->Present(nullptr, nullptr, nullptr, nullptr);
    }
    device->Release();
  }
  if (d3d) d3d->Release();
  DestroyWindow(window);
}
BENCHMARK(PresentDirect3D)->Name("Present/Direct3D")->Unit(benchmark::kMillisecond);

}  // namespace
