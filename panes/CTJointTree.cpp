#include "CTJointTree.h"

#include "ListWalk.h"
#include "PaneDoc.h"
#include "panes_ids.h"

namespace {

constexpr COLORREF kIconMask = RGB(0, 128, 128);

void AddBitmaps(CImageList& rList, std::initializer_list<UINT> bitmaps) {
  rList.Create(16, 16, ILC_COLOR4 | ILC_MASK, static_cast<int>(bitmaps.size()), 2);
  for (UINT uBitmap : bitmaps) {
    CBitmap bitmap;
    if (bitmap.LoadBitmap(uBitmap)) rList.Add(&bitmap, kIconMask);
  }
}

}  // namespace

CCTJointTree::CCTJointTree() : m_pDoc(nullptr), m_bIsCreate(0), m_byViewType(0) {}

CCTJointTree::~CCTJointTree() {}

BOOL CCTJointTree::Create(CWnd* pParent) {
  CMainFrame::AddRunState("CCTJointTree::Create");
  if (!CTreeCtrl::Create(WS_CHILD | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_EDITLABELS |
                             TVS_SHOWSELALWAYS,
                         CRect(0, 0, 0, 0), pParent, 0))
    return 0;
  ModifyStyleEx(0, WS_EX_CLIENTEDGE);
  AddBitmaps(m_ImageType, {IDB_JT_ROOT, IDB_JT_BONE, IDB_JT_SKIN});
  AddBitmaps(m_ImageRot, {IDB_JT_BALL, IDB_JT_AXISX, IDB_JT_AXISY, IDB_JT_AXISZ});
  m_bIsCreate = 1;
  return 1;
}

void CCTJointTree::SetActiveDoc(CVeskDoc* pDoc) {
  CMainFrame::AddRunState("CCTJointTree::SetActiveDoc");
  m_pDoc = pDoc;
  UpdateDocData(nullptr, PANE_UPD_EDIT);
}

void CCTJointTree::SetViewType(BYTE byType) {
  CMainFrame::AddRunState("CCTJointTree::SetViewType");
  m_byViewType = byType;
  UpdateDocData(nullptr, PANE_UPD_EDIT);
}

int CCTJointTree::GetIconIndex(const CMEJoint& rJoint) const {
  if (m_byViewType == 1) return rJoint.RTP <= ROTTYPE_AXISZ ? rJoint.RTP : -1;
  if (rJoint.ID == 0) return 0;
  return rJoint.JTP == JTYPE_BONE ? 1 : rJoint.JTP == JTYPE_SKIN ? 2 : -1;
}

void CCTJointTree::InsertSubtree(const CMEJointArray& rJoints, const CMEJoint& rJoint, HTREEITEM hParent) {
  const int iIcon = GetIconIndex(rJoint);
  HTREEITEM hItem = InsertItem(TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE, rJoint.JNM.GetPtr(), iIcon,
                               iIcon, 0, 0, rJoint.ID, hParent, TVI_SORT);
  ForEachElement(rJoint.GetChildIds(), [&](DWORD dwChild) {
    const int iChild = static_cast<int>(dwChild);
    if (iChild == rJoint.ID) return;
    if (const CMEJoint* pChild = rJoints.GetJoint(iChild)) InsertSubtree(rJoints, *pChild, hItem);
  });
  Expand(hItem, TVE_EXPAND);
}

void CCTJointTree::Rebuild() {
  SendMessage(WM_SETREDRAW, FALSE);
  CTreeCtrl::DeleteAllItems();
  if (CMEJointContainer* pJoints = PaneJoints(m_pDoc)) {
    CMEJointArray joints;
    pJoints->GetJointArray(joints);
    SetImageList(m_byViewType == 1 ? &m_ImageRot : &m_ImageType, TVSIL_NORMAL);
    if (const CMEJoint* pRoot = joints.GetJoint(0)) InsertSubtree(joints, *pRoot, TVI_ROOT);
  }
  SendMessage(WM_SETREDRAW, TRUE);
  Invalidate();
}

