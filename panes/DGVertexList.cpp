#include "DGVertexList.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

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

// Vertices bound anew are weighed this many at a time: their places wait in
// a small block, whatever the number assigned.
constexpr int kWeighRun = 65536;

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

CCTLISTVertex::CCTLISTVertex() : m_pDoc(nullptr), m_bIsUpdateFinish(1), m_bIsInit(0), m_iHighlighted(0) {}

CCTLISTVertex::~CCTLISTVertex() {}

void CCTLISTVertex::Init() {
  AddRunState("CCTLISTVertex::Init");
  InsertColumn(COL_LOCK, "ロック", LVCFMT_LEFT, 30);
  InsertColumn(COL_ID, "ID", LVCFMT_LEFT, 30);
  InsertColumn(COL_JOINTID, "ジョイントID", LVCFMT_LEFT, 30);
  InsertColumn(COL_JOINTNAME, "ジョイント名", LVCFMT_LEFT, 70);
  InsertColumn(COL_MESHNAME, "メッシュ名", LVCFMT_LEFT, 70);
  SetExtendedStyle(GetExtendedStyle() | LVS_EX_GRIDLINES | LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
  // The check boxes are the vertices' locks, asked when drawn or read.
  SetCallbackMask(LVIS_STATEIMAGEMASK);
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
    m_aRowPair.SetSize(0);
    m_aPairHighlight.SetSize(0);
    m_iHighlighted = 0;
    return;
  }
  m_bIsUpdateFinish = 0;
  SendMessage(WM_SETREDRAW, FALSE);
  std::unique_ptr<CDGWorkProgress> pProgress;
  // Emptying a long list is as long a refill as filling it.
  const int iRowsBefore = GetItemCount();
  if (iRowsBefore >= kRowsWithProgress) pProgress = ShowRefillProgress();
  GetSelectedPairs(PaneMeshes(m_pDoc)->GetMeshList(), m_lstSelected);
  const int iCount = m_lstSelected.m_iCount;
  if (!pProgress && iCount >= kRowsWithProgress) pProgress = ShowRefillProgress();
  if (pProgress) pProgress->SetRate(50);
  // Rows of the same count stay in their (possibly sorted) order; another
  // count makes them again in pair order, none highlighted. The list keeps
  // no row of its own: its texts and check boxes are the pane's answers
  // when it draws them (OnGetdispinfo), so the refill writes nothing a row.
  if (iCount != iRowsBefore || iCount != m_aRowPair.m_iCount) {
    DeleteAllItems();
    m_aRowPair.SetSize(0);
    m_aRowPair.SetSize(iCount);
    for (int i = 0; i < iCount; ++i) m_aRowPair.m_pData[i] = i;
    m_aPairHighlight.SetSize(0);
    m_aPairHighlight.SetSize(iCount);
    m_iHighlighted = 0;
    SetItemCountEx(iCount, 0);
  }
  if (pProgress) pProgress->SetRate(100);
  SendMessage(WM_SETREDRAW, TRUE);
  Invalidate();
  m_bIsUpdateFinish = 1;
}

std::unique_ptr<CDGWorkProgress> CCTLISTVertex::ShowRefillProgress() {
  auto pProgress = std::make_unique<CDGWorkProgress>();
  pProgress->Create(AfxGetMainWnd());
  pProgress->SetWindowText("選択中の頂点");
  pProgress->ShowWindow(SW_SHOW);
  return pProgress;
}

int CCTLISTVertex::GetRowPair(int iItem) const {
  if (iItem < 0 || iItem >= m_aRowPair.m_iCount) return -1;
  const int iPair = m_aRowPair.m_pData[iItem];
  return iPair >= 0 && iPair < m_lstSelected.m_iCount ? iPair : -1;
}

