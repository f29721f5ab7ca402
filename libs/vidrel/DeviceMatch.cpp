// Matching a request against the enumeration: adapters in order, then the
// request's device types, display formats and depth formats in the caller's
// order of preference. The first complete match is the answer.
#include <cstring>

#include "DeviceEnum.h"

namespace {

BOOL HasStencil(DWORD dwFormat) {
  return dwFormat == D3DFMT_D15S1 || dwFormat == D3DFMT_D24S8 || dwFormat == D3DFMT_D24X4S4;
}

// The mode's entry of the first requested depth format it offers.
const CDepthStencilInfo* FindRequestedDepth(const DEVICE_REQUEST& request, const CModeInfo& mode) {
  for (int i = 0; i < request.byDepthFormatNum; ++i)
    if (const CDepthStencilInfo* pDepth = mode.m_DepthStencils.Find(D3DFORMAT(request.dwDepthFormat[i])))
      return pDepth;
  return nullptr;
}

DWORD FindRequestedTexture(const DEVICE_REQUEST& request, const CDepthStencilInfo& depth, BOOL bWindowed) {
  const CFormatList& offered = depth.GetTextureFormats(bWindowed);
  for (int i = 0; i < request.byTextureFormatNum; ++i)
    if (offered.Contains(D3DFORMAT(request.dwTextureFormat[i]))) return request.dwTextureFormat[i];
  return 0;
}

// The device's first mode that fits a requested display format and size and
// offers a requested depth format; the answer's mode fields are filled.
int MatchDevice(const DEVICE_REQUEST& request, const CDeviceInfo& device, BOOL bWindowed, DEVICE_RESULT& work) {
  for (int j = 0; j < request.byFormatNum; ++j) {
    const DWORD dwFormat = request.dwFormat[j];
    const DEVICE_REQUEST_SIZE& size = request.Size[j];
    for (int m = 0; m < device.m_Modes.GetSize(); ++m) {
      const CModeInfo& mode = *device.m_Modes.GetAt(m);
      if (DWORD(mode.m_Format) != dwFormat) continue;
      // A window takes any size of the desktop's format; full screen needs
      // the display mode itself.
      if (bWindowed) {
        work.dwWidth = size.dwWidth;
        work.dwHeight = size.dwHeight;
      } else {
        if (mode.m_dwWidth != size.dwWidth || mode.m_dwHeight != size.dwHeight) continue;
        work.dwWidth = mode.m_dwWidth;
        work.dwHeight = mode.m_dwHeight;
      }
      work.dwDisplayFormat = work.dwBackBufferFormat = dwFormat;
      work.dwBehavior = mode.m_dwBehavior;
      const CDepthStencilInfo* pDepth = FindRequestedDepth(request, mode);
      if (!pDepth) continue;
      work.dwDepthFormat = DWORD(pDepth->m_Format);
      work.dwHasStencil = HasStencil(work.dwDepthFormat);
      work.dwAutoDepthStencil = 1;
      work.dwMultiSample = D3DMULTISAMPLE_NONE;
      work.dwTextureFormat = FindRequestedTexture(request, *pDepth, bWindowed);
      return 1;
    }
  }
  return 0;
}

}  // namespace

int CDeviceEnum::EnumDevice(const DEVICE_REQUEST& request, DEVICE_RESULT& answer) const {
  DEVICE_RESULT work;
  std::memset(&work, 0, sizeof(work));
  work.dwWindowed = request.dwWindowed;
  const BOOL bWindowed = request.dwWindowed == 1;
  for (int a = 0; a < m_Adapters.GetSize(); ++a) {
    const CAdapterInfo& adapter = *m_Adapters.GetAt(a);
    work.dwAdapter = DWORD(a);
    for (int t = 0; t < request.byDeviceTypeNum; ++t) {
      for (int d = 0; d < adapter.m_Devices.GetSize(); ++d) {
        const CDeviceInfo& device = *adapter.m_Devices.GetAt(d);
        if (DWORD(device.m_DeviceType) != request.dwDeviceType[t]) continue;
        work.dwDeviceType = request.dwDeviceType[t];
        if (MatchDevice(request, device, bWindowed, work)) {
          answer = work;
          return 1;
        }
      }
    }
  }
  return 0;
}
