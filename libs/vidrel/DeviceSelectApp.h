// The library's application object: it owns every enumeration handle that
// is alive, from the library's loading to its unloading.
#pragma once

#include "DeviceEnum.h"
#include "afx_app.h"

class CDeviceSelectApp : public CWinApp {
 public:
  CDeviceSelectApp();
  ~CDeviceSelectApp() override {}

  // Enumerates the interface into a new handle kept last in the table;
  // nullptr without an interface.
  CDeviceEnum* CreateHandle(HWND hOwner, IDirect3D8* pD3D, const DWORD* pdwVertexShaderVersion);
  // The live handle, or nullptr for one the table does not hold (never
  // made, or cleaned up already).
  CDeviceEnum* FindHandle(const void* hEnum) const;
  // Destroys the handle and closes the gap behind it; 0 when not in the table.
  int CleanUp(const void* hEnum);
  int GetHandleCount() const { return m_Handles.GetSize(); }

 protected:
  CPtrArrayBuffer<CDeviceEnum> m_Handles;
};

CDeviceSelectApp& GetDeviceSelectApp();
