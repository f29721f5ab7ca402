// CWinApp: the application objects of the program and of its libraries,
// start-up, the message loop with idle processing, the application's
// commands, AfxMessageBox.
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "afx_app.h"
#include "files_path.h"
#include "frame_internal.h"
#include "qt_app.h"

// Runs the application's life from construction to exit. Each CWinApp enters itself in a shared
// list, from which AfxGetApp picks the program's own object. AfxWinMain starts Qt, gives that
// object the command line and calls InitInstance, then Run, which handles Qt events until the main
// window is gone and ends in ExitInstance. OnCmdMsg answers the file commands here and passes the
// others to CCmdTarget. Names and paths are filled in late, so code that needs them calls
// InitAppNames first.
IMPLEMENT_DYNAMIC(CWinApp, CCmdTarget)

namespace {

// Every application object alive, program's and libraries'.
std::vector<CWinApp*>& AllApps() {
  // Built on first use, so application objects that are globals in other source files can register
  // whatever the order of their construction. It is complete before the first of them is, and so
  // is destroyed after it.
  static std::vector<CWinApp*> apps;
  return apps;
}

HMODULE ModuleOfAddress(const void* address) {
  HMODULE module = NULL;
  // The lookup takes an address instead of a name, and leaves the module's reference count alone,
  // so no FreeLibrary has to follow.
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     static_cast<LPCSTR>(address), &module);
  return module;
}

std::string StemOf(const std::string& path) {
  std::string name(vesk::files::NameOf(path));
  size_t dot = name.rfind('.');
  // Only the last extension goes: "app.v2.exe" gives "app.v2".
  return dot == std::string::npos ? name : name.substr(0, dot);
}

}  // namespace

CWinApp::CWinApp(LPCSTR appName) {
  // The object's own address tells which module holds it. This needs an object with static
  // storage, since heap memory belongs to no module.
  m_hInstance = ModuleOfAddress(this);
  if (appName) m_strAppName = appName;
  AllApps().push_back(this);
}

CWinApp::~CWinApp() {
  // Leaves the list first, so AfxGetApp cannot return this object while its templates are being
  // deleted.
  AllApps().erase(std::remove(AllApps().begin(), AllApps().end(), this), AllApps().end());
  for (CDocTemplate* docTemplate : m_templates) delete docTemplate;
  delete m_pRecentFileList;
  // Only the default name is ours: an application that replaced it frees its
  // own text (freeing both would free it twice).
  std::free(m_pszOwnProfileName);
}

void CWinApp::InitAppNames() {
  // The executable's name doubles as the "already done" mark, so repeated calls are cheap. The
  // m_psz pointers set below point into the member strings and hold only as long as those strings
  // are not changed.
  if (!m_strExeName.empty()) return;
  char path[1024];
  DWORD n = GetModuleFileNameA(m_hInstance, path, sizeof(path));
  // A result as large as the buffer means the path was cut off; it is then treated as empty.
  std::string program(path, n < sizeof(path) ? n : 0);
  m_strExeName = StemOf(program);
  m_pszExeName = m_strExeName.c_str();
  // The constructor's name comes first, then the title resource, then the executable's name.
  if (m_strAppName.empty()) m_strAppName = vesk::afx::LoadText(AFX_IDS_APP_TITLE);
  if (m_strAppName.empty()) m_strAppName = m_strExeName;
  m_pszAppName = m_strAppName.c_str();
  size_t dot = program.rfind('.');
  size_t slash = program.find_last_of("/\\");
  // A dot counts as an extension only after the last slash: "/opt/prog.exe" gives "/opt/prog.HLP",
  // while "/opt/my.app/prog" keeps its folder and gives "/opt/my.app/prog.HLP".
  m_strHelpPath = (dot != std::string::npos && (slash == std::string::npos || dot > slash) ? program.substr(0, dot)
                                                                                          : program) + ".HLP";
  m_pszHelpFilePath = m_strHelpPath.c_str();
  if (!m_pszProfileName) {
    std::string folder = program.substr(0, slash == std::string::npos ? 0 : slash);
    std::string profile = (folder.empty() ? "" : folder + "/") + m_strExeName + ".INI";
    m_pszOwnProfileName = strdup(profile.c_str());
    m_pszProfileName = m_pszOwnProfileName;
  }
}

