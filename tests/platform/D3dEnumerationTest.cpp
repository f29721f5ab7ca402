// The Direct3D object: one adapter with HAL and REF devices and the checks
// the device chooser walks through.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <tuple>

#include "EglRenderTestSupport.h"
#include "d3d8.h"

namespace {

// Checks the Direct3D object's answers one call at a time: adapter identity, display modes, format
// checks, capabilities and finally device creation. The fixture gives each of its tests a fresh
// object and releases it afterwards, while the D3dCreate test calls the factory itself because it
// expects null from some calls. Accepted requests stand beside refused ones, and the exact error
// code matters: an adapter or mode index out of range is an invalid call, an unsupported device
// type or format is not available.
class D3dEnumeration : public ::testing::Test {
 protected:
  void SetUp() override {
    d3d = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
  }
  void TearDown() override {
    if (d3d) d3d->Release();
  }
  IDirect3D8* d3d = nullptr;
};

TEST(D3dCreate, RefusesOtherSdkVersionsAndTheSwitchedOffPlatform) {
  EXPECT_EQ(Direct3DCreate8(120), nullptr);
  // The last argument overwrites a value already in the environment, so the outcome doesn't depend
  // on how the tests were started.
  setenv("VESK_NO_D3D", "1", 1);
  EXPECT_EQ(Direct3DCreate8(D3D_SDK_VERSION), nullptr);
  // The variable's value counts, not its mere presence: with "0" creation succeeds again. It also
  // has to take effect within the running process, since the call just before returned null.
  setenv("VESK_NO_D3D", "0", 1);
  IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  // Unset before the assertion, because a fatal failure would leave the test and pass the variable
  // on to later ones.
  unsetenv("VESK_NO_D3D");
  ASSERT_NE(d3d, nullptr);
  EXPECT_EQ(d3d->Release(), 0u);
}

TEST_F(D3dEnumeration, OneAdapterNamedAfterTheRenderer) {
  EXPECT_EQ(d3d->GetAdapterCount(), 1u);
  D3DADAPTER_IDENTIFIER8 id;
  ASSERT_EQ(d3d->GetAdapterIdentifier(0, 0, &id), D3D_OK);
  EXPECT_GT(std::strlen(id.Description), 0u);
  // With one adapter, index 0 is the only valid one.
  EXPECT_EQ(d3d->GetAdapterIdentifier(1, 0, &id), D3DERR_INVALIDCALL);
}

TEST_F(D3dEnumeration, ModesCoverTheDesktopInBothFormats) {
  D3DDISPLAYMODE desktop;
  ASSERT_EQ(d3d->GetAdapterDisplayMode(0, &desktop), D3D_OK);
  EXPECT_TRUE(desktop.Format == D3DFMT_X8R8G8B8 || desktop.Format == D3DFMT_R5G6B5);
  const UINT count = d3d->GetAdapterModeCount(0);
  ASSERT_GT(count, 0u);
  // The refresh rate is left out of the key and gathered separately, so one size offered at
  // several rates counts once per format.
  std::set<std::tuple<UINT, UINT, int>> sizes;
  std::set<UINT> rates;
  for (UINT i = 0; i < count; ++i) {
    D3DDISPLAYMODE mode;
    ASSERT_EQ(d3d->EnumAdapterModes(0, i, &mode), D3D_OK);
    EXPECT_TRUE(mode.Format == D3DFMT_X8R8G8B8 || mode.Format == D3DFMT_R5G6B5);
    EXPECT_LE(mode.Width, desktop.Width);
    EXPECT_LE(mode.Height, desktop.Height);
    sizes.insert({mode.Width, mode.Height, mode.Format});
    rates.insert(mode.RefreshRate);
  }
  EXPECT_TRUE(sizes.count({desktop.Width, desktop.Height, D3DFMT_X8R8G8B8}));
  EXPECT_TRUE(sizes.count({desktop.Width, desktop.Height, D3DFMT_R5G6B5}));
  // Some mode has to offer 60; the others may have different rates.
  EXPECT_TRUE(rates.count(60));
  D3DDISPLAYMODE mode;
  // Valid indexes run from 0 to count - 1, so count itself is the first one past the end.
  EXPECT_EQ(d3d->EnumAdapterModes(0, count, &mode), D3DERR_INVALIDCALL);
}

TEST_F(D3dEnumeration, ChecksAnswerWhatTheDevicesCanDo) {
  const D3DFORMAT x8 = D3DFMT_X8R8G8B8;
  // Results are computed while the table is built, and the loop below reports a mismatch by its
  // label. D16 and D15S1 differ only in the depth format asked for, yet on this 32-bit display the
  // first is accepted and the second refused.
  struct Case {
    const char* what;
    HRESULT result;
    HRESULT expected;
  } cases[] = {
      {"HAL", d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, x8, x8, FALSE), D3D_OK},
      {"REF", d3d->CheckDeviceType(0, D3DDEVTYPE_REF, D3DFMT_R5G6B5, D3DFMT_R5G6B5, FALSE), D3D_OK},
      {"SW", d3d->CheckDeviceType(0, D3DDEVTYPE_SW, x8, x8, FALSE), D3DERR_NOTAVAILABLE},
      {"mixed back buffer", d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, x8, D3DFMT_R5G6B5, FALSE), D3DERR_NOTAVAILABLE},
      {"adapter 1", d3d->CheckDeviceType(1, D3DDEVTYPE_HAL, x8, x8, FALSE), D3DERR_INVALIDCALL},
      {"D16", d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, x8, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D16),
       D3D_OK},
      {"D24S8", d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, x8, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D24S8),
       D3D_OK},
      {"D15S1", d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, x8, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D15S1),
       D3DERR_NOTAVAILABLE},
      {"RT texture", d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, x8, D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, x8),
       D3D_OK},
      {"RT unknown",
       d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, x8, D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DFMT_UNKNOWN),
       D3DERR_NOTAVAILABLE},
      {"P8 texture", d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, x8, 0, D3DRTYPE_TEXTURE, D3DFMT_P8), D3D_OK},
      {"no multisampling", d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, x8, TRUE, D3DMULTISAMPLE_NONE), D3D_OK},
      {"16 samples", d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, x8, TRUE, D3DMULTISAMPLE_16_SAMPLES),
       D3DERR_NOTAVAILABLE},
      {"depth match", d3d->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, x8, x8, D3DFMT_D16), D3D_OK},
      {"depth match colour", d3d->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, x8, x8, x8), D3DERR_NOTAVAILABLE},
  };
  for (const Case& c : cases) EXPECT_EQ(c.result, c.expected) << c.what;
}

