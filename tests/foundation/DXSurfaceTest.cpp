// Surfaces, swap chains and render-target sets over recording fakes: locks
// are let go on every path and a set is made in its three steps.
#include <gtest/gtest.h>

#include "DXDevice.h"
#include "DXDirect3D.h"
#include "DXFakeDevice.h"
#include "DXSurface.h"
#include "DXTexture.h"

namespace {

using DXSurfaceWrapper = dxfake::AttachedDevice;

TEST_F(DXSurfaceWrapper, LocksAreLetGoOnEveryPath) {
  dxfake::Surface raw(fake.log, 16, 8, D3DFMT_X8R8G8B8);
  {
    CDXSurface surface;
    ASSERT_EQ(surface.Attach(&raw, 0), 1);
    EXPECT_EQ(surface.GetDescription().GetBitsPerPixel(), 32);
    fake.log.calls.clear();
    EXPECT_EQ(surface.Unlock(), 0);  // not locked: no call
    EXPECT_TRUE(fake.log.calls.empty());

    CDXLockedRect locked;
    const CIntRect area(2, 1, 6, 4);
    ASSERT_EQ(surface.Lock(locked, &area, D3DLOCK_READONLY, 77), 1);
    EXPECT_EQ(locked.m_Rect.right, 6);
    EXPECT_EQ(locked.m_dwTag, 77u);
    EXPECT_EQ(locked.m_iBitsPerPixel, 32);
    EXPECT_EQ(locked.GetRowPtr(2), locked.GetBits() + 2 * 64);
    ASSERT_EQ(surface.Lock(locked, nullptr, 0, 0), 1);  // a second lock unlocks first
    EXPECT_EQ(fake.log.calls[fake.log.calls.size() - 2], "UnlockRect");
    EXPECT_EQ(raw.locks, 1);
    EXPECT_EQ(locked.m_Rect.right, 0);  // whole surface: zeros
  }  // let go while locked
  EXPECT_EQ(raw.locks, 0);
  EXPECT_EQ(raw.refs, 1u);  // not owned: not released
}

TEST(DXSurfaceDescription, BitsPerPixelByFormat) {
  const struct {
    D3DFORMAT format;
    int bits;
  } cases[] = {{D3DFMT_R8G8B8, 24},   {D3DFMT_A8R8G8B8, 32}, {D3DFMT_X8R8G8B8, 32}, {D3DFMT_R5G6B5, 16},
               {D3DFMT_X1R5G5B5, 16}, {D3DFMT_A1R5G5B5, 16}, {D3DFMT_A4R4G4B4, 16}, {D3DFMT_P8, 0},
               {D3DFMT_D16, 0}};
  for (const auto& c : cases) {
    CDXSurfaceDesc desc;
    desc.GetRecord()->Format = c.format;
    EXPECT_EQ(desc.GetBitsPerPixel(), c.bits) << c.format;
  }
}

TEST_F(DXSurfaceWrapper, RenderTargetSetIsMadeInThreeSteps) {
  CDXPresentParams params;
  params.GetParams().BackBufferWidth = 301;  // unrounded, as a caller may leave it
  params.GetParams().BackBufferHeight = 201;
  params.SetAutoDepthStencilFormat(D3DFMT_D16);
  {
    CDXRenderTargetSet set;
    ASSERT_EQ(set.Create(device, params), 1);
    ASSERT_EQ(fake.log.calls.size(), 5u);
    EXPECT_EQ(fake.log.calls[0], "CreateAdditionalSwapChain(301,201)");
    EXPECT_EQ(fake.log.calls[1], "CreateDepthStencilSurface(304,204,80,0)");
    EXPECT_EQ(fake.log.calls[3], "GetBackBuffer(0,0)");
    dxfake::SwapChain* chain = fake.chains.back();
    EXPECT_EQ(chain->back.refs, 2u);
    ASSERT_EQ(device.SetRenderTargetSet(set), 1);
    EXPECT_EQ(fake.setTargets.back().first, &chain->back);
    EXPECT_EQ(fake.setTargets.back().second, fake.created.back());
    EXPECT_EQ(set.Present(nullptr, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(set.GetSwapChain().GetInterface(), chain);
    EXPECT_EQ(set.GetInterface(), nullptr);  // the set's own chain stays unset
  }
  EXPECT_EQ(fake.chains.back()->refs, 0u);  // all three let go with the set
  EXPECT_EQ(fake.chains.back()->back.refs, 1u);
  EXPECT_EQ(fake.created.back()->refs, 0u);

  // A failed step stops the rest; what was made is kept.
  fake.log.calls.clear();
  fake.log.failing.insert("CreateDepthStencilSurface");
  CDXRenderTargetSet broken;
  EXPECT_EQ(broken.Create(device, params), 0);
  EXPECT_EQ(fake.log.Count("GetBackBuffer"), 0u);
  EXPECT_NE(broken.GetSwapChain().GetInterface(), nullptr);
}

TEST_F(DXSurfaceWrapper, TexturesKeepTheirLevelsAndSize) {
  CDXTexture texture;
  ASSERT_EQ(texture.Create(device, CIntPoint(32, 16), D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, 0, 0), 1);
  EXPECT_EQ(fake.log.calls[0], "CreateTexture(32,16,0,0,26,1)");
  EXPECT_EQ(texture.GetSize().x, 32);
  EXPECT_EQ(texture.GetSize().y, 16);
  CDXSurface level;
  ASSERT_EQ(texture.GetSurfaceLevel(0, level), 1);
  EXPECT_EQ(level.GetDescription().GetFormat(), D3DFMT_A4R4G4B4);
  dxfake::Texture* raw = fake.textures.back();
  EXPECT_EQ(raw->level.refs, 2u);
  level.Release();
  texture.Release();
  EXPECT_EQ(raw->level.refs, 1u);
  EXPECT_EQ(raw->refs, 0u);
  fake.log.failing.insert("CreateTexture");
  EXPECT_EQ(texture.Create(device, CIntPoint(8, 8), D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, 0, 1), 0);
  EXPECT_EQ(texture.GetLastResult(), D3DERR_INVALIDCALL);
}

}  // namespace
