/*
 * Mirrors the document's joints in a tree control and turns the user's actions on items into
 * changes of the joints. Each item carries its joint's id as item data, which is the only link
 * between the two sides. UpdateDocData adjusts the existing items to the joints instead of
 * refilling the tree, so open branches stay open. The edits follow one pattern: a Stock call on
 * the document, DoUpdateJoint once the joints have changed, then NotifyEdit to refresh this tree
 * and the other panes. A drag keeps its state in members from OnBegindrag until the button is
 * released or the capture is lost.
 */
#include "CTJointTree.h"

#include "ListWalk.h"
#include "PaneDoc.h"
#include "ProgramHost.h"
#include "panes_ids.h"

namespace {

constexpr COLORREF kIconMask = RGB(0, 128, 128);

// A bitmap's place in the list is the icon number that GetIconIndex returns, so the order at the
// calls matters.
void AddBitmaps(CImageList& rList, std::initializer_list<UINT> bitmaps) {
  rList.Create(16, 16, ILC_COLOR4 | ILC_MASK, static_cast<int>(bitmaps.size()), 2);
  for (UINT uBitmap : bitmaps) {
    CBitmap bitmap;
    if (bitmap.LoadBitmap(uBitmap)) rList.Add(&bitmap, kIconMask);
  }
}

// Reads at most 255 bytes of the label plus the terminator. The buffer starts empty, so the result
// is an empty string if the control fills in nothing.
std::string ItemLabel(CTreeCtrl& rTree, HTREEITEM hItem) {
  char buffer[256] = "";
  rTree.GetItemText(hItem, buffer, sizeof buffer);
  return buffer;
}

}  // namespace

CCTJointTree::CCTJointTree()
    : m_pDoc(nullptr),
      m_bIsCreate(0),
      m_byViewType(0),
      m_bIsDragging(0),
      m_hDragItem(nullptr),
      m_hDropItem(nullptr),
      m_pDragImage(nullptr) {}

// Frees the image of a drag that was still running; otherwise the pointer is null and the delete
// does nothing.
CCTJointTree::~CCTJointTree() { delete m_pDragImage; }

BOOL CCTJointTree::Create(CWnd* pParent) {
  AddRunState("CCTJointTree::Create");
  if (!CTreeCtrl::Create(WS_CHILD | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_EDITLABELS |
                             TVS_SHOWSELALWAYS,
                         CRect(0, 0, 0, 0), pParent, 0))
    return 0;
  ModifyStyleEx(0, WS_EX_CLIENTEDGE);
  // Root, bone, skin: GetIconIndex returns 0, 1 and 2 for them. The rotation list below is indexed
  // by the joint's rotation type directly, so its order must follow the ROTTYPE_ values.
  AddBitmaps(m_ImageType, {IDB_JT_ROOT, IDB_JT_BONE, IDB_JT_SKIN});
  AddBitmaps(m_ImageRot, {IDB_JT_BALL, IDB_JT_AXISX, IDB_JT_AXISY, IDB_JT_AXISZ});
  m_bIsCreate = 1;
  return 1;
}

BOOL CCTJointTree::DestroyWindow() {
  AddRunState("CCTJointTree::DestroyWindow");
  if (GetSafeHwnd()) DeleteAllItems();
  return CCTTreeCtrl::DestroyWindow();
}

// Drops the joint list together with the items. The synchronisation calls the base class version
// instead, because it still needs m_JointList after clearing the items.
BOOL CCTJointTree::DeleteAllItems() {
  m_JointList.RemoveAll();
  return CCTTreeCtrl::DeleteAllItems();
}

void CCTJointTree::SetActiveDoc(CVeskDoc* pDoc) {
  AddRunState("CCTJointTree::SetActiveDoc");
  // A rename belongs to the document it was begun in: never to the next one.
  if (pDoc != m_pDoc && GetEditControl()) SendMessage(TVM_ENDEDITLABELNOW, TRUE);
  // Changed only after the label edit has been cancelled: the control sends its end-of-edit
  // notification before SendMessage returns, so OnEndlabeledit still sees the old document.
  m_pDoc = pDoc;
  UpdateDocData(nullptr, PANE_UPD_EDIT);
}

