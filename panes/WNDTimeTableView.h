// The key-frame time table of the key-frame pane: one row per joint, one
// column per frame. The view lays out its five children and owns the
// coordinate mapping they all share, read from the grid's scroll positions.
#pragma once

#include "GdiWrappers.h"
#include "KeysResource.h"
#include "afxcmn.h"

class CVeskDoc;
class CWNDTimeTableTitle_KFrame;
class CWNDTimeTableTitle_JName;
class CWNDTimeTableItem_JName;
class CWNDTimeTableItem_KeyFrame;
class CWNDTimeTable_Command;

// The table's vocabulary, shared by every window of the table.
inline constexpr int kTTFrameCount = 3000;  // frames 0..2999
inline constexpr int kTTFrameLast = kTTFrameCount - 1;
inline constexpr int kTTColumnWidth = 6;
inline constexpr int kTTRowHeight = 16;
inline constexpr int kTTNameWidth = 100;
inline constexpr int kTTTitleHeight = 30;
inline constexpr int kTTCommandHeight = 40;  // 38 high and a 2-pixel margin below
inline constexpr int kTTRightMargin = 2;
inline constexpr int kTTScrollWidth = kTTFrameCount * kTTColumnWidth;
inline constexpr int kTTMarkerWidth = 5;

// Resources of the table: its two hand cursors.
inline constexpr UINT kTTCursorGrab = IDC_CUR_TT_GRAB;
inline constexpr UINT kTTCursorHand = IDC_CUR_TT_HAND;

// An off-screen picture of a window's client size: everything is drawn into
// it and copied to the screen in one transfer, so redraws never flicker. A
// window keeps its buffer; the picture is made again only when the size
// changes, not on every step of a drag.
class CTimeTableBuffer {
 public:
  CTimeTableBuffer() = default;
  ~CTimeTableBuffer();
  CTimeTableBuffer(const CTimeTableBuffer&) = delete;
  CTimeTableBuffer& operator=(const CTimeTableBuffer&) = delete;

  // The memory device context to draw into (transparent text background),
  // null when no picture could be made.
  CDC* Prepare(int iWidth, int iHeight);
  // Copies the picture to the target at (0, 0).
  void Flush(CDC* pTarget);

 private:
  void Release();

  CDC m_dc;
  HBITMAP m_hBitmap = NULL;
  HGDIOBJ m_hOldBitmap = NULL;
  int m_iWidth = 0;
  int m_iHeight = 0;
};

class CWNDTimeTableView : public CWnd {
 public:
  CWNDTimeTableView();
  ~CWNDTimeTableView() override;

  BOOL DestroyWindow() override;
  BOOL Create(CWnd* pParent);
  void SetActiveDoc(CVeskDoc* pDoc);
  int UpdateDocData(BYTE byKind, void* pSender);
  void SetRect(const CRect& rRect);
  void RedrawCtrles(void* pSender);

  // Geometry: h is the grid's horizontal position in pixels, v its vertical
  // position in rows.
  int CalcMemPos(int iFrame) const;
  int GetDrawMemHead() const;
  int GetDrawOffset() const;
  int CalDrawMemNum() const;
  int GetDrawJointHead() const;
  int CalDrawJointNum() const;
  int CalHitFrame(CPoint point) const;
  int CalHitJoint(CPoint point) const;
  void GetGridRect(int iFrame, CRect& rRect) const;
  void GetGridArea(CRect& rRect) const;
  int GetScrollH() const;
  int GetScrollV() const;

  int OnMouseActivate(CWnd* pDesktop, UINT nHitTest, UINT message) override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC* pDC) override;

  CVeskDoc* m_pDoc;
  CWNDTimeTableTitle_KFrame* m_pTitleKFrame;
  CWNDTimeTableTitle_JName* m_pTitleJName;
  CWNDTimeTableItem_JName* m_pItemJName;
  CWNDTimeTableItem_KeyFrame* m_pItemKeyFrame;
  CWNDTimeTable_Command* m_pCommand;
  CRect m_rcTitle;
  int m_iJNameWidth;
  CRect m_rcBody;
  CRect m_rcCommand;
  CMyFont m_Font;
  int m_bIsCreate;
};
