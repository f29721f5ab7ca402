// The joint tree of the joint page.
//
// A minimal tree until the joint-tree work lands: it lists the joints with
// their names and icons, follows and sets the selected joint and renames a
// joint in place. Adding, deleting, copying, pasting and re-parenting come
// with the full tree, which replaces this file and keeps its interface.
#pragma once

#include "GdiWrappers.h"
#include "Joint.h"
#include "TreeCtrl.h"
#include "afxcmn.h"

class CVeskDoc;

class CCTJointTree : public CCTTreeCtrl {
 public:
  CCTJointTree();
  ~CCTJointTree() override;

  BOOL Create(CWnd* pParent);
  void SetActiveDoc(CVeskDoc* pDoc);
  void SetViewType(BYTE byType);
  void UpdateDocData(void* pSender, BYTE byKind);
  // The item of a joint id anywhere in the tree, 0 when none.
  HTREEITEM SerchJointItem(int iJointId);

  LRESULT OnSelchanged(NMTREEVIEWA* pNotify);
  LRESULT OnEndlabeledit(NMTVDISPINFOA* pNotify);
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

  CVeskDoc* m_pDoc;
  int m_bIsCreate;
  BYTE m_byViewType;  // 0 joint types, 1 rotation types
  CImageList m_ImageType;
  CImageList m_ImageRot;

 private:
  void Rebuild();
  void InsertSubtree(const CMEJointArray& rJoints, const CMEJoint& rJoint, HTREEITEM hParent);
  int GetIconIndex(const CMEJoint& rJoint) const;
  HTREEITEM SerchJointItemFrom(HTREEITEM hItem, int iJointId);
};