void CCTJointTree::SetViewType(BYTE byType) {
  AddRunState("CCTJointTree::SetViewType");
  m_byViewType = byType;
  // An edit update is needed although no joint changed, because only that branch exchanges the
  // image list and sets the icons anew.
  UpdateDocData(nullptr, PANE_UPD_EDIT);
}

// Gives the icon's place in the image list of the current view, or -1 when the type is not known.
// In the joint type view, id 0 gets the root icon whatever its JTP says, so that test has to come
// first.
int CCTJointTree::GetIconIndex(const CMEJoint& rJoint) const {
  if (m_byViewType == 1) return rJoint.RTP <= ROTTYPE_AXISZ ? rJoint.RTP : -1;
  if (m_byViewType != 0) {
    CheckErrorParam(FALSE, "VIEWTYPE_:pJoint->GetRotType()", m_byViewType, -1, -1);
    return -1;
  }
  if (rJoint.ID == 0) return 0;
  if (rJoint.JTP == JTYPE_BONE) return 1;
  if (rJoint.JTP == JTYPE_SKIN) return 2;
  CheckErrorParam(FALSE, "CMEJoint::JTYPE_:pJoint->GetJointType()", rJoint.JTP, -1, -1);
  return -1;
}

// Brings the tree in line with the document. Kinds from PANE_UPD_EDIT upwards synchronise the
// items first; the selection is matched for every kind. A notification this tree sent itself is
// ignored, which is why its own methods pass null when they do want a refresh.
void CCTJointTree::UpdateDocData(void* pSender, BYTE byKind) {
  AddRunState("CCTJointTree::UpdateDocData");
  if (pSender == this || !m_bIsCreate) return;
  if (!m_pDoc) {
    DeleteAllItems();
    return;
  }
  if (byKind >= PANE_UPD_EDIT) {
    // Drawing is held back while items are added and removed, and must be switched on again below
    // or the tree stays frozen on screen.
    SendMessage(WM_SETREDRAW, FALSE);
    CMEJointArray joints;
    PaneJoints(m_pDoc)->GetJointArray(joints);
    m_JointList.SetJointArray(joints);
    SetImageList(m_byViewType == 1 ? &m_ImageRot : &m_ImageType, TVSIL_NORMAL);
    const BOOL bWasEmpty = GetRootItem() == nullptr;
    // Three null arguments mean a start at the root; the method then looks up the root's joint and
    // item itself.
    UpdateData_ItemSub(nullptr, nullptr, nullptr);
    // A freshly filled tree opens at the root's children; later syncs keep
    // whatever the user opened or closed.
    if (bWasEmpty && GetRootItem()) Expand(GetRootItem(), TVE_EXPAND);
    SendMessage(WM_SETREDRAW, TRUE);
    Invalidate();
  }
  HTREEITEM hSelected = GetSelectedItem();
  if (hSelected && static_cast<int>(GetItemData(hSelected)) == m_pDoc->m_iSelJointId) return;
  // An id without an item, such as -1 after a deletion, gives null and so clears the selection.
  // When an item is found, the control reports the change to OnSelchanged, which sees that the
  // document already has this id and stops there.
  SelectItem(SerchJointItem(m_pDoc->m_iSelJointId));
}

