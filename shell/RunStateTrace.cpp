#include "RunStateTrace.h"

#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "ProgramFolder.h"
#include "RunState.h"
#include "StdFile.h"
#include "TextString.h"
#include "afx_app.h"
#include "crtio.h"
#include "vesk_folders.h"
#include "windlg.h"

CRunStateTrace* gpRunStateTrace = nullptr;

// Every traced operation reaches the trace through these, so one made while
// no trace is installed does nothing instead of calling through a null
// pointer.
void AddRunState(LPCSTR name) {
  if (gpRunStateTrace) gpRunStateTrace->AddRunState(name);
}

int CheckError(int condition, LPCSTR mess1, LPCSTR mess2) {
  return gpRunStateTrace ? gpRunStateTrace->CheckError(condition, mess1, mess2) : (condition == 1 ? 1 : 0);
}

int CheckErrorParam(int condition, LPCSTR mess, int param1, int param2, int param3) {
  return gpRunStateTrace ? gpRunStateTrace->CheckErrorParam(condition, mess, param1, param2, param3)
                         : (condition == 1 ? 1 : 0);
}

int OutputRunState(LPCSTR reason) { return gpRunStateTrace ? gpRunStateTrace->OutputRunState(reason) : 0; }

namespace {

const char kReportWindowClass[] = "VeskRunStateReport";

void WriteText(FILE* file, LPCSTR text) { std::fputs(text ? text : "", file); }

void WriteLine(FILE* file, LPCSTR tag, LPCSTR text) {
  WriteText(file, tag);
  WriteText(file, text);
  WriteText(file, "\n");
}

void WriteIntLine(FILE* file, LPCSTR tag, int value) {
  CTextString text;
  text.FormatInt(value, 10, TSFMT_NOPAD);
  WriteLine(file, tag, text.GetPtr());
}

// The hidden window that receives checks handed over by other threads.
LRESULT CALLBACK ReportWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == CRunStateTrace::kMsgReportPosted) {
    auto* trace = reinterpret_cast<CRunStateTrace*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (trace && trace == gpRunStateTrace) trace->ReportPostedCheck();
    return 0;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

HWND CreateReportWindow(CRunStateTrace* trace) {
  static bool registered = false;
  if (!registered) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = ReportWndProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = kReportWindowClass;
    registered = RegisterClassA(&wc) != 0;
  }
  HWND hwnd = CreateWindowExA(0, kReportWindowClass, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
  if (hwnd) SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(trace));
  return hwnd;
}

}  // namespace

// The whole history is allocated here: tracing never allocates.
CRunStateTrace::CRunStateTrace()
    : m_LISTRunState(new DT_RUNSTATE[kMaxRunState]),
      m_pMutexRunState(new CNamedMutex(FALSE, "CMainFrame", nullptr)),
      m_dwUiThread(GetCurrentThreadId()) {
  m_hReportWnd = CreateReportWindow(this);
}

// The trace is uninstalled first, so nothing reaches it while it goes; the
// report mutex goes last, after everything that could write a report.
CRunStateTrace::~CRunStateTrace() {
  if (gpRunStateTrace == this) gpRunStateTrace = nullptr;
  if (m_hReportWnd) {
    SetWindowLongPtrA(m_hReportWnd, GWLP_USERDATA, 0);
    DestroyWindow(m_hReportWnd);
  }
  delete m_pMutexRunState;
  m_pMutexRunState = nullptr;
}

bool CRunStateTrace::OnUiThread() const { return GetCurrentThreadId() == m_dwUiThread; }

void CRunStateTrace::CHistoryLock::lock() {
  while (m_bHeld.exchange(true, std::memory_order_acquire)) {
    while (m_bHeld.load(std::memory_order_relaxed)) std::this_thread::yield();
  }
}

void CRunStateTrace::AddRunState(LPCSTR name) {
  // Only the name's own bytes and its end are written; the report reads no
  // further than the end. memchr stops at the first NUL, so a short name is
  // never read past its end.
  constexpr size_t kLongest = sizeof(DT_RUNSTATE::name) - 1;
  const void* end = name ? std::memchr(name, '\0', kLongest) : nullptr;
  const size_t length = name ? (end ? static_cast<size_t>(static_cast<const char*>(end) - name) : kLongest) : 0;
  std::lock_guard<CHistoryLock> lock(m_HistoryLock);
  m_iNewest = m_iNewest + 1 < kMaxRunState ? m_iNewest + 1 : 0;
  DT_RUNSTATE& record = m_LISTRunState[m_iNewest];
  record.RunCnt = 1;
  std::memcpy(record.name, name ? name : "", length);
  record.name[length] = '\0';
  if (m_iCount < kMaxRunState) ++m_iCount;
}

int CRunStateTrace::GetCount() {
  std::lock_guard<CHistoryLock> lock(m_HistoryLock);
  return m_iCount;
}

void CRunStateTrace::GetLogPath(char* out, int size, LPCSTR fileName) {
  CTextString path;
  GetLogPath(path, fileName);
  std::snprintf(out, size, "%s", path.GetPtr());
}

