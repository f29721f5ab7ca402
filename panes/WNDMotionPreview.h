// The motion preview's render window: the character posed at one frame of
// the selected motion, skinned into the preview's own copies of the meshes,
// drawn with the origin axes into a 512 x 512 target through the device the
// options choose, and copied below the camera controller's strip with the
// frame rate written over it.
#pragma once

#include "Camera.h"
#include "IntGeometry.h"
#include "Joint.h"
#include "Pose.h"
#include "PreviewMesh.h"
#include "RateTimers.h"
#include "RenderOption.h"
#include "afxwin.h"

class CDeviceBase;
class CDialog;
class COriginAxisVertex;
class CMatrixControllerDll;
class CRenderTarget;
class CVeskDoc;

class CWNDMotionPreview : public CWnd {
 public:
  // The pace of the preview: 75 frames a second, 13 ms apart.
  static constexpr int kFrameRate = 75;

  CWNDMotionPreview();
  ~CWNDMotionPreview() override;

  // Makes the window (a child of the dialog, empty until the dialog lays
  // it out), keeps the options and the document's selection, makes the
  // render target and the camera controller, and shows it.
  BOOL Create(CDialog* pParent, CVeskDoc* pDoc, const DT_RENDEROPTION& option);
  // One frame when 13 ms have passed since the last one: 1 when it drew.
  int Work();
  void WorkSub();
  void DrawFront();
  void DrawMesh(int index);

  void Camera_Init();
  void Camera_Work(CDeviceBase* pDevice);
  void Camera_Exit();
  void Light_Init();
  void Light_Work(CDeviceBase* pDevice);
  void Light_Exit();
  void InitOriginAxisVertex();
  void DrawOriginAxisVertex(CDeviceBase* pDevice);
  void ExitOriginAxisVertex();

  // The device type the options ask for.
  BYTE GetRendDevice() const { return m_dtOption.m_byRendDevice; }
  // The device type the window draws with: the one asked for when it
  // exists, else the first that does; DEVICE_DEVTYPE_NUM when none does.
  BYTE GetDrawDevice() const { return m_byDrawDevice; }
  // Below the controller's strip, to the window's edges; 0 while inactive.
  int GetRenderRect(CIntRect& out);

  void SetFrameTime(int frame) { m_iFrameTime = frame; }
  int GetFrameTime() const { return m_iFrameTime; }
  BYTE GetFrameRate() const { return m_byFrameRate; }
  // When the last frame was drawn (timeGetTime).
  DWORD GetLastFrameTime() const { return m_dwLastFrame; }
  // Frames drawn since Create, and the frame time the last one showed.
  int GetDrawnFrames() const { return m_iDrawnFrames; }
  // The time those frames took to pose, skin, draw and copy, in ms: what
  // the pace has to leave room for.
  double GetDrawMilliseconds() const { return m_dDrawMilliseconds; }
  int GetDrawnFrameTime() const { return m_iDrawnFrameTime; }
  // The frame times of the frames drawn since Create, oldest first: all of
  // them, or the last kFrameLogSize when there were more.
  static constexpr int kFrameLogSize = 256;
  void GetFrameLog(CArrayBuffer<int>& out) const;
  int IsActive() const { return m_bIsActive; }
  CMatrixControllerDll* GetController() const { return m_pController; }

  void OnDestroy() override;
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  CDeviceBase* GetDevice() const;
  BYTE ChooseDevice() const;
  void ReportSkippedFaces(const PREVIEW_SKIPPED_FACES& skipped);

  CCamera m_Camera;
  CMatrixControllerDll* m_pController;
  CLight m_Light;
  CRenderTarget* m_pRenderTarget;
  CIntPoint m_sizeTarget;
  int m_bIsActive;
  COriginAxisVertex* m_pOriginAxis;
  int m_iSaveSelMotion;
  int m_iSaveSelKeyFrame;
  int m_iSaveFrameTime;
  int m_iSaveSelJoint;
  DT_RENDEROPTION m_dtOption;
  CVeskDoc* m_pDoc;
  CFrameRateCounter m_FrameRate;
  CRateLimiter m_Limiter;
  BYTE m_byFrameRate;
  int m_iFrameTime;

  BYTE m_byDrawDevice;
  CPreviewSkinArray m_Skins;
  CMEJointAbsoluteArray m_Pose;
  CMEJointArray m_Joints;
  PREVIEW_SKIPPED_FACES m_Skipped;
  int m_bSkippedReported;
  DWORD m_dwLastFrame;
  int m_iDrawnFrames;
  double m_dDrawMilliseconds;
  int m_iDrawnFrameTime;
  int m_aFrameLog[kFrameLogSize];
};