// Synchronises one joint's item and then, by recursion, those of its children. A null hItem with a
// parent means the item has yet to be made; both null means the root. Returns 1 when the item was
// deleted because its joint is gone or has another parent, otherwise 0.
int CCTJointTree::UpdateData_ItemSub(const CMEJoint* pJoint, HTREEITEM hItem, HTREEITEM hParent) {
  if (!hItem && !hParent) {
    // The top item is always the root joint's; an item of another id (or a
    // document without a root) starts the tree afresh.
    hItem = GetRootItem();
    pJoint = m_JointList.GetJoint(0);
    // A sibling next to the top item also means that the tree does not match, since only the root
    // joint may stand at the top.
    if (hItem && (!pJoint || GetItemData(hItem) != 0 || GetNextSiblingItem(hItem))) {
      CCTTreeCtrl::DeleteAllItems();
      hItem = nullptr;
    }
  } else if (hItem) {
    HTREEITEM hParentItem = GetParentItem(hItem);
    const int iParentId = hParentItem ? static_cast<int>(GetItemData(hParentItem)) : 0;
    if (!pJoint || pJoint->GetParentId() != iParentId) {
      // A moved joint's item comes back under its new parent when that
      // parent's children are synchronised.
      CCTTreeCtrl::DeleteItem(hItem, 1);
      return 1;
    }
  }
  if (!pJoint) return 0;
  if (!hItem) {
    // Only text and id are set here; the icon follows below. TVI_SORT puts the item in
    // alphabetical order among its siblings on insertion, while a later SetItemText leaves it
    // where it is.
    hItem = InsertItem(TVIF_TEXT | TVIF_PARAM, pJoint->JNM.GetPtr(), 0, 0, 0, 0, pJoint->ID,
                       hParent ? hParent : TVI_ROOT, TVI_SORT);
    if (!hItem) return 0;
  }
  // Text and icon are compared before they are written, so unchanged items are not touched on each
  // synchronisation.
  if (ItemLabel(*this, hItem) != pJoint->JNM.GetPtr()) SetItemText(hItem, pJoint->JNM.GetPtr());
  const int iIcon = GetIconIndex(*pJoint);
  int iImage = -2, iSelected = -2;
  if (!GetItemImage(hItem, iImage, iSelected) || iImage != iIcon || iSelected != iIcon)
    SetItemImage(hItem, iIcon, iIcon);

  // Items of joints no longer among the children go with their subtrees.
  const CQZListDWORD& rChildIds = pJoint->GetChildIds();
  for (HTREEITEM hChild = GetChildItem(hItem); hChild != nullptr;) {
    // Fetched before the deletion, since a deleted item can no longer be asked for its sibling.
    HTREEITEM hNext = GetNextSiblingItem(hChild);
    const DWORD dwId = static_cast<DWORD>(GetItemData(hChild));
    bool bKeep = false;
    // The walk goes through the whole list, so bKeep has to hold on to a match found earlier.
    ForEachElement(rChildIds, [&](DWORD dwChild) { bKeep = bKeep || dwChild == dwId; });
    if (!bKeep) CCTTreeCtrl::DeleteItem(hChild, 1);
    hChild = hNext;
  }
  // Runs after the clean-up above and adds what is missing. If joint 5 moves from joint 2 to joint
  // 3, its item is deleted when the children of 2 are compared, and a new one is inserted when
  // those of 3 are, because SerchJointItemChild finds none there. Passing hItem as the parent also
  // keeps the recursion out of the root case.
  ForEachElement(rChildIds, [&](DWORD dwChild) {
    const int iChild = static_cast<int>(dwChild);
    if (iChild == pJoint->ID) return;  // a joint never holds itself
    UpdateData_ItemSub(m_JointList.GetJoint(iChild), SerchJointItemChild(iChild, hItem), hItem);
  });
  return 0;
}

// Searches the given item, its later siblings and all their subtrees. It does not stop at a match,
// so with several items of the same id the last one in tree order is returned; null when there is
// none.
HTREEITEM CCTJointTree::SerchJointItemFrom(HTREEITEM hItem, int iJointId) {
  HTREEITEM hFound = nullptr;
  for (; hItem != nullptr; hItem = GetNextSiblingItem(hItem)) {
    if (static_cast<int>(GetItemData(hItem)) == iJointId) hFound = hItem;
    if (HTREEITEM hChild = SerchJointItemFrom(GetChildItem(hItem), iJointId)) hFound = hChild;
  }
  return hFound;
}

HTREEITEM CCTJointTree::SerchJointItem(int iJointId) {
  AddRunState("CCTJointTree::SerchJointItem");
  return SerchJointItemFrom(GetRootItem(), iJointId);
}

