/*
 * Fills two report lists from the active document, one with meshes and one with motions, and
 * carries the user's edits back to it. Document data comes in through UpdateDocData, which sets
 * m_bIsUpdating so that the notifications its own row changes cause are ignored. User actions come
 * back as reflected notifications and menu commands, whose handlers change the document and then
 * call PaneNotify. Both lists share one rename path: BeginLabelEdit opens an editor over the cell,
 * OnKillFocusEdit sends the text to the parent as an end-of-edit notification, and the answer of
 * the list's OnEndlabeledit decides whether the cell takes the text.
 */
#include "CTLISTPages.h"

#include <cstdio>
#include <string>

#include "DTUndo.h"
#include "ListWalk.h"
#include "PaneDoc.h"
#include "ValueStatic.h"
#include "WndHelpers.h"

namespace {

// LVS_EDITLABELS makes the control ask for a label edit, which is what starts a rename. With
// LVS_SINGLESEL, the first selected row found by GetNextItem is the whole selection.
// LVS_SHOWSELALWAYS keeps that row marked while the focus is in the rename editor. WS_VISIBLE is
// absent, so a new list stays hidden until it is shown.
constexpr DWORD kListStyle =
    WS_CHILD | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_EDITLABELS | LVS_ALIGNLEFT;
// List view extended styles are no part of the creation style; CreateList adds them once the
// window exists. LVS_EX_CHECKBOXES keeps the tick in the row's state image, which CheckBoxChanged
// looks at.
constexpr DWORD kListExStyle = LVS_EX_GRIDLINES | LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT;

constexpr UINT kKeyEnter = 13;
constexpr UINT kKeyEscape = 27;

// The row's check box shows the flag (only a real change is sent).
void SetCheckIfChanged(CListCtrl& rList, int iItem, int bFlag) {
  // Both sides are reduced to 0 or 1 first, so a flag of 2 matches a ticked row and sends nothing.
  if ((rList.GetCheck(iItem) ? 1 : 0) != (bFlag ? 1 : 0)) rList.SetCheck(iItem, bFlag ? TRUE : FALSE);
}

// The exclusive-or leaves the state bits that differ, and the mask keeps those of the state image:
// 1 is unticked, 2 is ticked. A tick goes from 0x1000 to 0x2000, which leaves 0x3000 and counts; a
// change of selection or focus alone leaves 0. A new row that gets its first image (0 to 0x1000)
// counts too, so handlers still compare the tick with the stored flag.
int CheckBoxChanged(const NMLISTVIEW* pNotify) {
  return (pNotify->uChanged & LVIF_STATE) && ((pNotify->uNewState ^ pNotify->uOldState) & LVIS_STATEIMAGEMASK);
}

// True for the step from unselected to selected. The row that loses the selection, and a selected
// row that merely gains the focus, give 0, so a move from one row to another is handled once.
int BecameSelected(const NMLISTVIEW* pNotify) {
  return (pNotify->uChanged & LVIF_STATE) && (pNotify->uNewState & LVIS_SELECTED) &&
         !(pNotify->uOldState & LVIS_SELECTED);
}

// Returns 0 when the window can't be made, and the lists then leave m_bIsCreate at 0. The
// rectangle is a mere starting size. The control ID is 0, and OnKillFocusEdit passes on whatever
// GetDlgCtrlID gives.
BOOL CreateList(CListCtrl& rList, CWnd* pParent) {
  if (!rList.Create(kListStyle, CRect(0, 0, 100, 100), pParent, 0)) return 0;
  rList.DeleteAllItems();
  rList.SetExtendedStyle(rList.GetExtendedStyle() | kListExStyle);
  rList.ModifyStyleEx(0, WS_EX_CLIENTEDGE);
  return 1;
}

// The control keeps the handle without owning the font, so the CMyFont has to live as long as the
// window uses it; both lists hold it as a member.
void SendFont(CWnd& rWnd, CMyFont& rFont) {
  rWnd.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(rFont.GetHandle()), 0);
}

// A one-entry-per-command popup at the click point, greyed where asked.
struct MENU_ENTRY {
  UINT uCommand;
  const char* pszText;
  int bEnable;
};

