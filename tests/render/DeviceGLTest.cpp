// The OpenGL wrapper and device, judged by the pixels they leave in the
// render target's bitmap (probe pixels only).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "DeviceGL.h"
#include "afxwin.h"
#include "DibSurface.h"
#include "Mesh.h"
#include "PixelImage.h"
#include "RenderDeviceServer.h"
#include "RenderTarget.h"
#include "RenderTestSupport.h"

namespace {

constexpr int kSize = 64;
constexpr DWORD kBackground = 0xFF000000;

struct Rgb {
  int r, g, b;
};

// Camera at (0, 0, 5) looking down -Z with Y up: world X goes right, Y up.
void SetFrontCamera(CCamera& camera, float zn = 1.0f) {
  camera.SetProState(60.0f, 1.0f, zn, 100.0f);
  const float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 5, 1};
  camera.SetCameraMatrix(DEVICE_DEVTYPE_GL, matrix);
  camera.SetCameraMatrix(DEVICE_DEVTYPE_DX, matrix);
}

class DeviceGLTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllServers();
    ASSERT_TRUE(device.CreateRenderTarget(&target, nullptr, CIntPoint(kSize, kSize)));
    SetFrontCamera(camera);
  }
  void TearDown() override { ResetAllServers(); }

  // One normal scene, as the views run it.
  BOOL Frame(const std::function<void()>& draw, DWORD background = kBackground) {
    device.SetRenderTarget(&target);
    device.m_byRendMode = RENDTYPE_NORMAL;
    if (!device.BeginScene_Normal()) return 0;
    device.SetTargetDevice(&device);
    device.StartDraw();
    device.ClearRenderTarget(background);
    device.ClearZBuffer(1.0f);
    device.ClearStencil(0);
    device.SetLight(&light);
    device.SetCameraState(&camera);
    draw();
    device.EndDraw();
    device.EndScene();
    return 1;
  }

  // One depth-pass scene, as the views run it.
  BOOL DepthFrame(const std::function<void()>& draw, float depth = 1.0f) {
    device.SetRenderTarget(&target);
    device.m_byRendMode = RENDTYPE_ZBUFF;
    if (!device.BeginScene_ZBuff()) return 0;
    device.SetTargetDevice(&device);
    device.StartDraw();
    device.ClearRenderTarget(0xFF000000);
    device.ClearZBuffer(depth);
    device.SetCameraState(&camera);
    draw();
    device.EndDraw();
    device.EndScene();
    return 1;
  }

  // The pixel at (x, y) of the image as seen, y from the top. OpenGL's
  // bottom row is the bitmap's first row.
  Rgb At(int x, int y) const {
    CDIBTargetSurface* dib = target.GetGLTarget();
    const BYTE* p = dib->GetRow(kSize - 1 - y) + x * 3;
    return Rgb{p[2], p[1], p[0]};
  }

  CDeviceGL device;
  CRenderTarget target;
  CCamera camera;
  CLight light;
};

MATCHER_P4(IsRgbWithin, r, g, b, tolerance, "") {
  return std::abs(arg.r - r) <= tolerance && std::abs(arg.g - g) <= tolerance && std::abs(arg.b - b) <= tolerance;
}
MATCHER_P3(IsRgb, r, g, b, "") { return std::abs(arg.r - r) <= 1 && std::abs(arg.g - g) <= 1 && std::abs(arg.b - b) <= 1; }

// A triangle seen clockwise from the front camera, covering the middle.
void AddFrontTriangle(CDeviceGL& device, BYTE verType, DWORD color, const CVector3& normal, CMEMaterial* material,
                      float z = 0.0f, float half = 1.0f) {
  const float xs[3] = {-half, -half, half}, ys[3] = {-half, half, half};
  if (verType == DEVVERTYPE_2) {
    DT_DEVVERTEX2 v[3];
    for (int i = 0; i < 3; ++i) v[i] = DT_DEVVERTEX2{xs[i], ys[i], z, color};
    device.AddDrawVertex(verType, DEVPT_TRI, v, material);
  } else {
    DT_DEVVERTEX0 v[3];
    for (int i = 0; i < 3; ++i) v[i] = DT_DEVVERTEX0{xs[i], ys[i], z, normal.x, normal.y, normal.z, color, 0};
    device.AddDrawVertex(verType, DEVPT_TRI, v, material);
  }
}