// Looks at direct children only, because the synchronisation must not take an item that still
// hangs under another parent.
HTREEITEM CCTJointTree::SerchJointItemChild(int iJointId, HTREEITEM hItem) {
  if (!hItem) return nullptr;
  for (HTREEITEM hChild = GetChildItem(hItem); hChild != nullptr; hChild = GetNextSiblingItem(hChild))
    if (static_cast<int>(GetItemData(hChild)) == iJointId) return hChild;
  return nullptr;
}

// Returns -1 when nothing is selected. 0 is a valid answer, the root, so callers that must spare
// the root have to test for <= 0.
int CCTJointTree::SelectedJointId() {
  HTREEITEM hSelected = GetSelectedItem();
  return hSelected ? static_cast<int>(GetItemData(hSelected)) : -1;
}

// Climbs from hItem to the top, so the item counts as below itself. A null hItem gives FALSE.
BOOL CCTJointTree::IsSelfOrBelow(HTREEITEM hItem, HTREEITEM hAncestor) const {
  for (; hItem != nullptr; hItem = GetParentItem(hItem))
    if (hItem == hAncestor) return TRUE;
  return FALSE;
}

// Asks for the cursor's position because the right-click notification carries no coordinates. Null
// when the cursor is not on an item.
HTREEITEM CCTJointTree::ItemAtCursor() {
  CPoint point;
  ::GetCursorPos(&point);
  ScreenToClient(&point);
  return HitTest(point);
}

// --- selection and rename --------------------------------------------------------

LRESULT CCTJointTree::OnSelchanged(NMTREEVIEWA* pNotify) {
  AddRunState("CCTJointTree::OnSelchanged");
  if (!m_pDoc) return 0;
  HTREEITEM hHit = pNotify->itemNew.hItem;
  if (!CheckError(hHit != nullptr, "CCTJointTree::OnSelchanged", "hHit")) return 0;
  const int iJointId = static_cast<int>(GetItemData(hHit));
  // Ends the circle between tree and document: a selection made by UpdateDocData already matches
  // the document and needs no further notice.
  if (iJointId == m_pDoc->m_iSelJointId) return 0;
  m_pDoc->SetSelJointId(iJointId);
  UpdateDocData(nullptr, PANE_UPD_SELECT);
  PaneNotify(m_pDoc, this, PANE_UPD_SELECT);
  return 0;
}

LRESULT CCTJointTree::OnEndlabeledit(NMTVDISPINFOA* pNotify) {
  AddRunState("CCTJointTree::OnEndlabeledit");
  // The control passes a null text when the edit was cancelled.
  if (pNotify->item.pszText == nullptr || !m_pDoc || !pNotify->item.hItem) return 0;
  // The edited item names the joint: the selection may have moved on while
  // the editor was open.
  const int iJointId = static_cast<int>(GetItemData(pNotify->item.hItem));
  // The root can be opened for editing, but its new name is dropped here.
  if (iJointId == 0) return 0;
  CMEJoint* pJoint = PaneJoints(m_pDoc)->GetJoint(iJointId);
  if (!CheckErrorParam(pJoint != nullptr, "pJoint", iJointId, -1, -1)) return 0;
  if (!PaneAcceptsName(pNotify->item.pszText)) return 0;
  // Called while the joint still has its old name; SetName must not move ahead of it.
  m_pDoc->StockJointData(iJointId);
  CTextString name(pNotify->item.pszText, PaneNameLength(pNotify->item.pszText));
  pJoint->SetName(name.GetPtr());
  m_pDoc->DoUpdateJoint(iJointId);
  NotifyEdit();
  // The label comes from the rebuild, not from the control.
  return 0;
}

// --- context menu and its commands -------------------------------------------------

