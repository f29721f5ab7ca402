/*
 * Holds the library's application object and the table through which enumeration handles are made,
 * looked up and destroyed. A handle is the address of its CDeviceEnum.
 */
#include "DeviceSelectApp.h"

namespace {
CDeviceSelectApp theApp;
}  // namespace

CDeviceSelectApp& GetDeviceSelectApp() { return theApp; }

CDeviceSelectApp::CDeviceSelectApp() : m_Handles(TRUE) {}

CDeviceEnum* CDeviceSelectApp::CreateHandle(HWND hOwner, IDirect3D8* pD3D, const DWORD* pdwVertexShaderVersion) {
  if (!pD3D) return nullptr;
  CDeviceEnum* pEnum = new CDeviceEnum;
  pEnum->Enumerate(hOwner, pD3D, pdwVertexShaderVersion);
  m_Handles.Add(pEnum);
  return pEnum;
}

// Compares addresses only and never dereferences hEnum, so an already destroyed handle can be
// passed.
CDeviceEnum* CDeviceSelectApp::FindHandle(const void* hEnum) const {
  if (!hEnum) return nullptr;
  for (int i = 0; i < m_Handles.GetSize(); ++i)
    if (m_Handles.GetAt(i) == hEnum) return m_Handles.GetAt(i);
  return nullptr;
}

int CDeviceSelectApp::CleanUp(const void* hEnum) {
  const int iCount = m_Handles.GetSize();
  for (int i = 0; i < iCount; ++i) {
    if (m_Handles.GetAt(i) != hEnum) continue;
    delete m_Handles.GetAt(i);
    // Removing B from A, B, C gives A, C, C here, then A, C, null, then two slots.
    for (int k = i; k + 1 < iCount; ++k) m_Handles.SetAt(k, m_Handles.GetAt(k + 1));
    // The last slot now repeats its neighbour: cleared, so that shrinking
    // the table does not delete that handle.
    m_Handles.SetAt(iCount - 1, nullptr);
    m_Handles.SetSize(iCount - 1);
    return 1;
  }
  return 0;
}
