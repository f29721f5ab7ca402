/*
 * Owns or borrows the Direct3D 8 object and creates devices from it. Create or Attach must supply
 * the object before any query, since the queries call straight through m_pD3D. CreateDevice joins
 * this class to CDXDevice: it empties the wrapper, attaches the new device and has the wrapper
 * read its state before reporting success.
 */
#include "DXDirect3D.h"

#include <cstring>

#include "DXDevice.h"

// Rounds each side up to a multiple of 4: 638 becomes 640, 641 becomes 644, and 640 stays. Each
// side is read before it is written, so out and size may be the same object.
CIntPoint& RoundSizeTo4(CIntPoint& out, const CIntPoint& size) {
  out.x = (size.x + 3) & ~3;
  out.y = (size.y + 3) & ~3;
  return out;
}

void CDXPresentParams::Clear() { std::memset(&m_Params, 0, sizeof(m_Params)); }

void CDXPresentParams::SetBackBufferSize(const CIntPoint& size) {
  CIntPoint rounded;
  RoundSizeTo4(rounded, size);
  m_Params.BackBufferWidth = UINT(rounded.x);
  m_Params.BackBufferHeight = UINT(rounded.y);
}

int CDXDirect3D::Create() {
  // Drops an object held from an earlier call, which would otherwise leak when the pointer is
  // overwritten.
  Release();
  m_pD3D = Direct3DCreate8(D3D_SDK_VERSION);
  m_bOwned = m_bCreated = m_pD3D ? 1 : 0;
  return m_pD3D ? 1 : 0;
}

// m_bCreated stays 0 here, which tells an attached object from one made by Create. With owned 0
// the caller keeps the duty to release it.
void CDXDirect3D::Attach(IDirect3D8* direct3D, int owned) {
  Release();
  m_pD3D = direct3D;
  m_bOwned = owned;
}

// A borrowed object is only forgotten. A second call does nothing more, because the pointer is
// already null.
void CDXDirect3D::Release() {
  if (m_bOwned && m_pD3D) m_hrLast = HRESULT(m_pD3D->Release());
  m_pD3D = nullptr;
  m_bOwned = m_bCreated = 0;
}

int CDXDirect3D::GetAdapterDisplayMode(UINT adapter, CDXDisplayMode& mode) {
  // The local record keeps mode unchanged when the query fails; EnumAdapterModes, in contrast,
  // lets Direct3D write straight into the caller's mode.
  D3DDISPLAYMODE record;
  if (!KeepResult(m_pD3D->GetAdapterDisplayMode(adapter, &record))) return 0;
  mode.SetMode(record);
  return 1;
}

int CDXDirect3D::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND window, DWORD behavior,
                              const CDXPresentParams& params, CDXDevice& device) {
  // The wrapper is emptied before the attempt, so a failed creation does not leave the previous
  // device in it.
  device.Clear();
  // Direct3D may write to the parameters it is given, so it gets a copy and the caller's params
  // stay as they were.
  D3DPRESENT_PARAMETERS copy;
  params.CopyTo(&copy);
  IDirect3DDevice8* created = nullptr;
  if (!KeepResult(m_pD3D->CreateDevice(adapter, type, window, behavior, &copy, &created))) return 0;
  // Attaching comes before OnAttach, which reads the states through the attached interface.
  device.Attach(created, 1);
  // A device whose state cannot be read back would leave the caches lying
  // about it: such a device is let go again and counts as not created.
  if (!device.OnAttach()) {
    device.Clear();
    return 0;
  }
  return 1;
}

// The two count methods return the number itself and leave the last result code alone, unlike the
// queries that go through KeepResult.
UINT CDXDirect3D::GetAdapterCount() { return m_pD3D->GetAdapterCount(); }

int CDXDirect3D::GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER8* identifier) {
  return KeepResult(m_pD3D->GetAdapterIdentifier(adapter, flags, identifier));
}

UINT CDXDirect3D::GetAdapterModeCount(UINT adapter) { return m_pD3D->GetAdapterModeCount(adapter); }

int CDXDirect3D::EnumAdapterModes(UINT adapter, UINT index, CDXDisplayMode& mode) {
  return KeepResult(m_pD3D->EnumAdapterModes(adapter, index, mode.GetRecord()));
}

int CDXDirect3D::CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT display, D3DFORMAT backBuffer,
                                 BOOL windowed) {
  return KeepResult(m_pD3D->CheckDeviceType(adapter, type, display, backBuffer, windowed));
}

int CDXDirect3D::CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                                   D3DRESOURCETYPE resourceType, D3DFORMAT format) {
  return KeepResult(m_pD3D->CheckDeviceFormat(adapter, type, adapterFormat, usage, resourceType, format));
}

int CDXDirect3D::CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT surfaceFormat, BOOL windowed,
                                            D3DMULTISAMPLE_TYPE multiSample) {
  return KeepResult(m_pD3D->CheckDeviceMultiSampleType(adapter, type, surfaceFormat, windowed, multiSample));
}

int CDXDirect3D::CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                        D3DFORMAT renderTarget, D3DFORMAT depthStencil) {
  return KeepResult(m_pD3D->CheckDepthStencilMatch(adapter, type, adapterFormat, renderTarget, depthStencil));
}

int CDXDirect3D::GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps) {
  return KeepResult(m_pD3D->GetDeviceCaps(adapter, type, caps));
}