CWinApp* AfxGetApp() {
  // The program's application object; a library's own object only serves
  // that library (it reaches it directly).
  HMODULE program = GetModuleHandleA(NULL);
  for (CWinApp* app : AllApps())
    if (app->m_hInstance == program) return app;
  return AllApps().empty() ? NULL : AllApps().front();
}

HINSTANCE AfxGetInstanceHandle() {
  CWinApp* app = AfxGetApp();
  return app ? app->m_hInstance : GetModuleHandleA(NULL);
}

HINSTANCE AfxGetResourceHandle() { return AfxGetInstanceHandle(); }

LPCSTR AfxGetAppName() {
  CWinApp* app = AfxGetApp();
  if (app) app->InitAppNames();
  return app && app->m_pszAppName ? app->m_pszAppName : "";
}

BOOL CWinApp::InitInstance() { return TRUE; }

// Reached from Run and also after a failed InitInstance. An override that does not call this one
// leaves the recent-file list unsaved.
int CWinApp::ExitInstance() {
  SaveStdProfileSettings();
  return 0;
}

BOOL CWinApp::PreTranslateMessage(MSG*) { return FALSE; }

BOOL CWinApp::OnIdle(LONG) {
  if (auto* frame = dynamic_cast<CFrameWnd*>(m_pMainWnd)) {
    frame->OnIdleUpdateCmdUI();
    if (auto* mdi = dynamic_cast<CMDIFrameWnd*>(frame))
      if (CMDIChildWnd* child = mdi->MDIGetActive()) child->OnIdleUpdateCmdUI();
  }
  return FALSE;
}

int CWinApp::Run() {
  vesk::qt::EnsureApp();
  // Idle processing runs each time the queue has run dry, as MFC's loop
  // does between messages.
  bool busy = true;
  auto* dispatcher = QAbstractEventDispatcher::instance();
  QMetaObject::Connection awake, block;
  if (dispatcher) {
    awake = QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, [&busy] { busy = true; });
    block = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [this, &busy] {
      if (!busy) return;
      // Cleared before OnIdle, so that events which wake the dispatcher during idle work, as in a
      // nested loop, set it again and earn another idle pass.
      busy = false;
      OnIdle(0);
    });
  }
  // The loop ends when the main window's handle is no longer a window, not on a quit request. With
  // no main window it goes straight to ExitInstance.
  while (m_pMainWnd && ::IsWindow(m_pMainWnd->m_hWnd))
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
  // The dispatcher outlives this call while the lambdas refer to the local busy, so both
  // connections must go before returning.
  QObject::disconnect(awake);
  QObject::disconnect(block);
  return ExitInstance();
}

// Takes ownership: the destructor deletes each template, so the same pointer must not be added
// twice.
void CWinApp::AddDocTemplate(CDocTemplate* docTemplate) {
  if (docTemplate) m_templates.push_back(docTemplate);
}

POSITION CWinApp::GetFirstDocTemplatePosition() const {
  // A POSITION here is the index plus one, which leaves NULL free to mean the end. Two templates
  // are walked as 1, 2, NULL.
  return m_templates.empty() ? NULL : reinterpret_cast<POSITION>(static_cast<uintptr_t>(1));
}

CDocTemplate* CWinApp::GetNextDocTemplate(POSITION& pos) const {
  size_t index = reinterpret_cast<uintptr_t>(pos) - 1;
  // For a NULL pos the subtraction above wraps to a huge index, so pos is tested before the index
  // is used.
  if (!pos || index >= m_templates.size()) {
    pos = NULL;
    return NULL;
  }
  pos = index + 1 < m_templates.size() ? reinterpret_cast<POSITION>(static_cast<uintptr_t>(index + 2)) : NULL;
  return m_templates[index];
}

BOOL CWinApp::SaveAllModified() {
  // Stops at the first template that refuses; those before it have already been asked.
  for (CDocTemplate* docTemplate : m_templates)
    if (!docTemplate->SaveAllModified()) return FALSE;
  return TRUE;
}

