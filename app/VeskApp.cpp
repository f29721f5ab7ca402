#include "VeskApp.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

#include "AppResource.h"
#include "IntGeometry.h"
#include "FrameMarks.h"
#include "KeyFrame.h"
#include "MainFrame.h"
#include "Math3D.h"
#include "MeshRecords.h"
#include "Motion.h"
#include "Pose.h"
#include "SharedPositionIndex.h"
#include "TextStringList.h"
#include "VeskDoc.h"
#include "VeskFrame.h"
#include "VeskView.h"
#include "WeightPlugin.h"

CVeskApp theApp;

namespace {

// Passing n elements through a short-lived list leaves the nodes free in the
// type's pool for the lists that live on.
template <class T>
void ReserveNodes(int n) {
  CQZList<T> warm;
  warm.SetSize(n);
  warm.RemoveAll();
}

// The pools the model uses most, filled once so that editing rarely
// allocates; the order matters (a node pre-fill keeps its nodes only while
// another list of its type lives).
void ReservePools() {
  ReserveTextStringPool(300);
  ReserveJointPool(500);
  ReserveNodes<ME_JOINTABSOLUTE>(500);
  ReserveNodes<ME_KEYFRAME>(2000);
  ReserveMotionFramePool(50);
  ReserveNodes<ME_MOTIONFRAMEDATA>(50);
  ReserveNodes<CIntPoint>(3000);
  ReserveNodes<ME_VERTEXID>(30000);
  ReserveWeightDllPool(50);
  ReserveNodes<ME_VERTEX>(20000);
}

}  // namespace

CVeskApp::CVeskApp() : CWinApp("Vesk") {}

CVeskApp::~CVeskApp() {
  if (m_pszProfileName == m_pszOwnedProfileName) m_pszProfileName = nullptr;
  std::free(m_pszOwnedProfileName);
}

BOOL CVeskApp::ReplaceProfileName() {
  DWORD size = GetCurrentDirectoryA(0, nullptr);
  std::string folder(size, '\0');
  DWORD length = size ? GetCurrentDirectoryA(size, folder.data()) : 0;
  if (length == 0 || length >= size) return FALSE;
  folder.resize(length);
  std::string profile = folder + "/Vesk.INI";
  char* name = static_cast<char*>(std::malloc(profile.size() + 1));
  if (!name) return FALSE;
  std::memcpy(name, profile.c_str(), profile.size() + 1);
  std::free(m_pszOwnedProfileName);
  m_pszOwnedProfileName = name;
  m_pszProfileName = name;
  return TRUE;
}

BOOL CVeskApp::InitInstance() {
  AddRunState("CVeskApp::InitInstance");
  m_bStartFailed = TRUE;
  ReservePools();

  // The program folder: the help file's path (the program's path with the
  // help extension) without its file name.
  InitAppNames();
  CTextString helpPath(m_pszHelpFilePath ? m_pszHelpFilePath : "");
  CTextString folder;
  if (!IsAppDirSet() && helpPath.GetDirectory(folder)) SetAppDir(folder.GetPtr());
  ::GetAppDir(m_strAppDir);

  Enable3dControls();
  // The profile lives in the folder the program was started from.
  if (m_pszProfileName && !ReplaceProfileName()) {
    AfxMessageBox("メモリ不足エラーです。");
    return FALSE;
  }
  LoadStdProfileSettings(4);

  AddDocTemplate(new CMultiDocTemplate(IDR_VESKTYPE, RUNTIME_CLASS(CVeskDoc), RUNTIME_CLASS(CVeskFrame),
                                       RUNTIME_CLASS(CVeskView)));

  auto* frame = new CMainFrame;
  if (!frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE)) {
    // A frame whose creation failed has destroyed its window, which
    // deleted it; one that never got a window is deleted here.
    if (gpMainFrame == frame && !::IsWindow(frame->m_hWnd)) delete frame;
    return FALSE;
  }
  m_pMainWnd = frame;
  DragAcceptFiles(frame->m_hWnd, TRUE);
  frame->ShowWindow(frame->RestorePlacement(m_nCmdShow));
  frame->RecalcLayout();
  frame->PlaceModePanel();
  frame->UpdateWindow();

  CCommandLineInfo info;
  ParseCommandLine(info);
  if (!ProcessShellCommand(info)) return FALSE;
  m_bStartFailed = FALSE;
  // Smoke runs of the built program (tests, CI) ask it to leave through
  // File Exit as soon as it is up.
  if (std::getenv("VESK_EXIT_AFTER_START")) frame->PostMessage(WM_COMMAND, ID_APP_EXIT);
  if (const char* marks = std::getenv("VESK_IDLE_MARKS")) m_pIdleMarks = std::fopen(marks, "w");
  return TRUE;
}

BOOL CVeskApp::OnIdle(LONG count) {
  const BOOL more = CWinApp::OnIdle(count);
  FlushFrameMarks();
  if (m_pIdleMarks != nullptr) {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    std::fprintf(m_pIdleMarks, "idle %lld %ld\n",
                 static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()),
                 CVeskView::GetFramesDrawn());
    std::fflush(m_pIdleMarks);
  }
  return more;
}

// A start that failed (no render device, a file on the command line that
// does not open) ends the process with a failure status.
int CVeskApp::ExitInstance() {
  AddRunState("CVeskApp::ExitInstance");
  int result = CWinApp::ExitInstance();
  if (m_pIdleMarks != nullptr) {
    std::fclose(m_pIdleMarks);
    m_pIdleMarks = nullptr;
  }
  return m_bStartFailed ? 1 : result;
}

BOOL CVeskApp::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) {
  static const AFX_COMMAND_ENTRY<CVeskApp> table[] = {{ID_APP_ABOUT, &CVeskApp::OnAppAbout, nullptr}};
  if (AfxDispatchCommand(this, table, nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return CWinApp::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CVeskApp::OnAppAbout() {
  AddRunState("CVeskApp::OnAppAbout");
  CDGVersionInfo about(m_pMainWnd);
  about.DoModal();
}

void CVeskApp::ResetForNextStart() {
  if (m_pMainWnd && ::IsWindow(m_pMainWnd->m_hWnd)) m_pMainWnd->DestroyWindow();
  m_pMainWnd = nullptr;
  for (CDocTemplate* docTemplate : m_templates) delete docTemplate;
  m_templates.clear();
  delete m_pRecentFileList;
  m_pRecentFileList = nullptr;
  m_bStartFailed = FALSE;
}
