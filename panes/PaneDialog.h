// The base of the child dialogs embedded in the command panels: bound to a
// document, Enter and Escape left to the focused control (so Enter commits a
// number and neither key closes the dialog), and the private message the
// value edits send when the user commits a value.
#pragma once

#include "afxcmn.h"

class CVeskDoc;

class CDGPaneChild : public CDialog {
 public:
  // bPassRightButtonUp: a right-button release is not pre-translated either.
  CDGPaneChild(UINT uTemplate, int bPassRightButtonUp);
  ~CDGPaneChild() override;

  // Created from the template as a child of the parent.
  BOOL CreateChild(CWnd* pParent);

  // WM_CHANGERANGE (2024) of a value edit: wParam is the number the edit
  // was given.
  virtual LRESULT OnChangeRange(WPARAM wParam, LPARAM lParam) {
    (void)wParam, (void)lParam;
    return 0;
  }

  BOOL PreTranslateMessage(MSG* pMsg) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // A child dialog has no OK or Cancel: Enter and Escape never end it.
  void OnOK() override {}
  void OnCancel() override {}

  CVeskDoc* m_pDoc;
  int m_bIsCreate;

 private:
  const UINT m_uTemplate;
  const int m_bPassRightButtonUp;
};
