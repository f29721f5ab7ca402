// The Direct3D 8 device: its request to the device chooser, the fall-back to
// OpenGL when it cannot be made, its default states, the per-batch choices of
// light and colour (judged by presented pixels), the render states a batch
// leaves behind, texture pictures and the depth scene.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "DXDevice.h"
#include "DXSurface.h"
#include "DXTexture.h"
#include "DeviceDX.h"
#include "DeviceDXSelect.h"
#include "DeviceGL.h"
#include "Mesh.h"
#include "PixelImage.h"
#include "ProgramFolder.h"
#include "RenderDeviceServer.h"
#include "RenderTarget.h"
#include "RenderTestSupport.h"
#include "VertexServer.h"
#include "afxwin.h"
#include "windows.h"

namespace {

constexpr int kSize = 64;
constexpr DWORD kBackground = 0xFF000000;

struct Rgb {
  int r, g, b;
};

bool Near(const Rgb& c, int r, int g, int b, int tolerance = 2) {
  return std::abs(c.r - r) <= tolerance && std::abs(c.g - g) <= tolerance && std::abs(c.b - b) <= tolerance;
}

// Camera at (0, 0, 5) looking down -Z with Y up: world X goes right, Y up.
void SetFrontCamera(CCamera& camera) {
  camera.SetProState(60.0f, 1.0f, 1.0f, 100.0f);
  const float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 5, 1};
  camera.SetCameraMatrix(DEVICE_DEVTYPE_GL, matrix);
  camera.SetCameraMatrix(DEVICE_DEVTYPE_DX, matrix);
}

// A folder of its own, removed afterwards.
class TempFolder {
 public:
  TempFolder() {
    static int serial = 0;
    m_Path = std::filesystem::temp_directory_path() /
             ("vesk_dx_" + std::to_string(reinterpret_cast<uintptr_t>(this)) + "_" + std::to_string(serial++) + "_" +
              std::to_string(std::random_device{}()));
    std::filesystem::create_directories(m_Path);
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(m_Path, ignored);
  }
  std::string Path() const { return m_Path.string(); }
  std::string File(const std::string& name) const { return (m_Path / name).string(); }
  // A 24-bit BMP whose left half is red and right half blue.
  void WriteBmp(const std::string& name, int width, int height) const {
    const int pitch = (width * 3 + 3) & ~3;
    std::vector<unsigned char> bytes(54 + size_t(pitch) * height, 0);
    auto put32 = [&](size_t at, uint32_t v) {
      for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<unsigned char>(v >> (8 * i));
    };
    bytes[0] = 'B', bytes[1] = 'M';
    put32(2, uint32_t(bytes.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(width));
    put32(22, uint32_t(height));
    bytes[26] = 1, bytes[28] = 24;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        unsigned char* p = &bytes[54 + size_t(y) * pitch + size_t(x) * 3];
        p[x < width / 2 ? 2 : 0] = 255;
      }
    }
    std::ofstream(File(name), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }

 private:
  std::filesystem::path m_Path;
};

// Sets an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : m_Name(name) { setenv(name, value, 1); }
  ~ScopedEnv() { unsetenv(m_Name); }

 private:
  const char* m_Name;
};

// A pop-up window the swap chains are presented into.
HWND CreateView(int width, int height) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  wc.lpszClassName = "DeviceDXTestView";
  RegisterClassA(&wc);
  HWND view = CreateWindowExA(0, "DeviceDXTestView", "", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr,
                              nullptr, nullptr, nullptr);
  UpdateWindow(view);
  return view;
}

DT_DEVVERTEX0 V0(float x, float y, float nz, DWORD color) { return DT_DEVVERTEX0{x, y, 0, 0, 0, nz, color, 0}; }

// The face (-1, 1) (1, 1) (1, -1) (-1, -1): clockwise as seen, so not culled.
std::vector<DT_DEVVERTEX0> Square(float nz, DWORD color, float half = 1.0f) {
  return {V0(-half, half, nz, color), V0(half, half, nz, color), V0(half, -half, nz, color),
          V0(-half, -half, nz, color)};
}

}  // namespace

// ---------------------------------------------------------------- creation

// A chooser played by the test: it keeps the request it was given and
// answers what the real one answers for the program's request.
struct FakeChooser {
  static inline int created = 0, enumerated = 0, cleaned = 0;
  static inline bool nullHandle = false, noAnswer = false;
  static inline DEVICE_REQUEST lastRequest{};

