// The program's one main window.
#pragma once

#include "afx_doc.h"
#include "afxwin.h"
#include "RunStateTrace.h"

class CVeskDoc;

class CMainFrame : public CMDIFrameWnd {
 public:
  // Run-state trace and checks (see RunStateTrace.h). Static so that they
  // stay callable, and harmless, while no frame exists.
  static void AddRunState(LPCSTR name);
  static int CheckError(int condition, LPCSTR mess1, LPCSTR mess2);
  static int CheckErrorParam(int condition, LPCSTR mess, int param1, int param2, int param3);
  static int OutputRunState(LPCSTR reason);

  // The change callback every document registers with its hub (data: the
  // document); it reaches the frame while one exists.
  static int UpdateDocDatasCallBack(void* data, BYTE kind, void* sender);
  int UpdateDocDatas(void* data, BYTE kind, void* sender);
  // Tells the panes which document to show (none: the active child frame's).
  void UpdateActiveDoc(CVeskDoc* doc);
  // A document's destructor: it may be the one the panes show.
  void DocumentDestroyed(CVeskDoc* doc);

  CVeskDoc* m_pActiveDoc = nullptr;
  // The document the panes were last handed; only its changes reach them.
  CVeskDoc* m_pShownDoc = nullptr;
};

extern CMainFrame* gpMainFrame;
