// One enumeration handle: the adapter tree of the Direct3D object it was made
// from, and the answers to requests against it.
#pragma once

#include "DeviceInfo.h"
#include "DeviceSelectInterface.h"

class CDeviceEnum : public CObjectBase {
 public:
  CDeviceEnum() {}
  ~CDeviceEnum() override {}

  // Walks the interface once; pdwVertexShaderVersion may be null (no
  // requirement). The interface is only borrowed for the walk.
  void Enumerate(HWND hOwner, IDirect3D8* pD3D, const DWORD* pdwVertexShaderVersion);
  // The first configuration that fits the request (counts already within the
  // slots), built into a zeroed answer; 0 and the answer untouched when none
  // does.
  int EnumDevice(const DEVICE_REQUEST& request, DEVICE_RESULT& answer) const;

  HWND GetOwner() const { return m_hOwner; }
  const CAdapterList& GetAdapters() const { return m_Adapters; }

 protected:
  HWND m_hOwner = NULL;
  CAdapterList m_Adapters;
};
