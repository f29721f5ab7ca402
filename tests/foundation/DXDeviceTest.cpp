// The Direct3D device wrappers over a recording fake device: the caches, the
// result codes, ownership and reading a new device back.
#include <gtest/gtest.h>

#include <cmath>

#include "DXCamera.h"
#include "DXDevice.h"
#include "DXDirect3D.h"
#include "DXFakeDevice.h"
#include "DXLight.h"
#include "DXSurface.h"
#include "DXTexture.h"

namespace {

using DXDeviceWrapper = dxfake::AttachedDevice;

// Each row holds the input width and height, then the expected ones. Sides are rounded up, so 301
// gives 304, while 300 and 0 are multiples already and stay.
TEST(DXRoundSize, RaisesEachSideToAMultipleOfFour) {
  const int cases[][4] = {{301, 200, 304, 200}, {300, 201, 300, 204}, {0, 0, 0, 0}, {1, 4, 4, 4}};
  for (const auto& c : cases) {
    CIntPoint out;
    RoundSizeTo4(out, CIntPoint(c[0], c[1]));
    EXPECT_EQ(out.x, c[2]);
    EXPECT_EQ(out.y, c[3]);
  }
}

TEST_F(DXDeviceWrapper, CachedRenderStatesSkipRepeatedValues) {
  // The return value is 1 only when the state was sent and accepted. A skipped and a failed call
  // both return 0, and GetRenderStateResult tells them apart.
  EXPECT_EQ(device.SetRenderState(D3DRS_CULLMODE, D3DCULL_CW, 0), 1);
  EXPECT_EQ(device.GetRenderStateResult(), CDXDevice::kSet);
  EXPECT_EQ(device.SetRenderState(D3DRS_CULLMODE, D3DCULL_CW, 0), 0);
  EXPECT_EQ(device.GetRenderStateResult(), CDXDevice::kUnchanged);
  // The log writes the state as its number, 22 for the cull mode. The comma in the prefix keeps
  // longer numbers that begin with 22 out of the count.
  EXPECT_EQ(fake.log.Count("SetRenderState(22,"), 1u);

  // Forced: sent again, and the value stays cached for the next call.
  EXPECT_EQ(device.SetRenderState(D3DRS_LIGHTING, 0, 1), 1);
  EXPECT_EQ(device.SetRenderState(D3DRS_LIGHTING, 0, 0), 0);
  EXPECT_EQ(fake.log.Count("SetRenderState(137,"), 1u);

  // A state outside the cache (z function) always reaches the device.
  device.SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS, 0);
  device.SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS, 0);
  EXPECT_EQ(fake.log.Count("SetRenderState(23,"), 2u);

  // A failed call reports 2 and leaves the cache as it was.
  fake.log.failing.insert("SetRenderState");
  // The value must differ from the cached D3DCULL_CW, or the call would be skipped and never reach
  // the failure.
  EXPECT_EQ(device.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE, 0), 0);
  EXPECT_EQ(device.GetRenderStateResult(), CDXDevice::kFailed);
  EXPECT_EQ(device.GetLastResult(), D3DERR_INVALIDCALL);
  fake.log.failing.clear();
  CDXStateEntry entry;
  // Had the cache taken D3DCULL_NONE, a later attempt to set it would be skipped although the
  // device still culls clockwise.
  ASSERT_GE(device.GetRenderStates().Find(D3DRS_CULLMODE, &entry), 0);
  EXPECT_EQ(entry.m_dwValue, DWORD(D3DCULL_CW));
  EXPECT_EQ(device.GetRenderStates().Find(D3DRS_WRAP0), -1);  // wrap 0 is not cached
}

