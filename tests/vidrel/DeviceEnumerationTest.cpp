// The enumeration tree built from a scripted Direct3D object: the order and
// content of every list, the behaviour rule, and walks that meet failures.
#include <gtest/gtest.h>

#include "VidrelTestSupport.h"

namespace {

using namespace vidreltest;

const D3DFORMAT x8 = D3DFMT_X8R8G8B8, r5 = D3DFMT_R5G6B5;

TEST(DeviceEnumeration, ModesLoseTheirRatesAndGroupByFormatDesktopFirst) {
  FakeDirect3D d3d({TypicalAdapter()});
  auto handle = Enumerate(&d3d);
  ASSERT_EQ(handle->GetAdapters().GetSize(), 1);
  const CAdapterInfo& adapter = *handle->GetAdapters().GetAt(0);
  ASSERT_EQ(TypesOf(adapter), (std::vector<D3DDEVTYPE>{D3DDEVTYPE_HAL, D3DDEVTYPE_REF}));
  // The adapter lists R5G6B5 first, but the desktop's format leads; within a
  // format the adapter's order stays.
  const std::vector<ModeKey> expected = {{640, 480, x8}, {800, 600, x8}, {1024, 768, x8},
                                         {640, 480, r5}, {800, 600, r5}, {1024, 768, r5}};
  for (int d = 0; d < adapter.m_Devices.GetSize(); ++d) EXPECT_EQ(ModesOf(*adapter.m_Devices.GetAt(d)), expected);
  EXPECT_STREQ(adapter.m_Identifier.GetDescription(), "Fake Adapter");
  EXPECT_EQ(adapter.m_DesktopMode.GetFormat(), x8);
  EXPECT_STREQ(adapter.m_Devices.GetAt(0)->m_strName, "HAL");
  EXPECT_STREQ(adapter.m_Devices.GetAt(1)->m_strName, "REF");
}

// Depth formats need both the format check and the pairing with the display
// format; the entry without depth buffer ends every list. Texture lists lead
// with 0, then the render-target textures that pair with the depth format.
TEST(DeviceEnumeration, DepthAndTextureListsFollowTheChecksInTableOrder) {
  FakeDirect3D d3d({TypicalAdapter()});
  d3d.adapters[0].depthByTarget[x8] = {D3DFMT_D16, D3DFMT_D24S8};  // D32 passes one check only
  auto handle = Enumerate(&d3d);
  const CDeviceInfo& hal = *handle->GetAdapters().GetAt(0)->m_Devices.GetAt(0);
  struct Case {
    int mode;
    std::vector<D3DFORMAT> depths;
    std::vector<std::vector<D3DFORMAT>> textures;  // per depth entry
  } cases[] = {
      {0, {D3DFMT_D16, D3DFMT_D24S8, D3DFMT_UNKNOWN}, {{D3DFMT_UNKNOWN, x8, D3DFMT_X1R5G5B5, r5},
                                                       {D3DFMT_UNKNOWN, x8},
                                                       {D3DFMT_UNKNOWN, x8, D3DFMT_X1R5G5B5, r5}}},
      {3, {D3DFMT_D15S1, D3DFMT_D16, D3DFMT_UNKNOWN}, {{D3DFMT_UNKNOWN, D3DFMT_X1R5G5B5, r5},
                                                       {D3DFMT_UNKNOWN, x8, D3DFMT_X1R5G5B5, r5},
                                                       {D3DFMT_UNKNOWN, x8, D3DFMT_X1R5G5B5, r5}}},
  };
  for (const Case& c : cases) {
    const CModeInfo& mode = *hal.m_Modes.GetAt(c.mode);
    ASSERT_EQ(DepthsOf(mode), c.depths) << c.mode;
    for (size_t i = 0; i < c.depths.size(); ++i) {
      const CDepthStencilInfo& depth = *mode.m_DepthStencils.GetAt(int(i));
      EXPECT_EQ(FormatsOf(depth.m_WindowedTextures), c.textures[i]) << c.mode << " " << i;
      EXPECT_EQ(FormatsOf(depth.m_FullScreenTextures), c.textures[i]) << c.mode << " " << i;
    }
  }
  // Every real depth format failing still leaves the entry without depth.
  d3d.adapters[0].depthByDisplay.clear();
  auto bare = Enumerate(&d3d);
  const CModeInfo& first = *bare->GetAdapters().GetAt(0)->m_Devices.GetAt(0)->m_Modes.GetAt(0);
  EXPECT_EQ(DepthsOf(first), std::vector<D3DFORMAT>{D3DFMT_UNKNOWN});
}

// Sample counts are listed from 16 down, NONE last, separately for a window
// and for full screen, and with a depth buffer only where both allow them.
TEST(DeviceEnumeration, MultisampleListsAreBuiltPerUseAndNeedTheDepthFormatToo) {
  FakeDirect3D d3d({TypicalAdapter()});
  d3d.adapters[0].multiSamples[false][D3DFMT_D24S8] = {0, 2};
  auto handle = Enumerate(&d3d);
  const CModeInfo& mode = *handle->GetAdapters().GetAt(0)->m_Devices.GetAt(0)->m_Modes.GetAt(0);
  const CDepthStencilInfo& d16 = *mode.m_DepthStencils.GetAt(0);
  const CDepthStencilInfo& d24 = *mode.m_DepthStencils.GetAt(1);
  const CDepthStencilInfo& none = *mode.m_DepthStencils.GetAt(3);
  EXPECT_EQ(SamplesOf(d16.m_FullScreenMultiSamples), (std::vector<int>{4, 2, 0}));
  EXPECT_EQ(SamplesOf(d16.m_WindowedMultiSamples), (std::vector<int>{0}));
  EXPECT_EQ(SamplesOf(d24.m_FullScreenMultiSamples), (std::vector<int>{2, 0}));
  EXPECT_EQ(SamplesOf(none.m_FullScreenMultiSamples), (std::vector<int>{4, 2, 0}));
}

// The behaviour flags for each profile of caps, with and without a vertex
// shader requirement. An unconfirmed behaviour keeps the modes but leaves
// them without depth formats.
TEST(DeviceEnumeration, BehaviourRuleTable) {
  const DWORD vs11 = D3DVS_VERSION(1, 1), vs20 = D3DVS_VERSION(2, 0);
  struct Case {
    const char* what;
    D3DDEVTYPE type;
    DWORD devCaps, texOps, capsVs, required;
    bool capsFail;
    bool kept;
    DWORD behaviour;
    bool confirmed;
  } cases[] = {
      {"pure device falls to hardware", D3DDEVTYPE_HAL, kHwTnl | kPure, kAddSigned, 0, 0, false, true, 0x40, true},
      {"hardware, select only", D3DDEVTYPE_HAL, kHwTnl, kSelectArg2, 0, 0, false, true, 0x40, true},
      {"software lighting", D3DDEVTYPE_REF, 0, kAddSigned, 0, 0, false, true, 0x20, true},
      {"no blend: last flags tried", D3DDEVTYPE_HAL, kHwTnl | kPure, 0, 0, 0, false, true, 0x20, false},
      {"no blend, software", D3DDEVTYPE_REF, 0, 0, 0, 0, false, true, 0x20, false},
      {"caps unreadable", D3DDEVTYPE_HAL, kHwTnl | kPure, kAddSigned, 0, 0, true, true, 0x20, false},
      {"shader offered", D3DDEVTYPE_HAL, kHwTnl, kAddSigned, vs11, vs11, false, true, 0x40, true},
      {"shader offered, no blend", D3DDEVTYPE_HAL, kHwTnl, 0, vs11, vs11, false, true, 0x20, false},
      {"shader beyond the HAL", D3DDEVTYPE_HAL, kHwTnl, kAddSigned, vs11, vs20, false, true, 0x20, true},
      {"shader beyond the HAL, no blend", D3DDEVTYPE_HAL, kHwTnl, 0, vs11, vs20, false, true, 0x20, false},
      {"shader beyond REF's caps", D3DDEVTYPE_REF, kHwTnl, kAddSigned, 0, vs20, false, true, 0x50, false},
      {"shader beyond SW", D3DDEVTYPE_SW, kHwTnl, kAddSigned, 0, vs20, false, false, 0, false},
  };
  for (const Case& c : cases) {
    FakeAdapter adapter = TypicalAdapter();
    adapter.devices = {{c.type, c.devCaps, c.texOps, c.capsVs, c.capsFail, {x8, r5}}};
    FakeDirect3D d3d({adapter});
    auto handle = Enumerate(&d3d, c.required);
    const CAdapterInfo& info = *handle->GetAdapters().GetAt(0);
    ASSERT_EQ(info.m_Devices.GetSize(), c.kept ? 1 : 0) << c.what;
    if (!c.kept) continue;
    const CModeList& modes = info.m_Devices.GetAt(0)->m_Modes;
    ASSERT_EQ(modes.GetSize(), 6) << c.what;
    for (int i = 0; i < modes.GetSize(); ++i) {
      EXPECT_EQ(modes.GetAt(i)->m_dwBehavior, c.behaviour) << c.what;
      EXPECT_EQ(modes.GetAt(i)->m_DepthStencils.GetSize() > 0, c.confirmed) << c.what;
    }
  }
}

// Single failures leave out what they concern and nothing else.
TEST(DeviceEnumeration, FailedQueriesDoNotStopTheWalk) {
  FakeAdapter adapter = TypicalAdapter();
  adapter.identifierFails = true;
  adapter.failingModes = {1, 6};       // 640 x 480 X8 at 60 Hz, 1024 x 768 X8
  adapter.devices[0].displayFormats = {x8};  // the HAL cannot run 16-bit
  adapter.devices[1].displayFormats = {};    // the REF cannot run at all
  FakeDirect3D d3d({adapter});
  auto handle = Enumerate(&d3d);
  const CAdapterInfo& info = *handle->GetAdapters().GetAt(0);
  EXPECT_STREQ(info.m_Identifier.GetDescription(), "");
  // The REF has no mode left and is dropped; the 75 Hz twin stands in for
  // the unreadable 640 x 480 mode.
  ASSERT_EQ(TypesOf(info), std::vector<D3DDEVTYPE>{D3DDEVTYPE_HAL});
  EXPECT_EQ(ModesOf(*info.m_Devices.GetAt(0)), (std::vector<ModeKey>{{640, 480, x8}, {800, 600, x8}}));
}

TEST(DeviceEnumeration, AnAdapterWithoutDesktopModeIsKeptWithoutDevices) {
  FakeAdapter broken = TypicalAdapter();
  broken.desktopFails = true;
  broken.description = "first";
  FakeAdapter working = TypicalAdapter();
  working.description = "second";
  working.desktop.Format = r5;
  FakeDirect3D d3d({broken, working});
  auto handle = Enumerate(&d3d);
  ASSERT_EQ(handle->GetAdapters().GetSize(), 2);
  const CAdapterInfo& first = *handle->GetAdapters().GetAt(0);
  const CAdapterInfo& second = *handle->GetAdapters().GetAt(1);
  EXPECT_EQ(first.m_uOrdinal, 0u);
  EXPECT_STREQ(first.m_Identifier.GetDescription(), "first");
  EXPECT_EQ(first.m_Devices.GetSize(), 0);
  EXPECT_EQ(second.m_uOrdinal, 1u);
  EXPECT_STREQ(second.m_Identifier.GetDescription(), "second");
  ASSERT_EQ(second.m_Devices.GetSize(), 2);
  // A 16-bit desktop puts its format first.
  EXPECT_EQ(second.m_Devices.GetAt(0)->m_Modes.GetAt(0)->m_Format, r5);
}

TEST(DeviceEnumeration, TheCallersInterfaceIsBorrowedNotHeld) {
  FakeDirect3D d3d({TypicalAdapter()});
  { auto handle = Enumerate(&d3d); }
  EXPECT_EQ(d3d.refs, 1u);
  EXPECT_GT(d3d.checks, 0);
}

// A mode query hands out deep copies: the copies outlive the device record.
TEST(DeviceEnumeration, ModesOfAFormatAreCopiesWithTheirDepthLists) {
  FakeDirect3D d3d({TypicalAdapter()});
  auto handle = Enumerate(&d3d);
  CModeList copies;
  handle->GetAdapters().GetAt(0)->m_Devices.GetAt(0)->GetModesOfFormat(r5, copies);
  handle.reset();
  ASSERT_EQ(copies.GetSize(), 3);
  EXPECT_EQ(copies.GetAt(2)->m_dwWidth, 1024u);
  EXPECT_EQ(DepthsOf(*copies.GetAt(0)), (std::vector<D3DFORMAT>{D3DFMT_D15S1, D3DFMT_D16, D3DFMT_UNKNOWN}));
  EXPECT_EQ(FormatsOf(copies.GetAt(0)->m_DepthStencils.GetAt(0)->m_FullScreenTextures),
            (std::vector<D3DFORMAT>{D3DFMT_UNKNOWN, D3DFMT_X1R5G5B5, r5}));
}

// The platform's own Direct3D: its profile makes the walk take the road it
// takes on a real card.
TEST(DeviceEnumeration, ThePlatformsAdapterGivesHardwareHalAndSoftwareRef) {
  IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  ASSERT_NE(d3d, nullptr);
  auto handle = Enumerate(d3d);
  ASSERT_EQ(handle->GetAdapters().GetSize(), 1);
  const CAdapterInfo& adapter = *handle->GetAdapters().GetAt(0);
  ASSERT_EQ(TypesOf(adapter), (std::vector<D3DDEVTYPE>{D3DDEVTYPE_HAL, D3DDEVTYPE_REF}));
  const DWORD behaviours[] = {D3DCREATE_HARDWARE_VERTEXPROCESSING, D3DCREATE_SOFTWARE_VERTEXPROCESSING};
  for (int d = 0; d < 2; ++d) {
    const CModeInfo& first = *adapter.m_Devices.GetAt(d)->m_Modes.GetAt(0);
    EXPECT_EQ(first.m_Format, x8);
    EXPECT_EQ(first.m_dwBehavior, behaviours[d]);
    const std::vector<D3DFORMAT> depths = DepthsOf(first);
    ASSERT_GE(depths.size(), 4u);
    EXPECT_EQ(std::vector<D3DFORMAT>(depths.begin(), depths.begin() + 3),
              (std::vector<D3DFORMAT>{D3DFMT_D16, D3DFMT_D24S8, D3DFMT_D24X8}));
    EXPECT_EQ(depths.back(), D3DFMT_UNKNOWN);
    EXPECT_EQ(SamplesOf(first.m_DepthStencils.GetAt(0)->m_WindowedMultiSamples), std::vector<int>{0});
  }
  EXPECT_EQ(d3d->Release(), 0u);
}

}  // namespace
