// The key-frame grid of the time table: the curves and key markers of the
// selected motion, one row per joint. A press on a key drags it between its
// neighbours; a press on a marked frame of the "AllKey" row drags that frame
// in every joint; a plain click opens the curve catalogue for the segment;
// the right button offers copy, paste, add and delete.
#pragma once

#include "KeyFrame.h"
#include "WNDTimeTableView.h"
#include "afxcmn.h"

class CVeskDoc;
class CWNDTimeTableView;
class CMEJoint;

// The grid's context-menu commands.
enum : UINT {
  ID_TT_ADDKEY = 2024,
  ID_TT_DELKEY = 2025,
  ID_TT_COPYKEY = 2026,
  ID_TT_PASTEKEY = 2027,
};

// Drag modes of the grid.
enum : BYTE { TT_DRAG_NONE = 0, TT_DRAG_ONE = 2, TT_DRAG_ALL = 3 };

class CWNDTimeTableItem_KeyFrame : public CWnd {
 public:
  CWNDTimeTableItem_KeyFrame();
  ~CWNDTimeTableItem_KeyFrame() override;

  BOOL Create(CWNDTimeTableView* pView);
  void SetActiveDoc(CVeskDoc* pDoc);
  void ResizeWnd();
  void ResizeScrollBar();
  void DrawWnd();
  void DrawFront(CDC* pDC);
  void DrawBack(CDC* pDC);
  int UpdateDocData(BYTE byKind, void* pSender);

  // The joint of the row under the point, in list order; none past the last row.
  CMEJoint* FindJoint(CPoint point) const;

  BOOL OnEraseBkgnd(CDC* pDC) override;
  void OnPaint() override;
  void OnSize(UINT nType, int cx, int cy) override;
  void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) override;
  void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) override;
  BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint point) override;
  void OnLButtonDown(UINT nFlags, CPoint point) override;
  void OnLButtonUp(UINT nFlags, CPoint point) override;
  void OnMouseMove(UINT nFlags, CPoint point) override;
  void OnRButtonUp(UINT nFlags, CPoint point) override;
  void OnCaptureChanged(CWnd* pWnd) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  void OnAddKeyFrame();
  void OnDelKeyFrame();
  void OnCopyKeyFrame();
  void OnPasteKeyFrame();

  // The key being dragged, fetched afresh from the model: a drag keeps ids,
  // never a pointer, so an undo or other change under it cannot leave it
  // pointing at a freed record.
  ME_KEYFRAME* GetDragKey() const;

  // Current key: kept as the ids of the key under the last left press.
  int m_iDragJointId;
  int m_iDragMotionId;
  int m_iDragKeyId;
  int m_iAllKeyCur;
  int m_iAllKeyMark;
  int m_bIsMoved;
  int m_iLower;
  int m_iUpper;
  BYTE m_byDragMode;
  HCURSOR m_hCursorHand;
  HCURSOR m_hCursorGrab;
  CWNDTimeTableView* m_pView;
  int m_bIsCreate;
  CVeskDoc* m_pDoc;
  int m_iMenuFrame;
  int m_iMenuKeyId;
  int m_bIsCapture;
  int m_bIsAllKeyMark;

 private:
  void MouseLDown(CPoint point);
  void _MouseLDown_KeyFrame(CPoint point);
  void _MouseLDown_KeyFrame_All(int iFrame);
  void _MouseLDown_KeyFrame_One(const ME_KEYFRAME& key);
  void MouseLMove_Drag(CPoint point);
  void _MouseLMove_DragKeyFrameCur_One(CPoint point);
  void _MouseLMove_DragKeyFrameCur_All(CPoint point);
  void MouseLUp(CPoint point);
  void _MouseLUp_DragKeyFrameCur_One(CPoint point);
  void _MouseLUp_DragKeyFrameCur_All();
  void _MouseLUp_KeyFrameWeight(CPoint point);
  void MouseRUp(CPoint point);
  void MouseRUp_KeyFrameCur(CPoint point);
  // Ends a drag whose model changed under it (an undo, another window's edit).
  void CancelDrag();
  int ClampDragFrame(CPoint point) const;
  void Report(BYTE byKind);
  CMEKeyFrameList* GetMenuKeyList();

  void DrawRowCurves(CDC* pDC, const CMEKeyFrameList& keys, int iTop, const class CMEDLLWeightArray& plugins);
  void DrawRowMarkers(CDC* pDC, int iJointId, const CMEKeyFrameList& keys, int iTop);

  CTimeTableBuffer m_Buffer;
  CMEKeyFrameArray m_aDrawKeys;  // reused by every redraw
  int m_iDrawWidth = 0;          // client width of the redraw under way
  int m_iDrawScroll = 0;         // its horizontal scroll position
  // The view's CalcMemPos with the scroll position read once per redraw.
  int DrawPos(int iFrame) const { return iFrame * kTTColumnWidth - m_iDrawScroll; }
};

// Draws one key marker at (x, top), in the selected style or not.
void DrawKeyMarker(CDC* pDC, int x, int iTop, BOOL bSelected);