  static void Reset() {
    created = enumerated = cleaned = 0;
    nullHandle = noAnswer = false;
    std::memset(&lastRequest, 0, sizeof(lastRequest));
  }
  static HDEVICEENUM Create(HWND, IDirect3D8* pD3D) {
    ++created;
    return nullHandle || pD3D == nullptr ? nullptr : reinterpret_cast<HDEVICEENUM>(&lastRequest);
  }
  static int EnumDevice(HDEVICEENUM, const DEVICE_REQUEST* pRequest, DEVICE_RESULT* pResult) {
    ++enumerated;
    lastRequest = *pRequest;
    if (noAnswer) return 0;
    pResult->dwAdapter = 0;
    pResult->dwDeviceType = D3DDEVTYPE_HAL;
    pResult->dwBehavior = D3DCREATE_HARDWARE_VERTEXPROCESSING;
    pResult->dwDisplayFormat = pResult->dwBackBufferFormat = pRequest->dwFormat[0];
    pResult->dwDepthFormat = pRequest->dwDepthFormat[0];
    pResult->dwAutoDepthStencil = 1;
    pResult->dwWidth = pRequest->Size[0].dwWidth;
    pResult->dwHeight = pRequest->Size[0].dwHeight;
    pResult->dwWindowed = pRequest->dwWindowed;
    return 1;
  }
  static int CleanUp(HDEVICEENUM) {
    ++cleaned;
    return 1;
  }
};

TEST(DeviceDXCreateTest, TheRequestListsHalThenRefSizesDepthsAndAWindow) {
  CheckCounter boxes;
  FakeChooser::Reset();
  CDeviceSelectDll chooser;
  ASSERT_TRUE(chooser.SetEntries(&FakeChooser::Create, &FakeChooser::EnumDevice, &FakeChooser::CleanUp));
  CDeviceDX device;
  ASSERT_EQ(device.CreateWithChooser(nullptr, chooser), 1);
  EXPECT_EQ(FakeChooser::cleaned, 1);  // the enumeration is let go once the answer is in

  const DEVICE_REQUEST& r = FakeChooser::lastRequest;
  EXPECT_EQ(r.dwSize, 396u);
  ASSERT_EQ(r.byDeviceTypeNum, 2);
  EXPECT_EQ(r.dwDeviceType[0], DWORD(D3DDEVTYPE_HAL));
  EXPECT_EQ(r.dwDeviceType[1], DWORD(D3DDEVTYPE_REF));
  ASSERT_EQ(r.bySizeNum, 2);
  EXPECT_EQ(r.Size[0].dwWidth, 256u);
  EXPECT_EQ(r.Size[0].dwHeight, 256u);
  EXPECT_EQ(r.Size[1].dwWidth, 640u);
  EXPECT_EQ(r.Size[1].dwHeight, 480u);
  ASSERT_EQ(r.byFormatNum, 1);
  EXPECT_EQ(r.dwFormat[0], DWORD(D3DFMT_X8R8G8B8));  // the desktop's
  ASSERT_EQ(r.byDepthFormatNum, 2);
  EXPECT_EQ(r.dwDepthFormat[0], DWORD(D3DFMT_D16));
  EXPECT_EQ(r.dwDepthFormat[1], 0u);
  EXPECT_EQ(r.byTextureFormatNum, 0);
  ASSERT_EQ(r.byMultiSampleNum, 2);
  EXPECT_EQ(r.dwMultiSample[0], 0u);
  EXPECT_EQ(r.dwMultiSample[1], 0u);
  EXPECT_EQ(r.dwWindowed, 1u);
  const BYTE zero[200] = {};
  EXPECT_EQ(std::memcmp(r.byReserved1, zero, sizeof(r.byReserved1)), 0);
  EXPECT_EQ(std::memcmp(r.byReserved2, zero, sizeof(r.byReserved2)), 0);
  EXPECT_EQ(boxes.Errors() + int(boxes.Messages().size()), 0);
}

TEST(DeviceDXCreateTest, AChooserThatCannotEnumerateOrAnswerStopsCreation) {
  CheckCounter boxes;
  struct Case {
    const char* what;
    bool nullHandle, noAnswer;
    int enumerated, cleaned;
  } cases[] = {{"null enumeration handle", true, false, 0, 0}, {"no configuration found", false, true, 1, 1}};
  for (const Case& c : cases) {
    FakeChooser::Reset();
    FakeChooser::nullHandle = c.nullHandle;
    FakeChooser::noAnswer = c.noAnswer;
    CDeviceSelectDll chooser;
    chooser.SetEntries(&FakeChooser::Create, &FakeChooser::EnumDevice, &FakeChooser::CleanUp);
    CDeviceDX device;
    EXPECT_EQ(device.CreateWithChooser(nullptr, chooser), 0) << c.what;
    EXPECT_EQ(FakeChooser::enumerated, c.enumerated) << c.what;
    EXPECT_EQ(FakeChooser::cleaned, c.cleaned) << c.what;
    EXPECT_EQ(device.GetDXDevice().GetDevice(), nullptr) << c.what;
  }
  // A chooser without one of the entries the device calls is never called.
  FakeChooser::Reset();
  CDeviceSelectDll partial;
  EXPECT_FALSE(partial.SetEntries(&FakeChooser::Create, nullptr, &FakeChooser::CleanUp));
  CDeviceDX device;
  EXPECT_EQ(device.CreateWithChooser(nullptr, partial), 0);
  EXPECT_EQ(FakeChooser::created, 0);
  EXPECT_EQ(boxes.Errors() + int(boxes.Messages().size()), 0);
}

