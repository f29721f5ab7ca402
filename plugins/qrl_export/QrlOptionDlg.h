// The options dialog the QRL export shows before it writes: one file for the
// whole character, or one per mesh.
#pragma once

#include "afx_dialog.h"
#include "afxwin.h"

class CQrlOptionDlg : public CDialog {
 public:
  // bPerMesh: the state the box starts with.
  CQrlOptionDlg(CWnd* pParent, int bPerMesh);

  BOOL OnInitDialog() override;
  void OnOK() override;
  void DoDataExchange(CDataExchange* pDX) override;

  // The box's state when the dialog ended with OK; the starting state
  // otherwise.
  int IsPerMesh() const { return m_bPerMesh; }

  CButton m_chkPerMesh;

 private:
  int m_bPerMesh;
};
