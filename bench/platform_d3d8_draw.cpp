// The Direct3D 8 layer against OpenGL through WGL on the same batches: what
// the platform's Direct3D costs over the OpenGL calls the OpenGL device
// makes for the same pictures.
//
// The batches are those an edit view hands its device for a mesh: one
// indexed batch of lit faces (vertex records of position, normal and one
// material colour, 32 bytes with the unused last word, every face corner a
// record of its own as the import makes them, 32-bit indices), one indexed
// batch of wire-frame lines over one record per position (unlit, one
// colour) and the vertex marks as 4-pixel points in target pixels. The
// sheet of `positions` positions is drawn into four 512 x 512 views, each
// on a thread of its own with a device or a context of its own (the render
// workers), each picture read back at the end of its scene and copied into
// its window on the calling thread afterwards.
//
// OpenGL: a kept WGL context made current on a 24-bit DIB section, the
// OpenGL device's state pushed before each batch, client arrays,
// glDrawRangeElements, glFinish, the DIB stretched upside down into the
// window. Direct3D: a device per thread, a swap chain and a depth surface
// per view, the device wrapper's state changes and restores around each
// batch, DrawIndexedPrimitiveUP / DrawPrimitiveUP, Present.
//   D3D8Draw/<positions>/<threads>   gl_ms, dx_ms: the best frame of each,
//     the two taking turns, and dx_over_gl; gl_median_ms, dx_median_ms; the
//     least processor time of the whole process over a frame of each
//     (gl_cpu_ms, dx_cpu_ms, dx_over_gl_cpu), which a busy machine
//     stretches less than the wall time.
#include "windows.h"  // first, as in a Windows program: <GL/gl.h> keeps its APIENTRY

#include <GL/gl.h>
#include <GL/glext.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "BenchClock.h"
#include "d3d8.h"
#include "d3dx8math.h"

namespace {

constexpr int kSize = 512;
constexpr int kViews = 4;
constexpr DWORD kFaceColour = 0xFFB0A080;
constexpr DWORD kWireColour = 0xFF202020;
constexpr DWORD kMarkColour = 0xFF0000FF;
constexpr DWORD kBackground = 0xFF37611E;

// The vertex records as the render layer lays them out.
struct LitRecord {
  float x, y, z, nx, ny, nz;
  DWORD colour, unused;
};
struct WireRecord {
  float x, y, z;
  DWORD colour;
};
struct ScreenPoint {
  float x, y, z, rhw;
  DWORD colour;
};

// A wavy sheet: positions on a grid, every quad's corners records of their
// own, each edge between positions once.
struct Sheet {
  std::vector<LitRecord> faces;
  std::vector<DWORD> faceIndices;
  std::vector<WireRecord> wire;
  std::vector<DWORD> wireIndices;

  explicit Sheet(int positions) {
    const int side = std::max(2, int(std::lround(std::sqrt(double(positions)))));
    auto place = [side](int i, int j, float out[3]) {
      const float u = 2.0f * float(i) / float(side - 1) - 1.0f, v = 2.0f * float(j) / float(side - 1) - 1.0f;
      out[0] = u, out[1] = v, out[2] = 0.15f * std::sin(6.0f * u) * std::cos(5.0f * v);
    };
    wire.reserve(size_t(side) * side);
    for (int j = 0; j < side; ++j)
      for (int i = 0; i < side; ++i) {
        float p[3];
        place(i, j, p);
        wire.push_back(WireRecord{p[0], p[1], p[2], kWireColour});
        const DWORD at = DWORD(j * side + i);
        if (i + 1 < side) wireIndices.insert(wireIndices.end(), {at, at + 1});
        if (j + 1 < side) wireIndices.insert(wireIndices.end(), {at, at + DWORD(side)});
      }
    faces.reserve(size_t(side - 1) * (side - 1) * 4);
    for (int j = 0; j + 1 < side; ++j)
      for (int i = 0; i + 1 < side; ++i) {
        const DWORD first = DWORD(faces.size());
        const int corners[4][2] = {{i, j}, {i, j + 1}, {i + 1, j + 1}, {i + 1, j}};
        float a[3], b[3], c[3];
        place(i, j, a), place(i + 1, j, b), place(i, j + 1, c);
        const float e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
        const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (float& f : n) f /= length;
        for (const auto& corner : corners) {
          float p[3];
          place(corner[0], corner[1], p);
          faces.push_back(LitRecord{p[0], p[1], p[2], n[0], n[1], n[2], kFaceColour, 0});
        }
        faceIndices.insert(faceIndices.end(), {first, first + 1, first + 2, first + 2, first + 3, first});
      }
  }
};

// A view's camera: right-handed, as the Direct3D device sets it up, looking
// at the sheet from one of four sides.
struct Camera {
  D3DXMATRIX view, projection;
  D3DXVECTOR3 eye, axis;

