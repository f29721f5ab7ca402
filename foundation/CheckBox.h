// Check boxes read and set exactly: only BST_CHECKED counts as checked, and
// nothing is sent when the box already shows the wanted state.
#pragma once

#include "afxcmn.h"

// 1 only when BM_GETCHECK answers BST_CHECKED (indeterminate is not checked).
BOOL IsButtonChecked(CWnd* pWnd);
// BM_SETCHECK(iState == 1) only when that differs from the current state.
void SetButtonCheck(CWnd* pWnd, int iState);

class CCTCheckBox : public CButton {
 public:
  CCTCheckBox() {}
  ~CCTCheckBox() override {}

  BOOL IsCheck() { return IsButtonChecked(this); }
  void SetCheck(int iState) { SetButtonCheck(this, iState); }
};
