// A Direct3D device rendering into a lockable render target: the pixels read
// back top-down must be those Direct3D draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "EglRenderTestSupport.h"
#include "d3dx8.h"
#include "windows.h"

namespace {

// Direct3D finds position, normal and colour by the fixed order its vertex format implies, so the
// members must keep this order with no gaps. The draws pass sizeof(LitVertex), 28 bytes, as the
// stride, and a new member would have to come with a matching format bit.
struct LitVertex {  // FVF 0x52
  float x, y, z, nx, ny, nz;
  D3DCOLOR colour;
};
struct ColourVertex {  // FVF 0x42
  float x, y, z;
  D3DCOLOR colour;
};
// x and y are already target pixels and rhw is the reciprocal of w. Such vertices skip the
// transforms and the lighting, so the tests that use them need no camera. A z of 0.5 with rhw 1
// keeps them inside the 0 to 1 depth range.
struct ScreenVertex {  // FVF 0x44
  float x, y, z, rhw;
  D3DCOLOR colour;
};
// There is no colour here, so the base colour comes from the material when lit. When unlit,
// Direct3D takes the missing diffuse as white, which leaves a modulated texel unchanged.
struct TexturedVertex {  // FVF 0x112
  float x, y, z, nx, ny, nz, u, v;
};
struct ScreenTexturedVertex {  // FVF 0x144: XYZRHW | DIFFUSE | TEX1
  float x, y, z, rhw;
  D3DCOLOR colour;
  float u, v;
};

constexpr DWORD kLitFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE;
constexpr DWORD kColourFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;
constexpr DWORD kScreenFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;
constexpr DWORD kTexturedFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;
// Ties the hexadecimal values quoted beside the structs to the flags. For the lit format, for
// example, 0x02 for the position, 0x10 for the normal and 0x40 for the colour add up to 0x52. If
// the flags in the header were numbered differently, the build would stop here instead of the
// draws misreading their vertices.
static_assert(kLitFvf == 0x52 && kColourFvf == 0x42 && kScreenFvf == 0x44 && kTexturedFvf == 0x112);

// Gives a test a device that draws into a 64 x 64 off-screen target, with a scene already open and
// both buffers cleared. A test draws, calls Finish to close the scene and copy the picture, then
// probes pixels with At. Finish leaves no scene open, so a test that goes on drawing must call
// BeginScene itself.
class D3dRender : public ::testing::Test {
 protected:
  // The probe coordinates in the tests are worked out for this size. Under identity transforms x
  // -1..1 spans 64 pixels, so x 0.5 lands at 32 + 32 * 0.5 = 48. Changing the size means
  // recomputing the probes.
  static constexpr UINT kSize = 64;

  void SetUp() override {
    // A failed ASSERT leaves SetUp at once and the test body is skipped, but TearDown still runs,
    // so the members not reached stay null for it to check.
    d3d = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    D3DPRESENT_PARAMETERS pp = rendertest::WindowedParams(16, D3DFMT_D16);
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device),
              D3D_OK);
    // The TRUE makes the surface lockable, which Finish depends on to read the pixels back. The
    // format keeps a real alpha channel, unlike the X8R8G8B8 surfaces made in some tests.
    ASSERT_EQ(device->CreateRenderTarget(kSize, kSize, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, TRUE, &target), D3D_OK);
    ASSERT_EQ(device->CreateDepthStencilSurface(kSize, kSize, D3DFMT_D16, D3DMULTISAMPLE_NONE, &depth), D3D_OK);
    // The device takes its own references to both surfaces here, and the viewport becomes the
    // whole target. TargetsAndScenesFollowDirect3DsRules counts on that extra reference.
    ASSERT_EQ(device->SetRenderTarget(target, depth), D3D_OK);
    // The scene stays open when SetUp returns, so a test can draw straight away. A second
    // BeginScene before an EndScene is refused.
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBackground, 1.0f, 0), D3D_OK);
  }

  void TearDown() override {
    // Drops the test's own references first. The device may still hold the surfaces as its current
    // targets, and lets them go when it is destroyed.
    if (target) target->Release();
    if (depth) depth->Release();
    if (device) {
      // A count other than zero means that something still refers to the device, such as a
      // resource a test forgot to release, so leaks fail the test that made them.
      EXPECT_EQ(device->Release(), 0u);
    }
    if (d3d) d3d->Release();
  }

  // A camera at (0, 0, -5) looking down +z, 45 degrees, left-handed.
  void SetCamera() {
    // The world transform is not touched here. It starts as the identity, so a test that moves its
    // geometry sets it and one that does not can leave it alone.
    D3DXMATRIX view, projection;
    const D3DXVECTOR3 eye(0, 0, -5), at(0, 0, 0), up(0, 1, 0);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    // At z 0, five units from the eye, half the view is 5 * tan(22.5 degrees) = 2.07 units high,
    // and 32 / 2.07 gives 15.45 pixels a unit. A world point (x, y, 0) thus lands near (32 +
    // 15.45x, 32 - 15.45y): x -1.6 is column 7 and x 0.8 is column 44. The probes of the camera
    // tests come from this.
    D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 4, 1.0f, 1.0f, 100.0f);
    device->SetTransform(D3DTS_VIEW, &view);
    device->SetTransform(D3DTS_PROJECTION, &projection);
  }

  // A managed texture of one texel; null (and the test failed) when the
  // device will not make or fill it.
  IDirect3DTexture8* MakeTexel(uint32_t texel) {
    // The caller owns the returned reference. It must take the texture off the stage before its
    // last Release if it expects a count of zero, because the device holds a reference while the
    // texture is set.
    IDirect3DTexture8* texture = nullptr;
    // EXPECT rather than ASSERT, because GoogleTest's fatal assertions return without a value and
    // so cannot be used in a function that returns one. The null check below does the early return
    // by hand.
    EXPECT_EQ(device->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    if (texture == nullptr) return nullptr;
    D3DLOCKED_RECT locked;
    if (texture->LockRect(0, &locked, nullptr, 0) != D3D_OK) {
      ADD_FAILURE() << "the texel cannot be written";
      return texture;
    }
    *static_cast<uint32_t*>(locked.pBits) = texel;
    EXPECT_EQ(texture->UnlockRect(0), D3D_OK);
    return texture;
  }

  // Light 0 as a directional light whose diffuse is the given grey level.
  void SetDirectionalLight(float level, D3DVECTOR direction, BOOL bEnable) {
    // Zeroed, so the light brings no ambient or specular part of its own. What it adds to a face
    // is its diffuse level times the face's diffuse colour times the cosine of the angle.
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {level, level, level, 1.0f};
    // The direction is the way the light travels. With (0, 0, 1) it goes from the camera into the
    // scene and meets a face whose normal is (0, 0, -1) head on, for a factor of 1. With (0, 0,
    // -1) the factor is negative and is clamped to 0.
    light.Direction = direction;
    device->SetLight(0, &light);
    // Set apart from the properties, so a test can describe the light while it is off and later
    // change nothing but the enable.
    device->LightEnable(0, bEnable);
  }

  // Ends the scene, locks the target and copies it into a vector, so the pixels stay usable after
  // the unlock and after later draws. Row 0 of the result is the top of the picture. The target is
  // not cleared, so a loop that draws again must do so itself unless it covers the same pixels.
  std::vector<uint32_t> Finish(const std::string& name) {
    EXPECT_EQ(device->EndScene(), D3D_OK);
    std::vector<uint32_t> pixels(kSize * kSize);
    D3DLOCKED_RECT locked;
    EXPECT_EQ(target->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    // Copies row by row, because the locked surface may have a pitch larger than the 64 * 4 = 256
    // bytes of pixels in a row, while the vector is packed.
    for (UINT y = 0; y < kSize; ++y)
      std::memcpy(&pixels[y * kSize], static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, kSize * 4);
    EXPECT_EQ(target->UnlockRect(), D3D_OK);
    rendertest::SaveRender("d3d_" + name, pixels.data(), kSize, kSize);
    return pixels;
  }

  // Drops the top byte, so the comparisons are about colour alone and an expected value has to be
  // masked the same way: kBackground is compared as 0x102030. The coordinates are not checked and
  // must lie in 0..63.
  static uint32_t At(const std::vector<uint32_t>& pixels, int x, int y) { return pixels[y * kSize + x] & 0xFFFFFF; }

  static constexpr D3DCOLOR kBackground = 0xFF102030;
  // These four start as null, which is how TearDown tells what SetUp managed to create.
  IDirect3D8* d3d = nullptr;
  IDirect3DDevice8* device = nullptr;
  IDirect3DSurface8* target = nullptr;
  IDirect3DSurface8* depth = nullptr;
};

TEST_F(D3dRender, LitTriangleIsLightTimesVertexColourPlusAmbient) {
  // Expected values for vertex colour 0xFF8000. Red is 0.5 * 1 + 0x40 / 255 = 0.75, or 0xBF. Green
  // is 0.5 * 0.5 + 0.25 = 0.5, or 0x80. Blue has the ambient alone, 0x40.
  struct Case {
    const char* name;
    D3DVECTOR direction;
    uint32_t expected;
  } cases[] = {
      // 0.5 light * (1, 0.5, 0) + 0.25 ambient
      {"lit_front", {0, 0, 1}, 0xBF8040},
      {"lit_back", {0, 0, -1}, 0x404040},  // facing away: ambient only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The target still holds the picture of the case before, and its depth values too, so both
    // buffers start afresh for each case.
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBackground, 1.0f, 0);
    SetCamera();
    SetDirectionalLight(0.5f, c.direction, TRUE);
    // The material's diffuse stays zero on purpose for the result: the lit case reaches 0xBF8040
    // only if the diffuse colour is taken from the vertices. The white ambient lets the global
    // ambient light through unscaled.
    D3DMATERIAL8 material{};
    material.Ambient = {1, 1, 1, 1};
    device->SetMaterial(&material);
    device->SetRenderState(D3DRS_AMBIENT, 0xFF404040);
    // Clockwise as seen from the camera, facing it.
    const LitVertex triangle[] = {{-1, -1, 0, 0, 0, -1, 0xFFFF8000},
                                  {0, 1, 0, 0, 0, -1, 0xFFFF8000},
                                  {1, -1, 0, 0, 0, -1, 0xFFFF8000}};
    device->SetVertexShader(kLitFvf);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(LitVertex)), D3D_OK);
    const auto pixels = Finish(c.name);
    // The triangle spans rows 17 to 47 around column 32, so (32, 36) is well inside it and (2, 2)
    // well outside. The tolerance of 2 allows for rounding in the lighting sums.
    EXPECT_LE(rendertest::ColourDistance(At(pixels, 32, 36), c.expected), 2) << std::hex << At(pixels, 32, 36);
    EXPECT_EQ(At(pixels, 2, 2), kBackground & 0xFFFFFF);
    // Finish closed the scene and the next pass draws again. After the last pass this leaves a
    // scene open for TearDown, as SetUp does.
    device->BeginScene();
  }
}

