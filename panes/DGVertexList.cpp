#include "DGVertexList.h"

#include <algorithm>
#include <memory>

#include <cstdio>

#include "DGWorkProgress.h"
#include "DTUndo.h"
#include "ListWalk.h"
#include "PaneDoc.h"
#include "ValueStatic.h"
#include "WndHelpers.h"
#include "panes_ids.h"

namespace {

int Sign(int a, int b) { return a < b ? -1 : a > b ? 1 : 0; }

// From this many rows on a refill may take a noticeable moment, and the
// progress window shows that the program is at work.
constexpr int kRowsWithProgress = 50000;

// Every vertex of every mesh, visible or not, whose Select is set, in mesh
// order and then vertex order.
void GetSelectedPairs(CMEMeshList& meshes, CArrayBuffer<ME_VERTEXID>& pairs) {
  int iCount = 0;
  ForEachElement(meshes, [&](CMEMesh* pMesh) {
    for (int i = 0; i < pMesh->m_aVertices.m_iCount; ++i) iCount += pMesh->m_aVertices.m_pData[i].Select ? 1 : 0;
  });
  pairs.SetSize(0);
  pairs.SetSize(iCount);
  int iPair = 0;
  ForEachElement(meshes, [&](CMEMesh* pMesh) {
    for (int i = 0; i < pMesh->m_aVertices.m_iCount && iPair < iCount; ++i) {
      const ME_VERTEX& rVertex = pMesh->m_aVertices.m_pData[i];
      if (rVertex.Select) pairs.m_pData[iPair++] = ME_VERTEXID{pMesh->GetMeshId(), rVertex.ID};
    }
  });
}

}  // namespace

// --- CCTLISTVertex -----------------------------------------------------------------

CCTLISTVertex::CCTLISTVertex() : m_pDoc(nullptr), m_bIsUpdateFinish(1), m_bIsInit(0) {}

CCTLISTVertex::~CCTLISTVertex() {}

void CCTLISTVertex::Init() {
  AddRunState("CCTLISTVertex::Init");
  InsertColumn(COL_LOCK, "ロック", LVCFMT_LEFT, 30);
  InsertColumn(COL_ID, "ID", LVCFMT_LEFT, 30);
  InsertColumn(COL_JOINTID, "ジョイントID", LVCFMT_LEFT, 30);
  InsertColumn(COL_JOINTNAME, "ジョイント名", LVCFMT_LEFT, 70);
  InsertColumn(COL_MESHNAME, "メッシュ名", LVCFMT_LEFT, 70);
  SetExtendedStyle(GetExtendedStyle() | LVS_EX_GRIDLINES | LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
  if (m_Font.Create()) SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_Font.GetHandle()), 0);
  // The IDs are written with the list's font, whose digits may be wider
  // than the 30 pixels were made for: the column holds four digits and the
  // cell's margins.
  SetColumnWidth(COL_ID, std::max(30, GetStringWidth("8888") + 12));
  m_bIsInit = 1;
}

void CCTLISTVertex::SetActiveDoc(CVeskDoc* pDoc) {
  AddRunState("CCTLISTVertex::SetActiveDoc");
  m_pDoc = pDoc;
}

