// Shared by the chooser's tests: enumerations made from a scripted Direct3D
// object and plain views of what they hold.
#pragma once

#include <memory>
#include <tuple>
#include <vector>

#include "DeviceEnum.h"
#include "FakeDirect3D.h"

namespace vidreltest {

// The caller owns the enumeration. The shader version goes in by address, so the default argument
// means a requirement of 0 and not a null pointer.
inline std::unique_ptr<CDeviceEnum> Enumerate(IDirect3D8* d3d, DWORD vertexShaderVersion = 0, HWND owner = NULL) {
  auto handle = std::make_unique<CDeviceEnum>();
  handle->Enumerate(owner, d3d, &vertexShaderVersion);
  return handle;
}

using ModeKey = std::tuple<DWORD, DWORD, D3DFORMAT>;

// The keys keep the list's order and leave out the refresh rate, so a mode held at both 60 and 75
// Hz would show up as two equal keys.
inline std::vector<ModeKey> ModesOf(const CDeviceInfo& device) {
  std::vector<ModeKey> modes;
  for (int i = 0; i < device.m_Modes.GetSize(); ++i) {
    const CModeInfo* m = device.m_Modes.GetAt(i);
    modes.emplace_back(m->m_dwWidth, m->m_dwHeight, m->m_Format);
  }
  return modes;
}

// List order is kept, so a comparison with an expected vector checks the order as well as the
// content.
inline std::vector<D3DFORMAT> DepthsOf(const CModeInfo& mode) {
  std::vector<D3DFORMAT> depths;
  for (int i = 0; i < mode.m_DepthStencils.GetSize(); ++i) depths.push_back(mode.m_DepthStencils.GetAt(i)->m_Format);
  return depths;
}

inline std::vector<D3DFORMAT> FormatsOf(const CFormatList& list) {
  std::vector<D3DFORMAT> formats;
  for (int i = 0; i < list.GetSize(); ++i) formats.push_back(list.GetAt(i)->m_Format);
  return formats;
}

// The types become plain ints so that they compare with the numbers in the fake's multiSamples
// sets, such as 0, 2 and 4.
inline std::vector<int> SamplesOf(const CMultiSampleList& list) {
  std::vector<int> types;
  for (int i = 0; i < list.GetSize(); ++i) types.push_back(int(list.GetAt(i)->m_Type));
  return types;
}

inline std::vector<D3DDEVTYPE> TypesOf(const CAdapterInfo& adapter) {
  std::vector<D3DDEVTYPE> types;
  for (int i = 0; i < adapter.m_Devices.GetSize(); ++i) types.push_back(adapter.m_Devices.GetAt(i)->m_DeviceType);
  return types;
}

// The program's request: HAL then REF, 256 x 256 then 640 x 480, the
// desktop's format, D16 then no depth buffer, windowed.
inline DEVICE_REQUEST ProgramRequest(D3DFORMAT desktop) {
  DEVICE_REQUEST r;
  r.Init();
  // Inserting puts a value in front of those already there, so the calls run from last choice to
  // first: REF goes in before HAL, and 640 x 480 before 256 x 256.
  r.InsertDeviceType(D3DDEVTYPE_REF);
  r.InsertSize(640, 480);
  r.InsertDepthFormat(D3DFMT_UNKNOWN);
  r.InsertMultiSample(0);
  r.InsertFormat(desktop);
  r.InsertSize(256, 256);
  r.InsertDepthFormat(D3DFMT_D16);
  r.dwWindowed = 1;
  r.InsertDeviceType(D3DDEVTYPE_HAL);
  r.InsertMultiSample(0);
  return r;
}

}  // namespace vidreltest