TEST(DeviceDXCreateTest, WithoutTheChooserOrDirect3DTheProgramRunsOnOpenGLSilently) {
  CheckCounter boxes;
  TempFolder empty;
  struct Case {
    const char* what;
    std::string appDir;
    bool noD3D;
  } cases[] = {{"no Vidrel.so in the program's folder", empty.Path(), false}, {"VESK_NO_D3D=1", "", true}};
  for (const Case& c : cases) {
    SetAppDir(c.appDir.c_str());
    std::unique_ptr<ScopedEnv> env(c.noD3D ? new ScopedEnv("VESK_NO_D3D", "1") : nullptr);
    CDeviceDX device;
    EXPECT_EQ(device.Create(nullptr), 0) << c.what;
    CRenderDeviceServer server;
    ASSERT_EQ(server.Create(nullptr), 1) << c.what;
    EXPECT_EQ(server.GetDevice(DEVICE_DEVTYPE_DX), nullptr) << c.what;
    EXPECT_NE(dynamic_cast<CDeviceGL*>(server.GetDevice(DEVICE_DEVTYPE_GL)), nullptr) << c.what;
  }
  SetAppDir("");
  EXPECT_EQ(boxes.Errors(), 0);
  EXPECT_TRUE(boxes.Messages().empty());
}