  explicit Camera(int index) {
    const float turn = 0.6f * float(index) - 0.9f;
    eye = D3DXVECTOR3(2.4f * std::sin(turn), -0.8f, 2.4f * std::cos(turn));
    const D3DXVECTOR3 at(0.0f, 0.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
    D3DXMatrixLookAtRH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovRH(&projection, 45.0f * 3.14159265f / 180.0f, 1.0f, 0.01f, 100.0f);
    axis = D3DXVECTOR3(at.x - eye.x, at.y - eye.y, at.z - eye.z);
    D3DXVec3Normalize(&axis, &axis);
  }

  // The vertex marks: every position inside the target, in its pixels.
  std::vector<ScreenPoint> Marks(const Sheet& sheet) const {
    D3DXMATRIX both;
    D3DXMatrixMultiply(&both, &view, &projection);
    std::vector<ScreenPoint> marks;
    for (const WireRecord& r : sheet.wire) {
      const float x = r.x * both._11 + r.y * both._21 + r.z * both._31 + both._41;
      const float y = r.x * both._12 + r.y * both._22 + r.z * both._32 + both._42;
      const float w = r.x * both._14 + r.y * both._24 + r.z * both._34 + both._44;
      const float px = std::round((x / w + 1.0f) * 0.5f * kSize), py = std::round((1.0f - y / w) * 0.5f * kSize);
      if (w > 0.0f && px >= 2 && py >= 2 && px < kSize - 2 && py < kSize - 2)
        marks.push_back(ScreenPoint{px, py, 0.0f, 1.0f, kMarkColour});
    }
    return marks;
  }
};

// Work on a team of threads, one piece per thread, as the render workers
// draw the views of a redraw.
class Team {
 public:
  explicit Team(int count) {
    for (int i = 0; i < count; ++i) threads_.emplace_back([this, i] { Loop(i); });
  }
  ~Team() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      quit_ = true;
      ++round_;
    }
    start_.notify_all();
    for (std::thread& t : threads_) t.join();
  }
  void Run(const std::function<void(int)>& work) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      work_ = &work;
      busy_ = int(threads_.size());
      ++round_;
    }
    start_.notify_all();
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] { return busy_ == 0; });
  }

 private:
  void Loop(int i) {
    unsigned seen = 0;
    for (;;) {
      const std::function<void(int)>* work;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        start_.wait(lock, [&] { return round_ != seen; });
        seen = round_;
        if (quit_) return;
        work = work_;
      }
      (*work)(i);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        --busy_;
      }
      done_.notify_all();
    }
  }
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable start_, done_;
  const std::function<void(int)>* work_ = nullptr;
  unsigned round_ = 0;
  int busy_ = 0;
  bool quit_ = false;
};

HWND MakeWindow(int index) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "VeskBenchD3D8Draw";
  RegisterClassA(&wc);
  return CreateWindowExA(0, "VeskBenchD3D8Draw", "", WS_POPUP | WS_VISIBLE, index * 8, 0, kSize, kSize, nullptr,
                         nullptr, nullptr, nullptr);
}

