/*
 * Fills, deletes, counts and flattens the items of a Windows tree control by sending it messages.
 * The helpers take any window that answers tree-view messages, so the control class and the view
 * class share them and differ only in their base class. Both pass on their own flag that says
 * whether the items' data are objects to delete with them. Flattening counts first, sizes the
 * array once and then fills it by recursion through one shared index.
 */
#include "TreeCtrl.h"

#include <cstring>
#include <vector>

#include "BoundedCounter.h"

namespace {

HTREEITEM NextItem(CWnd* pTree, HTREEITEM hItem, UINT uCode) {
  return reinterpret_cast<HTREEITEM>(pTree->SendMessage(TVM_GETNEXTITEM, uCode, reinterpret_cast<LPARAM>(hItem)));
}

// The item's data value, or 0 when the control cannot supply the item; callers cannot tell that
// from an item whose data is 0.
DWORD_PTR ItemData(CWnd* pTree, HTREEITEM hItem) {
  TVITEMA item;
  std::memset(&item, 0, sizeof item);
  item.mask = TVIF_PARAM | TVIF_HANDLE;
  item.hItem = hItem;
  if (!pTree->SendMessage(TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item))) return 0;
  return static_cast<DWORD_PTR>(item.lParam);
}

// Writes the records of hFirst, its later siblings and all their
// descendants: first the subtree of each sibling in turn, then the siblings
// themselves from the last to the first, so that every record follows those
// of its descendants and of its later siblings.
void FlattenSiblings(CArrayBuffer<TREEITEMRECORD>& rOut, CBoundedCounter& rIndex, CWnd* pTree, HTREEITEM hFirst,
                     int iDepth) {
  std::vector<HTREEITEM> siblings;
  for (HTREEITEM h = hFirst; h != NULL; h = NextItem(pTree, h, TVGN_NEXT)) siblings.push_back(h);
  for (HTREEITEM h : siblings) {
    if (HTREEITEM hChild = NextItem(pTree, h, TVGN_CHILD)) FlattenSiblings(rOut, rIndex, pTree, hChild, iDepth + 1);
  }
  const int iCount = static_cast<int>(siblings.size());
  // The run counts this sibling and those after it. For siblings A, B, C where A has a child A1,
  // the order is A1 (run 1), C (run 1), B (run 2), A (run 3).
  for (int i = iCount - 1; i >= 0; --i) {
    TREEITEMRECORD& rRecord = rOut[rIndex.GetValue()];
    rRecord.iDepth = iDepth;
    rRecord.hItem = siblings[static_cast<size_t>(i)];
    rRecord.dwData = ItemData(pTree, rRecord.hItem);
    rRecord.hParent = NextItem(pTree, rRecord.hItem, TVGN_PARENT);
    rRecord.iSiblingRun = iCount - i;
    rIndex.Inc();
  }
}

}  // namespace

// --- CTreeItemInfo ---------------------------------------------------------

CTreeItemInfo::CTreeItemInfo() { std::memset(&m_Item, 0, sizeof m_Item); }

void CTreeItemInfo::SetLabel(const char* pszLabel) {
  m_Label = pszLabel;
  m_Item.mask |= TVIF_TEXT;
}

void CTreeItemInfo::SetImage(int iImage, int iSelectedImage) {
  m_Item.iImage = iImage;
  m_Item.iSelectedImage = iSelectedImage;
  m_Item.mask |= TVIF_IMAGE | TVIF_SELECTEDIMAGE;
}

// The text pointer is taken from the label at each call and refers to this object's storage, so
// the result is good only while this object lives and its label is unchanged. Without SetLabel the
// mask lacks the text flag and the control ignores the pointer.
void CTreeItemInfo::GetItem(TVITEMA& rItem) const {
  rItem = m_Item;
  rItem.pszText = const_cast<char*>(m_Label.GetPtr());
}

// --- helpers ---------------------------------------------------------------

