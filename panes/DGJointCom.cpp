/*
 * Shows the selected joint in a dialog and writes a changed name, user id or type straight back
 * into it. Values reach the controls through UpdateDocData, which goes by the joint id selected in
 * the document, and return through OnChangeRange for the two edits or OnSelchange for the combo
 * boxes. Either way an undo snapshot is taken, the joint is changed, and PaneNotify is called with
 * the changed control as sender. Create must run first, since it fills the combo boxes and sets
 * the flag that EnableControles tests.
 */
#include "DGJointCom.h"

#include <string>

#include "PaneDoc.h"
#include "WndHelpers.h"
#include "panes_ids.h"

// --- joint field combo boxes -------------------------------------------------

CCTJointFieldCmb::CCTJointFieldCmb(const char* pszClass, std::initializer_list<const char*> items,
                                   BYTE CMEJoint::*pField)
    : m_pDoc(nullptr), m_bIsInit(0), m_pszClass(pszClass), m_pszItems{}, m_iItemCount(0), m_pField(pField) {
  // The array holds four entries and the rotation combo uses them all, so a longer list needs a
  // larger array. Only the pointers are kept, so the strings must outlive the combo, as literals
  // do.
  for (const char* pszItem : items) m_pszItems[m_iItemCount++] = pszItem;
}

CCTJointFieldCmb::~CCTJointFieldCmb() {}

void CCTJointFieldCmb::Trace(const char* pszMethod) const {
  AddRunState((std::string(m_pszClass) + "::" + pszMethod).c_str());
}

void CCTJointFieldCmb::Init() {
  Trace("Init");
  for (int i = 0; i < m_iItemCount; ++i) {
    const int iIndex = AddString(m_pszItems[i]);
    SetItemData(iIndex, static_cast<DWORD_PTR>(i));
  }
  m_bIsInit = 1;
}

void CCTJointFieldCmb::SetActiveDoc(CVeskDoc* pDoc) {
  Trace("SetActiveDoc");
  m_pDoc = pDoc;
  UpdateDocData(PANE_UPD_SELECT, nullptr);
}

int CCTJointFieldCmb::UpdateDocData(BYTE, void* pSender) {
  Trace("UpdateDocData");
  if (pSender == this) return 0;
  // Before Init a document alone enables the box. Afterwards a joint must be selected too, so id
  // -1 disables it and id 0 does not.
  const int bEnable = m_pDoc != nullptr && (!m_bIsInit || m_pDoc->m_iSelJointId >= 0);
  if (bEnable) UpdateDocDataSub();
  WndSetEnable(m_hWnd, bEnable);
  return 1;
}

void CCTJointFieldCmb::UpdateDocDataSub() {
  Trace("UpdateDocDataSub");
  CMEJoint* pJoint = PaneSelectedJoint(m_pDoc);
  if (!pJoint) return;
  for (int i = 0; i < GetCount(); ++i) {
    // A stored value that matches no item leaves the current choice as it was. SetCurSel sends no
    // CBN_SELCHANGE, so a refresh does not come back as an edit.
    if (static_cast<int>(GetItemData(i)) != pJoint->*m_pField) continue;
    if (GetCurSel() != i) SetCurSel(i);
    return;
  }
}

void CCTJointFieldCmb::OnSelchange() {
  Trace("OnSelchange");
  if (!m_pDoc) return;
  CMEJoint* pJoint = PaneSelectedJoint(m_pDoc);
  const int iSel = GetCurSel();
  if (!pJoint || iSel < 0) return;
  // The snapshot has to precede the write, or undo would hold the new value.
  m_pDoc->StockJointData(m_pDoc->m_iSelJointId);
  pJoint->*m_pField = static_cast<BYTE>(GetItemData(iSel));
  m_pDoc->DoUpdateJoint(pJoint->ID);
  // With this box as sender, its own UpdateDocData returns at once if the notice comes back here.
  PaneNotify(m_pDoc, this, PANE_UPD_EDIT);
}

// Takes the selection change that MFC reflects to the control, so the dialog needs no handler for
// it.
BOOL CCTJointFieldCmb::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message == WM_COMMAND && HIWORD(wParam) == CBN_SELCHANGE) {
    OnSelchange();
    *pResult = 0;
    return TRUE;
  }
  return CComboBox::OnChildNotify(message, wParam, lParam, pResult);
}

CCTJoint_TypeCmb::CCTJoint_TypeCmb() : CCTJointFieldCmb("CCTJoint_TypeCmb", {"ボーン", "スキン"}, &CMEJoint::JTP) {}

CCTJointRotCmb::CCTJointRotCmb()
    : CCTJointFieldCmb("CCTJointRotCmb", {"ボール", "赤軸に沿って回転", "緑軸に沿って回転", "青軸に沿って回転"},
                       &CMEJoint::RTP) {}

// --- CDGJointCom -------------------------------------------------------------------

CDGJointCom::CDGJointCom() : CDGPaneChild(IDD_DG_JOINTCOM, 1) {}

CDGJointCom::~CDGJointCom() {}

