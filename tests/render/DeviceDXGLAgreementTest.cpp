// The Direct3D 8 and the OpenGL device draw the same scene in the same
// place: on probe rows and columns their edges lie within a pixel of each
// other, and both cull the same faces.
#include <gtest/gtest.h>

#include <functional>

#include "DXSurface.h"
#include "DeviceDX.h"
#include "DeviceGL.h"
#include "DibSurface.h"
#include "ProgramFolder.h"
#include "RenderTarget.h"
#include "RenderTestSupport.h"
#include "windows.h"

namespace {

constexpr int kSize = 64;

HWND CreateView() {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "DeviceAgreementView";
  RegisterClassA(&wc);
  HWND view = CreateWindowExA(0, "DeviceAgreementView", "", WS_POPUP | WS_VISIBLE, 0, 0, kSize, kSize, nullptr,
                              nullptr, nullptr, nullptr);
  UpdateWindow(view);
  return view;
}

// Covered pixels of one device's picture, y from the top.
using Coverage = std::function<bool(int x, int y)>;

// 1 when a pixel within one step (diagonals included) is covered.
bool NearCovered(const Coverage& covered, int x, int y) {
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      const int px = x + dx, py = y + dy;
      if (px >= 0 && py >= 0 && px < kSize && py < kSize && covered(px, py)) return true;
    }
  }
  return false;
}

class DeviceAgreementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllServers();
    SetAppDir("");
    ASSERT_EQ(dx.Create(nullptr), 1);
    ASSERT_TRUE(dx.CreateRenderTarget(&target, nullptr, CIntPoint(kSize, kSize)));
    ASSERT_TRUE(gl.CreateRenderTarget(&target, nullptr, CIntPoint(kSize, kSize)));
    target.SetUsable(DEVICE_DEVTYPE_DX, 1);
    target.SetUsable(DEVICE_DEVTYPE_GL, 1);
    view = CreateView();
    ASSERT_NE(view, nullptr);
    camera.SetProState(60.0f, 1.0f, 1.0f, 100.0f);
    // A little turned, so that the view is no special case: eye at
    // (0.5, 0.3, 5), looking down -Z, Y up.
    const float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0.5f, 0.3f, 5, 1};
    camera.SetCameraMatrix(DEVICE_DEVTYPE_DX, matrix);
    camera.SetCameraMatrix(DEVICE_DEVTYPE_GL, matrix);
  }
  void TearDown() override {
    ResetAllServers();
    if (view) DestroyWindow(view);
  }

  void Frame(CDeviceBase& device, const std::function<void(CDeviceBase&)>& draw) {
    device.SetRenderTarget(&target);
    device.m_byRendMode = RENDTYPE_NORMAL;
    ASSERT_TRUE(device.BeginScene_Normal());
    device.SetTargetDevice(&device);
    device.StartDraw();
    device.ClearRenderTarget(0xFF000000);
    device.ClearZBuffer(1.0f);
    device.SetLight(&light);
    device.SetCameraState(&camera);
    draw(device);
    device.EndDraw();
    device.EndScene();
  }

  CDeviceDX dx;
  CDeviceGL gl;
  CRenderTarget target;
  CCamera camera;
  CLight light;
  HWND view = nullptr;
};

// Lit and unlit faces, one turned away (culled by both), one tilted in
// depth, and a screen-space mark.
void DrawScene(CDeviceBase& device) {
  const DWORD kWhite = 0xFFFFFFFF;
  auto lit = [](float x, float y, float z) { return DT_DEVVERTEX0{x, y, z, 0, 0, -1, 0xFFFFFFFF, 0}; };
  const DT_DEVVERTEX0 clockwise[3] = {lit(-2, -1.5f, 0), lit(0.3f, 2, 0), lit(1.7f, -0.8f, 0)};
  device.AddDrawVertex(DEVVERTYPE_0, DEVPT_TRI, clockwise, nullptr);
  const DT_DEVVERTEX2 turnedAway[3] = {{-1.8f, 1.8f, 0, kWhite}, {-1, 1, 0, kWhite}, {-0.5f, 2, 0, kWhite}};
  device.AddDrawVertex(DEVVERTYPE_2, DEVPT_TRI, turnedAway, nullptr);
  const DT_DEVVERTEX2 tilted[3] = {{0.8f, 1.8f, 1.5f, kWhite}, {2.2f, 1.2f, -1, kWhite}, {1.0f, 0.6f, 0, kWhite}};
  device.AddDrawVertex(DEVVERTYPE_2, DEVPT_TRI, tilted, nullptr);
  const DT_DEVVERTEX6 mark[4] = {{40, 44, kWhite}, {53, 44, kWhite}, {53, 51, kWhite}, {40, 51, kWhite}};
  device.AddDrawVertex(DEVVERTYPE_6, DEVPT_FACE2D, mark, nullptr);
}

TEST_F(DeviceAgreementTest, TheSameSceneHasItsEdgesWithinAPixelOnBothDevices) {
  CheckCounter boxes;
  Frame(dx, DrawScene);
  ASSERT_TRUE(target.GetDXTarget()->Present(nullptr, nullptr, view, nullptr));
  Frame(gl, DrawScene);

  HDC dc = GetDC(view);
  const Coverage dxCovered = [dc](int x, int y) {
    const COLORREF c = GetPixel(dc, x, y);
    return GetRValue(c) > 40 || GetGValue(c) > 40 || GetBValue(c) > 40;
  };
  CDIBTargetSurface* dib = target.GetGLTarget();
  const Coverage glCovered = [dib](int x, int y) {
    const BYTE* p = dib->GetRow(kSize - 1 - y) + x * 3;  // OpenGL's bottom row comes first
    return p[0] > 40 || p[1] > 40 || p[2] > 40;
  };

  // Direct3D puts pixel centres on whole coordinates, OpenGL between them,
  // so the same edge may fall a pixel apart; never more.
  int probes = 0, mismatches = 0;
  for (bool row : {true, false}) {
    for (int line = 2; line < kSize; line += 3) {
      for (int i = 0; i < kSize; ++i) {
        const int x = row ? i : line, y = row ? line : i;
        const bool a = dxCovered(x, y), b = glCovered(x, y);
        probes += a ? 1 : 0;
        if (a == b) continue;
        ++mismatches;
        const Coverage& other = a ? glCovered : dxCovered;
        EXPECT_TRUE(NearCovered(other, x, y)) << (a ? "Direct3D" : "OpenGL") << " alone at " << x << "," << y;
      }
    }
  }
  EXPECT_GT(probes, 400);
  EXPECT_LT(mismatches * 5, probes);  // the pictures differ at edges only
  // The face turned away is culled by both; the mark lies where both put it.
  EXPECT_FALSE(dxCovered(8, 6));
  EXPECT_FALSE(glCovered(8, 6));
  EXPECT_TRUE(dxCovered(46, 47));
  EXPECT_TRUE(glCovered(46, 47));
  ReleaseDC(view, dc);
  EXPECT_EQ(boxes.Errors(), 0);
}

}  // namespace
