/*
 * Routes messages for the embedded child dialogs: keys held back by FilterDialogKeys skip dialog
 * pre-translation and reach the focused control, and WM_CHANGERANGE goes to the virtual
 * OnChangeRange.
 */
#include "PaneDialog.h"

#include "FrameHelpers.h"
#include "ValueEdit.h"

CDGPaneChild::CDGPaneChild(UINT uTemplate, int bPassRightButtonUp)
    : CDialog(uTemplate), m_pDoc(nullptr), m_bIsCreate(0), m_uTemplate(uTemplate),
      m_bPassRightButtonUp(bPassRightButtonUp) {}

CDGPaneChild::~CDGPaneChild() {}

BOOL CDGPaneChild::CreateChild(CWnd* pParent) { return CDialog::Create(m_uTemplate, pParent); }

BOOL CDGPaneChild::PreTranslateMessage(MSG* pMsg) {
  if (!FilterDialogKeys(this, pMsg)) return 0;
  // Returning 0 lets the release be dispatched normally instead of being consumed by the dialog's
  // own pre-translation.
  if (m_bPassRightButtonUp && pMsg->message == WM_RBUTTONUP) return 0;
  return CDialog::PreTranslateMessage(pMsg);
}

LRESULT CDGPaneChild::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CHANGERANGE) return OnChangeRange(wParam, lParam);
  return CDialog::WindowProc(message, wParam, lParam);
}