TEST(DeviceDXCreateTest, TheChooserNextToTheProgramGivesAHalDeviceWithTheDefaultStates) {
  CheckCounter boxes;
  SetAppDir("");  // the test program's folder, where Vidrel.so is built
  CRenderDeviceServer server;
  ASSERT_EQ(server.Create(nullptr), 1);
  auto* pDevice = dynamic_cast<CDeviceDX*>(server.GetDevice(DEVICE_DEVTYPE_DX));
  ASSERT_NE(pDevice, nullptr);

  const D3DPRESENT_PARAMETERS& pp = pDevice->GetPresentParams().GetParams();
  EXPECT_EQ(pp.Windowed, 1);
  EXPECT_EQ(pp.BackBufferWidth, 256u);
  EXPECT_EQ(pp.BackBufferHeight, 256u);
  EXPECT_EQ(pp.BackBufferFormat, D3DFMT_X8R8G8B8);
  EXPECT_EQ(pp.EnableAutoDepthStencil, 1);
  EXPECT_EQ(pp.AutoDepthStencilFormat, D3DFMT_D16);
  EXPECT_EQ(pp.SwapEffect, D3DSWAPEFFECT_DISCARD);
  IDirect3DDevice8* d3d = pDevice->GetDXDevice().GetDevice();
  D3DDEVICE_CREATION_PARAMETERS creation;
  ASSERT_EQ(d3d->GetCreationParameters(&creation), D3D_OK);
  EXPECT_EQ(creation.DeviceType, D3DDEVTYPE_HAL);
  EXPECT_EQ(creation.BehaviorFlags, DWORD(D3DCREATE_HARDWARE_VERTEXPROCESSING));

  const struct {
    D3DRENDERSTATETYPE state;
    DWORD value;
  } defaults[] = {{D3DRS_ZWRITEENABLE, 1},           {D3DRS_LIGHTING, 1},    {D3DRS_CULLMODE, D3DCULL_CCW},
                  {D3DRS_FILLMODE, D3DFILL_SOLID},   {D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
                  {D3DRS_ALPHATESTENABLE, 1},        {D3DRS_ALPHAREF, 1},    {D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL},
                  {D3DRS_ZENABLE, 1}};
  for (const auto& d : defaults) {
    DWORD value = 0;
    ASSERT_EQ(d3d->GetRenderState(d.state, &value), D3D_OK);
    EXPECT_EQ(value, d.value) << "state " << d.state;
  }
  DWORD address = 0;
  d3d->GetTextureStageState(0, D3DTSS_ADDRESSU, &address);
  EXPECT_EQ(address, DWORD(D3DTADDRESS_WRAP));
  D3DLIGHT8 light;
  ASSERT_EQ(d3d->GetLight(0, &light), D3D_OK);
  EXPECT_EQ(light.Type, D3DLIGHT_DIRECTIONAL);
  EXPECT_FLOAT_EQ(light.Range, 1000.0f);
  BOOL enabled = FALSE;
  d3d->GetLightEnable(0, &enabled);
  EXPECT_TRUE(enabled);

  // The depth scene's own surface: 256 x 256, A8R8G8B8.
  ASSERT_NE(pDevice->GetZBuffSurface(), nullptr);
  CIntPoint size;
  pDevice->GetZBuffSurface()->GetDescription().GetSize(size);
  EXPECT_EQ(size.x, 256);
  EXPECT_EQ(pDevice->GetZBuffSurface()->GetDescription().GetFormat(), D3DFMT_A8R8G8B8);

  // Every render target gets both halves.
  CRenderTarget target;
  server.CreateRenderTarget(&target, nullptr, CIntPoint(510, 512));
  EXPECT_TRUE(target.IsUsable(DEVICE_DEVTYPE_DX));
  EXPECT_TRUE(target.IsUsable(DEVICE_DEVTYPE_GL));
  target.GetDXTarget()->GetBackBufferSurface().GetDescription().GetSize(size);
  EXPECT_EQ(size.x, 512);  // rounded up to a multiple of 4
  EXPECT_EQ(boxes.Errors() + int(boxes.Messages().size()), 0);
}

// ----------------------------------------------------------------- drawing

class DeviceDXDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllServers();
    SetAppDir("");
    ASSERT_EQ(device.Create(nullptr), 1);
    ASSERT_TRUE(device.CreateRenderTarget(&target, nullptr, CIntPoint(kSize, kSize)));
    target.SetUsable(DEVICE_DEVTYPE_DX, 1);
    view = CreateView(kSize, kSize);
    ASSERT_NE(view, nullptr);
    SetFrontCamera(camera);
  }
  void TearDown() override {
    ResetAllServers();
    if (view) DestroyWindow(view);
  }

  // One normal scene as the views run it, presented into the window.
  BOOL Frame(const std::function<void()>& draw) { return FrameOn(device, draw); }
  BOOL FrameOn(CDeviceDX& device, const std::function<void()>& draw) {
    device.SetRenderTarget(&target);
    device.m_byRendMode = RENDTYPE_NORMAL;
    if (!device.BeginScene_Normal()) return 0;
    device.SetTargetDevice(&device);
    device.StartDraw();
    device.ClearRenderTarget(kBackground);
    device.ClearZBuffer(1.0f);
    device.SetLight(&light);
    device.SetCameraState(&camera);
    draw();
    device.EndDraw();
    device.EndScene();
    // Into the window as the views copy their pictures.
    return target.Render(CWnd::FromHandle(view), DEVICE_DEVTYPE_DX, CIntRect(0, 0, kSize, kSize));
  }
  Rgb At(int x, int y) const {
    HDC dc = GetDC(view);
    const COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(view, dc);
    return Rgb{int(GetRValue(c)), int(GetGValue(c)), int(GetBValue(c))};
  }
  void AddSquare(float nz, DWORD color, CMEMaterial* material) {
    const std::vector<DT_DEVVERTEX0> corners = Square(nz, color);
    device.AddDrawVertex(DEVVERTYPE_0, DEVPT_FACE, corners.data(), material);
  }

  CDeviceDX device;
  CRenderTarget target;
  CCamera camera;
  CLight light;
  HWND view = nullptr;
};