void CCTJointTree::UpdateDocData(void* pSender, BYTE byKind) {
  CMainFrame::AddRunState("CCTJointTree::UpdateDocData");
  if (pSender == this || !m_bIsCreate) return;
  if (!m_pDoc) {
    CTreeCtrl::DeleteAllItems();
    return;
  }
  if (byKind >= PANE_UPD_EDIT) Rebuild();
  HTREEITEM hSelected = GetSelectedItem();
  if (hSelected && static_cast<int>(GetItemData(hSelected)) == m_pDoc->m_iSelJointId) return;
  SelectItem(SerchJointItem(m_pDoc->m_iSelJointId));
}

HTREEITEM CCTJointTree::SerchJointItemFrom(HTREEITEM hItem, int iJointId) {
  HTREEITEM hFound = nullptr;
  for (; hItem != nullptr; hItem = GetNextSiblingItem(hItem)) {
    if (static_cast<int>(GetItemData(hItem)) == iJointId) hFound = hItem;
    if (HTREEITEM hChild = SerchJointItemFrom(GetChildItem(hItem), iJointId)) hFound = hChild;
  }
  return hFound;
}

HTREEITEM CCTJointTree::SerchJointItem(int iJointId) {
  CMainFrame::AddRunState("CCTJointTree::SerchJointItem");
  return SerchJointItemFrom(GetRootItem(), iJointId);
}

LRESULT CCTJointTree::OnSelchanged(NMTREEVIEWA* pNotify) {
  CMainFrame::AddRunState("CCTJointTree::OnSelchanged");
  if (!m_pDoc) return 0;
  HTREEITEM hHit = pNotify->itemNew.hItem;
  if (!CMainFrame::CheckError(hHit != nullptr, "CCTJointTree::OnSelchanged", "hHit")) return 0;
  const int iJointId = static_cast<int>(GetItemData(hHit));
  if (iJointId == m_pDoc->m_iSelJointId) return 0;
  m_pDoc->SetSelJointId(iJointId);
  UpdateDocData(nullptr, PANE_UPD_SELECT);
  PaneNotify(m_pDoc, this, PANE_UPD_SELECT);
  return 0;
}

LRESULT CCTJointTree::OnEndlabeledit(NMTVDISPINFOA* pNotify) {
  CMainFrame::AddRunState("CCTJointTree::OnEndlabeledit");
  if (pNotify->item.pszText == nullptr || !m_pDoc || m_pDoc->m_iSelJointId == 0) return 0;
  const int iJointId = m_pDoc->m_iSelJointId;
  CMEJoint* pJoint = PaneJoints(m_pDoc)->GetJoint(iJointId);
  if (!CMainFrame::CheckErrorParam(pJoint != nullptr, "pJoint", iJointId, -1, -1)) return 0;
  m_pDoc->StockJointData(iJointId);
  CTextString name(pNotify->item.pszText, PaneNameLength(pNotify->item.pszText));
  pJoint->SetName(name.GetPtr());
  m_pDoc->DoUpdateJoint(iJointId);
  UpdateDocData(nullptr, PANE_UPD_EDIT);
  PaneNotify(m_pDoc, this, PANE_UPD_EDIT);
  // The label comes from the rebuild, not from the control.
  return 0;
}

BOOL CCTJointTree::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message == WM_NOTIFY) {
    NMHDR* pHeader = reinterpret_cast<NMHDR*>(lParam);
    switch (pHeader->code) {
      case TVN_SELCHANGEDA: *pResult = OnSelchanged(reinterpret_cast<NMTREEVIEWA*>(lParam)); return TRUE;
      case TVN_BEGINLABELEDITA: *pResult = 0; return TRUE;
      case TVN_ENDLABELEDITA: *pResult = OnEndlabeledit(reinterpret_cast<NMTVDISPINFOA*>(lParam)); return TRUE;
      default: break;
    }
  }
  return CCTTreeCtrl::OnChildNotify(message, wParam, lParam, pResult);
}