HTREEITEM TreeInsertItem(CWnd* pTree, const CTreeItemInfo& rInfo, HTREEITEM hParent, HTREEITEM hInsertAfter) {
  TVINSERTSTRUCTA insert;
  std::memset(&insert, 0, sizeof insert);
  insert.hParent = hParent;
  insert.hInsertAfter = hInsertAfter;
  rInfo.GetItem(insert.item);
  return reinterpret_cast<HTREEITEM>(pTree->SendMessage(TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
}

// The control deletes a parent's children with it; when their data is owned
// they go one by one first, whatever bWithChildren says, so that no object
// is left without its item.
void TreeDeleteItem(CWnd* pTree, HTREEITEM hItem, BOOL bWithChildren, BOOL bDeleteData) {
  if (bWithChildren == 1 || bDeleteData == 1) {
    HTREEITEM hChild = NextItem(pTree, hItem, TVGN_CHILD);
    while (hChild != NULL) {
      // Fetched before the deletion, after which hChild can no longer be asked for its sibling.
      HTREEITEM hNext = NextItem(pTree, hChild, TVGN_NEXT);
      TreeDeleteItem(pTree, hChild, 1, bDeleteData);
      hChild = hNext;
    }
  }
  if (bDeleteData == 1) {
    // The data has to be read while the item still exists. It must be null or a CObjectBase
    // pointer to an object made with new, as it is deleted through that type.
    if (auto* pObject = reinterpret_cast<CObjectBase*>(ItemData(pTree, hItem))) delete pObject;
  }
  pTree->SendMessage(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(hItem));
}

void TreeDeleteAllItems(CWnd* pTree, BOOL bDeleteData) {
  HTREEITEM hRoot = NextItem(pTree, NULL, TVGN_ROOT);
  while (hRoot != NULL) {
    HTREEITEM hNext = NextItem(pTree, hRoot, TVGN_NEXT);
    // The selection moves on before its root goes, so the control need not choose a new one during
    // the deletion; at the last root hNext is null, which clears the selection.
    pTree->SendMessage(TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(hNext));
    TreeDeleteItem(pTree, hRoot, 1, bDeleteData);
    hRoot = hNext;
  }
  pTree->SendMessage(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
}

// Without bSiblings, hItem itself is not counted, only what lies below it. If hItem has children X
// and Y, and X has a child X1, the flags 1, 0 give 3: the recursion counts X, X1 and Y. A null
// hItem gives 0.
int CountTreeItems(CWnd* pTree, HTREEITEM hItem, BOOL bDescendants, BOOL bSiblings) {
  int iCount = 0;
  for (HTREEITEM h = hItem; h != NULL; h = NextItem(pTree, h, TVGN_NEXT)) {
    if (bSiblings) ++iCount;
    if (bDescendants) {
      if (HTREEITEM hChild = NextItem(pTree, h, TVGN_CHILD)) iCount += CountTreeItems(pTree, hChild, 1, 1);
    }
    if (!bSiblings) break;
  }
  return iCount;
}

int FlattenTreeItems(CArrayBuffer<TREEITEMRECORD>& rOut, CWnd* pTree, HTREEITEM hStart, BOOL bIncludeStart) {
  const int iBelow = CountTreeItems(pTree, hStart, 1, 0);
  const int iFirst = bIncludeStart ? 1 : 0;
  if (iBelow == 0 && !iFirst) return 0;
  rOut.SetSize(iBelow + iFirst);
  if (iFirst) {
    TREEITEMRECORD& rStart = rOut[0];
    // The start record keeps depth, data and parent at zero; only its handle and sibling run are
    // filled in.
    std::memset(&rStart, 0, sizeof rStart);
    rStart.hItem = hStart;
    rStart.iSiblingRun = CountTreeItems(pTree, hStart, 0, 1);
  }
  if (iBelow > 0) {
    CBoundedCounter index(iBelow + iFirst - 1, 0, iFirst);
    FlattenSiblings(rOut, index, pTree, NextItem(pTree, hStart, TVGN_CHILD), 1);
  }
  // The start item is not part of the result: with 3 items below it and bIncludeStart set, the
  // array has 4 records and the answer is 3.
  return iBelow;
}

// --- CCTTreeCtrl -----------------------------------------------------------

BOOL CCTTreeCtrl::DeleteAllItems() {
  TreeDeleteAllItems(this, m_bDeleteItemData);
  return 1;
}

BOOL CCTTreeCtrl::DeleteItem(HTREEITEM hItem, BOOL bWithChildren) {
  TreeDeleteItem(this, hItem, bWithChildren, m_bDeleteItemData);
  return 1;
}

void CCTTreeCtrl::OnDestroy() {
  // The items go while the window still answers messages, since their data can be reached only
  // through it.
  DeleteAllItems();
  CTreeCtrl::OnDestroy();
}

// --- CMCTreeView -----------------------------------------------------------

IMPLEMENT_DYNCREATE(CMCTreeView, CTreeView)

CMCTreeView::CMCTreeView() {}

BOOL CMCTreeView::DeleteAllItems() {
  TreeDeleteAllItems(this, m_bDeleteItemData);
  return 1;
}

BOOL CMCTreeView::DeleteItem(HTREEITEM hItem, BOOL bWithChildren) {
  TreeDeleteItem(this, hItem, bWithChildren, m_bDeleteItemData);
  return 1;
}

void CMCTreeView::OnDestroy() {
  DeleteAllItems();
  CTreeView::OnDestroy();
}