// The OpenGL calls, reached as a Windows program reaches them.
struct Gl {
#define VESK_GL_CALL(name) decltype(&::name) name = reinterpret_cast<decltype(&::name)>(wglGetProcAddress(#name));
  VESK_GL_CALL(glEnable)
  VESK_GL_CALL(glDisable)
  VESK_GL_CALL(glClearColor)
  VESK_GL_CALL(glClearDepth)
  VESK_GL_CALL(glClear)
  VESK_GL_CALL(glViewport)
  VESK_GL_CALL(glMatrixMode)
  VESK_GL_CALL(glLoadIdentity)
  VESK_GL_CALL(glLoadMatrixf)
  VESK_GL_CALL(glOrtho)
  VESK_GL_CALL(glFrontFace)
  VESK_GL_CALL(glCullFace)
  VESK_GL_CALL(glDepthFunc)
  VESK_GL_CALL(glLightfv)
  VESK_GL_CALL(glLightModelfv)
  VESK_GL_CALL(glMaterialfv)
  VESK_GL_CALL(glColor4f)
  VESK_GL_CALL(glPointSize)
  VESK_GL_CALL(glEnableClientState)
  VESK_GL_CALL(glDisableClientState)
  VESK_GL_CALL(glVertexPointer)
  VESK_GL_CALL(glNormalPointer)
  VESK_GL_CALL(glDrawArrays)
  VESK_GL_CALL(glDrawRangeElements)
  VESK_GL_CALL(glFinish)
#undef VESK_GL_CALL
};

const Gl& GlCalls() {
  static Gl gl;
  return gl;
}

