// The command strip below the time table: add or delete the selected
// joint's key at the current frame, and change the curve of the segment
// that holds the current frame.
#pragma once

#include "GdiWrappers.h"
#include "afxcmn.h"

class CVeskDoc;
class CWNDTimeTableView;

enum : UINT { ID_TT_BT_ADDKEY = 2024, ID_TT_BT_DELKEY = 2025, ID_TT_BT_KEYWEIGHT = 2026 };

class CWNDTimeTable_Command : public CWnd {
 public:
  CWNDTimeTable_Command();
  ~CWNDTimeTable_Command() override;

  BOOL DestroyWindow() override;
  BOOL Create(CWNDTimeTableView* pView);
  void ResizeWnd();
  void SetActiveDoc(CVeskDoc* pDoc);
  int UpdateDocData(BYTE byKind, void* pSender);
  void DrawWnd();
  void DrawFront(CDC* pDC);
  void DrawBack(CDC* pDC);

  BOOL OnEraseBkgnd(CDC* pDC) override;
  void OnPaint() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  void OnAddKey();
  void OnDelKey();
  void OnKeyWeight();

  CWNDTimeTableView* m_pView;
  int m_bIsCreate;
  CVeskDoc* m_pDoc;
  CMyFont m_Font;
  CButton m_btAddKey;
  CButton m_btDelKey;
  CButton m_btKeyWeight;

 private:
  void UpdateDocDataSub();
  void Report();
};