TEST_F(DeviceDXDrawTest, TrianglesAreLitLinesAreNotAndAMaterialReplacesTheVertexColours) {
  CheckCounter boxes;
  CMEMaterial green;
  const float kGreen[4] = {0, 1, 0, 1};
  std::memcpy(green.m_mtMaterial.DEF, kGreen, sizeof kGreen);
  const DWORD kRed = 0xFFFF0000;
  // The light shines along the camera's viewing axis: faces whose normals
  // point away from the eye (-Z here) are lit fully, the others get only the
  // ambient light, which is black.
  struct Case {
    const char* what;
    std::function<void()> draw;
    Rgb expected;
  } cases[] = {
      {"lit triangles, vertex colour", [&] { AddSquare(-1, kRed, nullptr); }, {255, 0, 0}},
      {"lit triangles facing the light's way", [&] { AddSquare(1, kRed, nullptr); }, {0, 0, 0}},
      {"lit triangles with a material", [&] { AddSquare(-1, kRed, &green); }, {0, 255, 0}},
      {"the light turns with the camera",
       [&] {
         // From (5, 0, 0) looking down -X: the square in the plane x = 0,
         // its normal pointing away from the eye.
         CCamera side;
         side.SetProState(60.0f, 1.0f, 1.0f, 100.0f);
         const float matrix[16] = {0, 0, -1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 5, 0, 0, 1};
         side.SetCameraMatrix(DEVICE_DEVTYPE_DX, matrix);
         device.SetCameraState(&side);
         auto v = [&](float y, float z) { return DT_DEVVERTEX0{0, y, z, -1, 0, 0, kRed, 0}; };
         const DT_DEVVERTEX0 face[4] = {v(1, 1), v(1, -1), v(-1, -1), v(-1, 1)};
         device.AddDrawVertex(DEVVERTYPE_0, DEVPT_FACE, face, nullptr);
       },
       {255, 0, 0}},
      {"unlit type 2 triangles",
       [&] {
         const DT_DEVVERTEX2 v[4] = {{-1, 1, 0, kRed}, {1, 1, 0, kRed}, {1, -1, 0, kRed}, {-1, -1, 0, kRed}};
         device.AddDrawVertex(DEVVERTYPE_2, DEVPT_FACE, v, nullptr);
       },
       {255, 0, 0}},
      {"type 0 points and lines are unlit",
       [&] {
         for (float y = -0.1f; y <= 0.1f; y += 0.02f) {
           const DT_DEVVERTEX0 line[2] = {V0(-1, y, 1, kRed), V0(1, y, 1, kRed)};
           device.AddDrawVertex(DEVVERTYPE_0, DEVPT_LINE, line, nullptr);
         }
       },
       {255, 0, 0}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(Frame(c.draw)) << c.what;
    const Rgb centre = At(kSize / 2, kSize / 2);
    EXPECT_TRUE(Near(centre, c.expected.r, c.expected.g, c.expected.b))
        << c.what << ": " << centre.r << "," << centre.g << "," << centre.b;
    EXPECT_TRUE(Near(At(2, 2), 0, 0, 0)) << c.what;  // the cleared background
  }
  EXPECT_EQ(boxes.Errors(), 0);
}

TEST_F(DeviceDXDrawTest, EveryBatchPutsBackTheRenderStatesItChanged) {
  CheckCounter boxes;
  CMEMaterial material;
  IDirect3DDevice8* d3d = device.GetDXDevice().GetDevice();
  auto deviceStates = [&] {
    std::vector<DWORD> values;
    const CDXRenderStateTable& table = device.GetDXDevice().GetRenderStates();
    for (int i = 0; i < CDXRenderStateTable::kCount; ++i) {
      DWORD value = 0;
      d3d->GetRenderState(D3DRENDERSTATETYPE(table.GetAt(i).m_dwState), &value);
      values.push_back(value);
      // The cache never lies about the device.
      EXPECT_EQ(value, table.GetAt(i).m_dwValue) << "state " << table.GetAt(i).m_dwState;
    }
    return values;
  };
  const DWORD kBlue = 0xFF0000FF;
  const DT_DEVVERTEX2 line[2] = {{-1, 0, 0, kBlue}, {1, 0, 0, kBlue}};
  const DT_DEVVERTEX6 mark[4] = {{1, 1, kBlue}, {9, 1, kBlue}, {9, 9, kBlue}, {1, 9, kBlue}};
  const std::vector<DT_DEVVERTEX0> face = Square(-1, kBlue);
  const std::function<void()> batches[] = {
      [&] { device.AddDrawVertex(DEVVERTYPE_0, DEVPT_FACE, face.data(), &material); },
      [&] { device.AddDrawVertex(DEVVERTYPE_0, DEVPT_FACE, face.data(), nullptr); },
      [&] {
        static const DWORD kIndices[6] = {0, 1, 2, 2, 3, 0};
        g_VertexServer_Tri.QueueIndexed(DEV_INDEXED_BATCH{DEVVERTYPE_0, face.data(), 4, kIndices, 6, nullptr,
                                                          nullptr, 0, 1});
      },
      [&] { device.AddDrawVertex(DEVVERTYPE_2, DEVPT_LINE, line, nullptr); },
      [&] { device.AddDrawVertex(DEVVERTYPE_6, DEVPT_FACE2D, mark, nullptr); },
      [&] {
        device.m_byRendMode = RENDTYPE_ZBUFF;
        device.AddDrawVertex(DEVVERTYPE_0, DEVPT_FACE, face.data(), &material);
      },
  };
  device.SetRenderTarget(&target);
  ASSERT_TRUE(device.BeginScene_Normal());
  device.SetTargetDevice(&device);
  device.StartDraw();
  device.SetLight(&light);
  device.SetCameraState(&camera);
  for (size_t i = 0; i < std::size(batches); ++i) {
    device.m_byRendMode = RENDTYPE_NORMAL;
    const std::vector<DWORD> before = deviceStates();
    batches[i]();
    device.Draw();
    EXPECT_EQ(deviceStates(), before) << "batch " << i;
  }
  device.m_byRendMode = RENDTYPE_NORMAL;
  device.EndDraw();
  device.EndScene();
  EXPECT_EQ(boxes.Errors(), 0);
}

// A batch known to be of one colour (the edit view's faces and wire frame)
// meets the alpha test as any other: drawn where its alpha passes, left out
// where it fails, whatever the test's function and whatever makes the alpha.
TEST_F(DeviceDXDrawTest, ABatchOfOneColourMeetsTheAlphaTestAsAnyOther) {
  CheckCounter boxes;
  CMEMaterial clear;  // diffuse alpha 0: a lit face takes its alpha from here
  const float kClearGreen[4] = {0, 1, 0, 0};
  std::memcpy(clear.m_mtMaterial.DEF, kClearGreen, sizeof kClearGreen);
  struct Case {
    const char* what;
    BYTE alpha;
    D3DCMPFUNC function;
    CMEMaterial* material;
    BOOL drawn;
  } cases[] = {
      {"opaque", 0xFF, D3DCMP_GREATEREQUAL, nullptr, 1},
      {"alpha 0 fails the reference 1", 0x00, D3DCMP_GREATEREQUAL, nullptr, 0},
      {"alpha at the reference passes greater-or-equal", 0x01, D3DCMP_GREATEREQUAL, nullptr, 1},
      {"alpha at the reference fails greater", 0x01, D3DCMP_GREATER, nullptr, 0},
      {"one step above the reference passes greater", 0x02, D3DCMP_GREATER, nullptr, 1},
      {"opaque fails less", 0xFF, D3DCMP_LESS, nullptr, 0},
      {"the material's alpha, not the vertices'", 0xFF, D3DCMP_GREATEREQUAL, &clear, 0},
  };
  const DWORD kIndices[6] = {0, 1, 2, 2, 3, 0};
  for (const Case& c : cases) {
    std::vector<DT_DEVVERTEX0> corners = Square(-1, DWORD(c.alpha) << 24 | 0xFF0000);
    // Turned a little about Y: no byte of the normal beside the colour is 0.
    for (DT_DEVVERTEX0& v : corners) v.nx = 0.6f, v.nz = -0.8f;
    ASSERT_TRUE(Frame([&] {
      device.GetDXDevice().SetRenderState(D3DRS_ALPHAFUNC, c.function, 0);
      g_VertexServer_Tri.QueueIndexed(DEV_INDEXED_BATCH{DEVVERTYPE_0, corners.data(), 4, kIndices, 6, c.material,
                                                        nullptr, 0, 1});
      device.Draw();
      device.GetDXDevice().SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL, 0);
    })) << c.what;
    const Rgb centre = At(kSize / 2, kSize / 2);
    EXPECT_EQ(centre.r + centre.g > 0, bool(c.drawn)) << c.what << ": " << centre.r << "," << centre.g;
  }
  // Of a batch of many colours the first record's alpha tells nothing: here
  // it is opaque and unused, and every corner drawn is clear.
  std::vector<DT_DEVVERTEX0> records = Square(-1, 0x00FF0000);
  records.insert(records.begin(), V0(0, 0, -1, 0xFFFF0000));
  const DWORD kPastTheFirst[6] = {1, 2, 3, 3, 4, 1};
  ASSERT_TRUE(Frame([&] {
    g_VertexServer_Tri.QueueIndexed(
        DEV_INDEXED_BATCH{DEVVERTYPE_0, records.data(), 5, kPastTheFirst, 6, nullptr, nullptr, 0, 0});
    device.Draw();
  }));
  EXPECT_TRUE(Near(At(kSize / 2, kSize / 2), 0, 0, 0));
  EXPECT_EQ(boxes.Errors(), 0);
}