// A draw hands OpenGL only the states that changed since the previous one:
// each of these draws changes one thing, and each must show it.
TEST_F(D3dRender, EachDrawShowsTheStatesSetJustBeforeIt) {
  SetCamera();
  // The light is fully described but off, so that the LightEnable further down is the one change
  // between its draw and the one before.
  SetDirectionalLight(0.5f, {0, 0, 1}, FALSE);
  D3DMATERIAL8 material{};
  material.Ambient = {1, 1, 1, 1};
  device->SetMaterial(&material);
  device->SetRenderState(D3DRS_AMBIENT, 0xFF404040);
  const LitVertex triangle[] = {{-0.3f, -0.3f, 0, 0, 0, -1, 0xFFFF8000},
                                {0, 0.3f, 0, 0, 0, -1, 0xFFFF8000},
                                {0.3f, -0.3f, 0, 0, 0, -1, 0xFFFF8000}};
  // Moves the same small triangle sideways by the world matrix alone. The vertex format is set
  // again in each call because the screen-space quad below switches to another, and the last call
  // has to come back from it.
  auto drawAt = [&](float x) {
    D3DXMATRIX world;
    D3DXMatrixTranslation(&world, x, 0, 0);
    device->SetTransform(D3DTS_WORLD, &world);
    device->SetVertexShader(kLitFvf);
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(LitVertex)), D3D_OK);
  };
  drawAt(-1.6f);  // ambient only
  // From here the ambient gives red alone. The second triangle shows 0x400000, and the third adds
  // half the vertex colour, (0.5, 0.25, 0), to reach 0xBF4000.
  material.Ambient = {1, 0, 0, 1};
  device->SetMaterial(&material);
  drawAt(-0.8f);  // the new material
  device->LightEnable(0, TRUE);
  drawAt(0.0f);  // the light on
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  drawAt(0.8f);  // unlit: the vertex colour
  // A screen-space quad and a clear of the depth buffer in between, then lit
  // again: placed and lit as before them.
  const ScreenVertex quad[] = {{-0.5f, -0.5f, 0.5f, 1, 0xFF00FF00},
                               {3.5f, -0.5f, 0.5f, 1, 0xFF00FF00},
                               {-0.5f, 3.5f, 0.5f, 1, 0xFF00FF00},
                               {3.5f, 3.5f, 0.5f, 1, 0xFF00FF00}};
  // These vertices bypass the world, view and projection matrices and the lighting. The triangle
  // drawn after them appears in its place only if the matrices are put back in force for it.
  device->SetVertexShader(kScreenFvf);
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex)), D3D_OK);
  // Clears depth and nothing else. The green corner and the earlier triangles must survive it,
  // which the probes at (1, 1) and along row 34 check.
  device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
  device->SetRenderState(D3DRS_LIGHTING, TRUE);
  drawAt(1.6f);
  const auto pixels = Finish("states_per_draw");
  // The columns are the triangles' centres: x -1.6, -0.8, 0, 0.8 and 1.6 at 15.45 pixels a unit
  // give about 7, 20, 32, 44 and 57. Row 34 lies a little below the middle, where the triangles
  // are wider. The last value equals the third, since the light and the material are the same
  // again.
  const struct {
    int x;
    uint32_t expected;
  } expected[] = {{7, 0x404040}, {20, 0x400000}, {32, 0xBF4000}, {44, 0xFF8000}, {57, 0xBF4000}};
  for (const auto& e : expected)
    EXPECT_LE(rendertest::ColourDistance(At(pixels, e.x, 34), e.expected), 2)
        << "at " << e.x << ": " << std::hex << At(pixels, e.x, 34);
  // The quad runs from -0.5 to 3.5 both ways and so covers pixels 0 to 3. Row 50 lies below the
  // triangles, which end near row 37, and still has the background.
  EXPECT_EQ(At(pixels, 1, 1), 0x00FF00u);
  EXPECT_EQ(At(pixels, 32, 50), kBackground & 0xFFFFFF);
}

// Raster states changed between two draws of one scene, no clear between
// them, reach the second draw: the culling, the alpha test's reference, and
// the test's enable on its own.
TEST_F(D3dRender, EachDrawMeetsTheRasterStatesSetJustBeforeIt) {
  SetCamera();
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetVertexShader(kColourFvf);
  // Set while the test is still disabled. Direct3D starts with a function that lets everything
  // pass, under which the reference values below would make no difference.
  device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
  auto drawAt = [&](float x, D3DCOLOR colour) {
    // Counter-clockwise as seen.
    const ColourVertex triangle[] = {{-0.3f, -0.3f, 0, colour}, {0.3f, -0.3f, 0, colour}, {0, 0.3f, 0, colour}};
    D3DXMATRIX world;
    D3DXMatrixTranslation(&world, x, 0, 0);
    device->SetTransform(D3DTS_WORLD, &world);
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(ColourVertex)), D3D_OK);
  };
  // Both colours are white and blending is off, so a faint triangle that passes the test is
  // written as plain 0xFFFFFF. Its alpha 0x40 lies between the two references used, 0x30 and 0x80.
  const D3DCOLOR kOpaque = 0xFFFFFFFF, kFaint = 0x40FFFFFF;
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  drawAt(-1.6f, kOpaque);  // drawn
  // Drops faces that wind counter-clockwise on screen, as this triangle does. Culling goes off
  // again right after, so the gaps that follow can be blamed on the alpha test alone.
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  drawAt(-0.8f, kOpaque);  // culled
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
  device->SetRenderState(D3DRS_ALPHAREF, 0x30);
  drawAt(0.0f, kFaint);  // passes the reference 0x30
  device->SetRenderState(D3DRS_ALPHAREF, 0x80);
  drawAt(0.8f, kFaint);  // fails the reference 0x80
  // The reference is still 0x80, which alpha 0x40 fails. The last triangle therefore shows only if
  // turning the test off takes effect by itself.
  device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
  drawAt(1.6f, kFaint);  // no test
  const auto pixels = Finish("raster_states_per_draw");
  // Columns worked out as in the test above, one for each of the five positions. A triangle that
  // was culled or rejected leaves the background, which differs from white.
  const struct {
    int x;
    bool drawn;
  } expected[] = {{7, true}, {20, false}, {32, true}, {44, false}, {57, true}};
  for (const auto& e : expected)
    EXPECT_EQ(At(pixels, e.x, 34) == 0xFFFFFFu, e.drawn) << "at " << e.x << ": " << std::hex << At(pixels, e.x, 34);
}

TEST_F(D3dRender, CullingDropsFacesByTheirWindingOnScreen) {
  const ColourVertex clockwise[] = {{-1, -1, 0, 0xFFFFFFFF}, {0, 1, 0, 0xFFFFFFFF}, {1, -1, 0, 0xFFFFFFFF}};
  // Swapping the last two vertices keeps the same outline and reverses the winding, so winding is
  // the one thing that can decide between drawn and dropped.
  const ColourVertex counterClockwise[] = {clockwise[0], clockwise[2], clockwise[1]};
  // Both culling modes meet both windings. With culling off, the counter-clockwise triangle is
  // enough, since it is the one Direct3D's default mode would drop.
  struct Case {
    DWORD cull;
    const ColourVertex* vertices;
    bool drawn;
  } cases[] = {
      {D3DCULL_CCW, clockwise, true},         {D3DCULL_CCW, counterClockwise, false},
      {D3DCULL_CW, clockwise, false},         {D3DCULL_CW, counterClockwise, true},
      {D3DCULL_NONE, counterClockwise, true},
  };
  SetCamera();
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetVertexShader(kColourFvf);
  for (const Case& c : cases) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBackground, 1.0f, 0);
    device->SetRenderState(D3DRS_CULLMODE, c.cull);
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, c.vertices, sizeof(ColourVertex));
    const auto pixels = Finish("cull");
    // The triangle is unlit white, so a drawn face gives exactly 0xFFFFFF at (32, 36) and a culled
    // one leaves the cleared background.
    EXPECT_EQ(At(pixels, 32, 36) == 0xFFFFFF, c.drawn) << "cull " << c.cull << " clockwise "
                                                       << (c.vertices == clockwise);
    device->BeginScene();
  }
}

