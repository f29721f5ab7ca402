// The six entry points of the device chooser library. Every handle is looked
// up in the table before use, and records are read and written by the sizes
// the caller gives.
#include "DeviceRecords.h"
#include "DeviceSelectApp.h"
#include "DeviceSelectDlg.h"

#define DLL_EXPORT extern "C" __attribute__((visibility("default")))

DLL_EXPORT float Dll_Ver() { return 1.0f; }

DLL_EXPORT HDEVICEENUM Dll_Create(HWND hOwner, IDirect3D8* pD3D) {
  return GetDeviceSelectApp().CreateHandle(hOwner, pD3D, nullptr);
}

DLL_EXPORT HDEVICEENUM Dll_CreateEx(HWND hOwner, IDirect3D8* pD3D, const DEVICE_OPTIONS* pOptions) {
  DEVICE_OPTIONS options{};
  if (pOptions) ReadDeviceOptions(*pOptions, options);
  return GetDeviceSelectApp().CreateHandle(hOwner, pD3D, &options.dwVertexShaderVersion);
}

DLL_EXPORT int Dll_EnumDevice(HDEVICEENUM hEnum, const DEVICE_REQUEST* pRequest, DEVICE_RESULT* pResult) {
  const CDeviceEnum* pEnum = GetDeviceSelectApp().FindHandle(hEnum);
  if (!pEnum || !pRequest || !pResult) return 0;
  DEVICE_REQUEST request;
  ReadDeviceRequest(*pRequest, request);
  DEVICE_RESULT answer;
  if (!pEnum->EnumDevice(request, answer)) return 0;
  WriteDeviceResult(answer, *pResult);
  return 1;
}

DLL_EXPORT int Dll_DgSelect(HDEVICEENUM hEnum, D3DFORMAT displayFormat, DEVICE_RESULT* pAnswer,
                            const DEVICE_RESULT* pCurrent) {
  const CDeviceEnum* pEnum = GetDeviceSelectApp().FindHandle(hEnum);
  if (!pEnum || !pAnswer) return 0;
  CDeviceSelectDlg dialog(CWnd::FromHandle(pEnum->GetOwner()));
  return dialog.DoModalSelect(pEnum, displayFormat, pAnswer, pCurrent);
}

DLL_EXPORT int Dll_CleanUp(HDEVICEENUM hEnum) { return GetDeviceSelectApp().CleanUp(hEnum); }