void CDGJointCom::DoDataExchange(CDataExchange* pDX) {
  CDGPaneChild::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_ST_TITLE, m_stTitle);
  DDX_Control(pDX, IDC_ED_JOINTNAME, m_edName);
  DDX_Control(pDX, IDC_ST_ID, m_stId);
  DDX_Control(pDX, IDC_CB_ROTTYPE, m_cbRotType);
  DDX_Control(pDX, IDC_CB_JOINTTYPE, m_cbJointType);
  DDX_Control(pDX, IDC_ED_USERID, m_edUserId);
}

BOOL CDGJointCom::OnInitDialog() {
  CDGPaneChild::OnInitDialog();
  return 1;
}

BOOL CDGJointCom::Create(CWnd* pParent) {
  AddRunState("CDGJointCom::Create");
  if (!CreateChild(pParent)) return 0;
  m_edName.SetMaxLength(kPaneNameMax);
  m_edName.SetNotify(this, WM_CHANGERANGE, IDC_ED_JOINTNAME);
  m_edName.ShowWindow(SW_SHOW);
  m_edUserId.SetRange(0, 65535);
  m_edUserId.SetNotify(this, WM_CHANGERANGE, IDC_ED_USERID);
  m_edUserId.SetValue(0, 1);  // shows a number from the start, a zero included
  m_edUserId.ShowWindow(SW_SHOW);
  m_cbRotType.Init();
  m_cbRotType.ShowWindow(SW_SHOW);
  m_cbJointType.Init();
  m_cbJointType.ShowWindow(SW_SHOW);
  m_bIsCreate = 1;
  return 1;
}

void CDGJointCom::SetActiveDoc(CVeskDoc* pDoc) {
  AddRunState("CDGJointCom::SetActiveDoc");
  m_cbRotType.SetActiveDoc(pDoc);
  m_cbJointType.SetActiveDoc(pDoc);
  m_pDoc = pDoc;
  UpdateDocData(PANE_UPD_EDIT, nullptr);
}

int CDGJointCom::UpdateDocData(BYTE byKind, void* pSender) {
  AddRunState("CDGJointCom::UpdateDocData");
  // The combo boxes go first: they enable themselves for joint ids from 0 up, and EnableControles
  // then turns them off for the root, id 0. In the other order the root could be retyped.
  m_cbRotType.UpdateDocData(byKind, pSender);
  m_cbJointType.UpdateDocData(byKind, pSender);
  if (pSender == this) return 0;
  // With -1 the name is emptied and the dialog disabled; with 0 the texts are filled in but the
  // four controls are off; with 5 everything is on.
  const int iJointId = (m_bIsCreate && m_pDoc) ? m_pDoc->m_iSelJointId : -1;
  EnableControles(iJointId);
  const int bEnable = m_pDoc != nullptr && iJointId >= 0;
  if (bEnable) UpdateDocDataSub(byKind, pSender);
  WndSetEnable(m_hWnd, bEnable);
  return 1;
}

void CDGJointCom::EnableControles(int iJointId) {
  AddRunState("CDGJointCom::EnableControles");
  if (!m_bIsCreate) return;
  if (iJointId == -1) {
    m_edName.SetText("");
    m_stId.SetTextIfChanged("-1");
  }
  // The root joint keeps its texts but is never renamed or retyped.
  const int bEnable = iJointId > 0;
  for (CWnd* pWnd : {static_cast<CWnd*>(&m_edName), static_cast<CWnd*>(&m_cbRotType),
                     static_cast<CWnd*>(&m_cbJointType), static_cast<CWnd*>(&m_edUserId)})
    WndSetEnable(pWnd->GetSafeHwnd(), bEnable);
}

void CDGJointCom::UpdateDocDataSub(BYTE, void*) {
  AddRunState("CDGJointCom::UpdateDocDataSub");
  CMEJoint* pJoint = PaneSelectedJoint(m_pDoc);
  // Reached when an id is selected but no joint is found for it. For id -1 this method is not
  // called.
  if (!pJoint) {
    m_edName.SetText("---");
    m_stId.SetTextIfChanged("-1");
    m_edUserId.SetValue(-1, 0);
    return;
  }
  CTextString name;
  pJoint->GetName(name);
  m_edName.SetText(name.GetPtr());
  m_edUserId.SetValue(pJoint->UID, 0);
  m_stId.SetValue(pJoint->ID);
}

LRESULT CDGJointCom::OnChangeRange(WPARAM wParam, LPARAM) {
  AddRunState("CDGJointCom::OnChangeRange");
  if (!m_pDoc) return 1;
  CMEJoint* pJoint = PaneSelectedJoint(m_pDoc);
  if (!pJoint) return 0;
  CTextString name;
  if (wParam == IDC_ED_JOINTNAME) {
    m_edName.GetText(name);
    // A refused name is replaced by the joint's own before any snapshot is taken, so it leaves no
    // undo step.
    if (!PaneAcceptsName(name.GetPtr())) {
      m_edName.SetText(pJoint->JNM.GetPtr());
      return 0;
    }
  }
  m_pDoc->StockJointData(m_pDoc->m_iSelJointId);
  void* pSender = nullptr;
  if (wParam == IDC_ED_JOINTNAME) {
    pJoint->SetName(name.GetPtr());
    pSender = &m_edName;
  } else if (wParam == IDC_ED_USERID) {
    pJoint->UID = m_edUserId.GetValue();
    pSender = &m_edUserId;
  } else {
    return 0;
  }
  PaneNotify(m_pDoc, pSender, PANE_UPD_EDIT);
  return 0;
}
