// The motion preview's binding to the camera controller library: the
// library loaded from the program's own folder, its nine entry points, and
// the controller strip made inside the preview window.
//
// The edit view keeps a binding of the same shape; the two are meant to
// become one class.
#pragma once

#include "CameraState.h"
#include "ObjectBase.h"
#include "TextString.h"
#include "windows.h"

class CWnd;

class CPreviewControllerDll : public CObjectBase {
 public:
  CPreviewControllerDll();
  // Cleans the controller up and unloads the library.
  ~CPreviewControllerDll() override;
  CPreviewControllerDll(const CPreviewControllerDll&) = delete;
  CPreviewControllerDll& operator=(const CPreviewControllerDll&) = delete;

  // Loads the library (one loaded before is let go first), checks that all
  // nine entries exist, makes the controller in the window, hands it the
  // state and resets its cameras. 0, and nothing loaded, when any of that
  // fails: every other operation then does nothing.
  BOOL Create(CWnd* pWnd, const MATRIX_CONTROLLER_STATE& state);
  // The library's answer, or -1 when nothing is loaded.
  int Message(UINT message, WPARAM wParam, LPARAM lParam);
  // The camera matrix of the kind (1 Direct3D, 2 OpenGL); the output stays
  // as it is when nothing is loaded.
  void GetMatrix(DWORD kind, float* pOut16);
  void GetState(MATRIX_CONTROLLER_STATE& out);
  // Hands the flagged fields to the controller; puts its cameras back to
  // their initial values. Nothing when not loaded.
  void SetState(const MATRIX_CONTROLLER_STATE& state);
  void ResetPos();
  BOOL IsLoaded() const { return m_bIsLoaded; }

  // "Rotavel.dll" in the running program's folder; empty when the
  // program's path cannot be read. A library of that name anywhere else is
  // never loaded.
  static void GetLibraryPath(CTextString& out);

 private:
  typedef void* HCONTROLLER;
  void Unload();

  HMODULE m_hModule;
  BOOL m_bIsLoaded;
  HCONTROLLER m_hController;
  HCONTROLLER (*m_pfnCreate)(HWND);
  int (*m_pfnCleanUp)(HCONTROLLER);
  float (*m_pfnVer)();
  HWND (*m_pfnGetConWnd)(HCONTROLLER);
  int (*m_pfnGetMatrix)(HCONTROLLER, DWORD, float*);
  int (*m_pfnMessage)(HCONTROLLER, UINT, WPARAM, LPARAM);
  int (*m_pfnSetState)(HCONTROLLER, const MATRIX_CONTROLLER_STATE*);
  int (*m_pfnGetState)(HCONTROLLER, MATRIX_CONTROLLER_STATE*);
  int (*m_pfnResetPos)(HCONTROLLER);
};
