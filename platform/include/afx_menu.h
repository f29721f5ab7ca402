// MFC's menu object over the layer's HMENU.
#pragma once

#include "afx_cwnd.h"
#include "windlg.h"

// Holds one menu handle and forwards menu operations to the Win32 functions of the same name. The
// create and load members pass their new handle to Attach, after which the other members act on
// m_hMenu. Submenus come back through FromHandle as pointers that the caller does not delete.
class VESK_PLATFORM_API CMenu : public CObject {
  DECLARE_DYNAMIC(CMenu)
 public:
  CMenu() = default;
  // Destroys an attached menu.
  ~CMenu() override;
  CMenu(const CMenu&) = delete;
  CMenu& operator=(const CMenu&) = delete;

  BOOL CreateMenu() { return Attach(::CreateMenu()); }
  BOOL CreatePopupMenu() { return Attach(::CreatePopupMenu()); }
  // A menu resource of the calling module.
  BOOL LoadMenu(UINT id) { return Attach(::LoadMenuA(VeskCurrentModule(), MAKEINTRESOURCE(id))); }
  BOOL LoadMenu(LPCSTR name) { return Attach(::LoadMenuA(VeskCurrentModule(), name)); }
  BOOL DestroyMenu();
  BOOL Attach(HMENU menu);
  HMENU Detach();
  // The permanent object of a handle, else a temporary one that lives until
  // the handle is destroyed.
  static CMenu* FromHandle(HMENU menu);
  HMENU GetSafeHmenu() const { return m_hMenu; }
  operator HMENU() const { return m_hMenu; }

  // With MF_POPUP in flags, id carries the popup's handle. Destroying this menu then destroys the
  // popup too, so a wrapper that owns the popup should Detach it.
  BOOL AppendMenu(UINT flags, UINT_PTR id = 0, LPCSTR text = NULL) { return ::AppendMenuA(m_hMenu, flags, id, text); }
  BOOL InsertMenu(UINT position, UINT flags, UINT_PTR id = 0, LPCSTR text = NULL) {
    return ::InsertMenuA(m_hMenu, position, flags, id, text);
  }
  BOOL ModifyMenu(UINT position, UINT flags, UINT_PTR id = 0, LPCSTR text = NULL) {
    return ::ModifyMenuA(m_hMenu, position, flags, id, text);
  }
  BOOL DeleteMenu(UINT position, UINT flags) { return ::DeleteMenu(m_hMenu, position, flags); }
  // Unlike DeleteMenu, this leaves the item's popup menu alive for reuse.
  BOOL RemoveMenu(UINT position, UINT flags) { return ::RemoveMenu(m_hMenu, position, flags); }
  // The Win32 call returns -1 on failure, which the cast turns into 0xFFFFFFFF, so test for it
  // before using the count as a loop limit.
  UINT GetMenuItemCount() const { return (UINT)::GetMenuItemCount(m_hMenu); }
  UINT GetMenuItemID(int position) const { return ::GetMenuItemID(m_hMenu, position); }
  CMenu* GetSubMenu(int position) const { return FromHandle(::GetSubMenu(m_hMenu, position)); }
  UINT GetMenuState(UINT id, UINT flags) const { return ::GetMenuState(m_hMenu, id, flags); }
  int GetMenuString(UINT id, LPSTR buffer, int size, UINT flags) const {
    return ::GetMenuStringA(m_hMenu, id, buffer, size, flags);
  }
  UINT CheckMenuItem(UINT id, UINT check) { return (UINT)::CheckMenuItem(m_hMenu, id, check); }
  UINT EnableMenuItem(UINT id, UINT enable) { return (UINT)::EnableMenuItem(m_hMenu, id, enable); }
  BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT rect = NULL) {
    return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, (owner ? owner->GetSafeHwnd() : NULL), rect);
  }

  HMENU m_hMenu = NULL;
};