TEST_F(D3dRender, DepthTestKeepsTheNearerQuadWhateverTheOrder) {
  SetCamera();
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->SetVertexShader(kColourFvf);
  // A square facing the camera, as a strip of four corners. Its winding does not matter, because
  // culling is off in this test.
  auto quad = [&](float z, float size, D3DCOLOR colour) {
    const ColourVertex v[] = {{-size, -size, z, colour}, {-size, size, z, colour}, {size, -size, z, colour},
                              {size, size, z, colour}};
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ColourVertex));
  };
  // The near quad goes first, so the far one must be rejected by the depth test. If it were not,
  // being drawn later, it would cover the red at the centre.
  quad(0.0f, 1.0f, 0xFFFF0000);  // near, red
  quad(1.0f, 2.0f, 0xFF00FF00);  // far and larger, green
  auto pixels = Finish("depth");
  EXPECT_EQ(At(pixels, 32, 32), 0xFF0000u);
  // The near quad reaches 15 pixels from the centre. The far one, 6 units away with a half side of
  // 2, reaches 2 * 32 / (6 * tan(22.5 degrees)) = 26 pixels. Row 8 is 24 pixels up and so lies
  // between the two.
  EXPECT_EQ(At(pixels, 32, 8), 0x00FF00u);  // only the far quad reaches up here

  device->BeginScene();
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBackground, 1.0f, 0);
  // The same two quads in the same order follow, so the change at the centre from red to green
  // comes from this state alone.
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  quad(0.0f, 1.0f, 0xFFFF0000);
  quad(1.0f, 2.0f, 0xFF00FF00);
  pixels = Finish("depth_off");
  EXPECT_EQ(At(pixels, 32, 32), 0x00FF00u);  // without the test the last one drawn wins
}

// Under Direct3D's default depth function (less or equal) a draw at the
// depth already stored wins: a face drawn again, a face's wire frame and a
// line along the edge between a face's two triangles all show over it, lit
// or not, in one draw or in two. The edit view's wire frame depends on it.
TEST_F(D3dRender, AtTheDepthAlreadyStoredTheLaterDrawWins) {
  // Two clockwise triangles filling the square (-1, -1)-(1, 1) at z 0, seen
  // flat on (every pixel at one depth); their shared edge runs from (-1, 1)
  // to (1, -1) through the centre pixel.
  auto square = [](D3DCOLOR colour) {
    return std::vector<LitVertex>{{-1, -1, 0, 0, 0, -1, colour}, {-1, 1, 0, 0, 0, -1, colour},
                                  {1, -1, 0, 0, 0, -1, colour},  {-1, 1, 0, 0, 0, -1, colour},
                                  {1, 1, 0, 0, 0, -1, colour},   {1, -1, 0, 0, 0, -1, colour}};
  };
  auto drawSquare = [&](D3DCOLOR colour, bool lit) {
    // Both ways use the same vertex format with its normals, so lighting is the one difference
    // between the lit and the unlit faces.
    device->SetRenderState(D3DRS_LIGHTING, lit);
    device->SetVertexShader(kLitFvf);
    const auto v = square(colour);
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, v.data(), sizeof(LitVertex)), D3D_OK);
  };
  // A line at z 0, the depth of the square. It has a vertex format without normals and lighting
  // off, so it reaches its depth through another set-up than the lit face and still has to come
  // out equal to it.
  auto drawLine = [&](float x0, float y0, float x1, float y1, D3DCOLOR colour) {
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetVertexShader(kColourFvf);
    const ColourVertex line[] = {{x0, y0, 0, colour}, {x1, y1, 0, colour}};
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_LINELIST, 1, line, sizeof(ColourVertex)), D3D_OK);
  };
  constexpr D3DCOLOR kFirst = 0xFFFF0000, kLater = 0xFF00FF00, kWire = 0xFFCCCCCC;
  struct Case {
    const char* name;
    // 0 is free to stand for the default, as the Direct3D comparison functions are numbered from
    // 1. The state is not put back after a case, so a case that relies on the default would fail
    // if placed behind one that sets D3DCMP_LESS.
    DWORD depthFunction;  // 0: left as the device starts (these cases come first)
    // The lambdas capture the helpers by reference and run inside this test, while those are still
    // alive.
    std::function<void()> draw;
    uint32_t centre;
  } cases[] = {
      {"face_again", 0, [&] { drawSquare(kFirst, false), drawSquare(kLater, false); }, 0x00FF00},
      {"lit_face_again", 0, [&] { drawSquare(kFirst, true), drawSquare(kLater, true); }, 0x00FF00},
      {"face_again_in_one_draw", 0,
       [&] {
         // Joins both squares into one list of 12 vertices, red ones first. With the indices 0 to
         // 11 they form 4 triangles in that order, and primitives within a draw are resolved in
         // order, so green has to end on top.
         std::vector<LitVertex> both = square(kFirst);
         const std::vector<LitVertex> later = square(kLater);
         both.insert(both.end(), later.begin(), later.end());
         std::vector<uint32_t> indices(both.size());
         for (size_t i = 0; i < indices.size(); ++i) indices[i] = uint32_t(i);
         device->SetRenderState(D3DRS_LIGHTING, TRUE);
         device->SetVertexShader(kLitFvf);
         EXPECT_EQ(device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, UINT(both.size()), 4, indices.data(),
                                                  D3DFMT_INDEX32, both.data(), sizeof(LitVertex)),
                   D3D_OK);
       },
       0x00FF00},
      {"wire_across_face", 0, [&] { drawSquare(kFirst, true), drawLine(-0.5f, 0, 0.5f, 0, kWire); }, 0xCCCCCC},
      {"wire_on_shared_edge", 0, [&] { drawSquare(kFirst, true), drawLine(-1, 1, 1, -1, kWire); }, 0xCCCCCC},
      // Asked for less, the first draw keeps its pixels.
      {"face_again_less", D3DCMP_LESS, [&] { drawSquare(kFirst, false), drawSquare(kLater, false); }, 0xFF0000},
      {"wire_across_face_less", D3DCMP_LESS, [&] { drawSquare(kFirst, true), drawLine(-0.5f, 0, 0.5f, 0, kWire); },
       0xFF0000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBackground, 1.0f, 0);
    SetCamera();
    // A white light that meets the square head on, with the ambient left at its starting value of
    // black. A lit face thus shows its vertex colour unchanged, and lit and unlit cases can be
    // compared exactly.
    SetDirectionalLight(1.0f, {0, 0, 1}, TRUE);
    if (c.depthFunction) device->SetRenderState(D3DRS_ZFUNC, c.depthFunction);
    c.draw();
    const auto pixels = Finish(c.name);
    // The centre pixel is world (0, 0). It lies on the square's shared edge and on both of the
    // lines, so one probe serves the whole table.
    EXPECT_EQ(At(pixels, 32, 32), c.centre) << std::hex << At(pixels, 32, 32);
    device->BeginScene();
  }
}

TEST_F(D3dRender, ScreenVerticesCoverThePixelsWhoseCentresTheyEnclose) {
  // No camera and no lighting state is needed, as the vertices are already in pixels.
  device->SetVertexShader(kScreenFvf);
  // Pixel centres lie on integer coordinates: (8, 8)-(24, 16) covers
  // columns 8..23 and rows 8..15, counted from the top.
  const ScreenVertex quad[] = {{8, 8, 0.5f, 1, 0xFF0000FF}, {24, 8, 0.5f, 1, 0xFF0000FF},
                               {8, 16, 0.5f, 1, 0xFF0000FF}, {24, 16, 0.5f, 1, 0xFF0000FF}};
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex)), D3D_OK);
  const auto pixels = Finish("screen");
  // The first two probes are opposite corners inside the rectangle. The other four lie one pixel
  // outside its left, top, right and bottom edges. An edge running exactly through pixel centres
  // counts as inside on the left and the top and as outside on the right and the bottom, so column
  // 24 and row 16 stay empty.
  const uint32_t blue = 0x0000FF, none = kBackground & 0xFFFFFF;
  const struct {
    int x, y;
    uint32_t expected;
  } probes[] = {{8, 8, blue}, {23, 15, blue}, {7, 8, none}, {8, 7, none}, {24, 15, none}, {23, 16, none}};
  for (const auto& p : probes) EXPECT_EQ(At(pixels, p.x, p.y), p.expected) << p.x << "," << p.y;
}

TEST_F(D3dRender, LinesAndPointsLandOnThePixelsTheyName) {
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetVertexShader(kColourFvf);
  // Identity transforms: (0, 0) is the centre of pixel (32, 32).
  const ColourVertex line[] = {{-0.5f, 0, 0.5f, 0xFFFFFF00}, {0.5f, 0, 0.5f, 0xFFFFFF00}};
  // x 0.5 gives 32 + 32 * 0.5 = 48 and y 0.5 gives 32 - 32 * 0.5 = 16, so the point is expected at
  // (48, 16). The line runs along row 32 from column 16 to 48, which puts column 20 on it.
  const ColourVertex point[] = {{0.5f, 0.5f, 0.5f, 0xFF00FFFF}};
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_LINELIST, 1, line, sizeof(ColourVertex)), D3D_OK);
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_POINTLIST, 1, point, sizeof(ColourVertex)), D3D_OK);
  const auto pixels = Finish("lines");
  EXPECT_EQ(At(pixels, 32, 32), 0xFFFF00u);
  EXPECT_EQ(At(pixels, 20, 32), 0xFFFF00u);
  // Two rows above the line nothing yellow may show, so a line drawn too thick or shifted upwards
  // fails here.
  EXPECT_NE(At(pixels, 32, 30), 0xFFFF00u);
  EXPECT_EQ(At(pixels, 48, 16), 0x00FFFFu);
}