void CCTLISTVertex::UpdateDocData(void*, BYTE) {
  AddRunState("CCTLISTVertex::UpdateDocData");
  if (!m_pDoc) {
    DeleteAllItems();
    m_lstSelected.SetSize(0);
    return;
  }
  m_bIsUpdateFinish = 0;
  SendMessage(WM_SETREDRAW, FALSE);
  CMEMeshList& meshes = PaneMeshes(m_pDoc)->GetMeshList();
  GetSelectedPairs(meshes, m_lstSelected);
  const CArrayBuffer<ME_VERTEXID>& pairs = m_lstSelected;
  // Rows of the same count stay in their (possibly sorted) order.
  std::unique_ptr<CDGWorkProgress> pProgress;
  // Emptying a long list costs as much as filling it.
  if (std::max(pairs.m_iCount, GetItemCount()) >= kRowsWithProgress) {
    pProgress = std::make_unique<CDGWorkProgress>();
    pProgress->Create(AfxGetMainWnd());
    pProgress->SetWindowText("選択中の頂点");
    pProgress->ShowWindow(SW_SHOW);
  }
  // The rows are made in the first half of the progress, checked in the
  // second. A row's texts are the list's question to the pane when it draws
  // the row (OnGetdispinfo): a row costs its item data and state, whatever
  // the number of selected vertices, and a refill writes no text.
  const int iStep = std::max(1, pairs.m_iCount / 50);
  if (pairs.m_iCount != GetItemCount()) {
    DeleteAllItems();
    SetItemCount(pairs.m_iCount);
    for (int i = 0; i < pairs.m_iCount; ++i) {
      InsertItem(LVIF_TEXT | LVIF_PARAM, i, LPSTR_TEXTCALLBACKA, 0, 0, 0, i);
      if (pProgress && i % iStep == 0) pProgress->SetRate(i / iStep);
    }
  }
  CMEMesh* pMesh = nullptr;
  const int iRows = GetItemCount();
  for (int iItem = 0; iItem < iRows; ++iItem) {
    if (pProgress && iItem % iStep == 0) pProgress->SetRate(50 + iItem / iStep);
    // The row's pair and check box in one question to the list.
    LVITEMA row{};
    row.mask = LVIF_PARAM | LVIF_STATE;
    row.iItem = iItem;
    row.stateMask = LVIS_STATEIMAGEMASK;
    if (!GetItem(&row)) continue;
    const int iPair = static_cast<int>(row.lParam);
    if (iPair < 0 || iPair >= pairs.m_iCount) continue;
    const ME_VERTEXID& rPair = pairs.m_pData[iPair];
    if (!pMesh || pMesh->GetMeshId() != rPair.MID) pMesh = meshes.GetMesh(rPair.MID);
    ME_VERTEX* pVertex = pMesh ? pMesh->m_aVertices.FindVertex(rPair.VID) : nullptr;
    if (!pVertex) continue;
    const bool bChecked = ((row.state & LVIS_STATEIMAGEMASK) >> 12) == 2;
    if (bChecked != (pVertex->Lock == 1)) SetCheck(iItem, pVertex->Lock == 1);
  }
  SendMessage(WM_SETREDRAW, TRUE);
  Invalidate();
  m_bIsUpdateFinish = 1;
}

ME_VERTEX* CCTLISTVertex::GetRowVertex(int iItem) { return GetPairVertex(static_cast<LPARAM>(GetItemData(iItem))); }

ME_VERTEX* CCTLISTVertex::GetPairVertex(LPARAM lPair, CMEMesh** ppMesh) const {
  if (lPair < 0 || lPair >= m_lstSelected.m_iCount || !m_pDoc) return nullptr;
  const ME_VERTEXID& rPair = m_lstSelected.m_pData[lPair];
  CMEMesh* pMesh = PaneMeshes(m_pDoc)->GetMeshList().GetMesh(rPair.MID);
  if (ppMesh) *ppMesh = pMesh;
  return pMesh ? pMesh->m_aVertices.FindVertex(rPair.VID) : nullptr;
}

LRESULT CCTLISTVertex::OnGetdispinfo(NMLVDISPINFOA* pInfo) {
  LVITEMA& rItem = pInfo->item;
  if (!(rItem.mask & LVIF_TEXT) || !rItem.pszText || rItem.cchTextMax <= 0) return 0;
  rItem.pszText[0] = '\0';
  CMEMesh* pMesh = nullptr;
  const ME_VERTEX* pVertex = GetPairVertex(rItem.lParam, &pMesh);
  if (!pVertex) return 0;
  const size_t uSize = static_cast<size_t>(rItem.cchTextMax);
  switch (rItem.iSubItem) {
    case COL_ID: std::snprintf(rItem.pszText, uSize, "%02d", pVertex->ID); break;
    case COL_JOINTID: std::snprintf(rItem.pszText, uSize, "%d", pVertex->JIT[0]); break;
    case COL_JOINTNAME: {
      const CMEJoint* pJoint = PaneJoints(m_pDoc)->GetJoint(pVertex->JIT[0]);
      std::snprintf(rItem.pszText, uSize, "%s", pJoint ? pJoint->JNM.GetPtr() : "---");
      break;
    }
    case COL_MESHNAME: std::snprintf(rItem.pszText, uSize, "%s", pMesh->m_txMeshName.GetPtr()); break;
    default: break;  // the lock column shows its check box alone
  }
  return 0;
}