// A white material textured with a 2 x 2 picture: red, green on top, blue,
// yellow below.
BOOL MakeQuadrantTexture(CMEMaterial& material) {
  material.m_mtMaterial = ME_MATERIAL{};
  material.m_mtMaterial.m_byTexture = 1;
  auto* picture = new CPixelImage;
  CPixelFormat8888 format;
  format.SetSize(2, 2);
  if (!picture->Create(format, format)) {
    delete picture;
    return 0;
  }
  // B, G, R, A per pixel; rows from the top of the picture.
  const DWORD texels[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};
  for (int i = 0; i < 4; ++i) std::memcpy(picture->Format().GetPixel(i % 2, i / 2), &texels[i], 4);
  material.SetTextureImage(picture);
  const float white[4] = {1, 1, 1, 1};
  std::memcpy(material.m_mtMaterial.DEF, white, sizeof white);
  std::memcpy(material.m_mtMaterial.AMB, white, sizeof white);
  return 1;
}

// A textured quad from -e to e at z 0, (u, v) from (0, 0) at the top left.
void AddTexturedQuad(CDeviceGL& device, CMEMaterial& material, float e) {
  const DT_DEVVERTEX1 quad[4] = {{-e, e, 0, 0, 0, -1, 0xFFFFFFFF, 0, 0, 0},
                                 {e, e, 0, 0, 0, -1, 0xFFFFFFFF, 0, 1, 0},
                                 {e, -e, 0, 0, 0, -1, 0xFFFFFFFF, 0, 1, 1},
                                 {-e, -e, 0, 0, 0, -1, 0xFFFFFFFF, 0, 0, 1}};
  device.AddDrawVertex(DEVVERTYPE_1, DEVPT_FACE, quad, &material);
}

TEST_F(DeviceGLTest, ScreenMarksUsePixelCentresWithYDownAndLandUpsideDownInTheBitmap) {
  ASSERT_TRUE(Frame([&] {
    const DT_DEVVERTEX6 square[4] = {
        {9.6f, 2.6f, 0xFF00FF00}, {19.6f, 2.6f, 0xFF00FF00}, {19.6f, 12.6f, 0xFF00FF00}, {9.6f, 12.6f, 0xFF00FF00}};
    device.AddDrawVertex(DEVVERTYPE_6, DEVPT_FACE2D, square, nullptr);
  }));
  EXPECT_THAT(At(10, 3), IsRgb(0, 255, 0));
  EXPECT_THAT(At(19, 12), IsRgb(0, 255, 0));
  EXPECT_THAT(At(9, 3), IsRgb(0, 0, 0));
  EXPECT_THAT(At(10, 2), IsRgb(0, 0, 0));
  EXPECT_THAT(At(20, 12), IsRgb(0, 0, 0));
  EXPECT_THAT(At(19, 13), IsRgb(0, 0, 0));
  // The top rows of the picture are the last rows of the bitmap's memory.
  const BYTE* lastRow = target.GetGLTarget()->GetRow(kSize - 1 - 3);
  EXPECT_EQ(lastRow[10 * 3 + 1], 255);
}

TEST_F(DeviceGLTest, RenderCopiesTheBitmapUprightIntoTheWindow) {
  ASSERT_TRUE(Frame([&] {
    const DT_DEVVERTEX6 square[4] = {
        {-0.4f, -0.4f, 0xFFFF0000}, {7.6f, -0.4f, 0xFFFF0000}, {7.6f, 7.6f, 0xFFFF0000}, {-0.4f, 7.6f, 0xFFFF0000}};
    device.AddDrawVertex(DEVVERTYPE_6, DEVPT_FACE2D, square, nullptr);
  }));
  CWnd window;
  ASSERT_TRUE(window.CreateEx(0, NULL, "view", WS_POPUP | WS_VISIBLE, CRect(0, 0, kSize, kSize), NULL, 0));
  target.SetUsable(DEVICE_DEVTYPE_GL, 1);
  EXPECT_EQ(target.Render(&window, DEVICE_DEVTYPE_GL, CIntRect(0, 0, kSize, kSize)), 1);
  HDC dc = GetDC(window.m_hWnd);
  EXPECT_EQ(GetPixel(dc, 2, 2), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc, 2, kSize - 3), RGB(0, 0, 0));
  // A half that was never made is not presented.
  CRenderTarget unused;
  EXPECT_EQ(unused.Render(&window, DEVICE_DEVTYPE_GL, CIntRect(0, 0, kSize, kSize)), 1);
  EXPECT_EQ(GetPixel(dc, 2, 2), RGB(255, 0, 0));
  ReleaseDC(window.m_hWnd, dc);
  window.DestroyWindow();
}