LRESULT CCTJointTree::OnRclick() {
  AddRunState("CCTJointTree::OnRclick");
  if (!m_pDoc) return 0;
  HTREEITEM hHit = ItemAtCursor();
  if (!hHit) return 0;
  // The menu commands act on the selected joint, so the clicked item has to be selected before the
  // menu opens.
  SelectItem(hHit);
  const BOOL bNotRoot = hHit != GetRootItem();
  const BOOL bCanPaste = gpProgramHost && gpProgramHost->IsEnableCpJoint();
  CMenu menu;
  menu.CreatePopupMenu();
  const auto add = [&](UINT uCommand, const char* pszText, BOOL bEnable) {
    menu.AppendMenu(MF_STRING | (bEnable ? MF_ENABLED : MF_GRAYED), uCommand, pszText);
  };
  add(ID_JOINTTREE_ADD, "追加", TRUE);
  add(ID_JOINTTREE_COPY, "コピー", bNotRoot);
  add(ID_JOINTTREE_PASTE, "貼り付け", bCanPaste);
  add(ID_JOINTTREE_DELETE, "削除", bNotRoot);
  add(ID_JOINTTREE_DELETE_ALL, "選択対象以下全部削除", bNotRoot);
  CPoint point;
  ::GetCursorPos(&point);
  // The chosen command comes back as WM_COMMAND to this window and is carried out in OnCommand.
  menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, this);
  // A nonzero result keeps the control from its default handling of the right click.
  return 1;
}

BOOL CCTJointTree::OnCommand(WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(wParam)) {
    case ID_JOINTTREE_ADD: OnAddJoint(); return TRUE;
    case ID_JOINTTREE_DELETE_ALL: OnDelJointAll(); return TRUE;
    case ID_JOINTTREE_DELETE: OnDelJoint(); return TRUE;
    case ID_JOINTTREE_COPY: OnCopyJoint(); return TRUE;
    case ID_JOINTTREE_PASTE: OnPasteJoint(); return TRUE;
    default: return CCTTreeCtrl::OnCommand(wParam, lParam);
  }
}

// Refreshes this tree with a null sender, then the other panes with this tree as the sender, so
// that it skips the notification if it comes back.
void CCTJointTree::NotifyEdit() {
  UpdateDocData(nullptr, PANE_UPD_EDIT);
  PaneNotify(m_pDoc, this, PANE_UPD_EDIT);
}

void CCTJointTree::OnAddJoint() {
  AddRunState("CCTJointTree::OnAddJoint");
  const int iParentId = SelectedJointId();
  if (!m_pDoc || iParentId < 0) return;
  const int iJointId = PaneJoints(m_pDoc)->AddJoint(iParentId, -1);
  if (iJointId < 0) return;
  m_pDoc->SetSelJointId(iJointId);
  // Comes after AddJoint because it needs the new joint's id, unlike the Stock calls for renaming,
  // deleting and moving, which precede the change.
  m_pDoc->StockJointAdd(iJointId);
  m_pDoc->DoUpdateJoint(iJointId);
  // Taken before NotifyEdit, whose refresh moves the selection to the document's selected joint.
  // Afterwards the parent's item could no longer be found through the selection.
  HTREEITEM hParent = GetSelectedItem();
  NotifyEdit();
  if (hParent) Expand(hParent, TVE_EXPAND);
}

// Handles both delete commands; bWithChildren decides whether the joints below go too. An id of 0
// or less is refused, which covers the root as well as an empty selection.
void CCTJointTree::DeleteSelected(int bWithChildren) {
  const int iJointId = SelectedJointId();
  if (!m_pDoc || iJointId <= 0) return;
  m_pDoc->StockJointStructes();
  CArrayBuffer<int> ids;
  // Fills ids, which DoDeleteJoint then passes on to the document, so the two calls must stay in
  // this order.
  PaneJoints(m_pDoc)->DeleteJoint(ids, iJointId, bWithChildren);
  m_pDoc->DoDeleteJoint(ids);
  m_pDoc->SetSelJointId(-1);
  // The remaining joints' neighbours changed: weights and pose follow.
  m_pDoc->DoUpdateJoint(-1);
  NotifyEdit();
}

