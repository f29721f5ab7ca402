// The drag panes of the controller strip: statics that turn a left-button
// drag into steps of the camera distance, the camera angles or the pivot.
// A pane measures the cursor in screen pixels and reports every step to the
// strip, which updates its cameras and tells the host.
#pragma once

#include "DibSurface.h"
#include "IntGeometry.h"
#include "Math3D.h"
#include "afxcmn.h"

class CViewControllerDlg;

// Loads a "PXB" picture of this library into a surface of its own size; 0
// when the picture is missing.
int LoadControllerPicture(CDIBSurface& rOut, int iPictureId);
// A 32-bit picture at another size, each pixel the average of the part of
// the picture it covers; 0 when the surface cannot be made.
int ScaleControllerPicture(const CDIBSurface& rSource, CDIBSurface& rOut, const CIntPoint& size);

class CControllerPane : public CStatic {
 public:
  explicit CControllerPane(int iPictureId);
  ~CControllerPane() override;

  using CStatic::Attach;
  // From now on the pane reports to the strip; before, it ignores the mouse.
  void Attach(CViewControllerDlg* pOwner);
  int IsAttached() const { return m_bAttached; }
  // Previous point - current point.
  CIntPoint GetDelta() const;
  void NotifyOwner();
  // One drag step to a screen point.
  void TrackCursor(const POINT& point);
  // Back to the initial value; both cursor points to (0, 0); reports.
  virtual void Reset();
  // The pane's own arithmetic for the last cursor step (under the strip's
  // lock).
  virtual void Drag() {}

 protected:
  BOOL OnEraseBkgnd(CDC* pDC) override;
  void OnPaint() override;
  void OnLButtonDown(UINT nFlags, CPoint point) override;
  void OnMouseMove(UINT nFlags, CPoint point) override;
  void OnLButtonUp(UINT nFlags, CPoint point) override;
  void OnCaptureChanged(CWnd* pWnd) override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

  // Cursor step as the arithmetic reads it: current - previous.
  CIntPoint GetStep() const;

  CDIBSurface m_Picture;
  // The picture at the pane's size, made again when the size changes.
  CDIBSurface m_Scaled;
  POINT m_ptCurrent{0, 0};
  POINT m_ptPrevious{0, 0};
  HCURSOR m_hDragCursor;
  CViewControllerDlg* m_pOwner = nullptr;
  int m_bAttached = 0;
  // Set from a press in this pane while it holds the capture.
  int m_bDragging = 0;
};

class CDistancePane : public CControllerPane {
 public:
  CDistancePane();
  void Reset() override;
  void Drag() override;
  // Raised to the minimum when smaller.
  void SetInitialValue(float fValue);
  void SetSpeed(float fSpeed) { m_fSpeed = fSpeed; }
  // Neither the initial nor the current value is clamped again.
  void SetMinimum(float fMinimum) { m_fMinimum = fMinimum; }
  float GetValue() const { return m_fValue; }
  float GetInitialValue() const { return m_fInitialValue; }

 private:
  float m_fSpeed = 1.0f;
  float m_fInitialValue = 0.1f;
  float m_fMinimum = 0.1f;
  float m_fValue = 0.1f;
};

class CRotationPane : public CControllerPane {
 public:
  CRotationPane();
  void Reset() override;
  void Drag() override;
  // Taken as given: neither wrapped nor clamped.
  void SetInitialAngles(float fPitch, float fYaw, float fRoll);
  const CVector3& GetAngles() const { return m_vAngles; }
  const CVector3& GetInitialAngles() const { return m_vInitialAngles; }

 private:
  CVector3 m_vAngles{0.0f, 0.0f, 0.0f};  // x pitch, y yaw, z roll
  CVector3 m_vInitialAngles{0.0f, 0.0f, 0.0f};
};

// Changes nothing itself: each camera turns its cursor delta into a pivot move.
class CPanPane : public CControllerPane {
 public:
  CPanPane();
};
