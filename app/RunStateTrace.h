// The run-state trace: the names of the operations the program entered most
// recently, and the error and run-state reports written into the Log folder
// next to the program when a check fails.
#pragma once

#include "NamedMutex.h"
#include "QZList.h"
#include "windows.h"

struct DT_RUNSTATE {
  int RunCnt;
  char name[256];
};

class CRunStateTrace : public CObjectBase {
 public:
  // The longest history kept; the 301st entry recycles the oldest node.
  static constexpr int kMaxRunState = 300;

  CRunStateTrace();
  ~CRunStateTrace() override;

  void AddRunState(LPCSTR name);
  int CheckError(int condition, LPCSTR mess1, LPCSTR mess2);
  int CheckErrorParam(int condition, LPCSTR mess, int param1, int param2, int param3);
  int OutputRunState(LPCSTR reason);

  // Called while the run-state report is written: with an active document it
  // writes that document's dumps and answers 1, otherwise it answers 0. The frame sets it;
  // without it the report never names a document.
  typedef int (*PFN_DUMPACTIVEDOC)(void* param);
  void SetActiveDocDump(PFN_DUMPACTIVEDOC pfn, void* param) {
    m_pfnDumpActiveDoc = pfn;
    m_pDumpParam = param;
  }

  int GetCount();
  // The program folder + "/Log/" + file name.
  static void GetLogPath(char* out, int size, LPCSTR fileName);

 private:
  void ShowSystemError();

  CQZList<DT_RUNSTATE> m_LISTRunState;
  CNamedMutex* m_pMutexRunState;
  PFN_DUMPACTIVEDOC m_pfnDumpActiveDoc = nullptr;
  void* m_pDumpParam = nullptr;
};

// The trace the program's operations report to; the main frame installs its
// own while it exists, a test may install one without a frame. While none is
// installed (before the frame is made, after it is gone) tracing and checks
// do nothing and checks pass.
extern CRunStateTrace* gpRunStateTrace;