ME_VERTEX* CCTLISTVertex::GetPairVertex(LPARAM lPair, CMEMesh** ppMesh) const {
  if (lPair < 0 || lPair >= m_lstSelected.m_iCount || !m_pDoc) return nullptr;
  const ME_VERTEXID& rPair = m_lstSelected.m_pData[lPair];
  CMEMesh* pMesh = PaneMeshes(m_pDoc)->GetMeshList().GetMesh(rPair.MID);
  if (ppMesh) *ppMesh = pMesh;
  return pMesh ? pMesh->m_aVertices.FindVertex(rPair.VID) : nullptr;
}

LRESULT CCTLISTVertex::OnGetdispinfo(NMLVDISPINFOA* pInfo) {
  LVITEMA& rItem = pInfo->item;
  CMEMesh* pMesh = nullptr;
  const ME_VERTEX* pVertex = GetPairVertex(GetRowPair(rItem.iItem), &pMesh);
  if ((rItem.mask & LVIF_STATE) && (rItem.stateMask & LVIS_STATEIMAGEMASK)) {
    rItem.state = (rItem.state & ~LVIS_STATEIMAGEMASK) | INDEXTOSTATEIMAGEMASK(pVertex && pVertex->Lock == 1 ? 2 : 1);
  }
  if (!(rItem.mask & LVIF_TEXT) || !rItem.pszText || rItem.cchTextMax <= 0) return 0;
  rItem.pszText[0] = '\0';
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
  const int iJointId = m_pDoc->m_iSelJointId;
  // The undo keeps the binding of each vertex the assignment changes, taken
  // before the change: a large character is never copied whole.
  CDTUndo* pUndo = m_pDoc->GetDTUndo();
  pUndo->StockMeshVertexFields(m_pDoc);
  CMEJointArray joints(FALSE);
  PaneJoints(m_pDoc)->GetJointView(joints);
  std::vector<int> weigh;
  weigh.reserve(kWeighRun);
  // A locked vertex keeps its joint.
  auto changes = [](const ME_VERTEX* pVertex) { return pVertex && pVertex->Lock != 1; };
  // The rows are the selected pairs in some order: the pairs are walked in
  // their own (mesh) order, a mesh at a time.
  ForEachMeshRun(0, m_lstSelected.m_iCount, [&](CMEMesh& rMesh, int iBegin, int iEnd) {
    int iChanged = 0;
    for (int i = iBegin; i < iEnd; ++i) iChanged += changes(rMesh.m_aVertices.FindVertex(m_lstSelected.m_pData[i].VID));
    if (iChanged == 0) return;
    pUndo->StockVertexFieldsOfMesh(rMesh, 0, iChanged);
    const ME_VERTEX* pFirst = rMesh.m_aVertices.GetData();
    // The new first joints choose their second joints and blends as the
    // weighing of every other skeleton change does, so what is shown, saved
    // and exported agrees; only the vertices bound anew are weighed.
    auto weighNow = [&] {
      joints.AutoBindVertices(rMesh, weigh.data(), static_cast<int>(weigh.size()));
      weigh.clear();
    };
    for (int i = iBegin; i < iEnd; ++i) {
      ME_VERTEX* pVertex = rMesh.m_aVertices.FindVertex(m_lstSelected.m_pData[i].VID);
      if (!changes(pVertex)) continue;
      const int iIndex = static_cast<int>(pVertex - pFirst);
      pUndo->StockVertexBinding(iIndex, *pVertex);
      pVertex->JIT[0] = iJointId;
      weigh.push_back(iIndex);
      if (static_cast<int>(weigh.size()) == kWeighRun) weighNow();
    }
    weighNow();
  });
  PaneNotify(m_pDoc, this, PANE_UPD_EDIT);
  UpdateDocData(nullptr, PANE_UPD_EDIT);
}