// The click point arrives in the list's client coordinates, but TrackPopupMenu wants screen
// coordinates. The chosen command is sent to rOwner as WM_COMMAND with lParam 0, which the lists'
// OnCommand tests for. The cast requires a notification that carries an NMITEMACTIVATE, as
// NM_RCLICK from a list view does.
void ShowPopupMenu(CWnd& rOwner, const NMHDR* pNotify, std::initializer_list<MENU_ENTRY> entries) {
  CPoint point = reinterpret_cast<const NMITEMACTIVATE*>(pNotify)->ptAction;
  rOwner.ClientToScreen(&point);
  CMenu menu;
  menu.CreatePopupMenu();
  for (const MENU_ENTRY& entry : entries)
    menu.AppendMenu(MF_STRING | (entry.bEnable ? MF_ENABLED : MF_GRAYED), entry.uCommand, entry.pszText);
  menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, &rOwner);
}

// The mesh and motion lists answer the same four list notifications, each
// with its own handlers; 0 when the notification is none of them.
template <class List>
BOOL RouteListNotify(List& rList, UINT message, LPARAM lParam, LRESULT* pResult) {
  if (message != WM_NOTIFY) return 0;
  NMHDR* pHeader = reinterpret_cast<NMHDR*>(lParam);
  // The code has to be known before lParam is cast further: the larger structures all begin with
  // NMHDR, but which one follows depends on the code. *pResult is left untouched in the default
  // case, where the caller passes the message to its base class.
  switch (pHeader->code) {
    case NM_RCLICK: *pResult = rList.OnRclick(pHeader); return TRUE;
    case LVN_ITEMCHANGED: *pResult = rList.OnItemchanged(reinterpret_cast<NMLISTVIEW*>(lParam)); return TRUE;
    case LVN_BEGINLABELEDITA: *pResult = rList.OnBeginlabeledit(reinterpret_cast<NMLVDISPINFOA*>(lParam)); return TRUE;
    case LVN_ENDLABELEDITA: *pResult = rList.OnEndlabeledit(reinterpret_cast<NMLVDISPINFOA*>(lParam)); return TRUE;
    default: return 0;
  }
}

}  // namespace

// --- CCTLISTNameEdit -----------------------------------------------------------

CCTLISTNameEdit::CCTLISTNameEdit(int iNameColumn, const char* pszClass)
    : m_iNameColumn(iNameColumn), m_pszClass(pszClass), m_IMP_iEditColumn(-1), m_IMP_dwSavedStyle(0), m_IMP_iItem(-1), m_IMP_iSubItem(-1) {}

CCTLISTNameEdit::~CCTLISTNameEdit() {}

void CCTLISTNameEdit::Trace(const char* pszMethod) const {
  AddRunState((std::string(m_pszClass) + "::" + pszMethod).c_str());
}

// The request names a row but no column, so the column is taken from the cursor's present
// position. With the cursor over another row, or over none, rAnswer stays as it was. On the right
// row an answer of 1 keeps the control from opening its own editor: outside the name column
// nothing else happens, inside it the in-place editor opens.
int CCTLISTNameEdit::PrepareLabelEdit(NMLVDISPINFOA* pNotify, LRESULT& rAnswer) {
  Trace("PrepareLabelEdit");
  LVHITTESTINFO hit{};
  GetCursorPos(&hit.pt);
  ScreenToClient(&hit.pt);
  SubItemHitTest(&hit);
  if (hit.iItem != pNotify->item.iItem) return 0;
  if (hit.iSubItem != m_iNameColumn) {
    rAnswer = 1;
    return 1;
  }
  pNotify->item.iSubItem = hit.iSubItem;
  BeginLabelEdit(pNotify->item.iItem, hit.iSubItem);
  rAnswer = 1;
  return 1;
}

LRESULT CCTLISTNameEdit::OnBeginlabeledit(NMLVDISPINFOA* pNotify) {
  Trace("OnBeginlabeledit");
  // This 0 is what the control gets when PrepareLabelEdit declines, as it then leaves the answer
  // alone; 0 lets the control's own edit go on.
  LRESULT answer = 0;
  PrepareLabelEdit(pNotify, answer);
  return answer;
}