void CCTJointTree::OnDelJointAll() {
  AddRunState("CCTJointTree::OnDelJointAll");
  DeleteSelected(1);
}

void CCTJointTree::OnDelJoint() {
  AddRunState("CCTJointTree::OnDelJoint");
  DeleteSelected(0);
}

void CCTJointTree::OnCopyJoint() {
  AddRunState("CCTJointTree::OnCopyJoint");
  if (!m_pDoc) return;
  const int iJointId = SelectedJointId();
  CMEJoint* pJoint = PaneJoints(m_pDoc)->GetJoint(iJointId);
  if (!CheckErrorParam(pJoint != nullptr, "pJoint", iJointId, -1, -1)) return;
  // The copied joint is held by the program host, not by this tree or its document.
  if (gpProgramHost) gpProgramHost->SetCpJoint(*pJoint);
}

// Adds a new joint under the selected one and then fills it from the program host's buffer. Unlike
// OnAddJoint it does not select the new joint.
void CCTJointTree::OnPasteJoint() {
  AddRunState("CCTJointTree::OnPasteJoint");
  const int iParentId = SelectedJointId();
  // The menu offers paste only with a filled buffer; a stray command must
  // not add an empty joint either.
  if (!m_pDoc || iParentId < 0 || !gpProgramHost || !gpProgramHost->IsEnableCpJoint()) return;
  CMEJointContainer* pJoints = PaneJoints(m_pDoc);
  const int iJointId = pJoints->AddJoint(iParentId, -1);
  if (iJointId < 0) return;
  m_pDoc->StockJointAdd(iJointId);
  if (CMEJoint* pJoint = pJoints->GetJoint(iJointId)) gpProgramHost->GetCpJoint(*pJoint, pJoints);
  m_pDoc->DoUpdateJoint(iJointId);
  HTREEITEM hParent = GetSelectedItem();
  NotifyEdit();
  if (hParent) Expand(hParent, TVE_EXPAND);
}

// --- re-parenting by drag and drop ---------------------------------------------------

LRESULT CCTJointTree::OnBegindrag(NMTREEVIEWA* pNotify) {
  AddRunState("CCTJointTree::OnBegindrag");
  HTREEITEM hItem = HitTest(CPoint(pNotify->ptDrag));
  if (!hItem) hItem = pNotify->itemNew.hItem;
  if (!hItem) return 0;
  // Clears away the image of an earlier drag, if one is left, before its pointer is overwritten.
  EndDragImage();
  m_pDragImage = CreateDragImage(hItem);
  // The drag state below is set only once there is an image, so a failure here leaves no
  // half-begun drag.
  if (!m_pDragImage) return 0;
  m_hDragItem = hItem;
  m_hDropItem = nullptr;
  m_bIsDragging = 1;
  CPoint point(pNotify->ptDrag);
  // DragEnter without a window works in screen coordinates, as does DragMove later.
  ClientToScreen(&point);
  m_pDragImage->BeginDrag(0, CPoint(0, 0));
  CImageList::DragEnter(nullptr, point);
  // With the capture, mouse moves and the button release arrive here even when the cursor leaves
  // the tree.
  SetCapture();
  return 0;
}

// Does nothing without an image, so it can be called at any point of a drag. The image is taken
// off the screen and the drag ended before the list it draws from is deleted.
void CCTJointTree::EndDragImage() {
  if (!m_pDragImage) return;
  CImageList::DragLeave(nullptr);
  CImageList::EndDrag();
  delete m_pDragImage;
  m_pDragImage = nullptr;
}

void CCTJointTree::OnMouseMove(UINT nFlags, CPoint point) {
  if (m_bIsDragging) {
    CPoint screen = point;
    ClientToScreen(&screen);
    CImageList::DragMove(screen);
    // The highlight is changed only when the cursor reaches another item. The drag image is hidden
    // meanwhile, as repainting items beneath it would leave traces. Over empty space the item is
    // null and the highlight goes away.
    if (HTREEITEM hItem = HitTest(point); hItem != GetDropHilightItem()) {
      CImageList::DragShowNolock(FALSE);
      SelectDropTarget(hItem);
      CImageList::DragShowNolock(TRUE);
    }
    return;
  }
  CCTTreeCtrl::OnMouseMove(nFlags, point);
}

