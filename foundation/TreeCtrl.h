// Tree controls whose items may own objects of the system, and the helpers
// that insert, delete, count and flatten tree items.
#pragma once

#include "ArrayBuffer.h"
#include "TextString.h"
#include "afxcmn.h"

// The description of one item to insert: a label and a TVITEM.
class CTreeItemInfo : public CObjectBase {
 public:
  CTreeItemInfo();
  ~CTreeItemInfo() override {}

  void SetMask(UINT uMask) { m_Item.mask = uMask; }
  // The item data (the joint tree stores joint ids).
  void SetParam(LPARAM lParam) { m_Item.lParam = lParam; }
  // The label; TVIF_TEXT is added to the mask.
  void SetLabel(const char* pszLabel);
  void SetImage(int iImage, int iSelectedImage);
  // A copy of the item whose text points at the label.
  void GetItem(TVITEMA& rItem) const;

  CTextString m_Label;
  TVITEMA m_Item;
};

// One item of a flattened subtree.
struct TREEITEMRECORD {
  int iDepth;             // 1 for the children of the start item
  HTREEITEM hItem;
  DWORD_PTR dwData;       // the item data
  HTREEITEM hParent;
  int iSiblingRun;        // items from this one to its last sibling
};

// TVM_INSERTITEM of a copy of the item under the parent after the given
// item; the new item.
HTREEITEM TreeInsertItem(CWnd* pTree, const CTreeItemInfo& rInfo, HTREEITEM hParent, HTREEITEM hInsertAfter);
// Deletes the item; with bWithChildren its children one by one first; with
// bDeleteData its data object (a CObjectBase) with it.
void TreeDeleteItem(CWnd* pTree, HTREEITEM hItem, BOOL bWithChildren, BOOL bDeleteData);
// Deletes every root item in order (the selection moving on to the next
// one first), then whatever is left.
void TreeDeleteAllItems(CWnd* pTree, BOOL bDeleteData);
// bDescendants: the items below hItem; bSiblings: also hItem and its later
// siblings (with their descendants when bDescendants). Each counted once.
int CountTreeItems(CWnd* pTree, HTREEITEM hItem, BOOL bDescendants, BOOL bSiblings);
// One record per item below hStart, each after the records of its
// descendants and of its later siblings; with bIncludeStart record 0 is
// hStart itself (depth 0). The number of records below hStart.
int FlattenTreeItems(CArrayBuffer<TREEITEMRECORD>& rOut, CWnd* pTree, HTREEITEM hStart, BOOL bIncludeStart);

// A tree control that can own its items' data (m_bDeleteItemData 1): the
// objects are deleted with their items and never outlive the control.
class CCTTreeCtrl : public CTreeCtrl {
 public:
  CCTTreeCtrl() {}
  ~CCTTreeCtrl() override {}

  HTREEITEM InsertItem(const CTreeItemInfo& rInfo, HTREEITEM hParent, HTREEITEM hInsertAfter) {
    return TreeInsertItem(this, rInfo, hParent, hInsertAfter);
  }
  using CTreeCtrl::InsertItem;
  virtual BOOL DeleteAllItems();
  virtual BOOL DeleteItem(HTREEITEM hItem, BOOL bWithChildren = 1);
  void OnDestroy() override;

  int m_bDeleteItemData = 0;
};

// The same as a view.
class CMCTreeView : public CTreeView {
  DECLARE_DYNCREATE(CMCTreeView)
 public:
  CMCTreeView();
  ~CMCTreeView() override {}

  HTREEITEM InsertItem(const CTreeItemInfo& rInfo, HTREEITEM hParent, HTREEITEM hInsertAfter) {
    return TreeInsertItem(this, rInfo, hParent, hInsertAfter);
  }
  virtual BOOL DeleteAllItems();
  virtual BOOL DeleteItem(HTREEITEM hItem, BOOL bWithChildren = 1);
  void OnDestroy() override;

  int m_bDeleteItemData = 0;
};