TEST_F(DeviceGLTest, LitFacesFollowTheLightAndUnlitOnesKeepTheirColour) {
  // Light follows the camera's viewing axis; a face lit from there has its
  // normal along it. Colour x (light-model ambient 0.2 + diffuse d).
  const DWORD color = 0xFFC86432;  // 200, 100, 50
  struct Case {
    BYTE verType;
    float diffuse;
    CVector3 normal;
    Rgb expect;
  } cases[] = {
      {DEVVERTYPE_0, 1.0f, {0, 0, -1}, {240, 120, 60}},
      {DEVVERTYPE_0, 0.5f, {0, 0, -1}, {140, 70, 35}},
      {DEVVERTYPE_0, 1.0f, {0, 0, 1}, {40, 20, 10}},
      {DEVVERTYPE_2, 0.5f, {0, 0, 0}, {200, 100, 50}},
  };
  for (const Case& c : cases) {
    light.SetDiffuseVal(c.diffuse);
    ASSERT_TRUE(Frame([&] { AddFrontTriangle(device, c.verType, color, c.normal, nullptr); }));
    EXPECT_THAT(At(kSize / 2 - 8, kSize / 2 - 8), IsRgb(c.expect.r, c.expect.g, c.expect.b))
        << "type " << int(c.verType) << " diffuse " << c.diffuse;
    // The lower right half of the square is not covered.
    EXPECT_THAT(At(kSize / 2 + 8, kSize / 2 + 8), IsRgb(0, 0, 0));
  }
}

TEST_F(DeviceGLTest, TheNearPlaneIsAlwaysOneHundredth) {
  SetFrontCamera(camera, 1.0f);
  // Half a unit in front of the eye, well inside the camera's own near
  // distance of 1.
  ASSERT_TRUE(Frame([&] { AddFrontTriangle(device, DEVVERTYPE_2, 0xFF0000FF, {}, nullptr, 4.5f, 0.1f); }));
  EXPECT_THAT(At(kSize / 2 - 10, kSize / 2 - 10), IsRgb(0, 0, 255));
}

