// One 3D window's binding to the camera controller library: the library
// loaded from the program's own folder, its nine entry points and the
// controller made inside the window. Without the library (or with one entry
// missing) the binding stays unloaded and every operation does nothing, so
// the window runs with identity camera matrices and no controller strip.
#pragma once

#include "CameraState.h"
#include "ObjectBase.h"
#include "TextString.h"
#include "windows.h"

class CWnd;

class CMatrixControllerDll : public CObjectBase {
 public:
  CMatrixControllerDll();
  ~CMatrixControllerDll() override;
  CMatrixControllerDll(const CMatrixControllerDll&) = delete;
  CMatrixControllerDll& operator=(const CMatrixControllerDll&) = delete;

  // Loads the library (unloading one loaded before), makes the controller in
  // the window, hands it the state and resets its cameras. 1 when loaded.
  BOOL Create(CWnd* pWnd, const MATRIX_CONTROLLER_STATE& state);
  // The library's answer, or -1 when not loaded.
  int Message(UINT message, WPARAM wParam, LPARAM lParam);
  // Output untouched when not loaded.
  void GetMatrix(DWORD kind, float* pOut16);
  void GetState(MATRIX_CONTROLLER_STATE& out);
  // Hands the flagged fields to the controller; puts its cameras back to
  // their initial values. Nothing when not loaded.
  void SetState(const MATRIX_CONTROLLER_STATE& state);
  void ResetPos();
  BOOL IsLoaded() const { return m_bIsLoaded; }
  HWND GetConWnd();

  // The library's file: "Rotavel.dll" in the folder of the running program.
  // Empty when the program's path cannot be read.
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