void CCTLISTVertex::Assignment() {
  AddRunState("CCTLISTVertex::Assignment");
  if (!m_pDoc || m_lstSelected.m_iCount == 0) return;
  m_pDoc->StockMeshVertex(0);
  const int iJointId = m_pDoc->m_iSelJointId;
  // The rows are the selected pairs in some order, each row's item data the
  // index of its pair: the pairs are walked in their own (mesh) order, the
  // mesh looked up again only when it changes.
  CMEMeshList& meshes = PaneMeshes(m_pDoc)->GetMeshList();
  CMEMesh* pMesh = nullptr;
  for (int i = 0; i < m_lstSelected.m_iCount; ++i) {
    const ME_VERTEXID& rPair = m_lstSelected.m_pData[i];
    if (!pMesh || pMesh->GetMeshId() != rPair.MID) pMesh = meshes.GetMesh(rPair.MID);
    ME_VERTEX* pVertex = pMesh ? pMesh->m_aVertices.FindVertex(rPair.VID) : nullptr;
    // A locked vertex keeps its joint.
    if (pVertex && pVertex->Lock != 1) pVertex->JIT[0] = iJointId;
  }
  // The new first joints choose their second joints and blends as every
  // other skeleton change does, so what is shown, saved and exported agrees.
  m_pDoc->DoUpdateJoint(iJointId);
  // The undo keeps only what the assignment changed, before the windows are
  // told: their refills never meet the whole copy beside them.
  m_pDoc->GetDTUndo()->KeepChangedVertices(m_pDoc);
  PaneNotify(m_pDoc, this, PANE_UPD_EDIT);
  UpdateDocData(nullptr, PANE_UPD_EDIT);
}

void CCTLISTVertex::SelCancel() {
  AddRunState("CCTLISTVertex::SelCancel");
  if (!m_pDoc) return;
  ForEachElement(PaneMeshes(m_pDoc)->GetMeshList(), [](CMEMesh* pMesh) {
    for (int i = 0; i < pMesh->m_aVertices.m_iCount; ++i) pMesh->m_aVertices.m_pData[i].Select = 0;
  });
  PaneNotify(m_pDoc, this, PANE_UPD_SELECT);
  UpdateDocData(nullptr, PANE_UPD_SELECT);
}

void CCTLISTVertex::PickUpJoint() {
  AddRunState("CCTLISTVertex::PickUpJoint");
  if (!m_pDoc) return;
  const int iJointId = m_pDoc->m_iSelJointId;
  ForEachElement(PaneMeshes(m_pDoc)->GetMeshList(), [iJointId](CMEMesh* pMesh) {
    for (int i = 0; i < pMesh->m_aVertices.m_iCount; ++i) {
      ME_VERTEX& rVertex = pMesh->m_aVertices.m_pData[i];
      if (rVertex.JIT[0] == iJointId) rVertex.Select = 1;
    }
  });
  PaneNotify(m_pDoc, this, PANE_UPD_SELECT);
  UpdateDocData(nullptr, PANE_UPD_SELECT);
}

