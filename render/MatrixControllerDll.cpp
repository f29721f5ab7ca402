/*
 * Loads the controller library, resolves its entry points into typed pointers and forwards calls
 * through them. Create goes from path to library, entries, controller and state, and a failure
 * after loading goes back through Unload. m_bIsLoaded is raised only once a controller exists, and
 * the forwarding methods test it before using a pointer or the handle, so the entry pointers that
 * Unload leaves set are not called.
 */
#include "MatrixControllerDll.h"

#include "RunState.h"
#include "TextString.h"
#include "afxwin.h"

namespace {

constexpr const char* kLibraryName = "Rotavel.dll";

// Resolves one entry point into its typed slot; 0 when it is missing.
template <class F>
BOOL Resolve(HMODULE module, const char* name, F& slot) {
  // The cast is unchecked: GetProcAddress tells only whether the name exists, so the slot's
  // signature must match the library's function.
  slot = reinterpret_cast<F>(GetProcAddress(module, name));
  return slot != nullptr;
}

}  // namespace

CMatrixControllerDll::CMatrixControllerDll()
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
      m_pfnResetPos(nullptr) {
  AddRunState("CMatrixControllerDll::CMatrixControllerDll");
}

CMatrixControllerDll::~CMatrixControllerDll() {
  AddRunState("CMatrixControllerDll::~CMatrixControllerDll");
  Unload();
}

void CMatrixControllerDll::GetLibraryPath(CTextString& out) {
  // Cleared first, so that a failed lookup of the program's path leaves an empty string, which
  // Create takes as its signal to stop.
  out = "";
  char module[MAX_PATH] = {0};
  if (GetModuleFileNameA(nullptr, module, sizeof(module)) == 0) return;
  CTextString program(module);
  // Only the program's own folder: a library of that name found anywhere
  // else (the working folder, a search path) is never loaded.
  if (!program.GetDirectory(out)) return;
  out.Append("\\");
  out.Append(kLibraryName);
}

void CMatrixControllerDll::Unload() {
  // The controller is cleaned up while the library's code is still mapped; after FreeLibrary the
  // entry pointer may no longer be called. Clearing the fields lets Unload run again, from Create
  // or the destructor, without a second release.
  if (m_bIsLoaded && m_hController) m_pfnCleanUp(m_hController);
  if (m_hModule) FreeLibrary(m_hModule);
  m_hModule = nullptr;
  m_hController = nullptr;
  m_bIsLoaded = 0;
}

BOOL CMatrixControllerDll::Create(CWnd* pWnd, const MATRIX_CONTROLLER_STATE& state) {
  AddRunState("CMatrixControllerDll::Create");
  Unload();
  CTextString path;
  GetLibraryPath(path);
  if (path.GetLength() == 0) return 0;
  m_hModule = LoadLibraryA(path);
  if (!m_hModule) return 0;
  // Every entry is checked before any is called: a library that lacks one
  // is not a controller library we can drive.
  const BOOL bAll = Resolve(m_hModule, "Dll_Create", m_pfnCreate) & Resolve(m_hModule, "Dll_CleanUp", m_pfnCleanUp) &
                    Resolve(m_hModule, "Dll_Ver", m_pfnVer) & Resolve(m_hModule, "Dll_GetConWnd", m_pfnGetConWnd) &
                    Resolve(m_hModule, "Dll_GetMatrix", m_pfnGetMatrix) &
                    Resolve(m_hModule, "Dll_Message", m_pfnMessage) &
                    Resolve(m_hModule, "Dll_SetState", m_pfnSetState) &
                    Resolve(m_hModule, "Dll_GetState", m_pfnGetState) &
                    Resolve(m_hModule, "Dll_ResetPos", m_pfnResetPos);
  // The & above, unlike &&, does not stop at the first missing entry, so all nine slots are
  // written. A null window is refused only here, with the library already loaded, hence the
  // Unload.
  if (!bAll || pWnd == nullptr) {
    Unload();
    return 0;
  }
  m_hController = m_pfnCreate(pWnd->GetSafeHwnd());
  if (!m_hController) {
    Unload();
    return 0;
  }
  m_bIsLoaded = 1;
  m_pfnSetState(m_hController, &state);
  m_pfnResetPos(m_hController);
  return 1;
}

int CMatrixControllerDll::Message(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!m_bIsLoaded) return -1;
  return m_pfnMessage(m_hController, message, wParam, lParam);
}

void CMatrixControllerDll::GetMatrix(DWORD kind, float* pOut16) {
  if (!m_bIsLoaded || !pOut16) return;
  m_pfnGetMatrix(m_hController, kind, pOut16);
}

void CMatrixControllerDll::GetState(MATRIX_CONTROLLER_STATE& out) {
  if (!m_bIsLoaded) return;
  MATRIX_CONTROLLER_STATE local;
  m_pfnGetState(m_hController, &local);
  // The library is handed a local state, and the caller's object changes only through CopyFrom.
  out.CopyFrom(&local);
}

HWND CMatrixControllerDll::GetConWnd() { return m_bIsLoaded ? m_pfnGetConWnd(m_hController) : nullptr; }

void CMatrixControllerDll::SetState(const MATRIX_CONTROLLER_STATE& state) {
  if (m_bIsLoaded) m_pfnSetState(m_hController, &state);
}

void CMatrixControllerDll::ResetPos() {
  if (m_bIsLoaded) m_pfnResetPos(m_hController);
}