TEST_F(DeviceDXDrawTest, ScreenMarksLandOnRenderTargetPixels) {
  const DWORD kGreen = 0xFF00FF00;
  const DT_DEVVERTEX6 mark[4] = {{10, 20, kGreen}, {20, 20, kGreen}, {20, 30, kGreen}, {10, 30, kGreen}};
  ASSERT_TRUE(Frame([&] { device.AddDrawVertex(DEVVERTYPE_6, DEVPT_FACE2D, mark, nullptr); }));
  EXPECT_TRUE(Near(At(10, 20), 0, 255, 0));
  EXPECT_TRUE(Near(At(19, 29), 0, 255, 0));
  EXPECT_TRUE(Near(At(20, 25), 0, 0, 0));
  EXPECT_TRUE(Near(At(15, 30), 0, 0, 0));
  EXPECT_TRUE(Near(At(9, 25), 0, 0, 0));
}

TEST_F(DeviceDXDrawTest, TheDepthSceneDrawsVertexColoursUnlitUntexturedIntoItsOwnSurface) {
  CheckCounter boxes;
  // The depth scene borrows the view's depth buffer, which must be at least
  // as large as its 256 x 256 surface, as the views' 512 x 512 ones are.
  device.SetRenderTarget(&target);  // 64 x 64: its depth buffer is too small
  device.m_byRendMode = RENDTYPE_ZBUFF;
  EXPECT_FALSE(device.BeginScene_ZBuff());
  device.EndScene();
  CRenderTarget big;
  ASSERT_TRUE(device.CreateRenderTarget(&big, nullptr, CIntPoint(512, 512)));
  big.SetUsable(DEVICE_DEVTYPE_DX, 1);
  CMEMaterial material;
  const float kGreen[4] = {0, 1, 0, 1};
  std::memcpy(material.m_mtMaterial.DEF, kGreen, sizeof kGreen);

  device.SetRenderTarget(&big);
  device.m_byRendMode = RENDTYPE_ZBUFF;
  ASSERT_TRUE(device.BeginScene_ZBuff());
  device.SetTargetDevice(&device);
  device.StartDraw();
  device.ClearRenderTarget(0);
  device.ClearZBuffer(1.0f);
  device.SetCameraState(&camera);
  AddSquare(1, 0xFF102080, &material);  // would be black when lit, green with the material
  device.EndDraw();
  device.EndScene();
  CZBuffer zbuffer;
  device.ZBuff_GetZBuffer(&zbuffer);
  ASSERT_EQ(zbuffer.GetZBuffSize().x, 256);
  ASSERT_EQ(zbuffer.GetZBuffSize().y, 256);
  EXPECT_EQ(zbuffer.GetDepthVal(CIntPoint(128, 128)), 0x80);
  EXPECT_EQ(zbuffer.GetDepthVal(CIntPoint(4, 4)), 255);  // nothing drawn: the farthest

  // The view's own target is back for its next normal scene.
  const DWORD kRed = 0xFFFF0000;
  ASSERT_TRUE(Frame([&] { AddSquare(-1, kRed, nullptr); }));
  EXPECT_TRUE(Near(At(kSize / 2, kSize / 2), 255, 0, 0));
  EXPECT_EQ(boxes.Errors(), 0);
}