LRESULT CCTLISTVertex::OnItemchanged(NMLISTVIEW* pNotify) {
  AddRunState("CCTLISTVertex::OnItemchanged");
  if (!m_pDoc || !(pNotify->uChanged & LVIF_STATE) ||
      !((pNotify->uNewState ^ pNotify->uOldState) & LVIS_STATEIMAGEMASK) || m_bIsUpdateFinish != 1)
    return 0;
  const int bLock = GetCheck(pNotify->iItem) ? 1 : 0;
  m_pDoc->StockMeshVertex(0);
  if (GetItemState(pNotify->iItem, LVIS_SELECTED) & LVIS_SELECTED) {
    for (int iItem = GetNextItem(-1, LVNI_SELECTED); iItem >= 0; iItem = GetNextItem(iItem, LVNI_SELECTED)) {
      if (ME_VERTEX* pVertex = GetRowVertex(iItem)) pVertex->Lock = bLock;
    }
  } else if (ME_VERTEX* pVertex = GetRowVertex(pNotify->iItem)) {
    pVertex->Lock = bLock;
  }
  m_pDoc->GetDTUndo()->KeepChangedVertices(m_pDoc);  // as 割り当て does
  PaneNotify(m_pDoc, this, PANE_UPD_EDIT);
  UpdateDocData(nullptr, PANE_UPD_EDIT);
  return 0;
}

void CCTLISTVertex::SetLockHighlighted(int bLock) {
  AddRunState(bLock ? "CCTLISTVertex::OnSelLockAll" : "CCTLISTVertex::OnSelUnLockAll");
  if (!m_pDoc) return;
  for (int iItem = GetNextItem(-1, LVNI_SELECTED); iItem >= 0; iItem = GetNextItem(iItem, LVNI_SELECTED)) {
    if (ME_VERTEX* pVertex = GetRowVertex(iItem)) pVertex->Lock = bLock;
  }
  PaneNotify(m_pDoc, this, PANE_UPD_EDIT);
  UpdateDocData(nullptr, PANE_UPD_EDIT);
}

LRESULT CCTLISTVertex::OnRclick(NMHDR* pNotify) {
  AddRunState("CCTLISTVertex::OnRclick");
  if (!m_bIsInit) return 0;
  CPoint point = reinterpret_cast<const NMITEMACTIVATE*>(pNotify)->ptAction;
  ClientToScreen(&point);
  const UINT uEnable = GetSelectedCount() > 0 ? MF_ENABLED : MF_GRAYED;
  CMenu menu;
  menu.CreatePopupMenu();
  menu.AppendMenu(MF_STRING | uEnable, IDM_SELLOCKALL, "選択項目をロックする");
  menu.AppendMenu(MF_STRING | uEnable, IDM_SELUNLOCKALL, "選択項目のロックを解除する");
  menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, this);
  return 0;
}

LRESULT CCTLISTVertex::OnItemclick(NMHDR*) {
  AddRunState("CCTLISTVertex::OnItemclick");
  return 0;
}

LRESULT CCTLISTVertex::OnBegintrack(NMHDR*) {
  AddRunState("CCTLISTVertex::OnBegintrack");
  return 0;
}

LRESULT CCTLISTVertex::OnEndlabeledit(NMLVDISPINFOA*) {
  AddRunState("CCTLISTVertex::OnEndlabeledit");
  return 0;
}

ME_VERTEX* CCTLISTVertex::GetSortVertex(LPARAM lIndex) const {
  if (lIndex < 0 || lIndex >= m_aSort.m_iCount || !m_pDoc) return nullptr;
  const ME_VERTEXID& rPair = m_aSort.m_pData[lIndex];
  CMEMesh* pMesh = PaneMeshes(m_pDoc)->GetMeshList().GetMesh(rPair.MID);
  return pMesh ? pMesh->m_aVertices.FindVertex(rPair.VID) : nullptr;
}

template <class Key>
int CCTLISTVertex::CompareBy(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort, Key key) {
  const CCTLISTVertex* pList = reinterpret_cast<const CCTLISTVertex*>(lParamSort);
  const ME_VERTEX* pA = pList->GetSortVertex(lParam1);
  const ME_VERTEX* pB = pList->GetSortVertex(lParam2);
  if (!pA || !pB) return 0;
  return key(*pA, *pB);
}

