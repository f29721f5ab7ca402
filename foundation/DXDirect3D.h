// The Direct3D object and the records handed to it: present parameters and
// display modes.
#pragma once

#include "DXObject.h"
#include "IntGeometry.h"

class CDXDevice;

// Raises width and height to the next multiple of 4 (kept when already one).
CIntPoint& RoundSizeTo4(CIntPoint& out, const CIntPoint& size);

class CDXPresentParams : public CDXObject {
 public:
  CDXPresentParams() { CDXPresentParams::Clear(); }
  ~CDXPresentParams() override {}

  virtual void Clear();

  void SetBackBufferSize(const CIntPoint& size);
  void SetSwapEffect(D3DSWAPEFFECT effect) { m_Params.SwapEffect = effect; }
  void SetWindowed(int windowed) { m_Params.Windowed = windowed == 1 ? 1 : 0; }
  void SetAutoDepthStencil(int enable) { m_Params.EnableAutoDepthStencil = enable; }
  void SetAutoDepthStencilFormat(D3DFORMAT format) { m_Params.AutoDepthStencilFormat = format; }
  void SetBackBufferFormat(const D3DFORMAT* format) { m_Params.BackBufferFormat = *format; }
  void SetBackBufferCount(UINT count) { m_Params.BackBufferCount = count; }
  void SetMultiSampleType(D3DMULTISAMPLE_TYPE type) { m_Params.MultiSampleType = type; }
  void SetDeviceWindow(HWND window) { m_Params.hDeviceWindow = window; }
  void CopyTo(D3DPRESENT_PARAMETERS* out) const { *out = m_Params; }

  CIntPoint GetBackBufferSize() const {
    return CIntPoint(int32_t(m_Params.BackBufferWidth), int32_t(m_Params.BackBufferHeight));
  }
  D3DFORMAT GetAutoDepthStencilFormat() const { return m_Params.AutoDepthStencilFormat; }
  D3DMULTISAMPLE_TYPE GetMultiSampleType() const { return m_Params.MultiSampleType; }
  D3DPRESENT_PARAMETERS& GetParams() { return m_Params; }
  const D3DPRESENT_PARAMETERS& GetParams() const { return m_Params; }

 protected:
  D3DPRESENT_PARAMETERS m_Params;
};

class CDXDisplayMode : public CDXObject {
 public:
  CDXDisplayMode() : m_Mode{} {}
  ~CDXDisplayMode() override {}

  void SetMode(const D3DDISPLAYMODE& mode) { m_Mode = mode; }
  // The format, also stored through the pointer when one is given.
  D3DFORMAT GetFormat(D3DFORMAT* out = nullptr) const {
    if (out) *out = m_Mode.Format;
    return m_Mode.Format;
  }
  const D3DDISPLAYMODE& GetMode() const { return m_Mode; }
  D3DDISPLAYMODE* GetRecord() { return &m_Mode; }

 protected:
  D3DDISPLAYMODE m_Mode;
};

class CDXDirect3D : public CDXObject {
 public:
  CDXDirect3D() {}
  ~CDXDirect3D() override { Release(); }

  // A new IDirect3D8 (SDK version 220), owned; 1 when one came back.
  int Create();
  // Keeps an interface the caller made (owned or not), letting the previous
  // one go first.
  void Attach(IDirect3D8* direct3D, int owned);
  void Release();
  IDirect3D8* GetInterface() const { return m_pD3D; }

  int GetAdapterDisplayMode(UINT adapter, CDXDisplayMode& mode);
  // Creates the device into the wrapper from a copy of the parameters (the
  // platform may complete the copy; the wrapper's record stays as set).
  // 1 only when the device was created and its state could be read back.
  int CreateDevice(UINT adapter, D3DDEVTYPE type, HWND window, DWORD behavior, const CDXPresentParams& params,
                   CDXDevice& device);

  // The enumeration queries, each keeping its result; counts come back as
  // they are.
  UINT GetAdapterCount();
  int GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER8* identifier);
  UINT GetAdapterModeCount(UINT adapter);
  int EnumAdapterModes(UINT adapter, UINT index, CDXDisplayMode& mode);
  int CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT display, D3DFORMAT backBuffer, BOOL windowed);
  int CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                        D3DRESOURCETYPE resourceType, D3DFORMAT format);
  int CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT surfaceFormat, BOOL windowed,
                                 D3DMULTISAMPLE_TYPE multiSample);
  int CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, D3DFORMAT renderTarget,
                             D3DFORMAT depthStencil);
  int GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps);

 protected:
  IDirect3D8* m_pD3D = nullptr;
  int m_bOwned = 0;
  int m_bCreated = 0;
};
