/*
 * Carries the per-mesh choice into the check box and, on OK only, back out.
 */
#include "QrlOptionDlg.h"

#include "QrlResource.h"

CQrlOptionDlg::CQrlOptionDlg(CWnd* pParent, int bPerMesh) : CDialog(IDD_QRL_OPTION, pParent), m_bPerMesh(bPerMesh) {}

void CQrlOptionDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_CHECK_PERMESH, m_chkPerMesh);
}

BOOL CQrlOptionDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // The base call has bound m_chkPerMesh through DoDataExchange, so it must come first.
  m_chkPerMesh.SetCheck(m_bPerMesh == 1 ? BST_CHECKED : BST_UNCHECKED);
  return TRUE;
}

void CQrlOptionDlg::OnOK() {
  m_bPerMesh = m_chkPerMesh.GetCheck() == BST_CHECKED ? 1 : 0;
  CDialog::OnOK();
}
