// The frame's trace entry points: the shell's (RunState.h), under the names
// the frame has always offered.
#include "MainFrame.h"

CMainFrame* gpMainFrame = nullptr;

void CMainFrame::AddRunState(LPCSTR name) { ::AddRunState(name); }

int CMainFrame::CheckError(int condition, LPCSTR mess1, LPCSTR mess2) { return ::CheckError(condition, mess1, mess2); }

int CMainFrame::CheckErrorParam(int condition, LPCSTR mess, int param1, int param2, int param3) {
  return ::CheckErrorParam(condition, mess, param1, param2, param3);
}

int CMainFrame::OutputRunState(LPCSTR reason) { return ::OutputRunState(reason); }
