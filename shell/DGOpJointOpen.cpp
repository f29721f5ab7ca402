/*
 * Asks one yes-or-no question and keeps the answer in a static, so the caller can read it through
 * IsAddJoint once the dialog is gone. A cancel leaves the answer of the previous OK standing.
 */
#include "DGOpJointOpen.h"

#include "FileIds.h"
#include "RunState.h"

int CDGOpJointOpen::s_bAddJoint = 0;

CDGOpJointOpen::CDGOpJointOpen(CWnd* parent) : CDialog(IDD_OPJOINTOPEN, parent) {}

// The box starts cleared every time: adding joints is the exception.
BOOL CDGOpJointOpen::OnInitDialog() {
  AddRunState("CDGOpJointOpen::OnInitDialog");
  CDialog::OnInitDialog();
  ::SendMessageA(::GetDlgItem(m_hWnd, IDC_JOINTOPEN_CHECK_ADD), BM_SETCHECK, BST_UNCHECKED, 0);
  return TRUE;
}

void CDGOpJointOpen::OnOK() {
  AddRunState("CDGOpJointOpen::OnOK");
  s_bAddJoint = ::SendMessageA(::GetDlgItem(m_hWnd, IDC_JOINTOPEN_CHECK_ADD), BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
  CDialog::OnOK();
}
