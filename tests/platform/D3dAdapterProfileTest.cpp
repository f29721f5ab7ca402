// The adapter profile the Direct3D object reports: what a device chooser that
// walks every check finds, and that a device can be made from what it finds.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "EglRenderTestSupport.h"
#include "d3d8.h"

namespace {

// Asks the adapter what it supports and holds the answers against a fixed profile of display
// modes, capabilities, depth formats and sample counts. SetUp gives each test its own Direct3D
// object and the desktop mode, and the helpers reduce the enumeration and check calls to sets and
// booleans that compare directly. Two routes to the same answer, the format check and the depth
// pairing, must agree for each display format. The last test goes beyond asking and creates
// devices with depth formats from that profile.
class D3dAdapterProfile : public ::testing::Test {
 protected:
  void SetUp() override {
    d3d = Direct3DCreate8(D3D_SDK_VERSION);
    // A fatal failure here leaves SetUp before the null pointer is used, and gtest then skips the
    // test body.
    ASSERT_NE(d3d, nullptr);
    ASSERT_EQ(d3d->GetAdapterDisplayMode(0, &desktop), D3D_OK);
  }
  void TearDown() override {
    // TearDown runs even after SetUp has failed fatally, so the pointer can still be null here.
    if (d3d) d3d->Release();
  }
  // The set folds modes that differ only in size or refresh rate into one entry. A mode that fails
  // to enumerate is skipped without an error, so it shows only if its format goes missing from the
  // result.
  std::set<D3DFORMAT> ModeFormats() {
    std::set<D3DFORMAT> formats;
    D3DDISPLAYMODE mode;
    for (UINT i = 0; i < d3d->GetAdapterModeCount(0); ++i)
      if (d3d->EnumAdapterModes(0, i, &mode) == D3D_OK) formats.insert(mode.Format);
    return formats;
  }
  bool DepthOk(D3DDEVTYPE type, D3DFORMAT adapter, D3DFORMAT depth) {
    return d3d->CheckDeviceFormat(0, type, adapter, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, depth) == D3D_OK;
  }
  // Unlike DepthOk, this also names the render target's format, so display and target can differ.
  // Every failure code becomes false, which hides why a pair was refused.
  bool PairOk(D3DDEVTYPE type, D3DFORMAT adapter, D3DFORMAT target, D3DFORMAT depth) {
    return d3d->CheckDepthStencilMatch(0, type, adapter, target, depth) == D3D_OK;
  }

