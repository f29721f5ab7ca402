// The key-frame time table of the key-frame pane.
//
// An empty table area until the key-frame editing work lands: it fills the
// pane and follows the document like the full table, which replaces this
// file and keeps its interface.
#pragma once

#include "afxcmn.h"

class CVeskDoc;

class CWNDTimeTableView : public CWnd {
 public:
  CWNDTimeTableView();
  ~CWNDTimeTableView() override;

  BOOL Create(CWnd* pParent);
  void SetActiveDoc(CVeskDoc* pDoc);
  int UpdateDocData(BYTE byKind, void* pSender);
  void SetRect(const CRect& rRect);

  BOOL OnEraseBkgnd(CDC* pDC) override;
  void OnPaint() override;

  CVeskDoc* m_pDoc;
  int m_bIsCreate;
};
