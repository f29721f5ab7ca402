// Surfaces, swap chains and the per-view render-target set of the Direct3D
// device, and the transfer of surface pixels to and from pixel images.
#pragma once

#include <cstdint>

#include "DXObject.h"
#include "IntGeometry.h"
#include "d3dx8tex.h"

class CBlitBounds;
class CDXDevice;
class CDXPresentParams;
class CPixelImage;

class CDXSurfaceDesc : public CDXObject {
 public:
  CDXSurfaceDesc() : m_Desc{} {}
  ~CDXSurfaceDesc() override {}

  void GetSize(CIntPoint& out) const { out.Set(int32_t(m_Desc.Width), int32_t(m_Desc.Height)); }
  D3DFORMAT GetFormat() const { return m_Desc.Format; }
  // 24, 32 or 16 for the colour formats the library handles, else 0.
  int GetBitsPerPixel() const;
  D3DSURFACE_DESC* GetRecord() { return &m_Desc; }

 protected:
  D3DSURFACE_DESC m_Desc;
};

class CDXLockedRect : public CDXObject {
 public:
  CDXLockedRect() { Clear(); }
  ~CDXLockedRect() override {}

  void Clear() {
    m_Locked = D3DLOCKED_RECT{0, nullptr};
    m_Rect = CIntRect();
    m_dwTag = 0;
    m_iBitsPerPixel = 0;
  }
  int GetPitch() const { return m_Locked.Pitch; }
  uint8_t* GetBits() const { return static_cast<uint8_t*>(m_Locked.pBits); }
  uint8_t* GetRowPtr(int y) const { return GetBits() + y * m_Locked.Pitch; }
  void SetRect(const CIntRect& rect) { m_Rect = rect; }
  D3DLOCKED_RECT* GetLockedRect() { return &m_Locked; }

  D3DLOCKED_RECT m_Locked;
  CIntRect m_Rect;  // all zero when the whole surface was locked
  DWORD m_dwTag;
  int m_iBitsPerPixel;
};

class CDXSurface : public CDXObject {
 public:
  CDXSurface() {}
  ~CDXSurface() override { Release(); }

  // Lets the previous surface go, keeps this one and reads its description.
  int Attach(IDirect3DSurface8* surface, int owned);
  // Unlocks, releases the surface when owned and forgets it.
  void Release();
  int GetDesc(CDXSurfaceDesc& desc);
  // Unlocks first; the rectangle (none: the whole surface) is kept in the
  // holder with the tag and the surface's bits per pixel.
  int Lock(CDXLockedRect& locked, const CIntRect* rect, DWORD flags, DWORD tag);
  // Only when locked; 0 otherwise, without a call to the surface.
  int Unlock();
  int LoadFromFile(const char* fileName, DWORD filter, const CIntRect* destRect, const CIntRect* srcRect,
                   const PALETTEENTRY* destPalette, D3DCOLOR colourKey, D3DXIMAGE_INFO* info);
  // Copies a rectangle of a pixel image to a point of the surface, clipped
  // to both; colour-key mode 1 makes key-coloured pixels transparent.
  int LoadFromImage(const CIntPoint& destPoint, CPixelImage& image, const CIntRect& srcRect, int colourKeyMode,
                    DWORD filter);
  int CreateRenderTarget(CDXDevice& device, const CIntPoint& size, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                         int lockable);
  int CreateDepthStencil(CDXDevice& device, const CIntPoint& size, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample);

  IDirect3DSurface8* GetInterface() const { return m_pSurface; }
  const CDXSurfaceDesc& GetDescription() const { return m_Desc; }
  int IsLocked() const { return m_bLocked; }

 protected:
  IDirect3DSurface8* m_pSurface = nullptr;
  int m_bOwned = 0;
  CDXSurfaceDesc m_Desc;
  int m_bLocked = 0;
};

class CDXSwapChain : public CDXObject {
 public:
  CDXSwapChain() {}
  ~CDXSwapChain() override { Release(); }

  int Create(CDXPresentParams& params, CDXDevice& device);
  int GetBackBuffer(CDXSurface& surface, UINT index, D3DBACKBUFFER_TYPE type);
  int Present(const RECT* source, const RECT* dest, HWND window, const struct _RGNDATA* dirty);
  void Attach(IDirect3DSwapChain8* chain, int owned);
  void Release();
  IDirect3DSwapChain8* GetInterface() const { return m_pSwapChain; }

 protected:
  int m_bOwned = 0;
  IDirect3DSwapChain8* m_pSwapChain = nullptr;
};

// One view's target: a swap chain, its back buffer and a depth surface. The
// set's own swap-chain interface stays unset; the member chain holds it.
class CDXRenderTargetSet : public CDXSwapChain {
 public:
  CDXRenderTargetSet() {}
  ~CDXRenderTargetSet() override {}

  // Swap chain, depth surface, back buffer 0, each only when the one before
  // succeeded; 1 when all three did.
  int Create(CDXDevice& device, CDXPresentParams& params);
  int MakeCurrent(CDXDevice& device);
  int Present(const RECT* source, const RECT* dest, HWND window, const struct _RGNDATA* dirty) {
    return m_SwapChain.Present(source, dest, window, dirty);
  }
  CDXSwapChain& GetSwapChain() { return m_SwapChain; }
  CDXSurface& GetBackBufferSurface() { return m_BackBuffer; }
  CDXSurface& GetDepthSurface() { return m_DepthStencil; }

 protected:
  // Destroyed in reverse: depth surface, back buffer, swap chain.
  CDXSwapChain m_SwapChain;
  CDXSurface m_BackBuffer;
  CDXSurface m_DepthStencil;
};

// image.CreateForSurface(surface, size) and image.CopyFromSurface(surface,
// source, dest) (PixelImage.h), for callers that hold the surface.
int SetupImageForSurface(CPixelImage& image, CDXSurface& surface, const CIntPoint& size);
int CopySurfaceToImage(CPixelImage& image, CDXSurface& surface, const CIntRect& source, const CIntRect& dest);
