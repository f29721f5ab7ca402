// The nine entry points of the camera controller library. Each one finds
// its controller in the registry first, so a handle that was never made or
// was already cleaned up is refused instead of being used.
//
// Every entry runs on the host's user-interface thread, except that
// Dll_GetMatrix and Dll_GetState may also be called from another thread:
// they hold the registry lock while they read, so the controller cannot be
// cleaned up under them, and the controller's own lock keeps each matrix
// whole.
#include <mutex>

#include "RotavelApi.h"
#include "ViewControllerApp.h"

#define DLL_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
constexpr float kLibraryVersion = 250.0f;

typedef std::lock_guard<std::recursive_mutex> CRegistryLock;

// The live controller of a handle, for the entries that only the host's
// user-interface thread calls: only that thread cleans controllers up, so
// the controller stays valid after the lock is given back.
CViewControllerDlg* FindOnHostThread(HVIEWCONTROLLER hController) {
  CViewControllerApp& app = GetViewControllerApp();
  CRegistryLock lock(app.GetRegistryLock());
  return app.Find(hController);
}

// The fields of a received record, applied in this order: the callback
// first (so it hears of the rest), the initial values before the minimum
// that would clamp them, the layout last.
void ApplyState(CViewControllerDlg& rController, const MATRIX_CONTROLLER_STATE& s) {
  if (s.dwWndFlags & MCS_WND_CALLBACK) rController.SetChangeCallback(s.pfnChange, s.pChangeParam, s.iChangeId);
  if (s.dwInitFlags & MCS_INIT_DISTANCE) rController.SetInitialDistance(s.fInitDistance);
  if (s.dwInitFlags & MCS_INIT_ANGLES)
    rController.SetInitialAngles(s.vInitAngles[0], s.vInitAngles[1], s.vInitAngles[2]);
  if (s.dwCamFlags & MCS_CAM_PIVOT) rController.SetPivot(CVector3{s.vPivot[0], s.vPivot[1], s.vPivot[2]});
  if (s.dwCamFlags & MCS_CAM_DISTANCESPEED) rController.SetDistanceSpeed(s.fDistanceSpeed);
  if (s.dwCamFlags & MCS_CAM_DISTANCEMIN) rController.SetDistanceMin(s.fDistanceMin);
  if (s.dwCamFlags & MCS_CAM_DRAGSCALE) rController.SetDragScale(s.fDragScale);
  if (s.dwWndFlags & MCS_WND_BUTTONS) rController.SetButtonBits(s.dwButtonBits);
  if (s.dwWndFlags & MCS_WND_VIEWMODE) rController.SetViewMode(s.byViewMode);
  if (s.dwWndFlags & MCS_WND_LEFTMARGIN) rController.SetLeftMargin(s.iLeftMargin);
  if (s.dwWndFlags & MCS_WND_PANESIZE) rController.SetPaneSize(s.iPaneSize);
}
}  // namespace

DLL_EXPORT HVIEWCONTROLLER Dll_Create(HWND hwndHost) {
  CWnd* pHost = CWnd::FromHandle(hwndHost);
  if (pHost == nullptr) return nullptr;
  auto* pController = new CViewControllerDlg;
  if (!pController->Create(pHost)) {
    delete pController;
    return nullptr;
  }
  GetViewControllerApp().Register(pController);
  return pController;
}

DLL_EXPORT int Dll_CleanUp(HVIEWCONTROLLER hController) {
  GetViewControllerApp().CleanUp(hController);
  return 1;
}

DLL_EXPORT float Dll_Ver() { return kLibraryVersion; }

DLL_EXPORT HWND Dll_GetConWnd(HVIEWCONTROLLER hController) {
  CViewControllerDlg* pController = FindOnHostThread(hController);
  return pController != nullptr ? pController->m_hWnd : NULL;
}

DLL_EXPORT int Dll_GetMatrix(HVIEWCONTROLLER hController, DWORD dwType, float* pMatrix) {
  CViewControllerApp& app = GetViewControllerApp();
  CRegistryLock lock(app.GetRegistryLock());
  CViewControllerDlg* pController = app.Find(hController);
  if (pController == nullptr) return 0;
  pController->GetMatrix(dwType, pMatrix);
  return 1;
}

DLL_EXPORT int Dll_Message(HVIEWCONTROLLER hController, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  CViewControllerDlg* pController = FindOnHostThread(hController);
  if (pController == nullptr) return 0;
  pController->HandleHostMessage(uMsg, wParam, lParam);
  return 1;
}

// A shorter record reads as if its missing fields and flags were zero; a
// longer one is read only as far as this library's record goes.
DLL_EXPORT int Dll_SetState(HVIEWCONTROLLER hController, const MATRIX_CONTROLLER_STATE* pState) {
  CViewControllerDlg* pController = FindOnHostThread(hController);
  if (pController == nullptr) return 0;
  if (pState == nullptr) return 1;
  MATRIX_CONTROLLER_STATE received;
  received.CopyFrom(pState);
  ApplyState(*pController, received);
  return 1;
}

// Written no further than the caller's stated size; the caller's size and
// version words stay its own.
DLL_EXPORT int Dll_GetState(HVIEWCONTROLLER hController, MATRIX_CONTROLLER_STATE* pState) {
  CViewControllerApp& app = GetViewControllerApp();
  CRegistryLock lock(app.GetRegistryLock());
  CViewControllerDlg* pController = app.Find(hController);
  if (pController == nullptr) return 0;
  MATRIX_CONTROLLER_STATE state;
  pController->GetState(state);
  state.CopyTo(pState);
  return 1;
}

DLL_EXPORT int Dll_ResetPos(HVIEWCONTROLLER hController) {
  CViewControllerDlg* pController = FindOnHostThread(hController);
  if (pController == nullptr) return 0;
  pController->ResetPos();
  return 1;
}
