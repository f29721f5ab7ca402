/*
 * Fills the handle's adapter tree by lending the caller's Direct3D interface to an enumerator that
 * lives only for this call.
 */
#include "DeviceEnum.h"

#include "DeviceEnumerator.h"

void CDeviceEnum::Enumerate(HWND hOwner, IDirect3D8* pD3D, const DWORD* pdwVertexShaderVersion) {
  CDeviceEnumerator enumerator;
  enumerator.Attach(pD3D, 0);
  m_hOwner = hOwner;
  enumerator.EnumerateAdapters(m_Adapters, pdwVertexShaderVersion ? *pdwVertexShaderVersion : 0);
}
