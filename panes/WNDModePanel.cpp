#include "WNDModePanel.h"

#include "MainFrame.h"

CWNDModePanel::CWNDModePanel() : m_pDoc(nullptr), m_bIsCreate(0) {}

CWNDModePanel::~CWNDModePanel() {}

BOOL CWNDModePanel::Create(CWnd* pParent) {
  CMainFrame::AddRunState("CWNDModePanel::Create");
  CRect frame;
  pParent->GetWindowRect(&frame);
  const CRect rect(frame.left + 40, frame.top + 120, frame.left + 40 + 170, frame.top + 120 + 110);
  if (!CreateEx(WS_EX_TOOLWINDOW, nullptr, "モード", WS_POPUP | WS_CAPTION, rect, pParent, 0)) return FALSE;
  m_bIsCreate = 1;
  return TRUE;
}

int CWNDModePanel::SetActiveDoc(CVeskDoc* pDoc) {
  CMainFrame::AddRunState("CWNDModePanel::SetActiveDoc");
  m_pDoc = pDoc;
  return UpdateDocData(1, nullptr);
}

int CWNDModePanel::UpdateDocData(BYTE byKind, void* pSender) {
  (void)byKind;
  CMainFrame::AddRunState("CWNDModePanel::UpdateDocData");
  if (pSender == this || !m_bIsCreate || !::IsWindow(m_hWnd)) return 0;
  const BOOL visible = (GetStyle() & WS_VISIBLE) != 0;
  const BOOL wanted = m_pDoc != nullptr;
  if (visible == wanted) return 0;
  ShowWindow(wanted ? SW_SHOWNA : SW_HIDE);
  return 1;
}
