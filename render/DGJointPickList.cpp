/*
 * Shows candidate joints in a modal list and closes as soon as one is selected. The dialog copies
 * the joints, the list's Init stores each ID as item data, and the change notification reads that
 * ID back into m_iSelJointId before ending with IDOK.
 */
#include "DGJointPickList.h"

#include "RunState.h"
#include "ViewIds.h"

int CCTLISTJoint::s_iNameColumnWidth = 100;

CCTLISTJoint::CCTLISTJoint() { AddRunState("CCTLISTJoint::CCTLISTJoint"); }

CCTLISTJoint::~CCTLISTJoint() { AddRunState("CCTLISTJoint::~CCTLISTJoint"); }

void CCTLISTJoint::Init(const CMEJointArray& joints) {
  AddRunState("CCTLISTJoint::Init");
  m_aJoints.Copy(joints);
  DeleteAllItems();
  // The remaining columns move down after each deletion, so deleting column 0 until it fails
  // removes them all and Init can run again.
  while (DeleteColumn(0)) {
  }
  InsertColumn(0, "名前", LVCFMT_LEFT, s_iNameColumnWidth);
  InsertColumn(1, "回転タイプ", LVCFMT_LEFT, 80);
  for (int i = 0; i < m_aJoints.GetSize(); ++i) {
    const CMEJoint* pJoint = m_aJoints.GetAt(i);
    // Skipped nulls make item and array indexes differ: joint, null, joint gives items 0 and 1.
    // Selection therefore goes by item data.
    if (!pJoint) continue;
    const int item = InsertItem(GetItemCount(), pJoint->JNM.GetPtr());
    SetItemData(item, static_cast<DWORD_PTR>(pJoint->ID));
  }
}

void CCTLISTJoint::OnDestroy() {
  AddRunState("CCTLISTJoint::OnDestroy");
  const int width = GetColumnWidth(0);
  // A width of 0, from a failed read or a closed column, is not kept, as the next list would open
  // with its names hidden.
  if (width > 0) s_iNameColumnWidth = width;
  CListCtrl::OnDestroy();
}

// The id stays -1 when the dialog closes without a choice.
CDGJointList_T002::CDGJointList_T002(const CMEJointArray& joints, CWnd* pParent)
    : CDialog(IDD_JOINTLIST_T002, pParent), m_iSelJointId(-1), m_bIsInit(0) {
  AddRunState("CDGJointList_T002::CDGJointList_T002");
  m_aJoints.Copy(joints);
}

CDGJointList_T002::~CDGJointList_T002() { AddRunState("CDGJointList_T002::~CDGJointList_T002"); }

void CDGJointList_T002::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_LISTJOINT, m_lstJoint);
}

BOOL CDGJointList_T002::OnInitDialog() {
  AddRunState("CDGJointList_T002::OnInitDialog");
  CDialog::OnInitDialog();
  m_lstJoint.Init(m_aJoints);
  // Set only after the list is filled, so notifications sent during filling cannot end the dialog.
  m_bIsInit = 1;
  CRect client;
  GetClientRect(&client);
  m_lstJoint.MoveWindow(&client);
  return TRUE;
}

BOOL CDGJointList_T002::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  NMHDR* pHeader = reinterpret_cast<NMHDR*>(lParam);
  if (pHeader && pHeader->idFrom == IDC_LISTJOINT) {
    if (pHeader->code == LVN_ITEMCHANGED) {
      *pResult = OnItemchangedListjoint(reinterpret_cast<NMLISTVIEW*>(lParam));
      return TRUE;
    }
    if (pHeader->code == NM_CLICK) {
      *pResult = OnClickListjoint(pHeader);
      return TRUE;
    }
  }
  return CDialog::OnNotify(wParam, lParam, pResult);
}

LRESULT CDGJointList_T002::OnItemchangedListjoint(NMLISTVIEW* pNotify) {
  AddRunState("CDGJointList_T002::OnItemchangedListjoint");
  // Only the step from unselected to selected counts; focus changes and deselection are ignored.
  const BOOL bNowSelected = (pNotify->uNewState & LVIS_SELECTED) && !(pNotify->uOldState & LVIS_SELECTED);
  if (m_bIsInit && bNowSelected && pNotify->iItem >= 0) {
    m_iSelJointId = static_cast<int>(m_lstJoint.GetItemData(pNotify->iItem));
    EndDialog(IDOK);
  }
  return 0;
}

LRESULT CDGJointList_T002::OnClickListjoint(NMHDR* pNotify) {
  (void)pNotify;
  return 0;
}

void CDGJointList_T002::OnSize(UINT type, int cx, int cy) {
  CDialog::OnSize(type, cx, cy);
  // WM_SIZE can arrive before DDX_Control has attached the list, hence both tests.
  if (m_bIsInit && ::IsWindow(m_lstJoint.m_hWnd)) m_lstJoint.MoveWindow(0, 0, cx, cy);
}