// A view of the OpenGL side: its 24-bit DIB in a memory DC, its context.
class GlView {
 public:
  explicit GlView(HWND window) : window_(window) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = kSize;
    info.bmiHeader.biHeight = -kSize;  // top-down, as the render target's OpenGL half
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    dc_ = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    old_ = SelectObject(dc_, bitmap_);
    PIXELFORMATDESCRIPTOR pfd{};
    pfd.nSize = sizeof(pfd);
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DRAW_TO_BITMAP | PFD_SUPPORT_OPENGL | PFD_SUPPORT_GDI;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = 24;
    pfd.cDepthBits = 16;
    SetPixelFormat(dc_, ChoosePixelFormat(dc_, &pfd), &pfd);
    rc_ = wglCreateContext(dc_);
  }
  ~GlView() {
    wglDeleteContext(rc_);
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  bool ok() const { return rc_ != nullptr; }

  void Draw(const Sheet& sheet, const Camera& camera, const std::vector<ScreenPoint>& marks) {
    const Gl& gl = GlCalls();
    wglMakeCurrent(dc_, rc_);
    gl.glClearColor(float((kBackground >> 16) & 255) / 255.0f, float((kBackground >> 8) & 255) / 255.0f,
                    float(kBackground & 255) / 255.0f, 1.0f);
    gl.glClearDepth(1.0);
    gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    PushState(camera, true, false);
    gl.glColor4f(0.69f, 0.63f, 0.50f, 1.0f);
    gl.glEnableClientState(GL_VERTEX_ARRAY);
    gl.glVertexPointer(3, GL_FLOAT, sizeof(LitRecord), &sheet.faces[0].x);
    gl.glEnableClientState(GL_NORMAL_ARRAY);
    gl.glNormalPointer(GL_FLOAT, sizeof(LitRecord), &sheet.faces[0].nx);
    gl.glDrawRangeElements(GL_TRIANGLES, 0, GLuint(sheet.faces.size() - 1), GLsizei(sheet.faceIndices.size()),
                           GL_UNSIGNED_INT, sheet.faceIndices.data());
    gl.glDisableClientState(GL_NORMAL_ARRAY);
    gl.glDisableClientState(GL_VERTEX_ARRAY);

    PushState(camera, false, false);
    gl.glColor4f(0.125f, 0.125f, 0.125f, 1.0f);
    gl.glEnableClientState(GL_VERTEX_ARRAY);
    gl.glVertexPointer(3, GL_FLOAT, sizeof(WireRecord), &sheet.wire[0].x);
    gl.glDrawRangeElements(GL_LINES, 0, GLuint(sheet.wire.size() - 1), GLsizei(sheet.wireIndices.size()),
                           GL_UNSIGNED_INT, sheet.wireIndices.data());
    gl.glDisableClientState(GL_VERTEX_ARRAY);

    // The OpenGL device places its points half a pixel off the square's
    // centre; the copy it makes for that is part of its cost.
    points_.resize(marks.size() * 2);
    for (size_t i = 0; i < marks.size(); ++i) points_[2 * i] = marks[i].x - 0.5f, points_[2 * i + 1] = marks[i].y - 0.5f;
    PushState(camera, false, true);
    gl.glPointSize(4.0f);
    gl.glColor4f(0.0f, 0.0f, 1.0f, 1.0f);
    gl.glEnableClientState(GL_VERTEX_ARRAY);
    gl.glVertexPointer(2, GL_FLOAT, 0, points_.data());
    gl.glDrawArrays(GL_POINTS, 0, GLsizei(marks.size()));
    gl.glDisableClientState(GL_VERTEX_ARRAY);
    gl.glPointSize(1.0f);
    gl.glFinish();
    wglMakeCurrent(nullptr, nullptr);
  }

  void Show() {
    HDC windowDc = GetDC(window_);
    StretchBlt(windowDc, 0, kSize - 1, kSize, -kSize, dc_, 0, 0, kSize, kSize, SRCCOPY);
    ReleaseDC(window_, windowDc);
  }

 private:
  // What the OpenGL device sends before every batch: its capabilities,
  // face and depth settings, the projection, the material and the light.
  void PushState(const Camera& camera, bool lit, bool pixels) {
    const Gl& gl = GlCalls();
    gl.glEnable(GL_DEPTH_TEST);
    gl.glEnable(GL_CULL_FACE);
    lit ? gl.glEnable(GL_LIGHTING) : gl.glDisable(GL_LIGHTING);
    lit ? gl.glEnable(GL_COLOR_MATERIAL) : gl.glDisable(GL_COLOR_MATERIAL);
    gl.glEnable(GL_NORMALIZE);
    gl.glDisable(GL_TEXTURE_2D);
    gl.glDisable(GL_BLEND);
    gl.glFrontFace(GL_CW);
    gl.glCullFace(GL_BACK);
    gl.glDepthFunc(GL_LEQUAL);
    gl.glMatrixMode(GL_PROJECTION);
    gl.glLoadIdentity();
    gl.glViewport(0, 0, kSize, kSize);
    if (pixels) {
      gl.glOrtho(-0.5, kSize - 0.5, kSize - 0.5, -0.5, -1.0, 1.0);
      gl.glMatrixMode(GL_MODELVIEW);
      gl.glLoadIdentity();
    } else {
      // The right-handed projection with OpenGL's -1..1 depth.
      const float f = 1.0f / std::tan(45.0f * 3.14159265f / 360.0f), zn = 0.01f, zf = 100.0f;
      const GLfloat m[16] = {f, 0, 0, 0, 0, f, 0, 0, 0, 0, (zf + zn) / (zn - zf), -1, 0, 0, 2 * zf * zn / (zn - zf), 0};
      gl.glLoadMatrixf(m);
      gl.glMatrixMode(GL_MODELVIEW);
      gl.glLoadMatrixf(&camera.view._11);
    }
    const GLfloat ambient[4] = {0.25f, 0.25f, 0.25f, 1.0f}, diffuse[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const GLfloat black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    gl.glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    gl.glMaterialfv(GL_FRONT, GL_SPECULAR, black);
    gl.glMaterialfv(GL_FRONT, GL_EMISSION, black);
    gl.glEnable(GL_LIGHT0);
    gl.glLightfv(GL_LIGHT0, GL_AMBIENT, black);
    gl.glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    const GLfloat towards[4] = {-camera.axis.x, -camera.axis.y, -camera.axis.z, 0.0f};
    gl.glLightfv(GL_LIGHT0, GL_POSITION, towards);
  }

  HWND window_;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  HGLRC rc_ = nullptr;
  std::vector<float> points_;
};

// A view of the Direct3D side: the thread's device, the view's swap chain
// and depth surface.
class DxView {
 public:
  DxView(IDirect3D8* d3d, HWND window) : window_(window) {
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = pp.BackBufferHeight = 256;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.BackBufferCount = 1;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.Windowed = TRUE;
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D16;
    pp.hDeviceWindow = window;
    if (d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp,
                          &device_) != D3D_OK)
      return;
    pp.BackBufferWidth = pp.BackBufferHeight = kSize;
    pp.EnableAutoDepthStencil = FALSE;
    if (device_->CreateAdditionalSwapChain(&pp, &chain_) != D3D_OK ||
        chain_->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &target_) != D3D_OK ||
        device_->CreateDepthStencilSurface(kSize, kSize, D3DFMT_D16, D3DMULTISAMPLE_NONE, &depth_) != D3D_OK)
      return;
    ok_ = true;
  }
  ~DxView() {
    if (depth_) depth_->Release();
    if (target_) target_->Release();
    if (chain_) chain_->Release();
    if (device_) device_->Release();
  }
  bool ok() const { return ok_; }

  void Draw(const Sheet& sheet, const Camera& camera, const std::vector<ScreenPoint>& marks) {
    IDirect3DDevice8* d = device_;
    d->SetRenderTarget(target_, depth_);
    // The device's scene defaults.
    d->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    d->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    d->SetRenderState(D3DRS_ALPHAREF, 1);
    d->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    d->SetRenderState(D3DRS_ZENABLE, TRUE);
    d->BeginScene();
    d->Clear(0, nullptr, D3DCLEAR_TARGET, kBackground, 1.0f, 0);
    d->Clear(0, nullptr, D3DCLEAR_ZBUFFER, kBackground, 1.0f, 0);
    d->SetTransform(D3DTS_PROJECTION, &camera.projection);
    d->SetTransform(D3DTS_VIEW, &camera.view);
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = D3DCOLORVALUE{1.0f, 1.0f, 1.0f, 1.0f};
    light.Direction = camera.axis;
    light.Range = 1000.0f;
    d->SetRenderState(D3DRS_AMBIENT, 0xFF404040);

    // Faces: lit, the vertex colour as ambient and diffuse material.
    d->SetLight(0, &light);
    d->LightEnable(0, TRUE);
    d->SetRenderState(D3DRS_LIGHTING, TRUE);
    d->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
    d->SetRenderState(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_COLOR1);
    d->SetRenderState(D3DRS_COLORVERTEX, TRUE);
    d->SetTexture(0, nullptr);
    d->SetVertexShader(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE);
    d->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, UINT(sheet.faces.size()), UINT(sheet.faceIndices.size() / 3),
                              sheet.faceIndices.data(), D3DFMT_INDEX32, sheet.faces.data(), sizeof(LitRecord));
    // The batch's states go back as the device wrapper restores them.
    d->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL);
    d->SetRenderState(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL);

    // The wire frame: unlit, one colour.
    d->LightEnable(0, FALSE);
    d->SetRenderState(D3DRS_LIGHTING, FALSE);
    d->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
    d->SetRenderState(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_COLOR1);
    d->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    d->DrawIndexedPrimitiveUP(D3DPT_LINELIST, 0, UINT(sheet.wire.size()), UINT(sheet.wireIndices.size() / 2),
                              sheet.wireIndices.data(), D3DFMT_INDEX32, sheet.wire.data(), sizeof(WireRecord));
    d->SetRenderState(D3DRS_LIGHTING, TRUE);

    // The marks: 4-pixel points at the squares' centres.
    const float four = 4.0f;
    DWORD fourBits;
    std::memcpy(&fourBits, &four, sizeof fourBits);
    DWORD size = 0;
    d->GetRenderState(D3DRS_POINTSIZE, &size);
    d->SetRenderState(D3DRS_POINTSIZE, fourBits);
    d->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    d->DrawPrimitiveUP(D3DPT_POINTLIST, UINT(marks.size()), marks.data(), sizeof(ScreenPoint));
    d->SetRenderState(D3DRS_POINTSIZE, size);
    d->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL);
    d->SetRenderState(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL);
    d->EndScene();
  }

  void Show() { chain_->Present(nullptr, nullptr, window_, nullptr); }

 private:
  HWND window_;
  IDirect3DDevice8* device_ = nullptr;
  IDirect3DSwapChain8* chain_ = nullptr;
  IDirect3DSurface8* target_ = nullptr;
  IDirect3DSurface8* depth_ = nullptr;
  bool ok_ = false;
};