// The editor is 4 pixels higher than the cell, 1 above and 3 below, which leaves room for its
// border: a cell from 20 to 37 gives an editor from 19 to 40.
void CCTLISTNameEdit::GetEditRect(int iItem, int iSubItem, CRect& rRect) {
  GetSubItemRect(iItem, iSubItem, LVIR_LABEL, rRect);
  rRect.top -= 1;
  rRect.bottom += 3;
}

void CCTLISTNameEdit::BeginLabelEdit(int iItem, int iSubItem) {
  Trace("BeginLabelEdit");
  CheckErrorParam(iSubItem == m_iNameColumn, "INDEX_:m_IMP_iSubItem", iSubItem, -1, -1);
  m_IMP_iItem = iItem;
  m_IMP_iSubItem = iSubItem;
  m_IMP_iEditColumn = m_iNameColumn;
  // Saved before the next line removes LVS_SINGLESEL, because CancelEdit reads this copy to decide
  // whether to put the style back.
  m_IMP_dwSavedStyle = GetStyle();
  ModifyStyle(LVS_SINGLESEL, 0);
  // The mask names the focus bit but the value leaves it out, so the row is selected and loses its
  // focus mark. OnKeyUp sets both bits again after Enter or Esc.
  SetItemState(iItem, LVIS_SELECTED, LVIS_SELECTED | LVIS_FOCUSED);
  CRect rect;
  GetEditRect(iItem, iSubItem, rect);
  // The list is the editor's parent, so the editor's EN_KILLFOCUS reaches OnCommand of this class.
  m_IMP_Edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, rect, this, IDC_INPLACE_EDIT);
  m_IMP_Edit.SendMessage(WM_SETFONT, SendMessage(WM_GETFONT), 0);
  char szText[512] = "";
  GetItemText(iItem, iSubItem, szText, sizeof szText);
  // Names end at 127 bytes: the motion record holds 128 with its NUL.
  m_IMP_Edit.SetMaxLength(kPaneNameMax);
  m_IMP_Edit.SetText(szText);
  // The whole name is selected, so the first character typed replaces it. The focus is set last,
  // when the editor is filled, since losing it from then on commits the text.
  m_IMP_Edit.SetSel(0, -1);
  m_IMP_Edit.SetFocus();
}