// A 2 x 2 texture over the whole target, drawn unlit: each quarter shows one
// texel exactly, whatever the texture's format.
TEST_F(D3dRender, TexturedQuadShowsEachTexelInEveryFormat) {
  // Texels are given as raw bytes, so the layout of each format in memory is tested together with
  // its conversion. The expected colours follow the order of the probes: top left, top right,
  // bottom left, bottom right.
  struct Case {
    D3DFORMAT format;
    std::vector<uint8_t> texels;  // rows top-down: red, green / blue, white
    std::vector<uint32_t> expected;
  } cases[] = {
      {D3DFMT_A8R8G8B8,
       {0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255, 255, 255, 255, 255},
       {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}},
      {D3DFMT_A4R4G4B4, {0x00, 0xFF, 0xF0, 0xF0, 0x0F, 0xF0, 0xFF, 0xFF}, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}},
      {D3DFMT_A1R5G5B5, {0x00, 0xFC, 0xE0, 0x83, 0x1F, 0x80, 0xFF, 0xFF}, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}},
      {D3DFMT_R5G6B5, {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0xFF, 0xFF}, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}},
      {D3DFMT_P8, {1, 2, 3, 0}, {0xFF0000, 0x00FF00, 0x0000FF, 0x808080}},
  };
  // The palette case names entries 0 to 3. Entry 0 is a grey, not black, so a texel that reads it
  // can be told from one that found an empty entry.
  PALETTEENTRY palette[256] = {};
  palette[0] = {128, 128, 128, 255};
  palette[1] = {255, 0, 0, 255};
  palette[2] = {0, 255, 0, 255};
  palette[3] = {0, 0, 255, 255};
  ASSERT_EQ(device->SetPaletteEntries(0, palette), D3D_OK);
  // Filling a palette does not select it. Paletted textures are looked up through the current one,
  // so both calls have to come before the draws.
  ASSERT_EQ(device->SetCurrentTexturePalette(0), D3D_OK);
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetVertexShader(kTexturedFvf);
  // Under identity transforms -1..1 spans the whole target. The coordinates run from (0, 0) at the
  // top left to (1, 1) at the bottom right, so the texture's first row appears at the top. The
  // strip starts clockwise, as the default culling needs.
  const TexturedVertex quad[] = {{-1, 1, 0.5f, 0, 0, -1, 0, 0},
                                 {1, 1, 0.5f, 0, 0, -1, 1, 0},
                                 {-1, -1, 0.5f, 0, 0, -1, 0, 1},
                                 {1, -1, 0.5f, 0, 0, -1, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(2, 2, 1, 0, c.format, D3DPOOL_MANAGED, &texture), D3D_OK);
    IDirect3DSurface8* level = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(0, &level), D3D_OK);
    D3DSURFACE_DESC desc;
    level->GetDesc(&desc);
    EXPECT_EQ(desc.Format, c.format);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(level->LockRect(&locked, nullptr, 0), D3D_OK);
    // The texture has two rows, so half the bytes make one: 16 / 2 = 8 for the four-byte format, 8
    // / 2 = 4 for the two-byte ones and 4 / 2 = 2 for the palette indices. Copying by pitch keeps
    // the second row in place when the surface pads its rows.
    const size_t rowBytes = c.texels.size() / 2;
    for (int y = 0; y < 2; ++y)
      std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, &c.texels[y * rowBytes], rowBytes);
    ASSERT_EQ(level->UnlockRect(), D3D_OK);
    // The level is given up once it is filled, so that the texture's own reference is the last one
    // when the Release below expects zero.
    level->Release();
    device->SetTexture(0, texture);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(TexturedVertex)), D3D_OK);
    const auto pixels = Finish("texture_" + std::to_string(c.format));
    // The centres of the four 32-pixel quarters, well away from the borders where two texels meet.
    const int probes[4][2] = {{16, 16}, {48, 16}, {16, 48}, {48, 48}};
    for (int i = 0; i < 4; ++i)
      EXPECT_LE(rendertest::ColourDistance(At(pixels, probes[i][0], probes[i][1]), c.expected[i]), 1)
          << i << " " << std::hex << At(pixels, probes[i][0], probes[i][1]);
    // While set on a stage the texture is also held by the device, and the Release that follows
    // could not return 0.
    device->SetTexture(0, nullptr);
    EXPECT_EQ(texture->Release(), 0u);
    // No clear is needed between the cases: the quad covers the whole target. It also passes the
    // depth test at the same z 0.5, because the default function accepts an equal depth.
    device->BeginScene();
  }
}

// A texture that is not square halves each side down to one texel, the
// longer side deciding how many levels the whole chain has; every level is
// its own storage, sampled where a quad of the level's size in pixels asks
// for it.
TEST_F(D3dRender, ANonSquareTextureHalvesEachSideDownToOneTexel) {
  const D3DCOLOR colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
  struct Case {
    // The same chain lying and standing: 8 x 2, 4 x 1, 2 x 1, 1 x 1 and its mirror image. The
    // short side reaches one texel first and has to stay there.
    UINT width, height;
  } cases[] = {{8, 2}, {2, 8}};
  device->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
  // Direct3D starts with no mip filter, which would sample the largest level whatever the quad's
  // size. Point filtering takes the nearest level unblended, so its colour shows unmixed.
  device->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_POINT);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    IDirect3DTexture8* partial = nullptr;
    // An explicit count of 2 must be kept, although this size allows four levels. The zero further
    // down asks for the full chain instead.
    ASSERT_EQ(device->CreateTexture(c.width, c.height, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &partial), D3D_OK);
    EXPECT_EQ(partial->GetLevelCount(), 2u);
    partial->Release();

    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(c.width, c.height, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    // Fatal, because the loops below address four levels and have four colours to put into them.
    ASSERT_EQ(texture->GetLevelCount(), 4u);
    for (UINT i = 0; i < 4; ++i) {
      D3DSURFACE_DESC desc;
      ASSERT_EQ(texture->GetLevelDesc(i, &desc), D3D_OK);
      // Shifting halves the side once per level. For a side of 2 at level 2 the shift gives 0,
      // which is why it is raised to 1.
      EXPECT_EQ(desc.Width, std::max(c.width >> i, 1u)) << i;
      EXPECT_EQ(desc.Height, std::max(c.height >> i, 1u)) << i;
      D3DLOCKED_RECT locked;
      ASSERT_EQ(texture->LockRect(i, &locked, nullptr, 0), D3D_OK);
      for (UINT y = 0; y < desc.Height; ++y)
        for (UINT x = 0; x < desc.Width; ++x)
          static_cast<uint32_t*>(static_cast<void*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch))[x] =
              colours[i];
      ASSERT_EQ(texture->UnlockRect(i), D3D_OK);
    }
    device->SetTexture(0, texture);
    for (UINT i = 0; i < 4; ++i) {
      // The quads start 12 pixels apart and the widest is 8, so they do not touch. The half pixel
      // puts their edges between pixel centres, so the first covered pixel is 3 and a quad of
      // width w covers exactly w columns.
      const float left = 2.5f + 12.0f * float(i), top = 2.5f;
      // The quad is as large as level i, so a pixel steps over one texel of that level. For 8 x 2
      // at level 2 the quad is 2 x 1 and a pixel spans 4 texels of the top level, hence level
      // log2(4) = 2.
      const float right = left + float(std::max(c.width >> i, 1u));
      const float bottom = top + float(std::max(c.height >> i, 1u));
      const ScreenTexturedVertex quad[] = {{left, top, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                                           {right, top, 0.5f, 1, 0xFFFFFFFF, 1, 0},
                                           {left, bottom, 0.5f, 1, 0xFFFFFFFF, 0, 1},
                                           {right, bottom, 0.5f, 1, 0xFFFFFFFF, 1, 1}};
      ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenTexturedVertex)), D3D_OK);
    }
    const auto pixels = Finish("mip_levels_" + std::to_string(c.width) + "x" + std::to_string(c.height));
    // (3 + 12i, 3) is the top-left pixel of quad i. For the last level, one pixel in size, it is
    // the sole pixel covered.
    for (UINT i = 0; i < 4; ++i)
      EXPECT_LE(rendertest::ColourDistance(At(pixels, 3 + 12 * int(i), 3), colours[i] & 0xFFFFFF), 1)
          << "level " << i << ": " << std::hex << At(pixels, 3 + 12 * int(i), 3);
    device->SetTexture(0, nullptr);
    EXPECT_EQ(texture->Release(), 0u);
    device->BeginScene();
    // Colour has to be cleared, since the quads of the next size leave free some pixels that these
    // covered. Depth can stay, as an equal z passes the default test.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, kBackground, 1.0f, 0);
  }
}

