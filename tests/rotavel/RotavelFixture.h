// Loads the built camera controller library the way the program does
// (LoadLibraryA of its Windows name, entries bound by name) and gives each
// test a host window to put controllers in.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "CameraState.h"
#include "Math3D.h"
#include "RotavelApi.h"
#include "windows.h"

namespace rotavel_test {

// Control ids of the strip.
enum {
  kDistancePane = 21002,
  kPanPane = 21003,
  kRotationPane = 21004,
  kResetButton = 21008,
  kPerspectiveButton = 21013,
  kLeftButton = 21015,
  kTopButton = 21016,
  kFrontButton = 21017,
};

struct RotavelEntries {
  HMODULE hModule = NULL;
  PFN_ROTAVEL_CREATE Create = nullptr;
  PFN_ROTAVEL_CLEANUP CleanUp = nullptr;
  PFN_ROTAVEL_VER Ver = nullptr;
  PFN_ROTAVEL_GETCONWND GetConWnd = nullptr;
  PFN_ROTAVEL_GETMATRIX GetMatrix = nullptr;
  PFN_ROTAVEL_MESSAGE Message = nullptr;
  PFN_ROTAVEL_SETSTATE SetState = nullptr;
  PFN_ROTAVEL_GETSTATE GetState = nullptr;
  PFN_ROTAVEL_RESETPOS ResetPos = nullptr;

  // 1 when the library and all nine entries were found.
  int Load();
  void Free();
};

// Counts the change callbacks of a controller; may ask for a matrix from
// inside the callback, as the program does.
struct ChangeCounter {
  int iCalls = 0;
  DWORD dwLastId = 0;
  DWORD dwLastZero = 1;
  const RotavelEntries* pEntries = nullptr;
  HVIEWCONTROLLER hController = nullptr;
  CMatrix4 lastMatrix{};

  static void OnChange(void* pParam, DWORD dwId, DWORD dwZero);
};

class RotavelTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A visible pop-up window with a client area of the given size.
  HWND MakeHost(int iWidth, int iHeight);
  // A controller in the host (the default host when none is given); the
  // test fails when none comes back.
  HVIEWCONTROLLER MakeController(HWND hwndHost = NULL);
  // The callback with the counter, set through a state record.
  void Count(HVIEWCONTROLLER hController, ChangeCounter& rCounter);
  HWND Control(HVIEWCONTROLLER hController, int iId) const;
  CMatrix4 Matrix(HVIEWCONTROLLER hController, DWORD dwType) const;
  MATRIX_CONTROLLER_STATE State(HVIEWCONTROLLER hController) const;
  // A controller at the given preset, initial angles and distance, reset so
  // that its cameras take them over.
  HVIEWCONTROLLER MakeCamera(BYTE byPreset, const CVector3& angles, float fDistance);
  // Position of a control in its parent's client area.
  RECT RectInParent(HWND hwnd) const;

  // A left-button drag in a pane through the layer's input road: press at
  // the pane's centre, one move per step (each relative to the last point),
  // release. On the offscreen platform the cursor cannot be put on the
  // screen centre, so the first step is measured from the press.
  void Drag(HWND hwndPane, const std::vector<POINT>& steps);

  RotavelEntries lib;
  HWND hwndHost = NULL;
  std::vector<HWND> hosts;
  std::vector<HVIEWCONTROLLER> controllers;
};

void ExpectRows(const CMatrix4& m, const float (&rows)[4][3], float fTolerance);

}  // namespace rotavel_test