TEST_F(DeviceGLTest, VertexArraysGiveTheSamePixelsAsOneCallPerVertex) {
  CMEMaterial material;
  material.m_mtMaterial = ME_MATERIAL{};
  const float spe[4] = {0.5f, 0.5f, 0.5f, 1}, emi[4] = {0.1f, 0, 0, 1}, amb[4] = {0.3f, 0.3f, 0.3f, 1},
              def[4] = {0.2f, 0.6f, 0.9f, 1};
  std::memcpy(material.m_mtMaterial.SPE, spe, sizeof spe);
  std::memcpy(material.m_mtMaterial.EMI, emi, sizeof emi);
  std::memcpy(material.m_mtMaterial.AMB, amb, sizeof amb);
  std::memcpy(material.m_mtMaterial.DEF, def, sizeof def);
  auto scene = [&] {
    // Faces of varying and of one colour, with and without a material,
    // lines and 2D marks.
    for (int i = 0; i < 12; ++i) {
      const float a = i * 0.5f;
      const DWORD color = 0xFF000000u | DWORD(20 * i) << 16 | DWORD(255 - 20 * i) << 8 | 0x40;
      const DT_DEVVERTEX0 face[4] = {{-1.5f + a * 0.2f, -1, -a * 0.1f, 0, 0.3f, -1, color, 0},
                                     {-1.5f + a * 0.2f, 1, -a * 0.1f, 0, 0, -1, color ^ 0x00303030u, 0},
                                     {0.5f + a * 0.2f, 1, 0, 0.2f, 0, -1, color, 0},
                                     {0.5f + a * 0.2f, -1, 0, 0, 0, -1, color, 0}};
      device.AddDrawVertex(DEVVERTYPE_0, DEVPT_FACE, face, i % 4 == 3 ? &material : nullptr);
      device.AddDrawVertex(DEVVERTYPE_0, DEVPT_FACELINE, face, nullptr);
    }
    // A batch whose first and last vertices share a colour and whose middle
    // face has another: one colour read from the ends would paint it wrong.
    for (int k = 0; k < 3; ++k) {
      const DWORD color = k == 1 ? 0xFF20C040u : 0xFFC02040u;
      const float y = -2.0f + 0.3f * float(k);
      const DT_DEVVERTEX0 strip[4] = {{-1.5f, y, 1, 0, 0, -1, color, 0},
                                      {-1.5f, y + 0.25f, 1, 0, 0, -1, color, 0},
                                      {1.5f, y + 0.25f, 1, 0, 0, -1, color, 0},
                                      {1.5f, y, 1, 0, 0, -1, color, 0}};
      device.AddDrawVertex(DEVVERTYPE_0, DEVPT_FACE, strip, nullptr);
    }
    const DT_DEVVERTEX6 mark[4] = {{3, 3, 0xFF0000FF}, {9, 3, 0xFF0000FF}, {9, 9, 0xFF0000FF}, {3, 9, 0xFF0000FF}};
    device.AddDrawVertex(DEVVERTYPE_6, DEVPT_FACE2D, mark, nullptr);
  };
  std::vector<BYTE> byArrays, byVertex;
  auto grab = [&](std::vector<BYTE>& out) {
    const BYTE* first = target.GetGLTarget()->GetRow(0);
    out.assign(first, first + kSize * kSize * 3);
  };
  // The recorded material carries over from scene to scene: a first scene
  // makes both start from the same record.
  ASSERT_TRUE(Frame(scene));
  device.SetUseVertexArrays(1);
  ASSERT_TRUE(Frame(scene));
  grab(byArrays);
  device.SetUseVertexArrays(0);
  ASSERT_TRUE(Frame(scene));
  grab(byVertex);
  EXPECT_TRUE(byArrays == byVertex);
  EXPECT_NE(std::count(byArrays.begin(), byArrays.end(), 0), long(byArrays.size()));
}

TEST_F(DeviceGLTest, ATexturedQuadShowsItsPicture) {
  CMEMaterial material;
  ASSERT_TRUE(MakeQuadrantTexture(material));
  // A quad filling the view (the camera sees +-2.887 at z 0).
  ASSERT_TRUE(Frame([&] { AddTexturedQuad(device, material, 2.887f); }));
  // Texel centres, give or take the linear magnification.
  EXPECT_THAT(At(kSize / 4, kSize / 4), IsRgbWithin(255, 0, 0, 12));
  EXPECT_THAT(At(3 * kSize / 4, kSize / 4), IsRgbWithin(0, 255, 0, 12));
  EXPECT_THAT(At(kSize / 4, 3 * kSize / 4), IsRgbWithin(0, 0, 255, 12));
  EXPECT_THAT(At(3 * kSize / 4, 3 * kSize / 4), IsRgbWithin(255, 255, 0, 12));
}

// The device keeps a material's texture from scene to scene and makes it
// again when the picture changes, also in place; one made ahead of the
// scene (as the views do before they draw together) is the one drawn.
TEST_F(DeviceGLTest, AKeptTextureShowsItsPictureAsItIsAtEachScene) {
  CMEMaterial material;
  ASSERT_TRUE(MakeQuadrantTexture(material));
  auto* picture = static_cast<CPixelImage*>(material.GetTextureImage());
  auto setTopLeft = [&](DWORD bgra) { std::memcpy(picture->Format().GetPixel(0, 0), &bgra, 4); };
  auto topLeft = [&] { return At(kSize / 4, kSize / 4); };
  auto frame = [&] { return Frame([&] { AddTexturedQuad(device, material, 2.887f); }); };
  ASSERT_TRUE(frame());
  EXPECT_THAT(topLeft(), IsRgbWithin(255, 0, 0, 12));
  ASSERT_TRUE(frame());
  EXPECT_THAT(topLeft(), IsRgbWithin(255, 0, 0, 12));
  setTopLeft(0xFFFFFFFF);
  ASSERT_TRUE(frame());
  EXPECT_THAT(topLeft(), IsRgbWithin(255, 255, 255, 12));
  // A change in a lower row of the picture counts as much.
  const DWORD white = 0xFFFFFFFF;
  std::memcpy(picture->Format().GetPixel(0, 1), &white, 4);
  ASSERT_TRUE(frame());
  EXPECT_THAT(At(kSize / 4, 3 * kSize / 4), IsRgbWithin(255, 255, 255, 12));
  CMEMaterial* materials[] = {&material};
  setTopLeft(0xFF00FFFF);
  device.PrepareTextures(materials, 1, &target);
  ASSERT_TRUE(frame());
  EXPECT_THAT(topLeft(), IsRgbWithin(0, 255, 255, 12));
  EXPECT_THAT(At(3 * kSize / 4, kSize / 4), IsRgbWithin(0, 255, 0, 12));
}