TEST_F(DXDeviceWrapper, RenderStateTablesRestoreOnlyWhatChanged) {
  CDXRenderStateTable saved;
  device.GetRenderStateTable(saved);
  // Both states were read back as 0 when the device was created, so these two values are real
  // changes.
  device.SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT, 0);
  device.SetRenderState(D3DRS_LIGHTING, 1, 0);
  // Drops the two calls above, so that the count below covers the restore alone.
  fake.log.calls.clear();
  device.SetRenderStateTable(saved, 0);
  // The table goes through the cache without force, so every entry that still matches is skipped
  // and only the two changed ones are sent.
  EXPECT_EQ(fake.log.calls.size(), 2u);
  EXPECT_EQ(fake.renderStates[D3DRS_SHADEMODE], saved.GetAt(saved.Find(D3DRS_SHADEMODE)).m_dwValue);
}

TEST_F(DXDeviceWrapper, TextureStageStatesAndTexturesAreCachedPerStage) {
  EXPECT_EQ(device.SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE, 0), 1);
  EXPECT_EQ(device.SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE, 0), 0);
  EXPECT_EQ(device.GetTextureStageResult(), CDXDevice::kUnchanged);
  device.SetTextureStageState(2, D3DTSS_COLOROP, D3DTOP_MODULATE, 0);  // another stage, its own cache
  device.SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP, 0);  // not cached
  device.SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP, 0);
  // Four calls: one for stage 1, whose repeat was skipped, one for stage 2, and two for the
  // address mode, which is sent each time.
  EXPECT_EQ(fake.log.Count("SetTextureStageState"), 4u);

  // These live on the stack, which works because the fake's Release only counts down and never
  // deletes.
  dxfake::Texture a(fake.log, 4, 4, D3DFMT_A8R8G8B8), b(fake.log, 4, 4, D3DFMT_A8R8G8B8);
  fake.log.calls.clear();
  EXPECT_EQ(device.SetTextureInterface(0, &a, 0), 1);  // empty stage: one call
  EXPECT_EQ(fake.log.calls.size(), 1u);
  EXPECT_EQ(device.SetTextureInterface(0, &a, 0), 0);  // already set: none
  EXPECT_EQ(fake.log.calls.size(), 1u);
  EXPECT_EQ(device.SetTextureInterface(0, &b, 0), 1);  // another: none, then b
  ASSERT_EQ(fake.log.calls.size(), 3u);
  // The second argument is 1 for a texture and 0 for none, so the stage is seen to be emptied
  // before the next texture goes in.
  EXPECT_EQ(fake.log.calls[1], "SetTexture(0,0)");
  EXPECT_EQ(fake.log.calls[2], "SetTexture(0,1)");
  EXPECT_EQ(device.ResetTexture(0, 0), 1);
  EXPECT_EQ(device.ResetTexture(0, 0), 0);  // nothing held, not forced
  EXPECT_EQ(device.ResetTexture(0, 1), 1);
  // The three calls so far, one for the first reset and one for the forced reset; the reset in
  // between sent nothing.
  EXPECT_EQ(fake.log.calls.size(), 5u);

  EXPECT_EQ(device.SetVertexShader(0x52, 0), 1);
  EXPECT_EQ(device.SetVertexShader(0x52, 0), 0);
  fake.log.failing.insert("SetVertexShader");
  // The new handle differs from the one held, so the call does reach the device and is refused
  // there.
  EXPECT_EQ(device.SetVertexShader(0x112, 0), 0);
  EXPECT_EQ(device.GetVertexShader(), 0x52u);  // kept only on success
}

TEST_F(DXDeviceWrapper, WorldMatrixAndMaterialAreKeptAsSet) {
  float world[16] = {};
  world[0] = world[5] = world[10] = world[15] = 2.0f;
  // Stays in force for the view matrix further down as well, so neither transform is accepted by
  // the device.
  fake.log.failing.insert("SetTransform");
  EXPECT_EQ(device.SetTransform(D3DTS_WORLD, world), 0);
  EXPECT_EQ(device.GetWorldMatrix().m[0], 2.0f);  // even though the device refused it
  float view[16] = {};
  view[0] = 3.0f;
  // Another transform type must not overwrite the kept matrix, which belongs to D3DTS_WORLD alone.
  device.SetTransform(D3DTS_VIEW, view);
  EXPECT_EQ(device.GetWorldMatrix().m[0], 2.0f);
  D3DMATERIAL8 material{};
  material.Power = 5.0f;
  device.SetMaterial(material);
  EXPECT_EQ(device.GetMaterial().GetMaterial().Power, 5.0f);
  // Clear puts the kept values back to their defaults: an all-zero material and a world matrix
  // with 1 on its diagonal.
  device.Clear();
  EXPECT_EQ(device.GetMaterial().GetMaterial().Power, 0.0f);
  EXPECT_EQ(device.GetWorldMatrix().m[0], 1.0f);
}