// The alpha test (on, reference 1) drops the fragments whose alpha falls
// below its reference, whatever the alpha comes from: the vertex colours
// (unlit, or lit with the diffuse material following them), the diffuse
// material, the texture. Each case is a small square of two triangles in a
// column of its own, all drawn in one scene one after another, so that each
// draw finds the test as the one before left it.
TEST_F(D3dRender, AlphaTestDropsWhatFallsBelowTheReferenceWhateverTheAlphaComesFrom) {
  // lower and upper give the two triangles different vertex alphas, so a decision made once for a
  // whole draw would get the mixed cases wrong. The textured case ignores both, because its vertex
  // format has no colour.
  struct Case {
    const char* name;
    bool lit, textured;
    DWORD diffuseSource, alphaFunc;
    D3DCOLOR lower, upper;  // the vertex colours of the lower-left and the upper-right triangle
    float materialAlpha;
    bool lowerShown, upperShown;
  } cases[] = {
      {"unlit opaque", false, false, D3DMCS_COLOR1, D3DCMP_GREATEREQUAL, 0xFF00FF00, 0xFF00FF00, 1, true, true},
      {"unlit transparent", false, false, D3DMCS_COLOR1, D3DCMP_GREATEREQUAL, 0x0000FF00, 0x0000FF00, 1, false, false},
      {"unlit, one triangle transparent", false, false, D3DMCS_COLOR1, D3DCMP_GREATEREQUAL, 0xFF00FF00, 0x0000FF00, 1,
       true, false},
      {"unlit at the reference, greater", false, false, D3DMCS_COLOR1, D3DCMP_GREATER, 0x0100FF00, 0x0200FF00, 1, false,
       true},
      {"lit, material alpha 0", true, false, D3DMCS_MATERIAL, D3DCMP_GREATEREQUAL, 0xFF00FF00, 0xFF00FF00, 0, false,
       false},
      {"lit, vertex alpha 0 as diffuse", true, false, D3DMCS_COLOR1, D3DCMP_GREATEREQUAL, 0x0000FF00, 0xFF00FF00, 1,
       false, true},
      {"lit, vertex alpha unused", true, false, D3DMCS_MATERIAL, D3DCMP_GREATEREQUAL, 0x0000FF00, 0x0000FF00, 1, true,
       true},
      {"textured, texel alpha 0", true, true, D3DMCS_MATERIAL, D3DCMP_GREATEREQUAL, 0xFF00FF00, 0xFF00FF00, 1, false,
       false},
      {"unlit opaque, less", false, false, D3DMCS_COLOR1, D3DCMP_LESS, 0xFF00FF00, 0xFF00FF00, 1, false, false},
  };
  SetCamera();
  SetDirectionalLight(1.0f, {0, 0, 1}, TRUE);
  device->SetRenderState(D3DRS_AMBIENT, 0);
  device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
  // With reference 1, greater-or-equal drops alpha 0 alone. Under plain greater, alpha 0x01 is
  // dropped as well and 0x02 is the first to pass.
  device->SetRenderState(D3DRS_ALPHAREF, 1);
  // White with alpha 0. In the textured case the material's alpha is 1, so the square can vanish
  // only through the texel's alpha.
  IDirect3DTexture8* texture = MakeTexel(0x00FFFFFF);
  ASSERT_NE(texture, nullptr);

  constexpr float kHalf = 0.2f;
  // Nine columns from -1.8 to 1.8. A spacing of 0.45 leaves 0.05 between squares 0.4 wide. The
  // probes below call the same function, so the squares and the pixels tested move together.
  auto columnOf = [](int i) { return -1.8f + 0.45f * float(i); };
  for (int i = 0; i < int(std::size(cases)); ++i) {
    const Case& c = cases[i];
    const float x = columnOf(i);
    // The states a case depends on are set anew each time, since render states carry over from one
    // draw to the next within the scene.
    device->SetRenderState(D3DRS_LIGHTING, c.lit);
    device->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, c.diffuseSource);
    device->SetRenderState(D3DRS_ALPHAFUNC, c.alphaFunc);
    D3DMATERIAL8 material{};
    material.Diffuse = {1, 1, 1, c.materialAlpha};
    device->SetMaterial(&material);
    const float l = x - kHalf, r = x + kHalf, b = -kHalf, t = kHalf;
    if (c.textured) {
      device->SetTexture(0, texture);
      const TexturedVertex quad[] = {{l, b, 0, 0, 0, -1, 0, 0}, {l, t, 0, 0, 0, -1, 0, 0}, {r, b, 0, 0, 0, -1, 0, 0},
                                     {r, b, 0, 0, 0, -1, 0, 0}, {l, t, 0, 0, 0, -1, 0, 0}, {r, t, 0, 0, 0, -1, 0, 0}};
      device->SetVertexShader(kTexturedFvf);
      ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, quad, sizeof(TexturedVertex)), D3D_OK);
      // Taken off at once, so that the next case is untextured again and the device holds no
      // reference when the texture is released at the end.
      device->SetTexture(0, nullptr);
    } else {
      const LitVertex quad[] = {{l, b, 0, 0, 0, -1, c.lower}, {l, t, 0, 0, 0, -1, c.lower}, {r, b, 0, 0, 0, -1, c.lower},
                                {r, b, 0, 0, 0, -1, c.upper}, {l, t, 0, 0, 0, -1, c.upper}, {r, t, 0, 0, 0, -1, c.upper}};
      device->SetVertexShader(kLitFvf);
      ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, quad, sizeof(LitVertex)), D3D_OK);
    }
  }
  // A draw of a single vertex: a transparent point.
  device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
  // The comparison was put back first because the last case leaves D3DCMP_LESS behind, under which
  // this alpha of 0 would pass the reference 1 and the point would show.
  const ScreenVertex point = {60, 60, 0.5f, 1, 0x0000FF00};
  device->SetVertexShader(kScreenFvf);
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_POINTLIST, 1, &point, sizeof(ScreenVertex)), D3D_OK);
  const auto pixels = Finish("alpha_test");
  EXPECT_EQ(At(pixels, 60, 60), kBackground & 0xFFFFFF);
  for (int i = 0; i < int(std::size(cases)); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    // The square's middle on the target (45 degrees, 5 units away: 15.45
    // pixels a unit), and a pixel inside each of its triangles.
    const int cx = int(std::lround(32.0f + 15.45f * columnOf(i)));
    const uint32_t background = kBackground & 0xFFFFFF;
    // Compares with the background rather than with a colour, since what a surviving square looks
    // like depends on where its colour comes from.
    EXPECT_EQ(At(pixels, cx - 2, 34) != background, c.lowerShown) << std::hex << At(pixels, cx - 2, 34);
    EXPECT_EQ(At(pixels, cx + 2, 30) != background, c.upperShown) << std::hex << At(pixels, cx + 2, 30);
  }
  EXPECT_EQ(texture->Release(), 0u);
}

// Each textured draw combines its texture with the stage's operation and
// arguments and the texture factor as they stand at that draw, whichever
// of them changed since the draw before, and after an untextured draw.
TEST_F(D3dRender, EachTexturedDrawCombinesAsItsStageStandsThen) {
  IDirect3DTexture8* texture = MakeTexel(0xFFFF0000);  // red
  ASSERT_NE(texture, nullptr);
  device->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
  auto stage = [&](D3DTEXTURESTAGESTATETYPE type, DWORD value) { device->SetTextureStageState(0, type, value); };
  // The steps build on one another: change alters the state the previous step left, and nothing is
  // reset in between. Inserting or reordering steps changes what the later ones expect.
  struct Step {
    const char* name;
    std::function<void()> change;
    D3DCOLOR diffuse;
    uint32_t expected;
  } steps[] = {
      {"texture", [&] { stage(D3DTSS_COLOROP, D3DTOP_SELECTARG1); }, 0xFF00FF00, 0xFF0000},
      {"diffuse", [&] { stage(D3DTSS_COLOROP, D3DTOP_SELECTARG2); }, 0xFF00FF00, 0x00FF00},
      {"nothing changed", [] {}, 0xFF0000FF, 0x0000FF},
      {"the texture again",
       [&] {
         stage(D3DTSS_COLOROP, D3DTOP_SELECTARG1);
         device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFFFFFF00);
       },
       0xFF00FF00, 0xFF0000},
      {"the factor as the argument", [&] { stage(D3DTSS_COLORARG1, D3DTA_TFACTOR); }, 0xFF00FF00, 0xFFFF00},
      {"the factor alone", [&] { device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF00FFFF); }, 0xFF00FF00, 0x00FFFF},
      {"modulate",
       [&] {
         stage(D3DTSS_COLORARG1, D3DTA_TEXTURE);
         stage(D3DTSS_COLOROP, D3DTOP_MODULATE);
       },
       0xFFFFFFFF, 0xFF0000},
      {"alpha from the diffuse",
       [&] {
         device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
         device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
         device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
         stage(D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
       },
       0x00FFFFFF, kBackground & 0xFFFFFF},
      {"alpha from the texture", [&] { stage(D3DTSS_ALPHAOP, D3DTOP_SELECTARG1); }, 0x00FFFFFF, 0xFF0000},
      {"no texture", [&] { device->SetTexture(0, nullptr); }, 0xFF808080, 0x808080},
      {"a texture after none", [] {}, 0xFFFFFFFF, 0xFF0000},
  };
  // The texture is bound once for the whole run. Selecting the diffuse or the factor ignores it
  // without unbinding it, so these steps differ in combiner state alone.
  device->SetTexture(0, texture);
  const int count = int(sizeof(steps) / sizeof(steps[0]));
  for (int i = 0; i < count; ++i) {
    steps[i].change();
    // The final step has no change of its own. The texture removed by the step before is bound
    // again here, and modulating it with white must give red with the operations set earlier.
    if (i == count - 1) device->SetTexture(0, texture);
    // Strips 3 pixels wide, 5 apart. Strip i covers columns 2 + 5i to 4 + 5i, so the probe at 3 +
    // 5i is its middle. The eleventh starts at 51.5 and still fits the target.
    const float left = 1.5f + 5.0f * float(i), right = left + 3.0f;
    const D3DCOLOR c = steps[i].diffuse;
    // The four corners share one texture coordinate, as the texture is a single texel and the
    // strip is meant to be one flat colour.
    const ScreenTexturedVertex quad[] = {{left, 20.5f, 0.5f, 1, c, 0.5f, 0.5f},
                                         {right, 20.5f, 0.5f, 1, c, 0.5f, 0.5f},
                                         {left, 40.5f, 0.5f, 1, c, 0.5f, 0.5f},
                                         {right, 40.5f, 0.5f, 1, c, 0.5f, 0.5f}};
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenTexturedVertex)), D3D_OK)
        << steps[i].name;
  }
  const auto pixels = Finish("stage_per_draw");
  for (int i = 0; i < count; ++i) {
    const int x = 3 + 5 * i;
    EXPECT_LE(rendertest::ColourDistance(At(pixels, x, 30), steps[i].expected), 1)
        << steps[i].name << ": " << std::hex << At(pixels, x, 30);
  }
  device->SetTexture(0, nullptr);
  EXPECT_EQ(texture->Release(), 0u);
}

