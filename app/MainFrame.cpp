#include "MainFrame.h"

#include "VeskDoc.h"

int CMainFrame::UpdateDocDatasCallBack(void* data, BYTE kind, void* sender) {
  return gpMainFrame ? gpMainFrame->UpdateDocDatas(data, kind, sender) : 1;
}

int CMainFrame::UpdateDocDatas(void* data, BYTE kind, void* sender) {
  (void)kind;
  (void)sender;
  AddRunState("CMainFrame::UpdateDocDatas");
  // Documents in the background change too (an undo through their menu,
  // a load); the panes show one document and hear only of that one.
  if (data != m_pShownDoc) return 1;
  return 1;
}

void CMainFrame::UpdateActiveDoc(CVeskDoc* doc) {
  AddRunState("CMainFrame::UpdateActiveDoc");
  if (doc != nullptr && doc == m_pActiveDoc) return;
  m_pActiveDoc = doc;
  m_pShownDoc = doc;
}

void CMainFrame::DocumentDestroyed(CVeskDoc* doc) {
  AddRunState("CMainFrame::DocumentDestroyed");
  if (m_pActiveDoc == doc) m_pActiveDoc = nullptr;
  if (m_pShownDoc == doc) m_pShownDoc = nullptr;
  UpdateActiveDoc(nullptr);
}