TEST_F(DXDeviceWrapper, AmbientIsAlwaysSentAndKeepsTheCacheTrue) {
  device.SetRenderState(D3DRS_AMBIENT, 0x10, 0);
  device.SetAmbient(0x20);
  device.SetAmbient(0x20);
  // One call for 0x10 and two for 0x20: SetAmbient does not skip its repeat as SetRenderState
  // would.
  EXPECT_EQ(fake.log.Count("SetRenderState(139,"), 3u);
  // The cache knows 0x20 now, so going back to 0x10 is not skipped.
  EXPECT_EQ(device.SetRenderState(D3DRS_AMBIENT, 0x10, 0), 1);
  EXPECT_EQ(fake.renderStates[D3DRS_AMBIENT], 0x10u);
}

// Uses plain objects and not the fixture, because the fake's states and its bound texture must be
// in place before CreateDevice reads them.
TEST(DXCreateDevice, ReadsTheNewDeviceBackWithoutKeepingReferences) {
  dxfake::Device fake;
  dxfake::Direct3D fakeD3D(fake);
  fake.renderStates[D3DRS_CULLMODE] = D3DCULL_CCW;
  fake.stageStates[{0, D3DTSS_COLOROP}] = D3DTOP_MODULATE;
  dxfake::Texture bound(fake.log, 8, 8, D3DFMT_A8R8G8B8);
  fake.stageTextures[3] = &bound;
  CDXDirect3D direct3D;
  direct3D.Attach(&fakeD3D, 0);
  CDXPresentParams params;
  params.SetBackBufferCount(1);
  CDXDevice device;
  ASSERT_EQ(direct3D.CreateDevice(0, D3DDEVTYPE_REF, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, params, device),
            1);
  EXPECT_EQ(params.GetParams().BackBufferCount, 1u);  // the platform changed only a copy
  // The number of queries equals the number of entries in the table, so creation fills the cache
  // with one query for each entry.
  EXPECT_EQ(fake.log.Count("GetRenderState"), size_t(CDXRenderStateTable::kCount));
  CDXStateEntry entry;
  device.GetRenderStates().Find(D3DRS_CULLMODE, &entry);
  EXPECT_EQ(entry.m_dwValue, DWORD(D3DCULL_CCW));
  device.GetTextureStage(0).Find(D3DTSS_COLOROP, &entry);
  EXPECT_EQ(entry.m_dwValue, DWORD(D3DTOP_MODULATE));
  EXPECT_EQ(device.GetTextureStage(3).GetTexture(), &bound);
  EXPECT_EQ(bound.refs, 1u);  // recorded only: the query's reference went back
  EXPECT_EQ(device.GetOwnRenderTarget().GetInterface(), &fake.target);
  // Every fake starts with one reference, the test's own, so 2 means that the wrapper holds
  // exactly one more.
  EXPECT_EQ(fake.refs, 2u);
  EXPECT_EQ(fake.target.refs, 2u);

  device.Clear();  // lets the device and its targets go and resets the caches
  // Back to the test's own reference on the device, the target and the depth buffer. A higher
  // count would be a leak, a lower one a double release.
  EXPECT_EQ(fake.refs, 1u);
  EXPECT_EQ(fake.target.refs, 1u);
  EXPECT_EQ(fake.depth.refs, 1u);
  EXPECT_EQ(device.GetInterface(), nullptr);
  device.GetRenderStates().Find(D3DRS_CULLMODE, &entry);
  EXPECT_EQ(entry.m_dwValue, 0u);
  EXPECT_EQ(device.GetTextureStage(3).GetTexture(), nullptr);
}