// ---------------------------------------------------------------- textures

TEST_F(DeviceDXDrawTest, PicturesAreStretchedIntoTheSmallestSquareThatHoldsThem) {
  CheckCounter boxes;
  TempFolder folder;
  const struct {
    int width, height, edge;
  } cases[] = {{100, 60, 128}, {300, 200, 256}, {3, 3, 4}, {4, 4, 4}, {129, 2, 256}};
  for (const auto& c : cases) {
    const std::string name = "pic" + std::to_string(c.width) + "x" + std::to_string(c.height) + ".bmp";
    folder.WriteBmp(name, c.width, c.height);
    CPixelImage picture;
    ASSERT_EQ(device.LoadPicture(&picture, folder.File(name).c_str(), folder.Path().c_str()), 1) << name;
    EXPECT_EQ(picture.GetSize().x, c.edge) << name;
    EXPECT_EQ(picture.GetSize().y, c.edge) << name;
    EXPECT_EQ(picture.Format().GetBitCount(), 32) << name;
    // Left red, right blue, stretched over the whole square (B, G, R, A).
    const BYTE* left = picture.Format().GetPixel(0, c.edge / 2);
    const BYTE* right = picture.Format().GetPixel(c.edge - 1, c.edge / 2);
    EXPECT_EQ(left[2], 255) << name;
    EXPECT_EQ(left[0], 0) << name;
    EXPECT_EQ(right[0], 255) << name;
    EXPECT_EQ(right[2], 0) << name;
  }
  EXPECT_TRUE(boxes.Messages().empty());

  // Only the file name is looked for in the folder when the path is gone.
  CPixelImage picture;
  EXPECT_EQ(device.LoadPicture(&picture, "C:\\old\\pic3x3.bmp", folder.Path().c_str()), 1);
  std::ofstream(folder.File("notes.png")) << "not a picture";
  EXPECT_EQ(device.LoadPicture(&picture, folder.File("notes.png").c_str(), folder.Path().c_str()), 0);
  EXPECT_TRUE(boxes.Messages().empty());  // unreadable: no message of the device's own
  EXPECT_EQ(device.LoadPicture(&picture, "missing.bmp", folder.Path().c_str()), 0);
  ASSERT_EQ(boxes.Messages().size(), 1u);
  EXPECT_EQ(boxes.Messages()[0], "テクスチャピクチャーが見つかりません");
}

