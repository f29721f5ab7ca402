#include "RunStateTrace.h"

#include <cstdio>
#include <cstring>

#include "StdFile.h"
#include "crtio.h"
#include "windlg.h"
#include "TextString.h"

CRunStateTrace* gpRunStateTrace = nullptr;

namespace {

// Passing this many records through a short-lived list, while the trace's
// own list is alive, leaves the nodes free in the pool: tracing then never
// allocates.
constexpr int kWarmRecords = 320;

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

}  // namespace

CRunStateTrace::CRunStateTrace()
    : m_pMutexRunState(new CNamedMutex(FALSE, "CMainFrame", nullptr)) {
  CQZList<DT_RUNSTATE> warm;
  warm.SetSize(kWarmRecords);
  warm.RemoveAll();
}

CRunStateTrace::~CRunStateTrace() {
  if (gpRunStateTrace == this) gpRunStateTrace = nullptr;
  delete m_pMutexRunState;
}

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
  char module[MAX_PATH] = {0};
  GetModuleFileNameA(nullptr, module, sizeof(module));
  char* slash = std::strrchr(module, '/');
  if (slash) *slash = '\0';
  std::snprintf(out, size, "%s/Log/%s", module, fileName);
}

void CRunStateTrace::ShowSystemError() {
  char title[256] = {0};
  LoadStringA(GetModuleHandleA(nullptr), 128, title, sizeof(title));
  MessageBoxA(nullptr, "システムエラー", title, MB_OKCANCEL);
}

int CRunStateTrace::CheckError(int condition, LPCSTR mess1, LPCSTR mess2) {
  if (condition == 1) return 1;
  ShowSystemError();
  char path[MAX_PATH + 32];
  GetLogPath(path, sizeof(path), "Error.txt");
  if (FILE* file = CrtFileOpen(path, "wt")) {
    WriteLine(file, "MESS1:", mess1);
    WriteLine(file, "MESS2:", mess2);
    std::fclose(file);
  }
  OutputRunState("Error");
  return 0;
}

int CRunStateTrace::CheckErrorParam(int condition, LPCSTR mess, int param1, int param2, int param3) {
  if (condition == 1) return 1;
  ShowSystemError();
  char path[MAX_PATH + 32];
  GetLogPath(path, sizeof(path), "Error.txt");
  if (FILE* file = CrtFileOpen(path, "wt")) {
    WriteLine(file, "MESS:", mess);
    WriteIntLine(file, "PARAM1:", param1);
    WriteIntLine(file, "PARAM2:", param2);
    WriteIntLine(file, "PARAM3:", param3);
    std::fclose(file);
  }
  OutputRunState("Error");
  return 0;
}

int CRunStateTrace::OutputRunState(LPCSTR reason) {
  m_pMutexRunState->Lock(INFINITE);
  char path[MAX_PATH + 32];
  GetLogPath(path, sizeof(path), "RunState.txt");
  FILE* file = CrtFileOpen(path, "wt");
  if (file) {
    WriteLine(file, "STATE:", reason);
    CQZPoolLock lock;
    for (auto pos = m_LISTRunState.GetHeadPosition(); pos;) {
      const DT_RUNSTATE& record = m_LISTRunState.GetAt(pos);
      CTextString count;
      count.FormatInt(record.RunCnt, 10, TSFMT_NOPAD);
      std::fprintf(file, "RunCnt:%s %s\n", count.GetPtr(), record.name);
      if (!m_LISTRunState.GetNext(pos, pos)) break;
    }
  }
  // The document marker is the last text of the report, without a line end;
  // the document writes its own dumps into files of their own.
  if (file && m_pfnDumpActiveDoc && m_pfnDumpActiveDoc(m_pDumpParam)) WriteText(file, "DOC:ACTIVE");
  m_pMutexRunState->Unlock();
  if (file) std::fclose(file);
  return 0;
}