// Enter and Esc are consumed here and don't reach the list control's own handling; other keys do.
void CCTLISTNameEdit::OnKeyUp(UINT nChar, UINT nRepeat, UINT nFlags) {
  Trace("OnKeyUp");
  if (nChar != kKeyEnter && nChar != kKeyEscape) {
    CListCtrl::OnKeyUp(nChar, nRepeat, nFlags);
    return;
  }
  // Read before the commit or cancel, since both reset the edited column. Without it, Enter on an
  // idle list would reselect the row of an earlier rename. The range test below is needed because
  // a commit runs the document handlers, which may refresh the rows.
  const int bWasEditing = IsEditing();
  if (nChar == kKeyEnter) OnKillFocusEdit();
  if (nChar == kKeyEscape) CancelEdit();
  if (bWasEditing && m_IMP_iItem >= 0 && m_IMP_iItem < GetItemCount())
    SetItemState(m_IMP_iItem, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

// Commits the rename. The text is read first because CancelEdit destroys the editor. CancelEdit
// resets the edited column but keeps m_IMP_iItem and m_IMP_iSubItem, which the notification still
// needs.
void CCTLISTNameEdit::OnKillFocusEdit() {
  Trace("OnKillFocusEdit");
  if (!IsEditing()) return;
  CTextString text;
  m_IMP_Edit.GetText(text);
  CancelEdit();
  NMLVDISPINFOA info{};
  info.hdr.hwndFrom = m_hWnd;
  info.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
  info.hdr.code = LVN_ENDLABELEDITA;
  info.item.mask = LVIF_TEXT;
  info.item.iItem = m_IMP_iItem;
  info.item.iSubItem = m_IMP_iSubItem;
  // Points into the local text, so a receiver has to copy the name before it returns.
  info.item.pszText = text.GetPtr();
  info.item.cchTextMax = text.GetLength() + 64;
  CWnd* pParent = GetParent();
  if (!pParent) return;
  // SendMessage returns after the handlers have run, so the structure and the text on this stack
  // outlive their use. The control had no edit of its own and won't update the cell, so that is
  // done here, and just for a non-zero answer: a refused name leaves the old text standing.
  const LRESULT answer = pParent->SendMessage(WM_NOTIFY, info.hdr.idFrom, reinterpret_cast<LPARAM>(&info));
  if (answer != 0 && info.item.pszText != nullptr) SetItemText(m_IMP_iItem, m_IMP_iSubItem, info.item.pszText);
}

void CCTLISTNameEdit::CancelEdit() {
  Trace("CancelEdit");
  if (!IsEditing()) return;
  // Marked ended first: destroying the editor takes its focus, which must
  // not commit a second time.
  m_IMP_iEditColumn = -1;
  m_IMP_Edit.DestroyWindow();
  // Undoes the style change of BeginLabelEdit. Lists made with kListStyle have LVS_SINGLESEL and
  // take the first branch; a list without it gets its edited row selected again if the selection
  // was lost.
  if (m_IMP_dwSavedStyle & LVS_SINGLESEL)
    ModifyStyle(0, LVS_SINGLESEL);
  else if (m_IMP_iItem >= 0 && !(GetItemState(m_IMP_iItem, LVIS_SELECTED) & LVIS_SELECTED))
    SetItemState(m_IMP_iItem, LVIS_SELECTED, LVIS_SELECTED);
}

BOOL CCTLISTNameEdit::OnCommand(WPARAM wParam, LPARAM lParam) {
  // A click elsewhere therefore keeps the typed name; Esc is the way to drop it.
  if (LOWORD(wParam) == IDC_INPLACE_EDIT && HIWORD(wParam) == EN_KILLFOCUS) {
    OnKillFocusEdit();
    return TRUE;
  }
  return CListCtrl::OnCommand(wParam, lParam);
}

// --- CCTLISTMesh -------------------------------------------------------------------

CCTLISTMesh::CCTLISTMesh()
    : CCTLISTNameEdit(1, "CCTLISTMesh"), m_bIsUpdating(0), m_pDoc(nullptr), m_bIsCreate(0), m_iSelMeshId(-1) {}

CCTLISTMesh::~CCTLISTMesh() {}

BOOL CCTLISTMesh::Create(CWnd* pParent) {
  AddRunState("CCTLISTMesh::Create");
  if (!CreateList(*this, pParent)) return 0;
  // A font that can't be made is not fatal: the list goes on with its default one.
  if (m_Font.Create()) SendFont(*this, m_Font);
  InsertColumn(0, "表示", LVCFMT_LEFT, 80);
  InsertColumn(1, "名前", LVCFMT_LEFT, 80);
  // Set last, so that UpdateDocData adds no rows before the columns exist.
  m_bIsCreate = 1;
  return 1;
}

void CCTLISTMesh::SetActiveDoc(CVeskDoc* pDoc) {
  AddRunState("CCTLISTMesh::SetActiveDoc");
  // A rename belongs to the document it was begun in: never to the next one.
  if (pDoc != m_pDoc) CancelEdit();
  m_pDoc = pDoc;
  // The sender is null because UpdateDocData returns at once when the list itself is named as
  // sender. A null document empties the list.
  UpdateDocData(nullptr, PANE_UPD_EDIT);
}

// Rows carry the mesh ID as item data, so a mesh is found by its ID wherever its row stands.
// Returns -1 when no row has the ID, which makes UpdateDocData add one.
int CCTLISTMesh::GetMeshIndex(int iMeshId) {
  for (int i = 0; i < GetItemCount(); ++i) {
    if (static_cast<int>(GetItemData(i)) == iMeshId) return i;
  }
  return -1;
}

// Merges instead of rebuilding, so surviving rows keep their selection. Meshes without a row are
// appended, then rows without a mesh are removed: rows 1, 2, 3 against meshes 1, 3, 4 become 1, 2,
// 3, 4 and then 1, 3, 4. A new mesh thus goes to the end of the list, whatever its place in the
// document.
void CCTLISTMesh::UpdateDocData(void* pSender, BYTE) {
  AddRunState("CCTLISTMesh::UpdateDocData");
  if (pSender == this || !m_bIsCreate) return;
  if (!m_pDoc) {
    DeleteAllItems();
    return;
  }
  // Inserting and ticking rows sends item-changed notifications while the call runs. Without this
  // flag OnItemchanged would take them for user clicks and write them back to the document.
  m_bIsUpdating = 1;
  // Stops repainting row by row. It has to be paired with the TRUE below, or the list would stay
  // frozen, and Invalidate then paints the result once.
  SendMessage(WM_SETREDRAW, FALSE);
  CMEMeshList& meshes = PaneMeshes(m_pDoc)->GetMeshList();
  if (meshes.GetSize() == 0) {
    DeleteAllItems();
  } else {
    ForEachElement(meshes, [&](CMEMesh* pMesh) {
      int iItem = GetMeshIndex(pMesh->GetMeshId());
      if (iItem < 0) {
        // The last argument becomes the row's item data, the mesh ID that the lookups rely on. The
        // text is empty because column 0 shows the check box.
        iItem = InsertItem(LVIF_TEXT | LVIF_PARAM, GetItemCount(), "", 0, 0, 0, pMesh->GetMeshId());
      }
      SetListItemTextIfChanged(*this, iItem, 1, pMesh->m_txMeshName);
      SetCheckIfChanged(*this, iItem, pMesh->m_iVisible == 1);
    });
  }
  // Runs from the end because DeleteItem moves the later rows up by one; the indexes still to be
  // visited stay valid.
  for (int i = GetItemCount() - 1; i >= 0; --i) {
    if (meshes.GetMesh(static_cast<int>(GetItemData(i))) == nullptr) DeleteItem(i);
  }
  SendMessage(WM_SETREDRAW, TRUE);
  Invalidate();
  m_bIsUpdating = 0;
}

LRESULT CCTLISTMesh::OnItemchanged(NMLISTVIEW* pNotify) {
  AddRunState("CCTLISTMesh::OnItemchanged");
  if (m_bIsUpdating || !m_pDoc) return 0;
  if (CheckBoxChanged(pNotify)) {
    CMEMesh* pMesh = PaneMeshes(m_pDoc)->GetMeshList().GetMesh(static_cast<int>(GetItemData(pNotify->iItem)));
    // The control has already switched the tick when this arrives, so GetCheck gives the new
    // state. Comparing it with the mesh drops notifications that change nothing.
    const int bChecked = GetCheck(pNotify->iItem) ? 1 : 0;
    if (pMesh && (pMesh->m_iVisible == 1) != (bChecked == 1)) {
      pMesh->m_iVisible = bChecked;
      // The visible flag is saved with the document: a committed edit, like
      // the motion list's export check box.
      PaneNotify(m_pDoc, this, PANE_UPD_EDIT);
    }
  } else if (BecameSelected(pNotify)) {
    // The mesh ID is kept, not the row index, since indexes shift when rows are deleted.
    m_iSelMeshId = static_cast<int>(GetItemData(pNotify->iItem));
    PaneNotify(m_pDoc, this, PANE_UPD_SELECT);
  }
  return 0;
}

LRESULT CCTLISTMesh::OnRclick(NMHDR* pNotify) {
  AddRunState("CCTLISTMesh::OnRclick");
  if (m_bIsUpdating || !m_pDoc) return 0;
  ShowPopupMenu(*this, pNotify, {{IDM_DELMESH, "削除", GetSelectedCount() > 0}});
  return 0;
}

void CCTLISTMesh::OnDelMesh() {
  AddRunState("CCTLISTMesh::OnDelMesh");
  const int iItem = GetNextItem(-1, LVNI_SELECTED);
  if (iItem < 0) return;
  // The ID has to be read while the row still exists. DeleteMesh then works by ID alone, so it
  // doesn't matter that the row is already gone.
  const int iMeshId = static_cast<int>(GetItemData(iItem));
  DeleteItem(iItem);
  DeleteMesh(iMeshId);
}

// RemoveMesh takes the mesh out of the document and hands it back still usable, as
// StockMeshDeleteWork receives the same pointer. An unknown ID gives null and ends the call with
// no snapshot and no notice. The refresh names no sender, because the list skips the notice it
// sends itself.
void CCTLISTMesh::DeleteMesh(int iMeshId) {
  AddRunState("CCTLISTMesh::DeleteMesh");
  if (!m_pDoc) return;
  CMEMesh* pMesh = PaneMeshes(m_pDoc)->RemoveMesh(iMeshId);
  if (!pMesh) return;
  m_pDoc->StockMeshDeleteWork(pMesh);
  m_pDoc->DoDeleteMesh(iMeshId);
  UpdateDocData(nullptr, PANE_UPD_EDIT);
  PaneNotify(m_pDoc, this, PANE_UPD_EDIT);
}

// Returns 1 solely after the name has been stored in the mesh, and OnKillFocusEdit changes the
// cell on that answer, so cell and document stay the same.
LRESULT CCTLISTMesh::OnEndlabeledit(NMLVDISPINFOA* pNotify) {
  AddRunState("CCTLISTMesh::OnEndlabeledit");
  if (!(pNotify->item.mask & LVIF_TEXT) || !m_pDoc) return 0;
  CMEMesh* pMesh = PaneMeshes(m_pDoc)->GetMeshList().GetMesh(static_cast<int>(GetItemData(pNotify->item.iItem)));
  m_pDoc->StockMeshData(static_cast<int>(GetItemData(pNotify->item.iItem)));
  if (!CheckError(pMesh != nullptr, "CCTLISTMesh::OnEndlabeledit", "pMesh")) return 0;
  // The control's own label editor works on column 0, not on the name column, so its result is
  // refused here. A null text means that the edit was cancelled.
  if (pNotify->item.iSubItem != m_iNameColumn || pNotify->item.pszText == nullptr) return 0;
  if (!PaneAcceptsName(pNotify->item.pszText)) return 0;
  pMesh->m_txMeshName.Assign(pNotify->item.pszText, PaneNameLength(pNotify->item.pszText));
  PaneNotify(m_pDoc, this, PANE_UPD_EDIT);
  return 1;
}

BOOL CCTLISTMesh::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (RouteListNotify(*this, message, lParam, pResult)) return TRUE;
  return CCTLISTNameEdit::OnChildNotify(message, wParam, lParam, pResult);
}

BOOL CCTLISTMesh::OnCommand(WPARAM wParam, LPARAM lParam) {
  // A menu command has lParam 0, whereas a control's notification carries its window handle there;
  // the test keeps a control with the same ID from deleting a mesh.
  if (LOWORD(wParam) == IDM_DELMESH && lParam == 0) {
    OnDelMesh();
    return TRUE;
  }
  return CCTLISTNameEdit::OnCommand(wParam, lParam);
}

// --- CCTLISTMotion -----------------------------------------------------------------

CCTLISTMotion::CCTLISTMotion() : CCTLISTNameEdit(2, "CCTLISTMotion"), m_pDoc(nullptr), m_bIsCreate(0), m_bIsUpdating(0) {}

CCTLISTMotion::~CCTLISTMotion() {}

BOOL CCTLISTMotion::Create(CWnd* pParent) {
  AddRunState("CCTLISTMotion::Create");
  if (!CreateList(*this, pParent)) return 0;
  Init();
  m_bIsCreate = 1;
  return 1;
}

// To be run once per window, as a second run would insert the columns again. The name's column
// index, 2, has to match the one the constructor gives the base class.
void CCTLISTMotion::Init() {
  AddRunState("CCTLISTMotion::Init");
  if (m_Font.Create()) SendFont(*this, m_Font);
  InsertColumn(0, "出力", LVCFMT_LEFT, 30);
  InsertColumn(1, "ＩＤ", LVCFMT_LEFT, 30);
  InsertColumn(2, "モーション名", LVCFMT_LEFT, 150);
}

void CCTLISTMotion::SetActiveDoc(CVeskDoc* pDoc) {
  AddRunState("CCTLISTMotion::SetActiveDoc");
  // A rename belongs to the document it was begun in: never to the next one.
  if (pDoc != m_pDoc) CancelEdit();
  m_pDoc = pDoc;
  UpdateDocData(nullptr, PANE_UPD_EDIT);
}

// Refreshes whatever the sender: the list shows what its own edits did too.
void CCTLISTMotion::UpdateDocData(void*, BYTE) {
  AddRunState("CCTLISTMotion::UpdateDocData");
  if (!m_pDoc) {
    DeleteAllItems();
    return;
  }
  m_bIsUpdating = 1;
  CMEJointContainer* pJoints = PaneJoints(m_pDoc);
  if (!CheckError(pJoints != nullptr, "CCTLISTMotion::UpdateDocData", "pJointContainer")) {
    // Each early return has to clear the flag itself; left set, it would make OnItemchanged ignore
    // the user from then on.
    m_bIsUpdating = 0;
    return;
  }
  if (pJoints->GetMotionCount() == 0) {
    DeleteAllItems();
    m_bIsUpdating = 0;
    return;
  }
  SendMessage(WM_SETREDRAW, FALSE);
  // Rows are matched by position here, not by ID as in the mesh list: row n shows the n-th motion
  // and takes over its ID. If motion 7 goes from 5, 7, 9, row 1 is rewritten to 9 and row 2 is
  // left over for the loop below. The selection therefore stays with the row, not with the motion.
  int iRow = 0;
  ForEachElement(pJoints->GetMotionDataList(), [&](ME_MOTIONFRAMEDATA& rMotion) {
    if (GetItemCount() < iRow + 1) InsertItem(LVIF_TEXT | LVIF_PARAM, iRow, "", 0, 0, 0, rMotion.ID);
    SetItemData(iRow, static_cast<DWORD_PTR>(rMotion.ID));
    SetCheckIfChanged(*this, iRow, rMotion.EXPORT == 1);
    char szId[16];
    std::snprintf(szId, sizeof szId, "%d", rMotion.ID);
    SetListItemTextIfChanged(*this, iRow, 1, szId);
    SetListItemTextIfChanged(*this, iRow, 2, rMotion.NAME);
    ++iRow;
  });
  for (int i = GetItemCount() - 1; i >= iRow; --i) DeleteItem(i);
  SendMessage(WM_SETREDRAW, TRUE);
  Invalidate();
  m_bIsUpdating = 0;
}

LRESULT CCTLISTMotion::OnItemchanged(NMLISTVIEW* pNotify) {
  AddRunState("CCTLISTMotion::OnItemchanged");
  if (m_bIsUpdating || !m_pDoc) return 1;
  const int iMotionId = static_cast<int>(GetItemData(pNotify->iItem));
  if (CheckBoxChanged(pNotify)) {
    ME_MOTIONFRAMEDATA* pMotion = PaneJoints(m_pDoc)->GetMotionData(iMotionId);
    const BYTE byChecked = GetCheck(pNotify->iItem) ? 1 : 0;
    if (pMotion && pMotion->EXPORT != byChecked) {
      m_pDoc->DoUpdateMotion();
      pMotion->EXPORT = byChecked;
      PaneNotify(m_pDoc, this, PANE_UPD_EDIT);
      UpdateDocData(nullptr, PANE_UPD_EDIT);
    }
  } else if (BecameSelected(pNotify) && iMotionId != m_pDoc->m_iSelMotionFrame) {
    // Reached when the row's motion differs from the document's current one, so selecting the
    // current motion's row again, as BeginLabelEdit may do, notifies nobody.
    m_pDoc->SetSelMotionId(iMotionId);
    PaneNotify(m_pDoc, this, PANE_UPD_SELECT);
    UpdateDocData(nullptr, PANE_UPD_SELECT);
  }
  return 1;
}

LRESULT CCTLISTMotion::OnRclick(NMHDR* pNotify) {
  AddRunState("CCTLISTMotion::OnRclick");
  if (!m_bIsCreate) return 1;
  const int bEnable = GetSelectedCount() > 0 && m_pDoc != nullptr;
  // Without a document or a selection the menu still opens, with both entries greyed. IDM_DEL has
  // the same value as the mesh list's IDM_DELMESH; they don't clash, as each menu sends its
  // command to its own list.
  ShowPopupMenu(*this, pNotify, {{IDM_REPRODUCT, "複製を作成", bEnable}, {IDM_DEL, "削除", bEnable}});
  return 1;
}

void CCTLISTMotion::OnDel() {
  AddRunState("CCTLISTMotion::OnDel");
  if (!m_pDoc) return;
  // The snapshot has to come before DeleteMotion, while the record is still there to be kept.
  m_pDoc->StockDeleteWork();
  CMEJointContainer* pJoints = PaneJoints(m_pDoc);
  if (!CheckError(pJoints != nullptr, "CCTLISTMotion::OnDel", "pJointContainer")) return;
  const int iItem = GetNextItem(-1, LVNI_SELECTED);
  if (iItem < 0) {
    // Nothing changed and nothing is counted: the snapshot keeps no vertex.
    m_pDoc->GetDTUndo()->KeepChangedVertices(m_pDoc);
    return;
  }
  // The container removes the record and every joint's frame of it at once,
  // so each joint keeps one frame per motion record.
  pJoints->DeleteMotion(static_cast<int>(GetItemData(iItem)));
  m_pDoc->DoUpdateMotion();
  PaneNotify(m_pDoc, this, PANE_UPD_EDIT);
  UpdateDocData(nullptr, PANE_UPD_EDIT);
}

void CCTLISTMotion::OnReProduct() {
  AddRunState("CCTLISTMotion::OnReProduct");
  if (!m_pDoc) return;
  CMEJointContainer* pJoints = PaneJoints(m_pDoc);
  if (!CheckError(pJoints != nullptr, "CCTLISTMotion::OnReProduct", "pJointContainer")) return;
  const int iItem = GetNextItem(-1, LVNI_SELECTED);
  if (iItem < 0) return;
  const int iNewId = pJoints->DuplicateMotion(static_cast<int>(GetItemData(iItem)));
  // Unlike in OnDel, the undo step comes after the change: it needs the new motion's ID, which
  // exists once DuplicateMotion has returned.
  m_pDoc->StockMotionFrameAdd(iNewId);
  m_pDoc->DoUpdateMotion();
  PaneNotify(m_pDoc, this, PANE_UPD_EDIT);
  UpdateDocData(nullptr, PANE_UPD_EDIT);
}

LRESULT CCTLISTMotion::OnEndlabeledit(NMLVDISPINFOA* pNotify) {
  AddRunState("CCTLISTMotion::OnEndlabeledit");
  if (!(pNotify->item.mask & LVIF_TEXT) || !m_pDoc) return 0;
  const int iMotionId = static_cast<int>(GetItemData(pNotify->item.iItem));
  ME_MOTIONFRAMEDATA* pMotion = PaneJoints(m_pDoc)->GetMotionData(iMotionId);
  if (!CheckError(pMotion != nullptr, "CCTLISTMotion::OnEndlabeledit", "pdtMotion")) return 0;
  if (pNotify->item.iSubItem != m_iNameColumn || pNotify->item.pszText == nullptr) return 0;
  if (!PaneAcceptsName(pNotify->item.pszText)) return 0;
  // Taken only for a name that is written: a cancelled or refused edit must
  // not replace the snapshot of the last real edit.
  m_pDoc->StockMotionFrameData(iMotionId);
  PaneCopyName(pMotion->NAME, sizeof pMotion->NAME, pNotify->item.pszText);
  PaneNotify(m_pDoc, this, PANE_UPD_EDIT);
  return 1;
}

BOOL CCTLISTMotion::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (RouteListNotify(*this, message, lParam, pResult)) return TRUE;
  return CCTLISTNameEdit::OnChildNotify(message, wParam, lParam, pResult);
}

BOOL CCTLISTMotion::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (lParam == 0 && LOWORD(wParam) == IDM_DEL) {
    OnDel();
    return TRUE;
  }
  if (lParam == 0 && LOWORD(wParam) == IDM_REPRODUCT) {
    OnReProduct();
    return TRUE;
  }
  return CCTLISTNameEdit::OnCommand(wParam, lParam);
}