template <class Visit>
void CCTLISTVertex::ForEachMeshRun(int iFrom, int iTo, Visit visit) {
  CMEMeshList& meshes = PaneMeshes(m_pDoc)->GetMeshList();
  for (int iBegin = iFrom; iBegin < iTo;) {
    const int iMesh = m_lstSelected.m_pData[iBegin].MID;
    int iEnd = iBegin + 1;
    while (iEnd < iTo && m_lstSelected.m_pData[iEnd].MID == iMesh) ++iEnd;
    if (CMEMesh* pMesh = meshes.GetMesh(iMesh)) visit(*pMesh, iBegin, iEnd);
    iBegin = iEnd;
  }
}

void CCTLISTVertex::NoteHighlight(int iFrom, int iTo, bool bHighlighted) {
  const unsigned char byMark = bHighlighted ? 1 : 0;
  if (iFrom == -1) {
    if (m_aPairHighlight.m_iCount > 0)
      std::memset(m_aPairHighlight.m_pData, byMark, static_cast<size_t>(m_aPairHighlight.m_iCount));
    m_iHighlighted = bHighlighted ? m_aPairHighlight.m_iCount : 0;
    return;
  }
  iFrom = std::max(iFrom, 0);
  iTo = std::min(iTo, m_aRowPair.m_iCount - 1);
  for (int iItem = iFrom; iItem <= iTo; ++iItem) {
    const int iPair = GetRowPair(iItem);
    if (iPair < 0 || iPair >= m_aPairHighlight.m_iCount || m_aPairHighlight.m_pData[iPair] == byMark) continue;
    m_aPairHighlight.m_pData[iPair] = byMark;
    m_iHighlighted += bHighlighted ? 1 : -1;
  }
}

void CCTLISTVertex::ReadHighlight() {
  AddRunState("CCTLISTVertex::ReadHighlight");
  m_aPairHighlight.SetSize(0);
  m_aPairHighlight.SetSize(m_lstSelected.m_iCount);
  m_iHighlighted = 0;
  for (int iItem = GetNextItem(-1, LVNI_SELECTED); iItem >= 0; iItem = GetNextItem(iItem, LVNI_SELECTED))
    NoteHighlight(iItem, iItem, true);
}

const unsigned char* CCTLISTVertex::GetHighlightedPairs() {
  const int iRows = GetItemCount();
  if (static_cast<int>(GetSelectedCount()) != m_iHighlighted || m_aPairHighlight.m_iCount != m_lstSelected.m_iCount)
    ReadHighlight();
  return iRows > 0 && m_iHighlighted == iRows ? nullptr : m_aPairHighlight.m_pData;
}

