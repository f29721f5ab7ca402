// A slider-like bar: a float value shown as the filled share of the client
// area, set by pressing and dragging the left mouse button. The owner fills
// the public fields and hears of every change through its own message.
#pragma once

#include "afxcmn.h"

class CVOQValueCtrlBarBase : public CWnd {
 public:
  CVOQValueCtrlBarBase() {}
  ~CVOQValueCtrlBarBase() override;

  using CWnd::Create;
  // A window of the bar's class at the rectangle under the parent, shown.
  virtual BOOL Create(const RECT& rect, CWnd* pParent, int bVertical, DWORD dwStyle);
  // Writes the value into the label window (nothing here).
  virtual void ShowValueText(CWnd* pLabel) { (void)pLabel; }
  // Paints the whole client area; 1, so the background is never erased
  // on its own.
  virtual BOOL Draw(CDC* pDC);
  // Paints the bar at once, after the owner changed the value itself.
  void Redraw();

  void OnLButtonUp(UINT nFlags, CPoint point) override;
  void OnLButtonDown(UINT nFlags, CPoint point) override;
  void OnMouseMove(UINT nFlags, CPoint point) override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC* pDC) override { return Draw(pDC); }

  float m_fValue = 0.0f;
  float m_fMax = 0.0f;
  float m_fMin = 0.0f;
  int m_bVertical = 0;  // 1 fills from the bottom up, 0 from the left
  int m_bDragging = 0;  // 1 while the bar holds the mouse capture
  CWnd* m_pLabel = nullptr;
  int m_bNotify = 0;
  UINT m_uNotifyMessage = 0;
  DWORD m_dwNotifyParam = 0;

 protected:
  // The value at a client point; lParam of the notification 1 on release.
  void SetValueFromPoint(CPoint point, LPARAM lRelease);
  // The length along the bar (height or width) of the client area.
  int BarLength() const;
};

class CVOQValueCtrlBarFLOAT : public CVOQValueCtrlBarBase {
  DECLARE_DYNAMIC(CVOQValueCtrlBarFLOAT)
 public:
  CVOQValueCtrlBarFLOAT() {}
  ~CVOQValueCtrlBarFLOAT() override {}

  // The value with "%f".
  void ShowValueText(CWnd* pLabel) override;
};
