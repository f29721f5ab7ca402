// The windows above the time table: the frame ruler, which numbers the
// frames and shows and sets the current frame, and the title cell left of
// it, which holds a field for the current frame.
#pragma once

#include "GdiWrappers.h"
#include "ValueEdit.h"
#include "WNDTimeTableView.h"
#include "afxcmn.h"

class CVeskDoc;
class CWNDTimeTableView;

// Message of the title cell's frame field.
inline constexpr UINT kTTMsgFrameField = 2024;

class CWNDTimeTableTitle_KFrame : public CWnd {
 public:
  CWNDTimeTableTitle_KFrame();
  ~CWNDTimeTableTitle_KFrame() override;

  virtual void MouseLMove_Drag(CPoint point);
  virtual void MouseLUp(CPoint point);
  virtual void MouseLDown(CPoint point);

  BOOL Create(CWNDTimeTableView* pView);
  void ResizeWnd();
  void SetActiveDoc(CVeskDoc* pDoc);
  int UpdateDocData(BYTE byKind, void* pSender);
  void DrawWnd();
  void DrawFront(CDC* pDC);
  void DrawBack(CDC* pDC);

  BOOL OnEraseBkgnd(CDC* pDC) override;
  void OnPaint() override;
  void OnLButtonDown(UINT nFlags, CPoint point) override;
  void OnLButtonUp(UINT nFlags, CPoint point) override;
  void OnMouseMove(UINT nFlags, CPoint point) override;
  BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) override;

  BYTE m_byMarkerMode;
  HCURSOR m_hCursorHand;
  HCURSOR m_hCursorGrab;
  CWNDTimeTableView* m_pView;
  CVeskDoc* m_pDoc;
  int m_bIsCreate;
  CTimeTableBuffer m_Buffer;
  int m_bIsCapture;

 private:
  BOOL InGridArea(CPoint point) const;
  void MouseLWork_MarkerCur(CPoint point);
  void _MouseLDown_Marker(CPoint point);
  void _MouseLMove_DragMarkerCur(CPoint point);
  void _MouseLUp_MarkerCur(CPoint point);
  // 1 when it set the hover cursor.
  BOOL _SetCursor_MarkerCur(CPoint point);
};

class CWNDTimeTableTitle_JName : public CWnd {
 public:
  CWNDTimeTableTitle_JName();
  ~CWNDTimeTableTitle_JName() override;

  BOOL Create(CWNDTimeTableView* pView);
  void ResizeWnd();
  void SetActiveDoc(CVeskDoc* pDoc);
  int UpdateDocData(BYTE byKind, void* pSender);
  void DrawWnd();
  void DrawFront(CDC* pDC);
  void DrawBack(CDC* pDC);

  BOOL OnEraseBkgnd(CDC* pDC) override;
  void OnPaint() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnChangeRange(WPARAM wParam, LPARAM lParam);

  CWNDTimeTableView* m_pView;
  CVeskDoc* m_pDoc;
  int m_bIsCreate;
  CMyFont m_Font;
  CCTIntEdit m_edFrame;
};