// The process's processor time (every thread's, Mesa's rasterizer threads
// included) in milliseconds: the work a frame makes, which a busy machine
// stretches less than the wall time.
double ProcessMilliseconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

struct FrameTimes {
  std::vector<double> wall, processor;
  void Keep(double w, double p) { wall.push_back(w), processor.push_back(p); }
  static double Best(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
  static double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  }
};

// One frame of the four views: drawn on the team, then shown in their
// windows on this thread. Never inlined, so that callgrind can count each
// frame of one side on its own (every thread's instructions, the
// rasterizer's included, since the frame waits for its pictures):
// valgrind --tool=callgrind with --dump-before='void (anonymous
// namespace)::TimedFrame<*FrameTimes&)' dumps at the start of each frame
// what the frame before it cost; the sides take turns, OpenGL first.
template <class View>
[[gnu::noinline]] void TimedFrame(Team& team, int threads, std::vector<View*>& views, const Sheet& sheet,
                const std::vector<Camera>& cameras, const std::vector<std::vector<ScreenPoint>>& marks,
                FrameTimes& best) {
  const double processorBefore = ProcessMilliseconds();
  const double wall = MillisecondsOf([&] {
    if (threads == 1) {
      team.Run([&](int) {
        for (int v = 0; v < kViews; ++v) views[size_t(v)]->Draw(sheet, cameras[size_t(v)], marks[size_t(v)]);
      });
    } else {
      team.Run([&](int v) { views[size_t(v)]->Draw(sheet, cameras[size_t(v)], marks[size_t(v)]); });
    }
    for (View* view : views) view->Show();
  });
  best.Keep(wall, ProcessMilliseconds() - processorBefore);
}