TEST_F(D3dEnumeration, CapsOfferHardwareLightingAndTheChoosersTextureOperations) {
  for (D3DDEVTYPE type : {D3DDEVTYPE_HAL, D3DDEVTYPE_REF}) {
    D3DCAPS8 caps;
    ASSERT_EQ(d3d->GetDeviceCaps(0, type, &caps), D3D_OK);
    EXPECT_EQ(caps.DeviceType, type);
    // Compares two booleans, so REF fails if it claims hardware lighting, just as HAL fails if it
    // lacks it.
    EXPECT_EQ((caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) != 0, type == D3DDEVTYPE_HAL);
    EXPECT_TRUE(caps.TextureOpCaps & D3DTEXOPCAPS_ADDSIGNED);
    EXPECT_GE(caps.MaxActiveLights, 1u);
    EXPECT_EQ(caps.VertexShaderVersion, 0u);
  }
  D3DCAPS8 caps;
  EXPECT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_SW, &caps), D3DERR_NOTAVAILABLE);
}

TEST_F(D3dEnumeration, CreateDeviceRefusesWhatDirect3DRefuses) {
  auto params = [] { return rendertest::WindowedParams(32); };
  struct Case {
    const char* what;
    DWORD behavior;
    D3DPRESENT_PARAMETERS pp;
    HRESULT expected;
  };
  // Three separate copies of the same valid parameters; the two that should fail are each spoiled
  // in one respect below, so the refusal has one cause.
  D3DPRESENT_PARAMETERS fullScreen = params(), badDepth = params(), ok = params();
  fullScreen.Windowed = FALSE;
  // The depth format only matters when the automatic depth buffer is enabled, so both fields are
  // set. X8R8G8B8 is a colour format and can't serve as depth.
  badDepth.EnableAutoDepthStencil = TRUE, badDepth.AutoDepthStencilFormat = D3DFMT_X8R8G8B8;
  // The first three cases cover the behaviour flags: exactly one kind of vertex processing must be
  // chosen, and a pure device can't go with the software kind. They use valid parameters, so only
  // the flags can cause the refusal.
  const Case cases[] = {
      {"no vertex processing", 0, ok, D3DERR_INVALIDCALL},
      {"two kinds", D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_SOFTWARE_VERTEXPROCESSING, ok,
       D3DERR_INVALIDCALL},
      {"pure software", D3DCREATE_PUREDEVICE | D3DCREATE_SOFTWARE_VERTEXPROCESSING, ok, D3DERR_INVALIDCALL},
      {"full screen", D3DCREATE_HARDWARE_VERTEXPROCESSING, fullScreen, D3DERR_NOTAVAILABLE},
      {"depth format", D3DCREATE_HARDWARE_VERTEXPROCESSING, badDepth, D3DERR_INVALIDCALL},
      {"windowed", D3DCREATE_HARDWARE_VERTEXPROCESSING, ok, D3D_OK},
  };
  // Taken by value because CreateDevice writes into the parameters and the table is const.
  for (Case c : cases) {
    IDirect3DDevice8* device = nullptr;
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, c.behavior, &c.pp, &device), c.expected) << c.what;
    // A refused call has to leave the pointer null as well as return its error code.
    EXPECT_EQ(device != nullptr, c.expected == D3D_OK) << c.what;
    if (device) {
      // The parameters come back completed: the desktop's format, one buffer.
      D3DDISPLAYMODE desktop;
      d3d->GetAdapterDisplayMode(0, &desktop);
      EXPECT_EQ(c.pp.BackBufferFormat, desktop.Format);
      EXPECT_EQ(c.pp.BackBufferCount, 1u);
      // Released inside the loop so that no device outlives its case or the fixture's object.
      EXPECT_EQ(device->Release(), 0u);
    }
  }
}

}  // namespace
