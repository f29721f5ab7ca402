/*
 * Shows a percentage and a task name in a modeless dialog: Create makes the window, the base
 * OnInitDialog runs DoDataExchange to attach both controls, and before that the setters do nothing
 * and GetRate returns 0.
 */
#include "DGWorkProgress.h"

#include "FileIds.h"
#include "RunState.h"

CDGWorkProgress::CDGWorkProgress() : CDialog(IDD, nullptr) {}

CDGWorkProgress::~CDGWorkProgress() {
  // The window goes while the control members attached to it still exist.
  if (::IsWindow(m_hWnd)) DestroyWindow();
}

BOOL CDGWorkProgress::Create(CWnd* parent) {
  AddRunState("CDGWorkProgress::Create");
  if (!CDialog::Create(IDD, parent)) return FALSE;
  CenterWindow(parent);
  return TRUE;
}

BOOL CDGWorkProgress::OnInitDialog() {
  AddRunState("CDGWorkProgress::OnInitDialog");
  CDialog::OnInitDialog();
  // Needs the bar attached by the base call above; SetRate(50) then fills half of it.
  m_ctrlProgress.SetRange(0, 100);
  return TRUE;
}

void CDGWorkProgress::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_PROGRESS_WORK, m_ctrlProgress);
  DDX_Control(dx, IDC_STATIC_WORKNAME, m_ctrlWorkName);
}

void CDGWorkProgress::SetRate(int rate) {
  AddRunState("CDGWorkProgress::SetRate");
  if (::IsWindow(m_ctrlProgress.m_hWnd)) m_ctrlProgress.SetPos(rate);
}

int CDGWorkProgress::GetRate() const {
  return ::IsWindow(m_ctrlProgress.m_hWnd) ? m_ctrlProgress.GetPos() : 0;
}

void CDGWorkProgress::SetWorkName(LPCSTR name) {
  AddRunState("CDGWorkProgress::SetWorkName");
  if (::IsWindow(m_ctrlWorkName.m_hWnd)) m_ctrlWorkName.SetWindowText(name);
}
