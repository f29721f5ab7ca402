// The program's one main window.
#pragma once

#include "afx_doc.h"
#include "afxwin.h"
#include "RunStateTrace.h"

class CMainFrame : public CMDIFrameWnd {
 public:
  // Run-state trace and checks (see RunStateTrace.h). Static so that they
  // stay callable, and harmless, while no frame exists.
  static void AddRunState(LPCSTR name);
  static int CheckError(int condition, LPCSTR mess1, LPCSTR mess2);
  static int CheckErrorParam(int condition, LPCSTR mess, int param1, int param2, int param3);
  static int OutputRunState(LPCSTR reason);
};

extern CMainFrame* gpMainFrame;
