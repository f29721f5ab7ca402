// The joint page of the information pane: a vertical tab control whose two
// tabs choose what the joint tree's icons show (joint types or rotation
// types), with the tree filling its display area.
#pragma once

#include "CTJointTree.h"
#include "GdiWrappers.h"
#include "afxcmn.h"

class CVeskDoc;

class CCTJointListViewTab : public CTabCtrl {
 public:
  CCTJointListViewTab();
  ~CCTJointListViewTab() override;

  BOOL Create(CWnd* pParent);
  void SetActiveDoc(CVeskDoc* pDoc);
  void UpdateDocData(void* pSender, BYTE byKind);
  LRESULT OnSelchange();
  void ResizeCtrles();

  void OnSize(UINT nType, int cx, int cy) override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

  CVeskDoc* m_pDoc;
  int m_bIsCreate;
  CCTJointTree m_Tree;
  CImageList m_ImageList;
  CMyFont m_Font;
};
