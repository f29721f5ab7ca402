// Swap chains: back buffers that are rendered off screen and presented by
// copying their pixels into a window.
#include <algorithm>

#include "d3d8_device.h"
#include "d3d8_format.h"

namespace vesk::d3d {

SwapChain::SwapChain(Device* device) : device_(device) { device_->AddResource(); }

// The back buffers go first because their destructors still use the device's context. They are
// deleted directly, as their reference counts are the chain's own.
SwapChain::~SwapChain() {
  Device* device = device_;
  for (Surface* buffer : backBuffers_) delete buffer;
  device->DropResource();  // may delete the device: last
}

// Expects parameters already filled in by CompletePresentParameters; a back buffer count of 0
// would give a chain without buffers. On failure *out stays null.
HRESULT SwapChain::Create(Device* device, const D3DPRESENT_PARAMETERS& params, SwapChain** out) {
  *out = nullptr;
  SwapChain* chain = new SwapChain(device);
  chain->params_ = params;
  const bool lockable = (params.Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER) != 0;
  for (UINT i = 0; i < params.BackBufferCount; ++i) {
    Surface* buffer = Surface::CreateTarget(device, Surface::Kind::ColorTarget, params.BackBufferWidth,
                                            params.BackBufferHeight, params.BackBufferFormat,
                                            params.MultiSampleType, lockable, chain);
    if (!buffer) {
      // The chain's destructor also deletes the buffers made in earlier rounds.
      delete chain;
      return D3DERR_OUTOFVIDEOMEMORY;
    }
    buffer->MarkBackBuffer();
    chain->backBuffers_.push_back(buffer);
  }
  *out = chain;
  return D3D_OK;
}

HRESULT SwapChain::QueryInterface(REFIID, void** object) {
  if (object) *object = nullptr;
  return E_NOINTERFACE;
}

ULONG SwapChain::AddRef() { return refs_.Add(); }

ULONG SwapChain::Release() {
  const ULONG left = refs_.Drop();
  if (left == 0) delete this;
  return left;
}

// The override window wins, then the chain's own window, then the device's. The dirty region
// argument is ignored.
HRESULT SwapChain::Present(const RECT* sourceRect, const RECT* destRect, HWND destWindowOverride,
                           const struct _RGNDATA*) {
  HWND window = destWindowOverride ? destWindowOverride : params_.hDeviceWindow;
  if (!window) window = device_->deviceWindow();
  return device_->PresentSurface(backBuffer(), sourceRect, destRect, window);
}

HRESULT SwapChain::GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** surface) {
  if (!surface || index >= backBuffers_.size() || type != D3DBACKBUFFER_TYPE_MONO) return D3DERR_INVALIDCALL;
  // This raises the chain's count, since the chain is the buffer's container, so the chain
  // outlives any back buffer the caller holds.
  backBuffers_[index]->AddRef();
  *surface = backBuffers_[index];
  return D3D_OK;
}

// Checks the parameters and fills in defaults in place. A failure can leave some fields already
// filled in.
HRESULT CompletePresentParameters(D3DPRESENT_PARAMETERS* p, HWND fallbackWindow, D3DFORMAT desktopFormat) {
  if (!p->Windowed) return D3DERR_NOTAVAILABLE;  // full-screen modes are not offered
  HWND window = p->hDeviceWindow ? p->hDeviceWindow : fallbackWindow;
  if (p->BackBufferWidth == 0 || p->BackBufferHeight == 0) {
    UINT width = 0, height = 0;
    if (!window || !WindowClientSize(window, &width, &height)) return D3DERR_INVALIDCALL;
    // A minimised window can have an empty client area. At least one pixel is used, because
    // CreateTarget refuses a zero size.
    if (p->BackBufferWidth == 0) p->BackBufferWidth = width > 0 ? width : 1;
    if (p->BackBufferHeight == 0) p->BackBufferHeight = height > 0 ? height : 1;
  }
  if (p->BackBufferFormat == D3DFMT_UNKNOWN) p->BackBufferFormat = desktopFormat;
  if (!FormatAllows(p->BackBufferFormat, kUseRenderTarget)) return D3DERR_INVALIDCALL;
  // Zero asks for the default of one buffer; more than three are refused.
  if (p->BackBufferCount == 0) p->BackBufferCount = 1;
  if (p->BackBufferCount > 3) return D3DERR_INVALIDCALL;
  if (p->SwapEffect < D3DSWAPEFFECT_DISCARD || p->SwapEffect > D3DSWAPEFFECT_COPY_VSYNC) return D3DERR_INVALIDCALL;
  if (p->MultiSampleType != D3DMULTISAMPLE_NONE) {
    const auto& counts = gl::Caps().sampleCounts;
    // Multisampling needs the discard effect and a sample count found in the list from gl::Caps. A
    // type of 4 passes only if 4 is listed.
    if (p->SwapEffect != D3DSWAPEFFECT_DISCARD ||
        std::find(counts.begin(), counts.end(), int(p->MultiSampleType)) == counts.end())
      return D3DERR_INVALIDCALL;
  }
  if (p->EnableAutoDepthStencil && !FormatAllows(p->AutoDepthStencilFormat, kUseDepth)) return D3DERR_INVALIDCALL;
  // D3DFMT_D32 must pass a second test, as support for 32-bit depth depends on the OpenGL
  // implementation in use.
  if (p->EnableAutoDepthStencil && p->AutoDepthStencilFormat == D3DFMT_D32 && !gl::Caps().depth32)
    return D3DERR_INVALIDCALL;
  return D3D_OK;
}

}  // namespace vesk::d3d