TEST_F(DeviceGLTest, TheDepthSceneIs256SquareAndReadsBackAsTheRaster) {
  // Two overlapping faces coded by distance: the nearer one (blue 50)
  // hides the farther one (blue 100) where they overlap.
  ASSERT_TRUE(DepthFrame([&] {
    AddFrontTriangle(device, DEVVERTYPE_2, 0xFF000064, {}, nullptr, 0.0f, 2.0f);
    AddFrontTriangle(device, DEVVERTYPE_2, 0xFF000032, {}, nullptr, 1.0f, 0.5f);
  }));
  CZBuffer z;
  device.ZBuff_GetZBuffer(&z);
  ASSERT_EQ(z.GetZBuffSize().x, 256);
  ASSERT_EQ(z.GetZBuffSize().y, 256);
  // Raster rows run from the top of the picture.
  EXPECT_EQ(z.GetDepthVal(CIntPoint(120, 120)), 50);
  EXPECT_EQ(z.GetDepthVal(CIntPoint(60, 60)), 100);
  EXPECT_EQ(z.GetDepthVal(CIntPoint(200, 200)), 255);
}

// The device keeps its rendering contexts from scene to scene: whatever a
// scene leaves in one (a texture, screen marks, client arrays, the depth
// pass's other context and size) must not show in the next scene's pixels.
TEST_F(DeviceGLTest, AScenesPixelsDoNotDependOnTheScenesDrawnBefore) {
  CMEMaterial textured;
  ASSERT_TRUE(MakeQuadrantTexture(textured));
  auto others = [&] {
    AddTexturedQuad(device, textured, 2.0f);
    const DT_DEVVERTEX6 mark[4] = {{3, 3, 0xFF00FF00}, {9, 3, 0xFF00FF00}, {9, 9, 0xFF00FF00}, {3, 9, 0xFF00FF00}};
    device.AddDrawVertex(DEVVERTYPE_6, DEVPT_FACE2D, mark, nullptr);
  };
  auto scene = [&] {
    AddFrontTriangle(device, DEVVERTYPE_0, 0xFFC86432, {0, 0, -1}, nullptr);
    AddFrontTriangle(device, DEVVERTYPE_2, 0xFF3080F0, {}, nullptr, 1.0f, 0.5f);
  };
  auto grab = [&] {
    const BYTE* first = target.GetGLTarget()->GetRow(0);
    return std::vector<BYTE>(first, first + kSize * kSize * 3);
  };
  // Twice, so that both grabs start from the record the scene itself leaves.
  ASSERT_TRUE(Frame(scene));
  ASSERT_TRUE(Frame(scene));
  const std::vector<BYTE> alone = grab();
  ASSERT_TRUE(Frame(others, 0xFF204060));
  ASSERT_TRUE(DepthFrame([&] { AddFrontTriangle(device, DEVVERTYPE_2, 0xFF000064, {}, nullptr, 0.0f, 2.0f); }, 0.5f));
  ASSERT_TRUE(Frame(others, 0xFF204060));
  ASSERT_TRUE(Frame(scene));
  ASSERT_TRUE(Frame(scene));
  EXPECT_TRUE(grab() == alone);
  EXPECT_THAT(At(kSize / 2 - 8, kSize / 2 - 8), IsRgb(240, 120, 60));
}