void D3D8Draw(benchmark::State& state) {
  const int positions = int(state.range(0));
  const int threads = int(state.range(1));
  const Sheet sheet(positions);
  std::vector<Camera> cameras;
  std::vector<std::vector<ScreenPoint>> marks;
  std::vector<HWND> windows;
  for (int v = 0; v < kViews; ++v) {
    cameras.emplace_back(v);
    marks.push_back(cameras.back().Marks(sheet));
    windows.push_back(MakeWindow(v));
  }
  IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  std::vector<GlView*> glViews;
  std::vector<DxView*> dxViews;
  for (int v = 0; v < kViews; ++v) {
    glViews.push_back(new GlView(windows[size_t(v)]));
    if (d3d) dxViews.push_back(new DxView(d3d, windows[size_t(v)]));
  }
  const bool ready = d3d && std::all_of(glViews.begin(), glViews.end(), [](GlView* v) { return v->ok(); }) &&
                     std::all_of(dxViews.begin(), dxViews.end(), [](DxView* v) { return v->ok(); });
  if (!ready) {
    state.SkipWithError("no OpenGL context or no Direct3D device");
  } else {
    Team team(threads);
    FrameTimes gl, dx;
    for (auto _ : state) {
      TimedFrame(team, threads, glViews, sheet, cameras, marks, gl);
      TimedFrame(team, threads, dxViews, sheet, cameras, marks, dx);
    }
    state.counters["gl_ms"] = FrameTimes::Best(gl.wall);
    state.counters["dx_ms"] = FrameTimes::Best(dx.wall);
    state.counters["dx_over_gl"] = FrameTimes::Best(dx.wall) / FrameTimes::Best(gl.wall);
    state.counters["gl_median_ms"] = FrameTimes::Median(gl.wall);
    state.counters["dx_median_ms"] = FrameTimes::Median(dx.wall);
    state.counters["gl_cpu_ms"] = FrameTimes::Best(gl.processor);
    state.counters["dx_cpu_ms"] = FrameTimes::Best(dx.processor);
    state.counters["dx_over_gl_cpu"] = FrameTimes::Best(dx.processor) / FrameTimes::Best(gl.processor);
    state.counters["records"] = double(sheet.faces.size());
    state.counters["marks"] = double(marks[0].size());
  }
  for (GlView* v : glViews) delete v;
  for (DxView* v : dxViews) delete v;
  if (d3d) d3d->Release();
  for (HWND window : windows) DestroyWindow(window);
}
// Arguments: positions, drawing threads (4: the render workers; 1: the
// views one after another).
// The small sheet shows what every frame costs whatever it draws: the four
// scenes begun, read back and shown.
BENCHMARK(D3D8Draw)->Name("D3D8Draw")->Args({5000, 4})->Unit(benchmark::kMillisecond)->Iterations(24);
BENCHMARK(D3D8Draw)
    ->Name("D3D8Draw")
    ->Args({200000, 4})
    ->Args({200000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(8);
BENCHMARK(D3D8Draw)->Name("D3D8Draw")->Args({800000, 4})->Unit(benchmark::kMillisecond)->Iterations(4);

}  // namespace
