// The controller strip: a child dialog along the top edge of its host window
// with three drag panes (distance, rotation, pan) and five picture buttons
// (reset and the four view presets). It keeps three camera states, one per
// matrix type, brings them up to date after every pane change and tells the
// host through its change callback.
//
// Threads: the strip lives on the host's user-interface thread. Its camera
// and pane values are guarded by one lock, so GetMatrix and GetState may be
// called from any thread and never see a half-made change; the change
// callback is always called with the lock released.
#pragma once

#include <mutex>

#include "CameraState.h"
#include "ControllerCamera.h"
#include "ControllerPane.h"
#include "PresetButton.h"
#include "afxcmn.h"

class CViewControllerDlg : public CDialog {
 public:
  CViewControllerDlg();
  ~CViewControllerDlg() override;

  using CDialog::Create;
  // The strip as a child of the host: panes attached, button pictures
  // loaded, laid out and shown. FALSE when the window could not be made.
  BOOL Create(CWnd* pHost);
  // Places the strip along the host's top edge and its controls from the
  // right end leftwards.
  void UpdateLayout();
  // WM_SIZE lays the strip out again; every other message is ignored.
  void HandleHostMessage(UINT uMsg, WPARAM wParam, LPARAM lParam);

  void SetChangeCallback(MATRIX_CONTROLLER_CALLBACK pfnChange, void* pParam, DWORD dwId);
  void SetInitialDistance(float fValue);
  void SetDistanceSpeed(float fSpeed);
  void SetDistanceMin(float fMinimum);
  void SetDragScale(float fScale);
  void SetInitialAngles(float fPitch, float fYaw, float fRoll);
  void SetPivot(const CVector3& pivot);
  // Bit 0 top, bit 1 left, bit 2 front, bit 3 perspective: shown buttons.
  void SetButtonBits(DWORD dwBits);
  void SetViewMode(BYTE byPreset);
  void SetLeftMargin(int iPixels);
  void SetPaneSize(int iPixels);
  // Pivots to zero and every pane back to its initial value.
  void ResetPos();

  // After a pane changed (null: nothing changed): the cameras of the
  // current preset follow it, then the host is told.
  void OnPaneChanged(CControllerPane* pPane);

  void GetState(MATRIX_CONTROLLER_STATE& rOut) const;
  // Camera matrix of type 0, 1 or 2 (low 8 bits); other types write nothing.
  void GetMatrix(DWORD dwType, float* pOut) const;
  // The matrix of camera iType (0, 1 or 2) for the current preset.
  void GetCameraMatrix(int iType, CMatrix4& rOut) const;

  std::recursive_mutex& GetLock() const { return m_Lock; }

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  // The updater of camera iCamera for the preset (lock held).
  void UpdateCamera(int iCamera, BYTE byPreset, CControllerPane* pPane);
  void CallChangeCallback();
  // Pictures of iSize pixels (0: the buttons' client size).
  void LoadButtonPictures(int iSize);

  CONTROLLER_CAMERA m_Camera[CONTROLLER_CAMERA_COUNT];
  CPresetButton m_btPerspective;
  CPresetButton m_btTop;
  CPresetButton m_btFront;
  CPresetButton m_btLeft;
  CPresetButton m_btReset;
  CDistancePane m_paneDistance;
  CRotationPane m_paneRotation;
  CPanPane m_panePan;
  float m_fDragScale = 0.1f;
  MATRIX_CONTROLLER_CALLBACK m_pfnChange = nullptr;
  void* m_pChangeParam = nullptr;
  DWORD m_dwChangeId = 0;
  BYTE m_byViewMode = VIEWPRESET_PERSPECTIVE;
  int m_iPaneSize = 30;
  int m_iLeftMargin = 0;
  int m_bShowTop = 0;
  int m_bShowLeft = 0;
  int m_bShowFront = 0;
  int m_bShowPerspective = 0;
  // The size of the buttons' pictures: made at creation, and now.
  int m_iMadePictureSize = 0;
  int m_iButtonPictureSize = 0;
  mutable std::recursive_mutex m_Lock;
};

// Holds a strip's lock for a scope.
typedef std::lock_guard<std::recursive_mutex> CControllerLock;