TEST(DXCreateDevice, FailsWhenTheDeviceCannotBeCreatedOrReadBack) {
  struct Case {
    const char* failing;
    bool depthBuffer;
    int expected;
  } cases[] = {
      {"CreateDevice", true, 0},
      {"GetRenderState", true, 0},
      {"GetTextureStageState", true, 0},
      {"GetRenderTarget", true, 0},
      {"", false, 1},  // no depth buffer is no failure
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failing);
    dxfake::Device fake;
    dxfake::Direct3D fakeD3D(fake);
    fake.hasDepth = c.depthBuffer;
    // The name goes into both logs because CreateDevice is recorded in the Direct3D object's log
    // and the queries that follow in the device's log.
    fake.log.failing.insert(c.failing);
    fakeD3D.log.failing.insert(c.failing);
    CDXDirect3D direct3D;
    direct3D.Attach(&fakeD3D, 0);
    CDXDevice device;
    EXPECT_EQ(direct3D.CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                    CDXPresentParams(), device),
              c.expected);
    // The wrapper holds an interface exactly when creation reported success, so a half-read device
    // is not left attached.
    EXPECT_EQ(device.GetInterface() != nullptr, c.expected == 1);
    if (!c.expected) {
      // When a later query fails, CreateDevice has already added a reference, so the count is 1
      // only if the wrapper gave it back.
      EXPECT_EQ(fake.refs, 1u);  // nothing kept of a device that failed
    }
  }
}

TEST_F(DXDeviceWrapper, RenderTargetsAreSwitchedAndRestored) {
  CDXSurface target;
  ASSERT_EQ(device.CreateRenderTarget(target, CIntPoint(301, 201), D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 1), 1);
  // The 301 by 201 asked for is rounded up to 304 by 204 before it reaches the device; 21 is the
  // number of D3DFMT_A8R8G8B8.
  EXPECT_EQ(fake.log.calls.front(), "CreateRenderTarget(304,204,21,0,1)");
  ASSERT_EQ(device.SetRenderTargetKeepDepth(target), 1);
  ASSERT_EQ(fake.setTargets.size(), 1u);
  EXPECT_EQ(fake.setTargets[0].first, target.GetInterface());
  EXPECT_EQ(fake.setTargets[0].second, &fake.depth);
  EXPECT_EQ(fake.depth.refs, 2u);  // the device wrapper's own; the temporary let its go
  // Puts back the pair that the wrapper read and kept when the device was created.
  ASSERT_EQ(device.RestoreRenderTarget(), 1);
  EXPECT_EQ(fake.setTargets[1].first, &fake.target);
  EXPECT_EQ(fake.setTargets[1].second, &fake.depth);
}

TEST(DXProjection, KeepsItsFieldsInRecordOrderAndBuildsEachKind) {
  CDXProjection projection;
  projection.Set(0.8f, 1.33f, 1.0f, 100.0f, 1);
  EXPECT_EQ(projection.m_fAspectOrHeight, 1.33f);
  EXPECT_EQ(projection.m_fFovyOrWidth, 0.8f);
  float m[16];
  projection.BuildMatrix(m);
  // Kind 1 is a left-handed perspective: the vertical scale is the cotangent of half the 0.8 field
  // of view, and the horizontal scale divides that by the aspect.
  const float cot = std::cos(0.4f) / std::sin(0.4f);
  EXPECT_FLOAT_EQ(m[5], cot);
  EXPECT_FLOAT_EQ(m[0], cot / 1.33f);
  EXPECT_FLOAT_EQ(m[11], 1.0f);
  // The depth scale is far / (far - near), here 100 / (100 - 1).
  EXPECT_FLOAT_EQ(m[10], 100.0f / 99.0f);
  projection.Set(0.8f, 1.33f, 1.0f, 100.0f, 3);
  projection.BuildMatrix(m);
  // Kind 3 is the right-handed form: w takes -z, and the depth offset is near * far / (near -
  // far), here 100 / -99.
  EXPECT_FLOAT_EQ(m[11], -1.0f);
  EXPECT_FLOAT_EQ(m[14], 100.0f / -99.0f);
  projection.Set(2.0f, 1.5f, 1.0f, 100.0f, 0);  // width and height
  projection.BuildMatrix(m);
  // Twice the near distance over the width, 2 * 1 / 2, and over the height in the next check, 2 *
  // 1 / 1.5.
  EXPECT_FLOAT_EQ(m[0], 1.0f);
  EXPECT_FLOAT_EQ(m[5], 2.0f / 1.5f);
  // A marker that no other kind leaves there, so a write by the unknown kind 7 would show.
  m[0] = 42.0f;
  projection.Set(2.0f, 1.5f, 1.0f, 100.0f, 7);
  projection.BuildMatrix(m);
  EXPECT_EQ(m[0], 42.0f);  // unknown kinds leave it alone
}

