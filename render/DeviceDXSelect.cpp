/*
 * Binds the device chooser library at run time: Load resolves its entries by name, Create obtains
 * an enumeration handle, EnumDevice puts a request to it, and Unload undoes both. The calls need
 * that order, because Create and EnumDevice refuse while m_bLoaded is 0 and EnumDevice also needs
 * the handle. BuildDeviceRequest only fills a request and touches no library state.
 */
#include "DeviceDXSelect.h"

#include "RunState.h"
#include "TextString.h"

namespace {

// GetProcAddress gives null for a name the library does not export, and the cast keeps it null.
// Nothing checks the signature, so Entry must match the exported function.
template <class Entry>
Entry Resolve(HMODULE hModule, LPCSTR name) {
  return reinterpret_cast<Entry>(GetProcAddress(hModule, name));
}

}  // namespace

CDeviceSelectDll::CDeviceSelectDll()
    : m_hModule(nullptr),
      m_bLoaded(0),
      m_hEnum(nullptr),
      m_pfnVer(nullptr),
      m_pfnDgSelect(nullptr),
      m_pfnCreate(nullptr),
      m_pfnCreateEx(nullptr),
      m_pfnCleanUp(nullptr),
      m_pfnEnumDevice(nullptr) {}

CDeviceSelectDll::~CDeviceSelectDll() { Unload(); }

BOOL CDeviceSelectDll::Load(LPCSTR folder) {
  AddRunState("CDeviceSelectDll::Load");
  Unload();
  // Only the copy next to the program may be loaded: a name alone would let
  // whatever library the search path offers run inside the program.
  CTextString path(folder != nullptr ? folder : "");
  if (path.GetLength() == 0) return 0;
  path.Append("/Vidrel.Dll");
  m_hModule = LoadLibraryA(path.GetPtr());
  if (m_hModule == nullptr) return 0;
  m_pfnVer = Resolve<PFN_DLL_VER>(m_hModule, "Dll_Ver");
  m_pfnDgSelect = Resolve<PFN_DLL_DGSELECT>(m_hModule, "Dll_DgSelect");
  m_pfnCreateEx = Resolve<PFN_DLL_CREATEEX>(m_hModule, "Dll_CreateEx");
  // Dll_Ver, Dll_DgSelect and Dll_CreateEx may be null without failing the load; only the three
  // entries passed here decide it.
  if (!SetEntries(Resolve<PFN_DLL_CREATE>(m_hModule, "Dll_Create"),
                  Resolve<PFN_DLL_ENUMDEVICE>(m_hModule, "Dll_EnumDevice"),
                  Resolve<PFN_DLL_CLEANUP>(m_hModule, "Dll_CleanUp"))) {
    Unload();
    return 0;
  }
  return 1;
}

BOOL CDeviceSelectDll::SetEntries(PFN_DLL_CREATE pfnCreate, PFN_DLL_ENUMDEVICE pfnEnumDevice,
                                  PFN_DLL_CLEANUP pfnCleanUp) {
  m_pfnCreate = pfnCreate;
  m_pfnEnumDevice = pfnEnumDevice;
  m_pfnCleanUp = pfnCleanUp;
  m_bLoaded = (pfnCreate != nullptr && pfnEnumDevice != nullptr && pfnCleanUp != nullptr) ? 1 : 0;
  return m_bLoaded;
}

HDEVICEENUM CDeviceSelectDll::Create(HWND hOwner, IDirect3D8* pD3D) {
  AddRunState("CDeviceSelectDll::Create");
  if (!m_bLoaded) return nullptr;
  // One enumeration is held at a time, so a second Create cleans up the first handle before its
  // value is overwritten.
  if (m_hEnum != nullptr) {
    m_pfnCleanUp(m_hEnum);
    m_hEnum = nullptr;
  }
  m_hEnum = m_pfnCreate(hOwner, pD3D);
  return m_hEnum;
}

int CDeviceSelectDll::EnumDevice(const DEVICE_REQUEST& request, DEVICE_RESULT& result) {
  AddRunState("CDeviceSelectDll::EnumDevice");
  if (!m_bLoaded || m_hEnum == nullptr) return 0;
  // The library gets a copy: what it does to the record stays there.
  DEVICE_REQUEST copy = request;
  return m_pfnEnumDevice(m_hEnum, &copy, &result);
}

void CDeviceSelectDll::Unload() {
  AddRunState("CDeviceSelectDll::Unload");
  // The clean-up runs code inside the library, so it must come before FreeLibrary. Handles and
  // pointers are nulled afterwards, which makes a repeated Unload do nothing more.
  if (m_hEnum != nullptr && m_pfnCleanUp != nullptr) m_pfnCleanUp(m_hEnum);
  m_hEnum = nullptr;
  if (m_hModule != nullptr) FreeLibrary(m_hModule);
  m_hModule = nullptr;
  m_bLoaded = 0;
  m_pfnVer = nullptr;
  m_pfnDgSelect = nullptr;
  m_pfnCreate = nullptr;
  m_pfnCreateEx = nullptr;
  m_pfnCleanUp = nullptr;
  m_pfnEnumDevice = nullptr;
}

void BuildDeviceRequest(DEVICE_REQUEST& request, D3DFORMAT displayFormat) {
  request.Init();
  request.InsertDeviceType(D3DDEVTYPE_REF);
  request.InsertSize(640, 480);
  request.InsertDepthFormat(D3DFMT_UNKNOWN);
  request.InsertMultiSample(D3DMULTISAMPLE_NONE);
  request.InsertFormat(displayFormat);
  request.InsertSize(256, 256);
  request.InsertDepthFormat(D3DFMT_D16);
  request.dwWindowed = 1;
  request.InsertDeviceType(D3DDEVTYPE_HAL);
  request.InsertMultiSample(D3DMULTISAMPLE_NONE);
}
