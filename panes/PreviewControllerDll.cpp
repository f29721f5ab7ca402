/*
 * Loads the controller library, binds its entry points and forwards calls to the one controller it
 * creates. Create starts with Unload, so an object holds at most one library. m_bIsLoaded becomes
 * 1 only once the library, all entries and the controller exist, and the forwarding methods test
 * it before using a pointer.
 */
#include "PreviewControllerDll.h"

#include "MainFrame.h"
#include "afxwin.h"

namespace {

// One entry point into its typed slot; 0 when the library lacks it.
template <class F>
BOOL BindEntry(HMODULE module, const char* name, F& slot) {
  slot = reinterpret_cast<F>(GetProcAddress(module, name));
  return slot != nullptr ? 1 : 0;
}

}  // namespace

CPreviewControllerDll::CPreviewControllerDll()
    : m_hModule(nullptr),
      m_bIsLoaded(0),
      m_hController(nullptr),
      m_pfnCreate(nullptr),
      m_pfnCleanUp(nullptr),
      m_pfnVer(nullptr),
      m_pfnGetConWnd(nullptr),
      m_pfnGetMatrix(nullptr),
      m_pfnMessage(nullptr),
      m_pfnSetState(nullptr),
      m_pfnGetState(nullptr),
      m_pfnResetPos(nullptr) {}

CPreviewControllerDll::~CPreviewControllerDll() {
  CMainFrame::AddRunState("CPreviewControllerDll::~CPreviewControllerDll");
  Unload();
}

void CPreviewControllerDll::GetLibraryPath(CTextString& out) {
  out = "";
  char program[MAX_PATH] = {0};
  if (GetModuleFileNameA(nullptr, program, sizeof(program)) == 0) return;
  if (!CTextString(program).GetDirectory(out)) return;
  out.Append("\\Rotavel.dll");
}

// The controller is cleaned up before FreeLibrary, since its code lives in the library. The
// handles are then cleared, so a second call does nothing and the destructor can follow a failed
// Create.
void CPreviewControllerDll::Unload() {
  if (m_bIsLoaded && m_hController) m_pfnCleanUp(m_hController);
  if (m_hModule) FreeLibrary(m_hModule);
  m_hModule = nullptr;
  m_hController = nullptr;
  m_bIsLoaded = 0;
}

BOOL CPreviewControllerDll::Create(CWnd* pWnd, const MATRIX_CONTROLLER_STATE& state) {
  CMainFrame::AddRunState("CPreviewControllerDll::Create");
  Unload();
  CTextString path;
  GetLibraryPath(path);
  if (pWnd == nullptr || path.GetLength() == 0) return 0;
  m_hModule = LoadLibraryA(path);
  if (m_hModule == nullptr) return 0;
  // All nine are checked before any is called: a library that lacks one is
  // not the controller library.
  BOOL bAll = BindEntry(m_hModule, "Dll_Create", m_pfnCreate);
  // The non-short-circuit &= binds every slot even after a miss, so no slot keeps a pointer into a
  // library unloaded earlier.
  bAll &= BindEntry(m_hModule, "Dll_CleanUp", m_pfnCleanUp);
  bAll &= BindEntry(m_hModule, "Dll_Ver", m_pfnVer);
  bAll &= BindEntry(m_hModule, "Dll_GetConWnd", m_pfnGetConWnd);
  bAll &= BindEntry(m_hModule, "Dll_GetMatrix", m_pfnGetMatrix);
  bAll &= BindEntry(m_hModule, "Dll_Message", m_pfnMessage);
  bAll &= BindEntry(m_hModule, "Dll_SetState", m_pfnSetState);
  bAll &= BindEntry(m_hModule, "Dll_GetState", m_pfnGetState);
  bAll &= BindEntry(m_hModule, "Dll_ResetPos", m_pfnResetPos);
  if (bAll) m_hController = m_pfnCreate(pWnd->GetSafeHwnd());
  // Null here means either a missing entry or a failed creation, because Unload cleared the handle
  // at the start. m_bIsLoaded is still 0, so Unload frees the library without calling
  // m_pfnCleanUp, which may be unbound.
  if (m_hController == nullptr) {
    Unload();
    return 0;
  }
  m_bIsLoaded = 1;
  // The state goes in first, then the cameras are reset with it in place.
  m_pfnSetState(m_hController, &state);
  m_pfnResetPos(m_hController);
  return 1;
}

int CPreviewControllerDll::Message(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!m_bIsLoaded) return -1;
  return m_pfnMessage(m_hController, message, wParam, lParam);
}

void CPreviewControllerDll::GetMatrix(DWORD kind, float* pOut16) {
  if (m_bIsLoaded && pOut16 != nullptr) m_pfnGetMatrix(m_hController, kind, pOut16);
}

void CPreviewControllerDll::GetState(MATRIX_CONTROLLER_STATE& out) {
  if (!m_bIsLoaded) return;
  // The library writes into a local, and the caller's state takes it over through CopyFrom.
  MATRIX_CONTROLLER_STATE local;
  m_pfnGetState(m_hController, &local);
  out.CopyFrom(&local);
}

void CPreviewControllerDll::SetState(const MATRIX_CONTROLLER_STATE& state) {
  if (m_bIsLoaded) m_pfnSetState(m_hController, &state);
}

void CPreviewControllerDll::ResetPos() {
  if (m_bIsLoaded) m_pfnResetPos(m_hController);
}
