// The joint-name column left of the key-frame grid: one row per joint in
// list order ("AllKey" for the root), the selected joint highlighted; a
// click selects the joint of its row.
#pragma once

#include "WNDTimeTableView.h"
#include "afxcmn.h"

class CVeskDoc;
class CWNDTimeTableView;

class CWNDTimeTableItem_JName : public CWnd {
 public:
  CWNDTimeTableItem_JName();
  ~CWNDTimeTableItem_JName() override;

  BOOL Create(CWNDTimeTableView* pView);
  void ResizeWnd();
  void SetActiveDoc(CVeskDoc* pDoc);
  int UpdateDocData(BYTE byKind, void* pSender);
  void DrawWnd();
  void DrawFront(CDC* pDC);
  void DrawBack(CDC* pDC);

  BOOL OnEraseBkgnd(CDC* pDC) override;
  void OnPaint() override;
  void OnLButtonUp(UINT nFlags, CPoint point) override;

  CWNDTimeTableView* m_pView;
  int m_bIsCreate;
  CTimeTableBuffer m_Buffer;
  CVeskDoc* m_pDoc;
};