TEST_F(DeviceDXDrawTest, ATexturedMaterialDrawsItsPicture) {
  CheckCounter boxes;
  TempFolder folder;
  folder.WriteBmp("skin.bmp", 8, 8);
  CMEMaterial material;
  material.m_mtMaterial.m_byTexture = 1;
  const float kWhite[4] = {1, 1, 1, 1};
  std::memcpy(material.m_mtMaterial.DEF, kWhite, sizeof kWhite);
  auto* picture = new CPixelImage;
  material.SetTextureImage(picture);
  ASSERT_EQ(device.LoadPicture(picture, folder.File("skin.bmp").c_str(), folder.Path().c_str()), 1);
  EXPECT_EQ(device.CreateMaterial(&material), 1);
  auto* texture = static_cast<CDXTexture*>(material.GetDXTexture());
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->GetSize().x, 8);

  // u runs left to right across the face: red on the left, blue on the right.
  auto corner = [](float x, float y, float u, float v) {
    return DT_DEVVERTEX1{x, y, 0, 0, 0, -1, 0xFF000000, 0, u, v};
  };
  const DT_DEVVERTEX1 face[4] = {corner(-1, 1, 0, 0), corner(1, 1, 1, 0), corner(1, -1, 1, 1),
                                 corner(-1, -1, 0, 1)};
  ASSERT_TRUE(Frame([&] { device.AddDrawVertex(DEVVERTYPE_1, DEVPT_FACE, face, &material); }));
  EXPECT_TRUE(Near(At(kSize / 2 - 6, kSize / 2), 255, 0, 0, 8));
  EXPECT_TRUE(Near(At(kSize / 2 + 6, kSize / 2), 0, 0, 255, 8));

  // A render worker's device, made like this one, draws into the target it
  // makes its own (the half belongs to one device) with a texture of its own
  // from the material's picture: the same picture.
  CDeviceDX like;
  ASSERT_TRUE(like.CreateLike(device));
  ASSERT_TRUE(FrameOn(like, [&] { like.AddDrawVertex(DEVVERTYPE_1, DEVPT_FACE, face, &material); }));
  EXPECT_EQ(target.GetDXOwner(), &like);
  EXPECT_TRUE(Near(At(kSize / 2 - 6, kSize / 2), 255, 0, 0, 8));
  EXPECT_TRUE(Near(At(kSize / 2 + 6, kSize / 2), 0, 0, 255, 8));
  // And the first device takes the target back.
  ASSERT_TRUE(Frame([&] { device.AddDrawVertex(DEVVERTYPE_1, DEVPT_FACE, face, &material); }));
  EXPECT_EQ(target.GetDXOwner(), &device);
  EXPECT_TRUE(Near(At(kSize / 2 + 6, kSize / 2), 0, 0, 255, 8));
  // The worker's device keeps its texture from scene to scene and makes it
  // again when the picture changes in place, also ahead of the scene.
  const CIntPoint size = picture->GetSize();
  const int bytes = picture->Format().GetBitCount() / 8;
  ASSERT_GE(bytes, 3);
  auto fill = [&](DWORD bgra) {
    for (int y = 0; y < size.y; ++y)
      for (int x = 0; x < size.x; ++x) std::memcpy(picture->Format().GetPixel(x, y), &bgra, size_t(bytes));
  };
  fill(0xFF00FF00);
  ASSERT_TRUE(FrameOn(like, [&] { like.AddDrawVertex(DEVVERTYPE_1, DEVPT_FACE, face, &material); }));
  EXPECT_TRUE(Near(At(kSize / 2 - 6, kSize / 2), 0, 255, 0, 8));
  CMEMaterial* materials[] = {&material};
  fill(0xFFFFFFFF);
  like.PrepareTextures(materials, 1, &target);
  ASSERT_TRUE(FrameOn(like, [&] { like.AddDrawVertex(DEVVERTYPE_1, DEVPT_FACE, face, &material); }));
  EXPECT_TRUE(Near(At(kSize / 2 + 6, kSize / 2), 255, 255, 255, 8));
  EXPECT_EQ(boxes.Errors(), 0);
}
