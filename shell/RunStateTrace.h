// The run-state trace: the names of the operations the program entered most
// recently, and the error and run-state reports written into the Log folder
// next to the program when a check fails.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "NamedMutex.h"
#include "TextString.h"
#include "windows.h"

struct DT_RUNSTATE {
  int RunCnt;
  char name[256];
};

class CRunStateTrace : public CObjectBase {
 public:
  // The longest history kept; the 301st entry overwrites the oldest.
  static constexpr int kMaxRunState = 300;
  // The private message that hands a check failed on another thread to the
  // user-interface thread.
  static constexpr UINT kMsgReportPosted = WM_APP + 0x3E1;

  // Made on the user-interface thread, which alone shows error boxes.
  CRunStateTrace();
  ~CRunStateTrace() override;

  CRunStateTrace(const CRunStateTrace&) = delete;
  CRunStateTrace& operator=(const CRunStateTrace&) = delete;

  // Drawing traces every queued primitive, hundreds of thousands a frame:
  // a record costs a copy of the name's own bytes under a short lock of the
  // trace's own, nothing else.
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
  static void GetLogPath(CTextString& out, LPCSTR fileName);

  // Reports a check that failed on another thread and was handed over; the
  // hidden report window calls it on the user-interface thread. 1 when one
  // was waiting.
  int ReportPostedCheck();
  // Failed checks of other threads dropped because one was already waiting.
  int GetDroppedPostedChecks() const { return m_iDroppedPosted.load(); }

 private:
  struct PENDING_CHECK {
    bool withParams = false;
    std::string mess1, mess2;
    int params[3] = {0, 0, 0};
  };

  bool OnUiThread() const;
  void ReportCheck(const PENDING_CHECK& check);
  void WriteErrorFile(const PENDING_CHECK& check);
  int PostCheck(const PENDING_CHECK& check);
  void ShowSystemError();

  // The user-interface and the preview's player thread both trace; the
  // critical section is a few dozen bytes long, so waiting spins.
  class CHistoryLock {
   public:
    void lock();
    void unlock() { m_bHeld.store(false, std::memory_order_release); }

   private:
    std::atomic<bool> m_bHeld{false};
  };

  // The history, newest first: a ring of kMaxRunState records allocated with
  // the trace rather than a pooled list, so tracing allocates nothing;
  // m_iNewest is the slot of the newest one, m_iCount how many are filled.
  std::unique_ptr<DT_RUNSTATE[]> m_LISTRunState;
  int m_iNewest = -1;
  int m_iCount = 0;
  CHistoryLock m_HistoryLock;
  CNamedMutex* m_pMutexRunState;
  PFN_DUMPACTIVEDOC m_pfnDumpActiveDoc = nullptr;
  void* m_pDumpParam = nullptr;

  DWORD m_dwUiThread;
  HWND m_hReportWnd = nullptr;
  // Set while the error box of a check is open: a check made inside the
  // box's own message loop writes its reports without a second box.
  int m_iBoxDepth = 0;
  std::mutex m_mutexPending;
  bool m_bPending = false;
  PENDING_CHECK m_Pending;
  std::atomic<int> m_iDroppedPosted{0};
};

// The trace the program's operations report to; the main frame installs its
// own while it exists, a test may install one without a frame. While none is
// installed (before the frame is made, after it is gone) tracing and checks
// do nothing and checks pass.
extern CRunStateTrace* gpRunStateTrace;
