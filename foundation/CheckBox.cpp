#include "CheckBox.h"

BOOL IsButtonChecked(CWnd* pWnd) { return pWnd->SendMessage(BM_GETCHECK) == BST_CHECKED ? 1 : 0; }

// Compared with the raw state, so an indeterminate box is cleared too.
void SetButtonCheck(CWnd* pWnd, int iState) {
  const LRESULT wanted = iState == 1 ? BST_CHECKED : BST_UNCHECKED;
  if (pWnd->SendMessage(BM_GETCHECK) == wanted) return;
  pWnd->SendMessage(BM_SETCHECK, static_cast<WPARAM>(wanted));
}