// The second stage takes up the operation the first one has, after a draw
// where it had another: each unit keeps its own combiner.
TEST_F(D3dRender, EachStageCombinesByItsOwnStates) {
  // Red goes to stage 0 and green to stage 1, so the colour seen tells which stage supplied it.
  IDirect3DTexture8* textures[2] = {};
  const uint32_t texels[2] = {0xFFFF0000, 0xFF00FF00};  // red, green
  for (int i = 0; i < 2; ++i) {
    textures[i] = MakeTexel(texels[i]);
    ASSERT_NE(textures[i], nullptr);
    device->SetTexture(DWORD(i), textures[i]);
  }
  device->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  // The vertices carry one coordinate set, number 0. Stage 1 would look for set 1 by default, so
  // it is pointed at the one there is.
  device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
  // The second argument defaults to the current colour, which on stage 1 is what stage 0 produced.
  // Stage 1 thus takes part but passes red through, where its own texture would show green.
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG2);  // the first stage's red
  device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
  auto drawAt = [&](float left) {
    const ScreenTexturedVertex quad[] = {{left, 20.5f, 0.5f, 1, 0xFFFFFFFF, 0.5f, 0.5f},
                                         {left + 8, 20.5f, 0.5f, 1, 0xFFFFFFFF, 0.5f, 0.5f},
                                         {left, 40.5f, 0.5f, 1, 0xFFFFFFFF, 0.5f, 0.5f},
                                         {left + 8, 40.5f, 0.5f, 1, 0xFFFFFFFF, 0.5f, 0.5f}};
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenTexturedVertex)), D3D_OK);
  };
  drawAt(9.5f);
  // Now the second stage as the first: its own texture.
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  // Stage 1 now holds the operation stage 0 has had all along, and nothing was changed on stage 0.
  // Green appears only if the new operation reaches the second unit rather than being taken for
  // one already in force.
  device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  drawAt(39.5f);
  const auto pixels = Finish("two_stages");
  EXPECT_LE(rendertest::ColourDistance(At(pixels, 14, 30), 0xFF0000), 1) << std::hex << At(pixels, 14, 30);
  EXPECT_LE(rendertest::ColourDistance(At(pixels, 44, 30), 0x00FF00), 1) << std::hex << At(pixels, 44, 30);
  // Both stages are emptied before the releases, since each holds a reference to its texture.
  for (DWORD stage = 0; stage < 2; ++stage) device->SetTexture(stage, nullptr);
  for (IDirect3DTexture8* texture : textures) EXPECT_EQ(texture->Release(), 0u);
}

// X8R8G8B8 has no alpha: whatever a clear or a draw leaves in its fourth
// byte, blending reads the destination's alpha as 1, a texture of the format
// (filled through a lock or rendered into) samples alpha 1, and a lock reads
// 0xFF there. Each case is a strip drawn over a background cleared with
// alpha 0.
TEST_F(D3dRender, AnX8R8G8B8SurfaceReadsItsAlphaAsOneWhateverIsStoredThere) {
  // Closes the scene SetUp opened. This test picks its own targets and reads back another surface
  // than the fixture's, so it does not go through Finish.
  ASSERT_EQ(device->EndScene(), D3D_OK);
  IDirect3DSurface8* opaque = nullptr;
  ASSERT_EQ(device->CreateRenderTarget(kSize, kSize, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, TRUE, &opaque), D3D_OK);
  // A texture filled through a lock, its fourth bytes 0: red.
  IDirect3DTexture8* filled = nullptr;
  ASSERT_EQ(device->CreateTexture(1, 1, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &filled), D3D_OK);
  D3DLOCKED_RECT locked;
  ASSERT_EQ(filled->LockRect(0, &locked, nullptr, 0), D3D_OK);
  *static_cast<uint32_t*>(locked.pBits) = 0x00FF0000;
  ASSERT_EQ(filled->UnlockRect(0), D3D_OK);
  // A texture rendered into, cleared with alpha 0: green.
  IDirect3DTexture8* rendered = nullptr;
  // A texture that is to be rendered into has to live in the default pool. It is filled through a
  // clear instead of a lock.
  ASSERT_EQ(device->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &rendered),
            D3D_OK);
  IDirect3DSurface8* renderedLevel = nullptr;
  ASSERT_EQ(rendered->GetSurfaceLevel(0, &renderedLevel), D3D_OK);
  ASSERT_EQ(device->SetRenderTarget(renderedLevel, nullptr), D3D_OK);
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x0000FF00, 1.0f, 0), D3D_OK);
  // The device keeps the level as its render target until another one is set below, so the clear
  // remains valid after this release.
  renderedLevel->Release();

  ASSERT_EQ(device->SetRenderTarget(opaque, depth), D3D_OK);
  ASSERT_EQ(device->BeginScene(), D3D_OK);
  // The same colour as the fixture's background but with alpha 0, so a blend that used the stored
  // alpha would differ from one that reads 1.
  constexpr D3DCOLOR kClear = 0x00102030;
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClear, 1.0f, 0), D3D_OK);
  // The strips lie at one depth and the first is drawn twice. With the test off, blending alone
  // decides the outcome.
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  const uint32_t background = kClear & 0xFFFFFF;
  // With destination alpha read as 1, the first strip is red * 1 + 0. In the second the source
  // factor is 1 - 1 = 0, in the third min(1, 1 - 1) = 0, so the background stays. In the fourth
  // the background is multiplied by 1. The last two have texture alpha 1 and replace the
  // background. A stored alpha of 0 would change all six.
  struct Strip {
    const char* name;
    DWORD sourceBlend, destinationBlend;
    D3DCOLOR colour;
    IDirect3DTexture8* texture;
    uint32_t expected;
  } strips[] = {
      {"destination alpha as the source's factor", D3DBLEND_DESTALPHA, D3DBLEND_ZERO, 0x00FF0000, nullptr, 0xFF0000},
      {"its complement", D3DBLEND_INVDESTALPHA, D3DBLEND_ONE, 0xFFFF0000, nullptr, background},
      {"the source's alpha saturated", D3DBLEND_SRCALPHASAT, D3DBLEND_ONE, 0xFFFF0000, nullptr, background},
      {"destination alpha as the destination's factor", D3DBLEND_ZERO, D3DBLEND_DESTALPHA, 0xFFFF0000, nullptr,
       background},
      {"a texture filled through a lock", D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 0xFFFFFFFF, filled, 0xFF0000},
      {"a texture rendered into", D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 0xFFFFFFFF, rendered, 0x00FF00},
  };
  const int count = int(std::size(strips));
  auto draw = [&](int i) {
    const Strip& s = strips[i];
    device->SetRenderState(D3DRS_SRCBLEND, s.sourceBlend);
    device->SetRenderState(D3DRS_DESTBLEND, s.destinationBlend);
    device->SetTexture(0, s.texture);
    device->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    // Strip i covers columns 2 + 8i to 6 + 8i, and the probe at 4 + 8i is its middle. The sixth
    // starts at 42, inside the 64 columns.
    const float left = 2.0f + 8.0f * float(i), right = left + 5.0f;
    const ScreenTexturedVertex quad[] = {{left, 20.0f, 0.5f, 1, s.colour, 0.5f, 0.5f},
                                         {right, 20.0f, 0.5f, 1, s.colour, 0.5f, 0.5f},
                                         {left, 40.0f, 0.5f, 1, s.colour, 0.5f, 0.5f},
                                         {right, 40.0f, 0.5f, 1, s.colour, 0.5f, 0.5f}};
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenTexturedVertex)), D3D_OK)
        << s.name;
  };
  // The first strip's states go to a target with alpha just before: the
  // change of target alone must change the factors.
  ASSERT_EQ(device->SetRenderTarget(target, depth), D3D_OK);
  draw(0);
  // Draws strip 0 again with the same blend states as a moment ago, now on the target without
  // alpha. Factors worked out for the earlier target and kept would give the wrong colour here.
  ASSERT_EQ(device->SetRenderTarget(opaque, depth), D3D_OK);
  for (int i = 0; i < count; ++i) draw(i);
  device->SetTexture(0, nullptr);
  ASSERT_EQ(device->EndScene(), D3D_OK);
  ASSERT_EQ(opaque->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  // Reads straight from the locked memory, so it may be called only between the LockRect above and
  // the UnlockRect below. The fourth byte is kept, because the count of transparent pixels needs
  // it.
  auto pixel = [&](int x, int y) {
    return *reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4);
  };
  std::vector<uint32_t> image(kSize * kSize);
  int transparent = 0;
  for (UINT y = 0; y < kSize; ++y)
    for (UINT x = 0; x < kSize; ++x) {
      image[y * kSize + x] = pixel(int(x), int(y));
      // Adds 1 for a pixel whose top byte is not 0xFF. Pixels that were just cleared count as well
      // as the drawn ones, so the fill value from the clear is checked too.
      transparent += (image[y * kSize + x] >> 24) != 0xFF;
    }
  rendertest::SaveRender("d3d_x8r8g8b8_alpha", image.data(), kSize, kSize);
  EXPECT_EQ(transparent, 0) << "pixels whose fourth byte a lock does not read as 0xFF";
  for (int i = 0; i < count; ++i) {
    const uint32_t seen = pixel(4 + 8 * i, 30) & 0xFFFFFF;
    EXPECT_LE(rendertest::ColourDistance(seen, strips[i].expected), 1) << strips[i].name << ": " << std::hex << seen;
  }
  opaque->UnlockRect();
  // The device lets go of the other surface here. Without this change of target its Release could
  // not return 0.
  ASSERT_EQ(device->SetRenderTarget(target, depth), D3D_OK);
  EXPECT_EQ(opaque->Release(), 0u);
  EXPECT_EQ(filled->Release(), 0u);
  EXPECT_EQ(rendered->Release(), 0u);
  ASSERT_EQ(device->BeginScene(), D3D_OK);  // the fixture ends with a scene open
}