TEST_F(DXDeviceWrapper, CameraGivesProjectionThenAViewOfItsHandedness) {
  CDXCamera camera;
  float placement[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -5, 1};  // at z = -5, looking down +z
  camera.SetCameraMatrix(placement);
  CDXProjection projection;
  projection.Set(0.8f, 1.0f, 1.0f, 100.0f, 1);
  camera.SetProjection(projection);
  EXPECT_EQ(camera.IsProjectionSet(), 1);
  ASSERT_EQ(device.SetCamera(camera), 1);
  ASSERT_EQ(fake.log.calls.size(), 2u);
  // State 3 is the projection and 2 the view, so the projection is sent first.
  EXPECT_EQ(fake.log.calls[0], "SetTransform(3)");
  EXPECT_EQ(fake.log.calls[1], "SetTransform(2)");
  // The view is the inverse of the placement, so the -5 in its last row comes out as +5.
  EXPECT_FLOAT_EQ(fake.transforms[D3DTS_VIEW]._43, 5.0f);  // left-handed: the eye's z moves to 0, ahead is +z
  EXPECT_FLOAT_EQ(fake.transforms[D3DTS_VIEW]._33, 1.0f);
  projection.Set(0.8f, 1.0f, 1.0f, 100.0f, 3);
  camera.SetProjection(projection);
  float view[16];
  // No handedness is passed in: the camera takes it from the projection set last, which is now
  // kind 3.
  camera.MakeViewMatrix(view);
  EXPECT_FLOAT_EQ(view[10], -1.0f);  // right-handed: ahead is -z
  camera.ResetCamera();
  EXPECT_EQ(camera.IsProjectionSet(), 0);
  EXPECT_EQ(camera.GetCameraMatrix().m[14], 0.0f);
}

TEST(DXPresentParams, SettersStoreWhatTheDeviceExpects) {
  CDXPresentParams params;
  params.SetBackBufferSize(CIntPoint(301, 201));
  params.SetWindowed(2);
  // The format goes in by pointer, and the expected field below shows that its value was stored.
  const D3DFORMAT format = D3DFMT_R5G6B5;
  params.SetBackBufferFormat(&format);
  D3DPRESENT_PARAMETERS out;
  params.CopyTo(&out);
  EXPECT_EQ(out.BackBufferWidth, 304u);
  EXPECT_EQ(out.BackBufferHeight, 204u);
  EXPECT_EQ(out.Windowed, 0);  // only 1 counts as windowed
  EXPECT_EQ(out.BackBufferFormat, D3DFMT_R5G6B5);
  CDXDisplayMode mode;
  mode.SetMode(D3DDISPLAYMODE{640, 480, 60, D3DFMT_X8R8G8B8});
  D3DFORMAT got = D3DFMT_UNKNOWN;
  // The format comes back both as the return value and through the pointer, and the two must
  // agree.
  EXPECT_EQ(mode.GetFormat(&got), D3DFMT_X8R8G8B8);
  EXPECT_EQ(got, D3DFMT_X8R8G8B8);
}

}  // namespace
