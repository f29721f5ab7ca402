// The joint tree of the joint page: the joint hierarchy of the active
// document, kept in step with it item by item (unchanged items keep their
// expanded state), with its context menu, in-place rename and re-parenting
// by drag and drop.
#pragma once

#include "GdiWrappers.h"
#include "Joint.h"
#include "TreeCtrl.h"
#include "afxcmn.h"

class CVeskDoc;

// Commands of the tree's context menu.
enum : UINT {
  ID_JOINTTREE_ADD = 2025,
  ID_JOINTTREE_DELETE_ALL = 2026,
  ID_JOINTTREE_DELETE = 2027,
  ID_JOINTTREE_COPY = 2028,
  ID_JOINTTREE_PASTE = 2029,
};

class CCTJointTree : public CCTTreeCtrl {
 public:
  CCTJointTree();
  ~CCTJointTree() override;

  BOOL Create(CWnd* pParent);
  BOOL DestroyWindow() override;
  BOOL DeleteAllItems() override;
  void SetActiveDoc(CVeskDoc* pDoc);
  void SetViewType(BYTE byType);
  void UpdateDocData(void* pSender, BYTE byKind);
  // Brings one item and its subtree in step with the joint; 1 when the item
  // was deleted because its joint is gone or has moved.
  int UpdateData_ItemSub(const CMEJoint* pJoint, HTREEITEM hItem, HTREEITEM hParent);
  // The item of a joint id anywhere in the tree (the last in pre-order), 0 when none.
  HTREEITEM SerchJointItem(int iJointId);
  // The first direct child of the item with that joint id, 0 when none.
  HTREEITEM SerchJointItemChild(int iJointId, HTREEITEM hItem);

  LRESULT OnSelchanged(NMTREEVIEWA* pNotify);
  LRESULT OnEndlabeledit(NMTVDISPINFOA* pNotify);
  LRESULT OnRclick();
  LRESULT OnBegindrag(NMTREEVIEWA* pNotify);
  void OnAddJoint();
  void OnDelJointAll();
  void OnDelJoint();
  void OnCopyJoint();
  void OnPasteJoint();

  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void OnMouseMove(UINT nFlags, CPoint point) override;
  void OnLButtonUp(UINT nFlags, CPoint point) override;
  void OnCaptureChanged(CWnd* pWnd) override;

  CVeskDoc* m_pDoc;
  int m_bIsCreate;
  BYTE m_byViewType;  // 0 joint types, 1 rotation types
  CMEJointList m_JointList;  // the document's joints as the tree last showed them
  CImageList m_ImageType;
  CImageList m_ImageRot;
  int m_bIsDragging;
  HTREEITEM m_hDragItem;
  HTREEITEM m_hDropItem;
  CImageList* m_pDragImage;

 private:
  int GetIconIndex(const CMEJoint& rJoint) const;
  HTREEITEM SerchJointItemFrom(HTREEITEM hItem, int iJointId);
  int SelectedJointId();
  BOOL IsSelfOrBelow(HTREEITEM hItem, HTREEITEM hAncestor) const;
  HTREEITEM ItemAtCursor();
  void DeleteSelected(int bWithChildren);
  void EndDragImage();
  void NotifyEdit();
};