int CALLBACK CCTLISTVertex::CompareFuncLock(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort) {
  return CompareBy(lParam1, lParam2, lParamSort,
                   [](const ME_VERTEX& a, const ME_VERTEX& b) { return Sign(b.Lock == 1, a.Lock == 1); });
}

int CALLBACK CCTLISTVertex::CompareFuncId(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort) {
  return CompareBy(lParam1, lParam2, lParamSort, [](const ME_VERTEX& a, const ME_VERTEX& b) { return Sign(a.ID, b.ID); });
}

int CALLBACK CCTLISTVertex::CompareFuncBone(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort) {
  return CompareBy(lParam1, lParam2, lParamSort,
                   [](const ME_VERTEX& a, const ME_VERTEX& b) { return Sign(a.JIT[0], b.JIT[0]); });
}

int CALLBACK CCTLISTVertex::CompareFuncWeight(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort) {
  return CompareBy(lParam1, lParam2, lParamSort, [](const ME_VERTEX& a, const ME_VERTEX& b) {
    return a.WEI[0] < b.WEI[0] ? -1 : a.WEI[0] > b.WEI[0] ? 1 : 0;
  });
}

int CALLBACK CCTLISTVertex::CompareFuncMesh(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort) {
  return CompareBy(lParam1, lParam2, lParamSort,
                   [](const ME_VERTEX& a, const ME_VERTEX& b) { return Sign(a.MID, b.MID); });
}

LRESULT CCTLISTVertex::OnColumnclick(NMLISTVIEW* pNotify) {
  AddRunState("CCTLISTVertex::OnColumnclick");
  if (!m_pDoc || m_lstSelected.m_iCount == 0) return 0;
  PFNLVCOMPARE pCompare = nullptr;
  switch (pNotify->iSubItem) {
    case COL_LOCK: pCompare = CompareFuncLock; break;
    case COL_ID: pCompare = CompareFuncId; break;
    case COL_JOINTID: pCompare = CompareFuncBone; break;
    // The mesh name column sorts by mesh, the order its names come in.
    case COL_MESHNAME: pCompare = CompareFuncMesh; break;
    default: return 0;  // the joint name column does not sort
  }
  m_aSort.SetSize(0);
  m_aSort.SetSize(m_lstSelected.m_iCount);
  std::copy(m_lstSelected.m_pData, m_lstSelected.m_pData + m_lstSelected.m_iCount, m_aSort.m_pData);
  SortItems(pCompare, reinterpret_cast<DWORD_PTR>(this));
  m_aSort.SetSize(0);
  return 0;
}

BOOL CCTLISTVertex::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message == WM_NOTIFY) {
    NMHDR* pHeader = reinterpret_cast<NMHDR*>(lParam);
    switch (pHeader->code) {
      case LVN_ITEMCHANGED: *pResult = OnItemchanged(reinterpret_cast<NMLISTVIEW*>(lParam)); return TRUE;
      case LVN_COLUMNCLICK: *pResult = OnColumnclick(reinterpret_cast<NMLISTVIEW*>(lParam)); return TRUE;
      case LVN_GETDISPINFOA: *pResult = OnGetdispinfo(reinterpret_cast<NMLVDISPINFOA*>(lParam)); return TRUE;
      case NM_RCLICK: *pResult = OnRclick(pHeader); return TRUE;
      // The rows need no word of their own when they all go: a selection
      // of a million vertices is emptied at once.
      case LVN_DELETEALLITEMS: *pResult = TRUE; return TRUE;
      case NM_CLICK: *pResult = OnItemclick(pHeader); return TRUE;
      case HDN_BEGINTRACKA: *pResult = OnBegintrack(pHeader); return TRUE;
      case LVN_ENDLABELEDITA: *pResult = OnEndlabeledit(reinterpret_cast<NMLVDISPINFOA*>(lParam)); return TRUE;
      default: break;
    }
  }
  return CListCtrl::OnChildNotify(message, wParam, lParam, pResult);
}