TEST_F(DeviceGLTest, ScenesWithoutTargetOrBeforeTheFirstSceneAreReportedAndDrawNothing) {
  CheckCounter checks;
  CDeviceGL fresh;
  fresh.m_byRendMode = RENDTYPE_NORMAL;
  EXPECT_EQ(fresh.BeginScene_Normal(), 0);
  EXPECT_EQ(checks.Errors(), 1);
  fresh.StartDraw();
  fresh.ClearRenderTarget(0xFFFFFFFF);
  EXPECT_EQ(checks.Errors(), 2);
  AddFrontTriangle(fresh, DEVVERTYPE_2, 0xFFFFFFFF, {}, nullptr);
  fresh.EndDraw();
  fresh.EndScene();
  EXPECT_GE(checks.Errors(), 4);
  EXPECT_FALSE(fresh.IsInit());
}

TEST_F(DeviceGLTest, ATargetThatCouldNotBeMadeIsSkippedQuietly) {
  CRenderDeviceServer server;
  ASSERT_TRUE(server.Create(nullptr));
  CRenderTarget failed;
  EXPECT_EQ(server.CreateRenderTarget(&failed, nullptr, CIntPoint(-4, 512)), 1);
  EXPECT_FALSE(failed.IsUsable(DEVICE_DEVTYPE_GL));
  ASSERT_TRUE(Frame([] {}));  // past the device's first scene
  CheckCounter checks;
  device.SetRenderTarget(&failed);
  device.m_byRendMode = RENDTYPE_NORMAL;
  EXPECT_EQ(device.BeginScene_Normal(), 0);
  device.StartDraw();
  AddFrontTriangle(device, DEVVERTYPE_2, 0xFFFFFFFF, {}, nullptr);
  device.EndDraw();
  device.EndScene();
  EXPECT_EQ(checks.Errors(), 0);
  EXPECT_FALSE(g_VertexServer_Tri.IsRestVertex());
}

TEST_F(DeviceGLTest, RecordedStateIsPushedAtEveryBatch) {
  CGLContext& gl = device.GetGLContext();
  gl.SetTexParameter(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  gl.SetTexParameter(GL_TEXTURE_3D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  gl.SetTexParameter(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, 5);
  EXPECT_EQ(gl.GetTexParams(GL_TEXTURE_2D).m_Values[0], GL_REPEAT);
  EXPECT_EQ(gl.GetTexParams(GL_TEXTURE_1D).m_Values[0], GL_CLAMP);
  GLint blendAtDraw = -1, wrapAtDraw = -1, frontAtDraw = -1;
  ASSERT_TRUE(Frame([&] {
    // State set behind the record's back does not survive the next batch.
    glEnable(GL_BLEND);
    glFrontFace(GL_CCW);
    AddFrontTriangle(device, DEVVERTYPE_2, 0xFFFFFFFF, {}, nullptr);
    device.Draw();
    blendAtDraw = glIsEnabled(GL_BLEND);
    glGetIntegerv(GL_FRONT_FACE, &frontAtDraw);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapAtDraw);
  }));
  EXPECT_EQ(blendAtDraw, GL_FALSE);
  EXPECT_EQ(frontAtDraw, GL_CW);
  EXPECT_EQ(wrapAtDraw, GL_REPEAT);
  EXPECT_THAT(At(kSize / 2 - 8, kSize / 2 - 8), IsRgb(255, 255, 255));
}

TEST(GLTextureTest, SixteenBitPicturesWidenEachChannelByItsMask) {
  CPixelFormat format;
  format.SetBitCount(16);
  format.SetSize(3, 1);
  format.SetMask(0, 0xF800);
  format.SetMask(1, 0x07E0);
  format.SetMask(2, 0x001F);
  format.SetMask(3, 0);
  CPixelImage image;
  ASSERT_TRUE(image.Create(format, format));
  const uint16_t pixels[3] = {0xFFFF, 0x0000, 0x8410};
  std::memcpy(image.GetPixels(), pixels, sizeof pixels);
  CArrayBuffer<BYTE> rgba;
  ConvertToRGBA(rgba, image);
  ASSERT_EQ(rgba.GetSize(), 12);
  const BYTE expect[12] = {248, 252, 248, 0, 0, 0, 0, 0, 128, 128, 128, 0};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(rgba[i], expect[i]) << i;

  CPixelFormat888 other;
  other.SetSize(2, 2);
  CPixelImage empty;
  ConvertToRGBA(rgba, empty);
  EXPECT_EQ(rgba.GetSize(), 0);
}

}  // namespace
