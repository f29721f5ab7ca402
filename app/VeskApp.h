// The application: start-up, the program folder, the profile file, the
// document template and the about box.
#pragma once

#include <cstdio>

#include "ProgramFolder.h"
#include "TextString.h"
#include "afx_app.h"
#include "afx_dialog.h"
#include "afxwin.h"

class CVeskApp : public CWinApp {
 public:
  CVeskApp();
  ~CVeskApp() override;

  BOOL InitInstance() override;
  int ExitInstance() override;
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;
  // With VESK_IDLE_MARKS naming a file (or a pipe), each time the program has
  // handled everything it was sent it writes a line there: "idle", the
  // monotonic clock in nanoseconds and the frames the edit views have drawn.
  // A timed drag through real input waits for these.
  BOOL OnIdle(LONG count) override;
  void OnAppAbout();
  // The program folder fixed at start-up, without a trailing separator; the
  // floors below ask the free function of the same name.
  void GetAppDir(CTextString& out) const { ::GetAppDir(out); }
  // The program folder as start-up fixed it.
  CTextString m_strAppDir;

  // Layer of the tests: forgets the main window and the template of an
  // earlier start in the same process.
  void ResetForNextStart();

 private:
  // The current folder + "/Vesk.INI", however long; the application owns it.
  BOOL ReplaceProfileName();

  char* m_pszOwnedProfileName = nullptr;
  std::FILE* m_pIdleMarks = nullptr;
  BOOL m_bStartFailed = FALSE;
};

extern CVeskApp theApp;

// The about box, centred over the main window.
class CDGVersionInfo : public CDialog {
 public:
  enum { IDD = 100 };
  explicit CDGVersionInfo(CWnd* parent = nullptr) : CDialog(IDD, parent) {}
  ~CDGVersionInfo() override {}
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    CenterWindow(m_pParentWnd);
    return TRUE;
  }
};