TEST(D3dLockedTarget, ReadsBackTopDownAndKeepsWhatIsWritten) {
  // Makes a device of its own instead of using the fixture, with the reference type and software
  // vertex processing and with no depth buffer on the target.
  IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  ASSERT_NE(d3d, nullptr);
  D3DPRESENT_PARAMETERS pp = rendertest::WindowedParams(8);
  IDirect3DDevice8* device = nullptr;
  ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_REF, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &device),
            D3D_OK);
  IDirect3DSurface8 *target = nullptr, *hidden = nullptr;
  ASSERT_EQ(device->CreateRenderTarget(256, 256, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, TRUE, &target), D3D_OK);
  ASSERT_EQ(device->CreateRenderTarget(256, 256, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, FALSE, &hidden), D3D_OK);
  ASSERT_EQ(device->SetRenderTarget(target, nullptr), D3D_OK);
  // Right and bottom are exclusive, so this covers columns 0..127 and rows 0..63. It is wider than
  // high and sits in one corner, so a picture read upside down, mirrored or with its axes swapped
  // fails the probes.
  const D3DRECT topLeft{0, 0, 128, 64};
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
  device->Clear(1, &topLeft, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
  EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3DERR_INVALIDCALL);  // no depth buffer

  D3DLOCKED_RECT locked;
  ASSERT_EQ(target->LockRect(&locked, nullptr, 0), D3D_OK);
  auto pixel = [&](int x, int y) {
    return *reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4) & 0xFFFFFF;
  };
  std::vector<uint32_t> image(256 * 256);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) image[y * 256 + x] = pixel(x, y);
  rendertest::SaveRender("d3d_locked_256", image.data(), 256, 256);
  // The rows are expected to be packed, 1024 bytes each, with no padding.
  EXPECT_EQ(locked.Pitch, 256 * 4);
  EXPECT_EQ(pixel(0, 0), 0xFF0000u);
  EXPECT_EQ(pixel(127, 63), 0xFF0000u);
  EXPECT_EQ(pixel(128, 0), 0x0000FFu);
  EXPECT_EQ(pixel(0, 64), 0x0000FFu);
  EXPECT_EQ(pixel(255, 255), 0x0000FFu);
  EXPECT_EQ(target->LockRect(&locked, nullptr, 0), D3DERR_INVALIDCALL);  // already locked
  // A green bar written through the lock stays in the target.
  for (int x = 0; x < 256; ++x)
    *reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + 200 * locked.Pitch + x * 4) = 0xFF00FF00;
  ASSERT_EQ(target->UnlockRect(), D3D_OK);
  EXPECT_EQ(target->UnlockRect(), D3DERR_INVALIDCALL);

  const RECT row{10, 200, 20, 201};
  // With a rectangle, the pointer returned is that of its first pixel, here (10, 200), so it is
  // read with no offset. Finding green there shows that the write outlived the unlock.
  ASSERT_EQ(target->LockRect(&locked, &row, D3DLOCK_READONLY), D3D_OK);
  EXPECT_EQ(*static_cast<uint32_t*>(locked.pBits) & 0xFFFFFF, 0x00FF00u);
  target->UnlockRect();
  EXPECT_EQ(hidden->LockRect(&locked, nullptr, 0), D3DERR_INVALIDCALL);  // not lockable

  hidden->Release();
  target->Release();
  EXPECT_EQ(device->Release(), 0u);
  d3d->Release();
}

TEST_F(D3dRender, TargetsAndScenesFollowDirect3DsRules) {
  IDirect3DSurface8* current = nullptr;
  ASSERT_EQ(device->GetRenderTarget(&current), D3D_OK);
  EXPECT_EQ(current, target);
  // GetRenderTarget hands out a reference of its own, and giving it back leaves two.
  EXPECT_EQ(current->Release(), 2u);  // the test's and the device's references stay
  // SetUp left a scene open, and scenes do not nest.
  EXPECT_EQ(device->BeginScene(), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);  // inside a scene

  // Smaller than the target, so the reset that follows can be noticed: the width has to go from 8
  // back to 64.
  D3DVIEWPORT8 small{4, 4, 8, 8, 0, 1}, viewport;
  ASSERT_EQ(device->SetViewport(&small), D3D_OK);
  // Keeping the target and dropping the depth buffer resets the viewport.
  ASSERT_EQ(device->SetRenderTarget(nullptr, nullptr), D3D_OK);
  device->GetViewport(&viewport);
  EXPECT_EQ(viewport.Width, kSize);
  IDirect3DSurface8* none = nullptr;
  EXPECT_EQ(device->GetDepthStencilSurface(&none), D3DERR_NOTFOUND);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3DERR_INVALIDCALL);

  IDirect3DSurface8* tooSmall = nullptr;
  // 16 x 16 is smaller than the 64 x 64 target, so the pair is refused. The next call fails for
  // another reason: a depth surface cannot serve as a colour target.
  ASSERT_EQ(device->CreateDepthStencilSurface(16, 16, D3DFMT_D16, D3DMULTISAMPLE_NONE, &tooSmall), D3D_OK);
  EXPECT_EQ(device->SetRenderTarget(target, tooSmall), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->SetRenderTarget(tooSmall, nullptr), D3DERR_INVALIDCALL);
  tooSmall->Release();

  // Texture references: the device holds one while the texture is set.
  IDirect3DTexture8* texture = nullptr;
  ASSERT_EQ(device->CreateTexture(4, 4, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
  // A level count of 0 asks for the full chain: 4, 2 and 1 texels a side.
  EXPECT_EQ(texture->GetLevelCount(), 3u);
  device->SetTexture(0, texture);
  IDirect3DBaseTexture8* got = nullptr;
  ASSERT_EQ(device->GetTexture(0, &got), D3D_OK);
  EXPECT_EQ(got, texture);
  // After GetTexture's reference is returned, the test's and the stage's remain. Clearing the
  // stage drops one, so the Release below ends at 0.
  EXPECT_EQ(got->Release(), 2u);
  device->SetTexture(0, nullptr);
  EXPECT_EQ(texture->Release(), 0u);

  EXPECT_EQ(device->EndScene(), D3D_OK);
  EXPECT_EQ(device->EndScene(), D3DERR_INVALIDCALL);
  // The contents do not matter, as the draw has to be refused for coming after EndScene.
  const ColourVertex v[3] = {};
  device->SetVertexShader(kColourFvf);
  EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof(ColourVertex)), D3DERR_INVALIDCALL);
}

}  // namespace

namespace {

// A white pop-up window to present into.
HWND CreateView(int width, int height) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  // The tests count on this white: a pixel that presenting did not touch must still read 255, 255,
  // 255.
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  wc.lpszClassName = "D3dSwapChainView";
  // The result is not looked at. Several tests call this in one process, and a later registration
  // fails because the class already exists, which CreateWindowExA can then use just the same.
  RegisterClassA(&wc);
  // A pop-up without a border, so the client area is the full width and height and pixel
  // coordinates start at the window's corner.
  HWND view = CreateWindowExA(0, "D3dSwapChainView", "", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr,
                              nullptr, nullptr, nullptr);
  // Paints the background now. The tests run no message loop, so a paint left waiting in the queue
  // would not reach the window before the pixels are read.
  UpdateWindow(view);
  return view;
}