void CWinApp::CloseAllDocuments(BOOL endSession) {
  for (CDocTemplate* docTemplate : m_templates) docTemplate->CloseAllDocuments(endSession);
}

int CWinApp::GetOpenDocumentCount() {
  int count = 0;
  for (CDocTemplate* docTemplate : m_templates)
    for (POSITION pos = docTemplate->GetFirstDocPosition(); pos; docTemplate->GetNextDoc(pos)) ++count;
  return count;
}

void CWinApp::OnAppExit() {
  // Goes through the window's own WM_CLOSE handling, which may keep it open. Run ends only once
  // the window is gone.
  if (m_pMainWnd) m_pMainWnd->SendMessage(WM_CLOSE);
}

BOOL CWinApp::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) {
  bool recent = nID >= ID_FILE_MRU_FIRST && nID <= ID_FILE_MRU_LAST;
  if (nID != ID_FILE_NEW && nID != ID_FILE_OPEN && nID != ID_APP_EXIT && !recent)
    return CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
  if (nCode == (int)CN_UPDATE_COMMAND_UI) {
    if (nID == ID_FILE_MRU_FILE1) {
      OnUpdateRecentFileMenu(static_cast<CCmdUI*>(pExtra));
      return TRUE;
    }
    // The other recent-file items have no update handler: a command handler
    // exists only for the entries the list holds.
    if (recent) return FALSE;
    static_cast<CCmdUI*>(pExtra)->Enable(TRUE);
    return TRUE;
  }
  if (nCode != CN_COMMAND) return FALSE;
  // With three entries in the list, offsets 0 to 2 are accepted and the fourth item counts as
  // unhandled.
  if (recent && (!m_pRecentFileList || (int)(nID - ID_FILE_MRU_FIRST) >= m_pRecentFileList->GetCount()))
    return FALSE;
  // A caller that passes pHandlerInfo only asks whether a handler exists, so the command must not
  // run.
  if (pHandlerInfo) return TRUE;
  if (nID == ID_FILE_NEW) OnFileNew();
  else if (nID == ID_FILE_OPEN) OnFileOpen();
  else if (nID == ID_APP_EXIT) OnAppExit();
  else OnOpenRecentFile(nID);
  return TRUE;
}

int AfxWinMain(int argc, char** argv) {
  vesk::qt::EnsureApp();
  CWinApp* app = AfxGetApp();
  if (!app) return -1;
  app->SetCommandLineArgs(argc, argv);
  if (!app->InitInstance()) {
    // Run is skipped after a failed start, so a window that InitInstance already made is destroyed
    // here.
    if (app->m_pMainWnd && ::IsWindow(app->m_pMainWnd->m_hWnd)) app->m_pMainWnd->DestroyWindow();
    return app->ExitInstance();
  }
  return app->Run();
}

int AfxMessageBox(LPCSTR text, UINT type, UINT) {
  std::string caption = vesk::afx::LoadText(AFX_IDS_APP_TITLE);
  if (caption.empty()) caption = AfxGetAppName();
  CWnd* owner = AfxGetMainWnd();
  HWND ownerHwnd = owner && ::IsWindow(owner->m_hWnd) ? owner->m_hWnd : NULL;
  // Without a button or icon choice, an error box shows the exclamation mark.
  if ((type & MB_ICONMASK) == 0 && (type & MB_TYPEMASK) == MB_OK) type |= MB_ICONEXCLAMATION;
  else if ((type & MB_ICONMASK) == 0 && (type & MB_TYPEMASK) != MB_OK) type |= MB_ICONQUESTION;
  return MessageBoxA(ownerHwnd, text ? text : "", caption.c_str(), type);
}

int AfxMessageBox(UINT idPrompt, UINT type, UINT helpId) {
  std::string text = vesk::afx::LoadText(idPrompt);
  // A help id of -1 stands for the prompt's own id. The text overload takes a help id but does not
  // use it.
  return AfxMessageBox(text.c_str(), type, helpId == (UINT)-1 ? idPrompt : helpId);
}
