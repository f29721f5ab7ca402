// The recent-file list: at most N paths, most recent first, kept in the
// profile and shown in place of the first recent-file menu item.
#include <algorithm>
#include <cstdio>

#include "afx_app.h"

CRecentFileList::CRecentFileList(UINT start, LPCSTR section, LPCSTR entryFormat, int size)
    : m_nStart(start), m_strSection(section), m_strEntryFormat(entryFormat), m_nSize(size) {}

void CRecentFileList::Add(LPCSTR path) {
  if (!path || !*path) return;
  auto same = [path](const std::string& name) { return AfxComparePath(name.c_str(), path); };
  m_names.erase(std::remove_if(m_names.begin(), m_names.end(), same), m_names.end());
  m_names.insert(m_names.begin(), path);
  if ((int)m_names.size() > m_nSize) m_names.resize(m_nSize);
}

void CRecentFileList::Remove(int index) {
  if (index >= 0 && index < GetCount()) m_names.erase(m_names.begin() + index);
}

void CRecentFileList::ReadList() {
  CWinApp* app = AfxGetApp();
  m_names.clear();
  if (!app) return;
  for (int i = 0; i < m_nSize; ++i) {
    char entry[64];
    std::snprintf(entry, sizeof(entry), m_strEntryFormat.c_str(), i + 1);
    std::string name = app->GetProfileString(m_strSection.c_str(), entry, "");
    if (!name.empty()) m_names.push_back(name);
  }
}

void CRecentFileList::WriteList() {
  CWinApp* app = AfxGetApp();
  if (!app) return;
  // The section is rewritten whole, so entries beyond the list do not linger.
  app->WriteProfileString(m_strSection.c_str(), NULL, NULL);
  for (int i = 0; i < GetCount(); ++i) {
    char entry[64];
    std::snprintf(entry, sizeof(entry), m_strEntryFormat.c_str(), i + 1);
    app->WriteProfileString(m_strSection.c_str(), entry, m_names[i].c_str());
  }
}

void CRecentFileList::UpdateMenu(CCmdUI* cmdUI) {
  if (m_names.empty()) {
    cmdUI->Enable(FALSE);
    return;
  }
  if (!cmdUI->m_hMenu) return;
  HMENU menu = cmdUI->m_hMenu;
  for (int i = 0; i < m_nSize; ++i) DeleteMenu(menu, cmdUI->m_nID + i, MF_BYCOMMAND);
  for (int i = 0; i < GetCount(); ++i) {
    char item[600];
    std::snprintf(item, sizeof(item), "&%d %s", i + 1, m_names[i].c_str());
    InsertMenuA(menu, cmdUI->m_nIndex++, MF_STRING | MF_BYPOSITION, m_nStart + i, item);
  }
  // The menu's walk goes on after the entries just put in.
  cmdUI->m_nIndex--;
  cmdUI->m_nIndexMax = GetMenuItemCount(menu);
  cmdUI->m_bEnableChanged = TRUE;
}
