#include "RunStateTrace.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "StdFile.h"
#include "TextString.h"
#include "VeskApp.h"
#include "afx_app.h"
#include "crtio.h"
#include "windlg.h"

CRunStateTrace* gpRunStateTrace = nullptr;

namespace {

// Passing this many records through a short-lived list, while the trace's
// own list is alive, leaves the nodes free in the pool: tracing then never
// allocates.
constexpr int kWarmRecords = 320;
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

CRunStateTrace::CRunStateTrace()
    : m_pMutexRunState(new CNamedMutex(FALSE, "CMainFrame", nullptr)), m_dwUiThread(GetCurrentThreadId()) {
  CQZList<DT_RUNSTATE> warm;
  warm.SetSize(kWarmRecords);
  warm.RemoveAll();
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
  {
    CQZPoolLock lock;
    m_LISTRunState.RemoveAll();
  }
  delete m_pMutexRunState;
  m_pMutexRunState = nullptr;
}

bool CRunStateTrace::OnUiThread() const { return GetCurrentThreadId() == m_dwUiThread; }

void CRunStateTrace::AddRunState(LPCSTR name) {
  DT_RUNSTATE record;
  std::memset(&record, 0, sizeof(record));
  record.RunCnt = 1;
  if (name) std::strncpy(record.name, name, sizeof(record.name) - 1);

  // The preview's player thread traces too; the list and its pool move
  // under the one lock that serialises every node pool.
  CQZPoolLock lock;
  m_LISTRunState.AddHead(record);
  if (m_LISTRunState.GetSize() > kMaxRunState) {
    auto oldest = m_LISTRunState.GetTailPosition();
    m_LISTRunState.RemoveNodes(oldest, 1);
  }
}

int CRunStateTrace::GetCount() {
  CQZPoolLock lock;
  return m_LISTRunState.GetSize();
}

void CRunStateTrace::GetLogPath(char* out, int size, LPCSTR fileName) {
  CTextString path;
  GetLogPath(path, fileName);
  std::snprintf(out, size, "%s", path.GetPtr());
}

void CRunStateTrace::GetLogPath(CTextString& out, LPCSTR fileName) {
  CVeskApp::GetAppDir(out);
  out.Append("/Log/");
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
  char path[MAX_PATH + 32];
  GetLogPath(path, sizeof(path), "Error.txt");
  FILE* file = CrtFileOpen(path, "wt");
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
  char path[MAX_PATH + 32];
  GetLogPath(path, sizeof(path), "RunState.txt");
  FILE* file = CrtFileOpen(path, "wt");
  if (file) {
    // A copy taken under the pool lock: the player thread may trace on
    // while the file is written, and file writes never hold up its lock.
    std::vector<DT_RUNSTATE> records;
    {
      CQZPoolLock lock;
      records.reserve(static_cast<size_t>(m_LISTRunState.GetSize()));
      for (auto pos = m_LISTRunState.GetHeadPosition(); pos;) {
        records.push_back(m_LISTRunState.GetAt(pos));
        if (!m_LISTRunState.GetNext(pos, pos)) break;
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
  // the document writes its own dumps into files of their own.
  if (file && m_pfnDumpActiveDoc && m_pfnDumpActiveDoc(m_pDumpParam)) WriteText(file, "DOC:ACTIVE");
  m_pMutexRunState->Unlock();
  if (file) std::fclose(file);
  return 0;
}
