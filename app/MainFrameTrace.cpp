// The frame's trace entry points. Every traced operation reaches the trace
// through them, so one made while no frame exists (start-up, teardown, a test
// without a frame) does nothing instead of calling through a null pointer.
#include "MainFrame.h"

CMainFrame* gpMainFrame = nullptr;

void CMainFrame::AddRunState(LPCSTR name) {
  if (gpRunStateTrace) gpRunStateTrace->AddRunState(name);
}

int CMainFrame::CheckError(int condition, LPCSTR mess1, LPCSTR mess2) {
  return gpRunStateTrace ? gpRunStateTrace->CheckError(condition, mess1, mess2) : (condition == 1 ? 1 : 0);
}

int CMainFrame::CheckErrorParam(int condition, LPCSTR mess, int param1, int param2, int param3) {
  return gpRunStateTrace ? gpRunStateTrace->CheckErrorParam(condition, mess, param1, param2, param3)
                         : (condition == 1 ? 1 : 0);
}

int CMainFrame::OutputRunState(LPCSTR reason) {
  return gpRunStateTrace ? gpRunStateTrace->OutputRunState(reason) : 0;
}