void CCTJointTree::OnLButtonUp(UINT nFlags, CPoint point) {
  if (!m_bIsDragging) {
    CCTTreeCtrl::OnLButtonUp(nFlags, point);
    return;
  }
  // Must be cleared before ReleaseCapture, which sends WM_CAPTURECHANGED at once: OnCaptureChanged
  // would otherwise take the drop for a lost drag and forget m_hDragItem.
  m_bIsDragging = 0;
  ReleaseCapture();
  m_hDropItem = HitTest(point);
  EndDragImage();
  SelectDropTarget(nullptr);
  CCTTreeCtrl::OnLButtonUp(nFlags, point);  // lets the control close its own press
  // The handles are copied and the members cleared first, so no return below leaves an old drag
  // behind.
  HTREEITEM hDrag = m_hDragItem, hDrop = m_hDropItem;
  m_hDragItem = m_hDropItem = nullptr;
  // A joint cannot become a child of itself or of its own subtree.
  if (!m_pDoc || !hDrag || !hDrop || IsSelfOrBelow(hDrop, hDrag)) return;
  m_pDoc->StockJointStructes();
  const int iJointId = static_cast<int>(GetItemData(hDrag));
  PaneJoints(m_pDoc)->ChangeParent(iJointId, static_cast<int>(GetItemData(hDrop)));
  m_pDoc->DoUpdateJoint(iJointId);
  // The synchronisation deletes the dragged item at its old place and makes a new one under the
  // new parent, so hDrag must not be used after this.
  NotifyEdit();
}

void CCTJointTree::OnCaptureChanged(CWnd* pWnd) {
  // A drag that lost the mouse to another window is over without a drop.
  if (m_bIsDragging && pWnd != this) {
    // With the flag cleared, a later button release goes to the base class as an ordinary click.
    m_bIsDragging = 0;
    m_hDragItem = m_hDropItem = nullptr;
    EndDragImage();
    SelectDropTarget(nullptr);
  }
  CCTTreeCtrl::OnCaptureChanged(pWnd);
}

// --- keys and notifications ---------------------------------------------------------

BOOL CCTJointTree::PreTranslateMessage(MSG* pMsg) {
  // Enter in the tree itself is the tree's: it must not reach a dialog's
  // default button. Toggling the edit style drops any half-started edit.
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN && pMsg->hwnd == GetSafeHwnd()) {
    ModifyStyle(TVS_EDITLABELS, 0);
    ModifyStyle(0, TVS_EDITLABELS);
    return TRUE;
  }
  return CCTTreeCtrl::PreTranslateMessage(pMsg);
}

// Handles the tree's own notifications, which MFC reflects back from the parent window. *pResult
// is the answer to the control, while TRUE says that the message has been dealt with.
BOOL CCTJointTree::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message == WM_NOTIFY) {
    NMHDR* pHeader = reinterpret_cast<NMHDR*>(lParam);
    switch (pHeader->code) {
      case TVN_SELCHANGEDA: *pResult = OnSelchanged(reinterpret_cast<NMTREEVIEWA*>(lParam)); return TRUE;
      // An answer of 0 lets the label edit begin.
      case TVN_BEGINLABELEDITA: *pResult = 0; return TRUE;
      case TVN_ENDLABELEDITA: *pResult = OnEndlabeledit(reinterpret_cast<NMTVDISPINFOA*>(lParam)); return TRUE;
      case NM_RCLICK: *pResult = OnRclick(); return TRUE;
      case TVN_BEGINDRAGA: *pResult = OnBegindrag(reinterpret_cast<NMTREEVIEWA*>(lParam)); return TRUE;
      default: break;
    }
  }
  return CCTTreeCtrl::OnChildNotify(message, wParam, lParam, pResult);
}