void CCTLISTVertex::SetLockOfPairs(int bLock, const unsigned char* pMarks, int iOnly, bool bStock) {
  CDTUndo* pUndo = bStock ? m_pDoc->GetDTUndo() : nullptr;
  auto changes = [&](int iPair, const ME_VERTEX* pVertex) {
    return pVertex && pVertex->Lock != bLock && (iOnly >= 0 || !pMarks || pMarks[iPair]);
  };
  const int iFrom = iOnly >= 0 ? iOnly : 0, iTo = iOnly >= 0 ? iOnly + 1 : m_lstSelected.m_iCount;
  ForEachMeshRun(iFrom, iTo, [&](CMEMesh& rMesh, int iBegin, int iEnd) {
    int iChanged = 0;
    for (int i = iBegin; i < iEnd; ++i) iChanged += changes(i, rMesh.m_aVertices.FindVertex(m_lstSelected.m_pData[i].VID));
    if (iChanged == 0) return;
    if (pUndo) pUndo->StockVertexFieldsOfMesh(rMesh, iChanged, 0);
    const ME_VERTEX* pFirst = rMesh.m_aVertices.GetData();
    for (int i = iBegin; i < iEnd; ++i) {
      ME_VERTEX* pVertex = rMesh.m_aVertices.FindVertex(m_lstSelected.m_pData[i].VID);
      if (!changes(i, pVertex)) continue;
      if (pUndo) pUndo->StockVertexLock(static_cast<int>(pVertex - pFirst), *pVertex);
      pVertex->Lock = bLock;
    }
  });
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
  if ((pNotify->uChanged & LVIF_STATE) && ((pNotify->uNewState ^ pNotify->uOldState) & LVIS_SELECTED))
    NoteHighlight(pNotify->iItem, pNotify->iItem, (pNotify->uNewState & LVIS_SELECTED) != 0);
  if (!m_pDoc || pNotify->iItem < 0 || !(pNotify->uChanged & LVIF_STATE) ||
      !((pNotify->uNewState ^ pNotify->uOldState) & LVIS_STATEIMAGEMASK) || m_bIsUpdateFinish != 1)
    return 0;
  // The box is the vertex's lock, which the pane keeps: the new state is
  // the notice's, the list asked would still tell the old one.
  const int bLock = ((pNotify->uNewState & LVIS_STATEIMAGEMASK) >> 12) == 2 ? 1 : 0;
  // The snapshot keeps the lock of each vertex the tick changes, as
  // 割り当て's keeps their bindings.
  m_pDoc->GetDTUndo()->StockMeshVertexFields(m_pDoc);
  if (GetItemState(pNotify->iItem, LVIS_SELECTED) & LVIS_SELECTED) {
    SetLockOfPairs(bLock, GetHighlightedPairs(), -1, true);
  } else if (const int iPair = GetRowPair(pNotify->iItem); iPair >= 0) {
    SetLockOfPairs(bLock, nullptr, iPair, true);
  }
  PaneNotify(m_pDoc, this, PANE_UPD_EDIT);
  UpdateDocData(nullptr, PANE_UPD_EDIT);
  return 0;
}

LRESULT CCTLISTVertex::OnOdstatechanged(NMLVODSTATECHANGE* pNotify) {
  if ((pNotify->uNewState ^ pNotify->uOldState) & LVIS_SELECTED)
    NoteHighlight(pNotify->iFrom, pNotify->iTo, (pNotify->uNewState & LVIS_SELECTED) != 0);
  return 0;
}

void CCTLISTVertex::SetLockHighlighted(int bLock) {
  AddRunState(bLock ? "CCTLISTVertex::OnSelLockAll" : "CCTLISTVertex::OnSelUnLockAll");
  if (!m_pDoc) return;
  SetLockOfPairs(bLock, GetHighlightedPairs(), -1, false);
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
  // The highlight belongs to row places, which are about to show other
  // vertices: it goes, so a tick never locks vertices the user did not
  // highlight.
  SetItemState(-1, 0, LVIS_SELECTED);
  m_aSort.SetSize(0);
  m_aSort.SetSize(m_lstSelected.m_iCount);
  std::copy(m_lstSelected.m_pData, m_lstSelected.m_pData + m_lstSelected.m_iCount, m_aSort.m_pData);
  // The pane orders its rows itself (the list keeps none), each comparison
  // taking the two rows' pairs as a kept row's item data would be taken.
  const LPARAM lSort = reinterpret_cast<LPARAM>(this);
  std::stable_sort(m_aRowPair.m_pData, m_aRowPair.m_pData + m_aRowPair.m_iCount,
                   [&](int a, int b) { return pCompare(a, b, lSort) < 0; });
  m_aSort.SetSize(0);
  Invalidate();
  return 0;
}

BOOL CCTLISTVertex::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message == WM_NOTIFY) {
    NMHDR* pHeader = reinterpret_cast<NMHDR*>(lParam);
    switch (pHeader->code) {
      case LVN_ITEMCHANGED: *pResult = OnItemchanged(reinterpret_cast<NMLISTVIEW*>(lParam)); return TRUE;
      case LVN_ODSTATECHANGED: *pResult = OnOdstatechanged(reinterpret_cast<NMLVODSTATECHANGE*>(lParam)); return TRUE;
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