BOOL CCTLISTVertex::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (lParam == 0 && LOWORD(wParam) == IDM_SELLOCKALL) {
    OnSelLockAll();
    return TRUE;
  }
  if (lParam == 0 && LOWORD(wParam) == IDM_SELUNLOCKALL) {
    OnSelUnLockAll();
    return TRUE;
  }
  return CListCtrl::OnCommand(wParam, lParam);
}

// --- CDGVertexList -----------------------------------------------------------------

CDGVertexList::CDGVertexList() : CDGPaneChild(IDD_DG_VERTEXLIST, 1), m_iCaptionHeight(0) {}

CDGVertexList::~CDGVertexList() {}

void CDGVertexList::DoDataExchange(CDataExchange* pDX) {
  CDGPaneChild::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_ST_CAPTION, m_stCaption);
  DDX_Control(pDX, IDC_LIST_VERTEX, m_List);
  DDX_Control(pDX, IDC_BT_ASSIGN, m_btAssign);
  DDX_Control(pDX, IDC_BT_SELCANCEL, m_btSelCancel);
  DDX_Control(pDX, IDC_BT_PICKUP, m_btPickUp);
  DDX_Control(pDX, IDC_ST_BUTTONSTRIP, m_stButtonStrip);
}

BOOL CDGVertexList::Create(CWnd* pParent) {
  AddRunState("CDGVertexList::Create");
  if (!CreateChild(pParent)) return 0;
  m_List.Init();
  CIntPoint caption;
  WndGetWindowSize(caption, m_stCaption.GetSafeHwnd());
  m_iCaptionHeight = caption.y;
  m_bIsCreate = 1;
  ResizeChildes();
  return 1;
}

void CDGVertexList::SetActiveDoc(CVeskDoc* pDoc) {
  AddRunState("CDGVertexList::SetActiveDoc");
  m_pDoc = pDoc;
  m_List.SetActiveDoc(pDoc);
  UpdateDocData(PANE_UPD_EDIT, nullptr);
}

int CDGVertexList::UpdateDocData(BYTE byKind, void* pSender) {
  AddRunState("CDGVertexList::UpdateDocData");
  m_List.UpdateDocData(pSender, byKind);
  return 1;
}

void CDGVertexList::ResizeChildes() {
  AddRunState("CDGVertexList::ResizeChildes");
  if (!m_bIsCreate) return;
  CIntPoint client, strip;
  WndGetClientSize(client, m_hWnd);
  WndGetWindowSize(strip, m_stButtonStrip.GetSafeHwnd());
  const int iStrip = strip.y;
  auto placeButton = [&](CButton& rButton, int iWhere) {
    CIntPoint size;
    WndGetWindowSize(size, rButton.GetSafeHwnd());
    const int x = iWhere < 0 ? 5 : iWhere > 0 ? client.x - size.x - 5 : (client.x - size.x) / 2;
    rButton.MoveWindow(x, client.y - iStrip + (iStrip - size.y) / 2, size.x, size.y);
  };
  placeButton(m_btAssign, -1);
  placeButton(m_btSelCancel, 1);
  placeButton(m_btPickUp, 0);
  m_stCaption.MoveWindow(0, 0, client.x, m_iCaptionHeight);
  m_List.MoveWindow(0, m_iCaptionHeight, client.x, client.y - iStrip - m_iCaptionHeight);
}

void CDGVertexList::OnSize(UINT nType, int cx, int cy) {
  CDGPaneChild::OnSize(nType, cx, cy);
  ResizeChildes();
}

BOOL CDGVertexList::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED) {
    switch (LOWORD(wParam)) {
      case IDC_BT_ASSIGN: OnBtAssign(); return TRUE;
      case IDC_BT_SELCANCEL: OnBtSelcancel(); return TRUE;
      case IDC_BT_PICKUP: OnBtPickUp(); return TRUE;
      default: break;
    }
  }
  return CDGPaneChild::OnCommand(wParam, lParam);
}