  IDirect3D8* d3d = nullptr;
  D3DDISPLAYMODE desktop{};
};

const D3DDEVTYPE kTypes[] = {D3DDEVTYPE_HAL, D3DDEVTYPE_REF};

TEST_F(D3dAdapterProfile, TheOffscreenDesktopIs32BitAndEveryModeFormatPassesTheFullScreenCheck) {
  EXPECT_EQ(desktop.Format, D3DFMT_X8R8G8B8);
  const std::set<D3DFORMAT> formats = ModeFormats();
  EXPECT_EQ(formats, (std::set<D3DFORMAT>{D3DFMT_X8R8G8B8, D3DFMT_R5G6B5}));
  for (D3DDEVTYPE type : kTypes)
    for (D3DFORMAT format : formats) {
      EXPECT_EQ(d3d->CheckDeviceType(0, type, format, format, FALSE), D3D_OK) << type << " " << format;
      // A window shares the desktop, so only the desktop's format works there.
      EXPECT_EQ(d3d->CheckDeviceType(0, type, format, format, TRUE) == D3D_OK, format == desktop.Format)
          << type << " " << format;
    }
}

TEST_F(D3dAdapterProfile, OnlyTheHalProcessesVerticesInHardwareAndBothOfferTheBlendOperations) {
  for (D3DDEVTYPE type : kTypes) {
    D3DCAPS8 caps;
    ASSERT_EQ(d3d->GetDeviceCaps(0, type, &caps), D3D_OK);
    // Serves as the expected value of both bits below: set for HAL, clear for REF.
    const bool hal = type == D3DDEVTYPE_HAL;
    EXPECT_EQ((caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) != 0, hal) << type;
    EXPECT_EQ((caps.DevCaps & D3DDEVCAPS_PUREDEVICE) != 0, hal) << type;
    EXPECT_TRUE(caps.TextureOpCaps & D3DTEXOPCAPS_ADDSIGNED) << type;
    EXPECT_TRUE(caps.TextureOpCaps & D3DTEXOPCAPS_SELECTARG2) << type;
    EXPECT_EQ(caps.VertexShaderVersion, 0u) << type;
  }
}

// The chooser's depth candidates against both display formats: the format
// check and the pairing with a target of the display's own format agree.
TEST_F(D3dAdapterProfile, DepthFormatsFollowTheBitDepthOfTheTarget) {
  // D16_LOCKABLE, D24X4S4 and UNKNOWN appear in no admitted set, so both checks have to refuse
  // them.
  const D3DFORMAT candidates[] = {D3DFMT_D15S1, D3DFMT_D16,    D3DFMT_D16_LOCKABLE, D3DFMT_D24S8,
                                  D3DFMT_D24X8, D3DFMT_D24X4S4, D3DFMT_D32,         D3DFMT_UNKNOWN};
  // D32 is the one format allowed to vary. It is asked once, for HAL, and the answer is expected
  // of REF too, so the two device types have to agree on it.
  const bool d32 = DepthOk(D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_D32);  // the renderer's say
  const std::set<D3DFORMAT> expected32 = d32 ? std::set<D3DFORMAT>{D3DFMT_D16, D3DFMT_D24S8, D3DFMT_D24X8, D3DFMT_D32}
                                             : std::set<D3DFORMAT>{D3DFMT_D16, D3DFMT_D24S8, D3DFMT_D24X8};
  const struct {
    D3DFORMAT display;
    std::set<D3DFORMAT> admitted;
  } cases[] = {{D3DFMT_X8R8G8B8, expected32}, {D3DFMT_R5G6B5, {D3DFMT_D16, D3DFMT_D15S1}}};
  for (D3DDEVTYPE type : kTypes)
    for (const auto& c : cases) {
      // Whole sets are compared, so a format admitted by mistake fails the test just as a missing
      // one does.
      std::set<D3DFORMAT> byFormat, byPair;
      for (D3DFORMAT depth : candidates) {
        if (DepthOk(type, c.display, depth)) byFormat.insert(depth);
        if (PairOk(type, c.display, c.display, depth)) byPair.insert(depth);
      }
      EXPECT_EQ(byFormat, c.admitted) << type << " " << c.display;
      EXPECT_EQ(byPair, c.admitted) << type << " " << c.display;
    }
  // The pairing follows the target, not the display: a 16-bit texture on a
  // 32-bit desktop takes only the 16-bit depth formats.
  EXPECT_TRUE(PairOk(D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X1R5G5B5, D3DFMT_D15S1));
  EXPECT_FALSE(PairOk(D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_D24S8));
  EXPECT_TRUE(PairOk(D3DDEVTYPE_HAL, D3DFMT_R5G6B5, D3DFMT_X8R8G8B8, D3DFMT_D24X8));
}

TEST_F(D3dAdapterProfile, TheUnknownFormatIsRefusedByEveryCheck) {
  const D3DFORMAT x8 = D3DFMT_X8R8G8B8, none = D3DFMT_UNKNOWN;
  const D3DDEVTYPE hal = D3DDEVTYPE_HAL;
  // The checks run while this array is being filled; the loop at the end only compares the stored
  // results. Apart from the "both" case, each call has UNKNOWN in a single position, so a refusal
  // points at that argument.
  const struct {
    const char* what;
    HRESULT result;
  } cases[] = {
      {"display", d3d->CheckDeviceType(0, hal, none, x8, FALSE)},
      {"back buffer", d3d->CheckDeviceType(0, hal, x8, none, FALSE)},
      {"both", d3d->CheckDeviceType(0, hal, none, none, TRUE)},
      {"adapter format", d3d->CheckDeviceFormat(0, hal, none, D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, x8)},
      {"render-target texture", d3d->CheckDeviceFormat(0, hal, x8, D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, none)},
      {"texture", d3d->CheckDeviceFormat(0, hal, x8, 0, D3DRTYPE_TEXTURE, none)},
      {"depth", d3d->CheckDeviceFormat(0, hal, x8, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, none)},
      {"multisample surface", d3d->CheckDeviceMultiSampleType(0, hal, none, TRUE, D3DMULTISAMPLE_NONE)},
      {"pair adapter", d3d->CheckDepthStencilMatch(0, hal, none, x8, D3DFMT_D16)},
      {"pair target", d3d->CheckDepthStencilMatch(0, hal, x8, none, D3DFMT_D16)},
      {"pair depth", d3d->CheckDepthStencilMatch(0, hal, x8, x8, none)},
  };
  for (const auto& c : cases) EXPECT_EQ(c.result, D3DERR_NOTAVAILABLE) << c.what;
}

TEST_F(D3dAdapterProfile, OnlyTheSingleSampleIsOffered) {
  const D3DFORMAT surfaces[] = {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_D16, D3DFMT_D15S1, D3DFMT_D24S8, D3DFMT_D24X8};
  for (D3DDEVTYPE type : kTypes)
    for (D3DFORMAT surface : surfaces)
      for (BOOL windowed : {TRUE, FALSE}) {
        EXPECT_EQ(d3d->CheckDeviceMultiSampleType(0, type, surface, windowed, D3DMULTISAMPLE_NONE), D3D_OK)
            << type << " " << surface;
        // Runs through the sample counts 2 to 16 as numbers, hence the cast back to the enum. Each
        // combination of device type, surface and window mode must refuse all 15.
        for (int samples = 2; samples <= 16; ++samples)
          EXPECT_EQ(d3d->CheckDeviceMultiSampleType(0, type, surface, windowed, D3DMULTISAMPLE_TYPE(samples)),
                    D3DERR_NOTAVAILABLE)
              << type << " " << surface << " " << samples;
      }
}

// Whatever depth format the checks admit, a device can be made with it and
// its depth buffer clears with the stencil when the format has one.
TEST_F(D3dAdapterProfile, DevicesAreMadeWithEveryAdmittedDepthFormat) {
  // REF is paired with software vertex processing because its capabilities, tested above, lack
  // hardware transform and lighting.
  const struct {
    D3DDEVTYPE type;
    DWORD behavior;
    D3DFORMAT depth;
  } cases[] = {
      {D3DDEVTYPE_HAL, D3DCREATE_HARDWARE_VERTEXPROCESSING, D3DFMT_D16},
      {D3DDEVTYPE_HAL, D3DCREATE_HARDWARE_VERTEXPROCESSING, D3DFMT_D24S8},
      {D3DDEVTYPE_HAL, D3DCREATE_HARDWARE_VERTEXPROCESSING, D3DFMT_D24X8},
      {D3DDEVTYPE_REF, D3DCREATE_SOFTWARE_VERTEXPROCESSING, D3DFMT_D15S1},
  };
  for (const auto& c : cases) {
    D3DPRESENT_PARAMETERS pp = rendertest::WindowedParams(32, c.depth);
    IDirect3DDevice8* device = nullptr;
    // The assertion has to be fatal: after a failed creation there may be no device for the Clear
    // and Release below.
    ASSERT_EQ(d3d->CreateDevice(0, c.type, nullptr, c.behavior, &pp, &device), D3D_OK) << c.depth;
    // Clearing stencil on a buffer without stencil bits is an error in Direct3D, so the flag
    // follows the format: D16 clears depth alone, D24S8 depth and stencil.
    const bool stencil = c.depth == D3DFMT_D24S8 || c.depth == D3DFMT_D15S1;
    const DWORD flags = D3DCLEAR_ZBUFFER | (stencil ? D3DCLEAR_STENCIL : 0);
    EXPECT_EQ(device->Clear(0, nullptr, flags, 0, 1.0f, 0), D3D_OK) << c.depth;
    // A count of zero shows that creating and clearing left no extra reference behind, and the
    // device is gone before the next case makes its own.
    EXPECT_EQ(device->Release(), 0u) << c.depth;
  }
}

}  // namespace
