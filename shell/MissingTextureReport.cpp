/*
 * Open reports form a stack linked through m_pOuter with gpActive on top, so they must be
 * destroyed in the reverse order of their making.
 */
#include "MissingTextureReport.h"

#include <algorithm>

#include "afx_app.h"

namespace {
CMissingTextureReport* gpActive = nullptr;
}  // namespace

CMissingTextureReport::CMissingTextureReport() : m_pOuter(gpActive) { gpActive = this; }

CMissingTextureReport::~CMissingTextureReport() {
  // Add writes to gpActive, so it must already be the outer report here; otherwise the loop would
  // append to the list it is walking.
  gpActive = m_pOuter;
  if (m_pOuter != nullptr) {
    for (const std::string& name : m_names) Add(name.c_str());
    return;
  }
  Tell(m_names);
}

void CMissingTextureReport::Add(const char* name) {
  const std::string text(name != nullptr ? name : "");
  if (gpActive == nullptr) {
    Tell({text});
    return;
  }
  std::vector<std::string>& names = gpActive->m_names;
  if (std::find(names.begin(), names.end(), text) == names.end()) names.push_back(text);
}

void CMissingTextureReport::Tell(const std::vector<std::string>& names) {
  if (names.empty()) return;
  std::string text;
  for (const std::string& name : names) text += name + "\n";
  text += "テクスチャピクチャーが見つかりません";
  AfxMessageBox(text.c_str());
}