// The Log folder next to the program, unless the program cannot write there
// (an installed program): the platform then names the user's own report
// folder.
void CRunStateTrace::GetLogPath(CTextString& out, LPCSTR fileName) {
  CTextString program;
  GetAppDir(program);
  char folder[4096];
  const DWORD length = VeskGetLogFolder(program.GetPtr(), folder, sizeof(folder));
  if (length > 0 && length < sizeof(folder)) {
    out = folder;
  } else {
    out = program;
    out.Append("/Log");
  }
  out.Append("/");
  out.Append(fileName);
}

void CRunStateTrace::ShowSystemError() {
  // A check failing inside the box's own message loop (a paint, a timer)
  // must not stack a second box on the first.
  if (m_iBoxDepth > 0) return;
  ++m_iBoxDepth;
  CTextString title("Vesk");
  if (LPCSTR appName = AfxGetAppName(); appName && *appName) title = appName;
  CWnd* owner = AfxGetMainWnd();
  MessageBoxA(owner ? owner->GetSafeHwnd() : nullptr, "システムエラー", title.GetPtr(), MB_OKCANCEL);
  --m_iBoxDepth;
}

void CRunStateTrace::WriteErrorFile(const PENDING_CHECK& check) {
  CTextString path;
  GetLogPath(path, "Error.txt");
  FILE* file = CrtFileOpen(path.GetPtr(), "wt");
  if (!file) return;
  if (check.withParams) {
    WriteLine(file, "MESS:", check.mess1.c_str());
    WriteIntLine(file, "PARAM1:", check.params[0]);
    WriteIntLine(file, "PARAM2:", check.params[1]);
    WriteIntLine(file, "PARAM3:", check.params[2]);
  } else {
    WriteLine(file, "MESS1:", check.mess1.c_str());
    WriteLine(file, "MESS2:", check.mess2.c_str());
  }
  std::fclose(file);
}

void CRunStateTrace::ReportCheck(const PENDING_CHECK& check) {
  ShowSystemError();
  WriteErrorFile(check);
  OutputRunState("Error");
}

// Only the user-interface thread may show a box; another thread's failed
// check waits there, and while one waits further ones are dropped, so a
// failure repeated on every frame of the player is reported once.
int CRunStateTrace::PostCheck(const PENDING_CHECK& check) {
  {
    std::lock_guard<std::mutex> lock(m_mutexPending);
    if (m_bPending) {
      ++m_iDroppedPosted;
      return 0;
    }
    m_bPending = true;
    m_Pending = check;
  }
  if (m_hReportWnd) PostMessageA(m_hReportWnd, kMsgReportPosted, 0, 0);
  return 0;
}

int CRunStateTrace::ReportPostedCheck() {
  PENDING_CHECK check;
  {
    std::lock_guard<std::mutex> lock(m_mutexPending);
    if (!m_bPending) return 0;
    check = m_Pending;
  }
  ReportCheck(check);
  std::lock_guard<std::mutex> lock(m_mutexPending);
  m_bPending = false;
  return 1;
}

int CRunStateTrace::CheckError(int condition, LPCSTR mess1, LPCSTR mess2) {
  if (condition == 1) return 1;
  PENDING_CHECK check;
  check.mess1 = mess1 ? mess1 : "";
  check.mess2 = mess2 ? mess2 : "";
  if (!OnUiThread()) return PostCheck(check);
  ReportCheck(check);
  return 0;
}

int CRunStateTrace::CheckErrorParam(int condition, LPCSTR mess, int param1, int param2, int param3) {
  if (condition == 1) return 1;
  PENDING_CHECK check;
  check.withParams = true;
  check.mess1 = mess ? mess : "";
  check.params[0] = param1;
  check.params[1] = param2;
  check.params[2] = param3;
  if (!OnUiThread()) return PostCheck(check);
  ReportCheck(check);
  return 0;
}

int CRunStateTrace::OutputRunState(LPCSTR reason) {
  // The named mutex is recursive within the process, so a check failing
  // while the document's dumps are written (same thread) does not block.
  m_pMutexRunState->Lock(INFINITE);
  CTextString path;
  GetLogPath(path, "RunState.txt");
  FILE* file = CrtFileOpen(path.GetPtr(), "wt");
  if (file) {
    // A copy taken under the history's lock, newest first: the player
    // thread may trace on while the file is written, and file writes never
    // hold up its lock.
    std::vector<DT_RUNSTATE> records;
    {
      std::lock_guard<CHistoryLock> lock(m_HistoryLock);
      records.reserve(static_cast<size_t>(m_iCount));
      for (int i = 0, slot = m_iNewest; i < m_iCount; ++i, slot = slot > 0 ? slot - 1 : kMaxRunState - 1) {
        records.push_back(m_LISTRunState[slot]);
      }
    }
    WriteLine(file, "STATE:", reason);
    for (const DT_RUNSTATE& record : records) {
      CTextString count;
      count.FormatInt(record.RunCnt, 10, TSFMT_NOPAD);
      std::fprintf(file, "RunCnt:%s %s\n", count.GetPtr(), record.name);
    }
  }
  // The document marker is the last text of the report, without a line end;
  // the document writes its own dumps into files of their own, which are
  // worth having even when this report could not be written.
  const bool documentDumped = m_pfnDumpActiveDoc && m_pfnDumpActiveDoc(m_pDumpParam);
  if (file && documentDumped) WriteText(file, "DOC:ACTIVE");
  m_pMutexRunState->Unlock();
  if (file) std::fclose(file);
  return 0;
}