// A view's swap chain: rendered off screen, then presented into a rectangle
// of its window, or stretched over the whole client area.
TEST(D3dSwapChain, PresentsIntoTheWindow) {
  HWND view = CreateView(120, 80);
  ASSERT_NE(view, nullptr);

  IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  ASSERT_NE(d3d, nullptr);
  D3DPRESENT_PARAMETERS pp = rendertest::WindowedParams(0);  // the window's size
  IDirect3DDevice8* device = nullptr;
  ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, view, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device), D3D_OK);
  EXPECT_EQ(pp.BackBufferWidth, 120u);  // a zero size is the window's client size
  EXPECT_EQ(pp.BackBufferHeight, 80u);

  // Starts from the parameters the device has filled in and changes the size and the window, so
  // the other settings agree with the device's.
  D3DPRESENT_PARAMETERS chainParams = pp;
  chainParams.BackBufferWidth = chainParams.BackBufferHeight = 64;
  chainParams.hDeviceWindow = view;
  IDirect3DSwapChain8* chain = nullptr;
  ASSERT_EQ(device->CreateAdditionalSwapChain(&chainParams, &chain), D3D_OK);
  IDirect3DSurface8* back = nullptr;
  ASSERT_EQ(chain->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  ASSERT_EQ(device->SetRenderTarget(back, nullptr), D3D_OK);
  device->BeginScene();
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
  const ScreenVertex quad[] = {{0, 0, 0.5f, 1, 0xFF00FF00}, {32, 0, 0.5f, 1, 0xFF00FF00},
                               {0, 32, 0.5f, 1, 0xFF00FF00}, {32, 32, 0.5f, 1, 0xFF00FF00}};
  device->SetVertexShader(kScreenFvf);
  device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex));
  device->EndScene();

  // 64 x 64, the size of the back buffer, so the copy is one to one: window (12, 12) is buffer (2,
  // 2), in the green quarter, and (60, 60) is (50, 50), in the red.
  const RECT into{10, 10, 74, 74};
  ASSERT_EQ(chain->Present(nullptr, &into, nullptr, nullptr), D3D_OK);
  HDC dc = GetDC(view);
  EXPECT_EQ(GetPixel(dc, 12, 12), RGB(0, 255, 0));   // the back buffer's top-left quarter
  EXPECT_EQ(GetPixel(dc, 60, 60), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc, 5, 5), RGB(255, 255, 255));  // outside the rectangle: untouched
  EXPECT_EQ(GetPixel(dc, 100, 70), RGB(255, 255, 255));
  ReleaseDC(view, dc);
  if (const char* folder = std::getenv("VESK_SAVE_RENDERS"))
    VeskSaveWindowImage(view, (std::string(folder) + "/d3d_present_rect.png").c_str());

  // 64 x 64 grows to 120 x 80, so the green quarter ends at (60, 40). The pixel (5, 5), white
  // until now, turns green, and (100, 70) falls in the red.
  ASSERT_EQ(chain->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);  // stretched over the client area
  dc = GetDC(view);
  EXPECT_EQ(GetPixel(dc, 5, 5), RGB(0, 255, 0));
  EXPECT_EQ(GetPixel(dc, 100, 70), RGB(255, 0, 0));
  ReleaseDC(view, dc);
  if (const char* folder = std::getenv("VESK_SAVE_RENDERS"))
    VeskSaveWindowImage(view, (std::string(folder) + "/d3d_present_stretched.png").c_str());

  // The device holds its render target, and so the chain, until it takes
  // another one.
  back->Release();
  // AddRef is used to read the count: the test's reference, the device's through its render
  // target, and the one just taken make three. The Release after it restores the count.
  EXPECT_EQ(chain->AddRef(), 3u);
  chain->Release();
  IDirect3DSurface8* own = nullptr;
  ASSERT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &own), D3D_OK);
  // Moves the device to its own back buffer, which ends its hold on the chain. The test's
  // reference is then the last, and the next Release has to give 0.
  device->SetRenderTarget(own, nullptr);
  own->Release();
  EXPECT_EQ(chain->Release(), 0u);
  EXPECT_EQ(device->Release(), 0u);
  d3d->Release();
  DestroyWindow(view);
}

// The picture a scene ends with is what presenting shows, part of it as
// well as all of it, until something else is drawn into the back buffer:
// a clear outside a scene, or the next scene.
TEST(D3dSwapChain, PresentsTheBackBufferAsItIsNow) {
  HWND view = CreateView(64, 64);
  ASSERT_NE(view, nullptr);
  IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  ASSERT_NE(d3d, nullptr);
  D3DPRESENT_PARAMETERS pp = rendertest::WindowedParams(64);
  pp.hDeviceWindow = view;
  // Back buffers cannot be locked unless this is asked for, and the last part of the test writes
  // into one.
  pp.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
  IDirect3DDevice8* device = nullptr;
  ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, view, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device), D3D_OK);
  // Draws a full background and a square over rows and columns 0 to 31, as a complete scene. The
  // two colours are parameters so that a second scene cannot be mistaken for the first.
  auto scene = [&](D3DCOLOR background, D3DCOLOR quadColour) {
    device->BeginScene();
    device->Clear(0, nullptr, D3DCLEAR_TARGET, background, 1.0f, 0);
    const ScreenVertex quad[] = {{0, 0, 0.5f, 1, quadColour}, {32, 0, 0.5f, 1, quadColour},
                                 {0, 32, 0.5f, 1, quadColour}, {32, 32, 0.5f, 1, quadColour}};
    device->SetVertexShader(kScreenFvf);
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex));
    device->EndScene();
  };
  auto pixel = [&](int x, int y) {
    HDC dc = GetDC(view);
    const COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(view, dc);
    return c;
  };
  scene(0xFFFF0000, 0xFF00FF00);
  // Rows 20-39 and columns 16-47 at the window's top left: the quad's
  // corner (31, 31) lands at (15, 11).
  const RECT part{16, 20, 48, 40}, into{0, 0, 32, 20};
  ASSERT_EQ(device->Present(&part, &into, nullptr, nullptr), D3D_OK);
  EXPECT_EQ(pixel(15, 11), RGB(0, 255, 0));
  EXPECT_EQ(pixel(16, 11), RGB(255, 0, 0));
  EXPECT_EQ(pixel(15, 12), RGB(255, 0, 0));
  EXPECT_EQ(pixel(0, 0), RGB(0, 255, 0));
  EXPECT_EQ(pixel(31, 19), RGB(255, 0, 0));
  EXPECT_EQ(pixel(40, 40), RGB(255, 255, 255));  // outside the rectangle: untouched

  // Drawn with no scene open. A present that kept the picture from the last EndScene would still
  // show red and green.
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0), D3D_OK);
  ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  EXPECT_EQ(pixel(4, 4), RGB(0, 0, 255));
  EXPECT_EQ(pixel(60, 60), RGB(0, 0, 255));

  scene(0xFF000000, 0xFFFFFFFF);
  ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  EXPECT_EQ(pixel(31, 31), RGB(255, 255, 255));
  EXPECT_EQ(pixel(32, 31), RGB(0, 0, 0));
  EXPECT_EQ(pixel(31, 32), RGB(0, 0, 0));

  // Written through a lock after the scene: the top row turns green.
  IDirect3DSurface8* back = nullptr;
  ASSERT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  D3DLOCKED_RECT locked{};
  // A single row, so the loop below can index 64 pixels from the returned pointer without the
  // pitch.
  const RECT row{0, 0, 64, 1};
  ASSERT_EQ(back->LockRect(&locked, &row, 0), D3D_OK);
  for (int x = 0; x < 64; ++x) static_cast<DWORD*>(locked.pBits)[x] = 0xFF00FF00;
  ASSERT_EQ(back->UnlockRect(), D3D_OK);
  back->Release();
  ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  // Column 40 is outside the white square, so (40, 0) was black until the lock wrote it, and (40,
  // 1) still is. An upside-down write would have reached the bottom row instead.
  EXPECT_EQ(pixel(40, 0), RGB(0, 255, 0));
  EXPECT_EQ(pixel(40, 1), RGB(0, 0, 0));
  EXPECT_EQ(device->Release(), 0u);
  d3d->Release();
  DestroyWindow(view);
}

// Multisampled targets cannot be locked; presenting resolves them.
TEST(D3dSwapChain, MultisampledBackBuffersAreResolvedWhenPresented) {
  IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  ASSERT_NE(d3d, nullptr);
  if (d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, TRUE, D3DMULTISAMPLE_4_SAMPLES) != D3D_OK) {
    // GTEST_SKIP returns from the test, so the interface is released first. The window is made
    // after this check and needs no clean-up here.
    d3d->Release();
    GTEST_SKIP() << "the renderer offers no 4-sample targets";
  }
  HWND view = CreateView(32, 32);
  D3DPRESENT_PARAMETERS pp = rendertest::WindowedParams(32, D3DFMT_D16);
  pp.MultiSampleType = D3DMULTISAMPLE_4_SAMPLES;
  pp.hDeviceWindow = view;
  IDirect3DDevice8* device = nullptr;
  ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, view, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device), D3D_OK);
  device->BeginScene();
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF0000FF, 1.0f, 0);
  // Fills the half above and left of the line from (32, 0) to (0, 32), where x + y is below 32.
  // (4, 4) adds up to 8 and is inside, (28, 28) adds up to 56 and is outside, and (16, 16) lies on
  // the line.
  const ScreenVertex triangle[] = {{0, 0, 0.5f, 1, 0xFFFFFFFF}, {32, 0, 0.5f, 1, 0xFFFFFFFF},
                                   {0, 32, 0.5f, 1, 0xFFFFFFFF}};
  device->SetVertexShader(kScreenFvf);
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(ScreenVertex)), D3D_OK);
  device->EndScene();
  ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  HDC dc = GetDC(view);
  EXPECT_EQ(GetPixel(dc, 4, 4), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc, 28, 28), RGB(0, 0, 255));
  const COLORREF edge = GetPixel(dc, 16, 16);  // centred on the diagonal: blended samples
  // Red is 255 in the white triangle and 0 in the blue background. A value strictly between them
  // can come only from mixing covered and uncovered samples.
  EXPECT_GT(GetRValue(edge), 0);
  EXPECT_LT(GetRValue(edge), 255);
  ReleaseDC(view, dc);
  IDirect3DSurface8* back = nullptr;
  ASSERT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  D3DLOCKED_RECT locked;
  EXPECT_EQ(back->LockRect(&locked, nullptr, 0), D3DERR_INVALIDCALL);
  back->Release();
  EXPECT_EQ(device->Release(), 0u);
  d3d->Release();
  DestroyWindow(view);
}

}  // namespace
