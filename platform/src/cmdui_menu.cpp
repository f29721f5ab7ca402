// CCmdUI: the state of a menu item (m_hMenu/m_nIndex) or of a child control
// (m_pOther) as the update handlers set it.
#include "afx_frame.h"

#define BM_SETCHECK_ 0x00F1

void CCmdUI::Enable(BOOL on) {
  if (m_hMenu) {
    if (!m_hSubMenu) EnableMenuItem(m_hMenu, m_nIndex, MF_BYPOSITION | (on ? MF_ENABLED : MF_GRAYED));
  } else if (m_pOther && ::IsWindow(m_pOther->m_hWnd)) {
    // A control losing the focus as it is disabled hands it to its parent.
    if (!on && ::GetFocus() == m_pOther->m_hWnd) ::SetFocus(::GetParent(m_pOther->m_hWnd));
    m_pOther->EnableWindow(on);
  }
  m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int check) {
  if (m_hMenu) {
    if (!m_hSubMenu) CheckMenuItem(m_hMenu, m_nIndex, MF_BYPOSITION | (check ? MF_CHECKED : MF_UNCHECKED));
  } else if (m_pOther && ::IsWindow(m_pOther->m_hWnd)) {
    m_pOther->SendMessage(BM_SETCHECK_, check);
  }
}

void CCmdUI::SetRadio(BOOL on) { SetCheck(on ? 1 : 0); }

void CCmdUI::SetText(LPCSTR text) {
  if (m_hMenu) {
    if (m_hSubMenu) return;
    UINT state = GetMenuState(m_hMenu, m_nIndex, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
    ModifyMenuA(m_hMenu, m_nIndex, MF_BYPOSITION | MF_STRING | state, m_nID, text);
  } else if (m_pOther && ::IsWindow(m_pOther->m_hWnd)) {
    m_pOther->SetWindowText(text);
  }
}

BOOL CCmdUI::DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler) {
  if (m_nID == 0 || !target) return TRUE;
  m_bEnableChanged = FALSE;
  BOOL handled = target->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, NULL);
  if (!handled && disableIfNoHandler && !m_bEnableChanged) {
    // No update handler: the item is enabled exactly when someone would run
    // the command.
    AFX_CMDHANDLERINFO info{NULL};
    Enable(target->OnCmdMsg(m_nID, CN_COMMAND, this, &info));
  }
  return handled;
}
