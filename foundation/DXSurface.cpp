/*
 * Wraps surfaces and swap chains so that a wrapper holds one interface and, when it owns it,
 * releases it on replacement or destruction. New interfaces come from the platform with a
 * reference already counted, so the creating paths attach them as owned. A surface's description
 * is read when it is attached and later gives Lock its bits per pixel. A render-target set joins a
 * chain, its back buffer and a depth surface, and its Create must succeed before MakeCurrent has a
 * full set to hand to the device.
 */
#include "DXSurface.h"

#include "DXDevice.h"
#include "DXDirect3D.h"

namespace {

RECT ToRect(const CIntRect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

}  // namespace

int CDXSurfaceDesc::GetBitsPerPixel() const {
  switch (m_Desc.Format) {
    case D3DFMT_R8G8B8: return 24;
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8: return 32;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4: return 16;
    default: return 0;
  }
}

int CDXSurface::Attach(IDirect3DSurface8* surface, int owned) {
  Release();
  m_pSurface = surface;
  m_bOwned = owned;
  return surface ? GetDesc(m_Desc) : 0;
}

void CDXSurface::Release() {
  // The unlock needs m_pSurface, so it comes before the release and the clearing.
  Unlock();
  // Release returns the remaining reference count, a value such as 1 or 0 that reads as success in
  // m_hrLast.
  if (m_bOwned && m_pSurface) m_hrLast = HRESULT(m_pSurface->Release());
  m_pSurface = nullptr;
  m_bOwned = 0;
}

int CDXSurface::GetDesc(CDXSurfaceDesc& desc) { return KeepResult(m_pSurface->GetDesc(desc.GetRecord())); }

int CDXSurface::Lock(CDXLockedRect& locked, const CIntRect* rect, DWORD flags, DWORD tag) {
  // An earlier lock is dropped first, so pixel pointers taken from a previous CDXLockedRect end
  // here.
  Unlock();
  const RECT area = rect ? ToRect(*rect) : RECT{};
  if (!KeepResult(m_pSurface->LockRect(locked.GetLockedRect(), rect ? &area : nullptr, flags))) return 0;
  locked.SetRect(rect ? *rect : CIntRect());
  locked.m_dwTag = tag;
  locked.m_iBitsPerPixel = m_Desc.GetBitsPerPixel();
  m_bLocked = 1;
  return 1;
}

int CDXSurface::Unlock() {
  if (!m_bLocked) return 0;
  if (!KeepResult(m_pSurface->UnlockRect())) return 0;
  m_bLocked = 0;
  return 1;
}

int CDXSurface::LoadFromFile(const char* fileName, DWORD filter, const CIntRect* destRect, const CIntRect* srcRect,
                             const PALETTEENTRY* destPalette, D3DCOLOR colourKey, D3DXIMAGE_INFO* info) {
  const RECT dest = destRect ? ToRect(*destRect) : RECT{}, source = srcRect ? ToRect(*srcRect) : RECT{};
  return KeepResult(D3DXLoadSurfaceFromFileA(m_pSurface, destPalette, destRect ? &dest : nullptr, fileName,
                                             srcRect ? &source : nullptr, filter, colourKey, info));
}

int CDXSurface::CreateRenderTarget(CDXDevice& device, const CIntPoint& size, D3DFORMAT format,
                                   D3DMULTISAMPLE_TYPE multiSample, int lockable) {
  return device.CreateRenderTarget(*this, size, format, multiSample, lockable);
}

int CDXSurface::CreateDepthStencil(CDXDevice& device, const CIntPoint& size, D3DFORMAT format,
                                   D3DMULTISAMPLE_TYPE multiSample) {
  return device.CreateDepthStencilSurface(*this, size, format, multiSample);
}

int CDXSwapChain::Create(CDXPresentParams& params, CDXDevice& device) {
  IDirect3DSwapChain8* chain = nullptr;
  // The old chain is replaced only once the new one exists, so a failed call leaves it in place.
  if (!KeepResult(device.GetDevice()->CreateAdditionalSwapChain(&params.GetParams(), &chain))) return 0;
  Attach(chain, 1);
  return 1;
}

int CDXSwapChain::GetBackBuffer(CDXSurface& surface, UINT index, D3DBACKBUFFER_TYPE type) {
  IDirect3DSurface8* buffer = nullptr;
  if (!KeepResult(m_pSwapChain->GetBackBuffer(index, type, &buffer))) return 0;
  surface.Attach(buffer, 1);
  return 1;
}

int CDXSwapChain::Present(const RECT* source, const RECT* dest, HWND window, const struct _RGNDATA* dirty) {
  return KeepResult(m_pSwapChain->Present(source, dest, window, dirty));
}

void CDXSwapChain::Attach(IDirect3DSwapChain8* chain, int owned) {
  Release();
  m_pSwapChain = chain;
  m_bOwned = owned;
}

void CDXSwapChain::Release() {
  if (m_bOwned && m_pSwapChain) m_hrLast = HRESULT(m_pSwapChain->Release());
  m_pSwapChain = nullptr;
  m_bOwned = 0;
}

int CDXRenderTargetSet::Create(CDXDevice& device, CDXPresentParams& params) {
  // The set has its own m_hrLast, so a failing step's code is copied from the object that made the
  // call; passing a failure code through KeepResult also yields the 0.
  if (!m_SwapChain.Create(params, device)) return KeepResult(m_SwapChain.GetLastResult());
  // The size is read after the chain's creation, since that call gets the record itself and may
  // write to it. A failure from here on leaves the new chain attached in m_SwapChain.
  if (!m_DepthStencil.CreateDepthStencil(device, params.GetBackBufferSize(), params.GetAutoDepthStencilFormat(),
                                         params.GetMultiSampleType()))
    return KeepResult(device.GetLastResult());
  return KeepResult(m_SwapChain.GetBackBuffer(m_BackBuffer, 0, D3DBACKBUFFER_TYPE_MONO) ? D3D_OK
                                                                                       : m_SwapChain.GetLastResult());
}

int CDXRenderTargetSet::MakeCurrent(CDXDevice& device) { return device.SetRenderTarget(&m_BackBuffer, &m_DepthStencil); }
