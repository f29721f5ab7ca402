// The Direct3D device's binding of the device chooser library "Vidrel": the
// library is loaded from the program's own folder only while the device is
// created, asked once for a configuration, and let go again.
#pragma once

#include "DeviceSelectInterface.h"
#include "ObjectBase.h"
#include "windows.h"

class CDeviceSelectDll : public CObjectBase {
 public:
  CDeviceSelectDll();
  // Cleans up the enumeration and unloads the library.
  ~CDeviceSelectDll() override;
  CDeviceSelectDll(const CDeviceSelectDll&) = delete;
  CDeviceSelectDll& operator=(const CDeviceSelectDll&) = delete;

  // Loads "Vidrel" from the folder (an absolute path, never the search
  // path) and resolves the six entries. 0, with nothing left loaded, when
  // the library or one of the entries the device calls is missing.
  BOOL Load(LPCSTR folder);
  // Entries handed in directly in place of a loaded library (tests use
  // this to play a chooser that misbehaves). The three the device calls
  // must all be given for the binding to count as loaded.
  BOOL SetEntries(PFN_DLL_CREATE pfnCreate, PFN_DLL_ENUMDEVICE pfnEnumDevice, PFN_DLL_CLEANUP pfnCleanUp);
  BOOL IsLoaded() const { return m_bLoaded; }

  // The enumeration of the interface; null when the library could not make
  // one. The handle is kept and cleaned up by Unload.
  HDEVICEENUM Create(HWND hOwner, IDirect3D8* pD3D);
  // The library's answer to the request: 1 when the result was written.
  int EnumDevice(const DEVICE_REQUEST& request, DEVICE_RESULT& result);
  // Cleans up the enumeration (if any), then frees the library.
  void Unload();

 private:
  HMODULE m_hModule;
  BOOL m_bLoaded;
  HDEVICEENUM m_hEnum;
  PFN_DLL_VER m_pfnVer;
  PFN_DLL_DGSELECT m_pfnDgSelect;
  PFN_DLL_CREATE m_pfnCreate;
  PFN_DLL_CREATEEX m_pfnCreateEx;
  PFN_DLL_CLEANUP m_pfnCleanUp;
  PFN_DLL_ENUMDEVICE m_pfnEnumDevice;
};

// The program's request: device types {HAL, REF}, sizes {256 x 256,
// 640 x 480}, the display format given, depth formats {D16, none},
// multisample types {0, 0}, windowed. Each item goes in front of the list's
// last one, so the defaults placed first stay last as the fallbacks.
void BuildDeviceRequest(DEVICE_REQUEST& request, D3DFORMAT displayFormat);
