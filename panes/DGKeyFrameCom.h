// The key-frame editor of the motion MOVE panel's "キーフレーム" page.
//
// An empty page until the key-frame editing work lands: a window of the
// editor's size that follows the document like the full editor, which
// replaces this file and keeps its interface.
#pragma once

#include "afxcmn.h"

class CVeskDoc;

class CDGKeyFrameCom : public CWnd {
 public:
  CDGKeyFrameCom();
  ~CDGKeyFrameCom() override;

  BOOL Create(CWnd* pParent);
  void SetActiveDoc(CVeskDoc* pDoc);
  int UpdateDocData(BYTE byKind, void* pSender);

  BOOL OnEraseBkgnd(CDC* pDC) override;

  CVeskDoc* m_pDoc;
  int m_bIsCreate;
};
