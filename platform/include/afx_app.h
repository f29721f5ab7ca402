// MFC's application object: start-up and the message loop, the profile file
// with the recent-file list, the document templates and the file commands;
// the command-line parser; AfxMessageBox.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "afx_doc.h"

#define AFX_IDS_UNTITLED 0xE002
#define AFX_IDP_ASK_TO_SAVE 0xF002
#define AFX_IDP_FAILED_TO_OPEN_DOC 0xF104
#define AFX_IDP_FAILED_TO_SAVE_DOC 0xF105

// What the command line asks: nothing (a new document) or a file to open;
// "/p", "/pt", "/dde", "/Automation", "/Embedding", "/Unregister" as MFC
// reads them.
class VESK_PLATFORM_API CCommandLineInfo : public CObject {
 public:
  enum { FileNew, FileOpen, FilePrint, FilePrintTo, FileDDE, AppUnregister, FileNothing = -1 };
  CCommandLineInfo() = default;
  ~CCommandLineInfo() override = default;
  // One argument: flag says it began with '-' or '/' (removed), last says
  // it is the last argument.
  virtual void ParseParam(LPCSTR param, BOOL flag, BOOL last);

  BOOL m_bShowSplash = TRUE;
  BOOL m_bRunEmbedded = FALSE;
  BOOL m_bRunAutomated = FALSE;
  int m_nShellCommand = FileNew;
  std::string m_strFileName;
  std::string m_strPrinterName;
};

// The recent files, most recent first, kept in the profile section
// "Recent File List" as "File1".."FileN".
class VESK_PLATFORM_API CRecentFileList {
 public:
  CRecentFileList(UINT start, LPCSTR section, LPCSTR entryFormat, int size);
  int GetSize() const { return m_nSize; }
  int GetCount() const { return (int)m_names.size(); }
  LPCSTR operator[](int index) const { return index < GetCount() ? m_names[index].c_str() : ""; }
  // Moves or adds the path to the front; the oldest falls off.
  void Add(LPCSTR path);
  void Remove(int index);
  void ReadList();
  void WriteList();
  // Puts the entries ("&1 name") in place of the menu's first recent-file
  // item; with none the item stays, disabled, as "Recent File".
  void UpdateMenu(CCmdUI* cmdUI);

 private:
  UINT m_nStart;
  std::string m_strSection;
  std::string m_strEntryFormat;
  int m_nSize;
  std::vector<std::string> m_names;
};

class VESK_PLATFORM_API CWinApp : public CCmdTarget {
  DECLARE_DYNAMIC(CWinApp)
 public:
  // The object's module becomes its instance; the first application object
  // of the program module is the process's application.
  explicit CWinApp(LPCSTR appName = NULL);
  ~CWinApp() override;

  virtual BOOL InitInstance();
  virtual int ExitInstance();
  // The message loop until WM_QUIT (the main window's end).
  virtual int Run();
  // Idle processing: update-UI of the main window's bars. FALSE: no more.
  virtual BOOL OnIdle(LONG count);
  virtual BOOL PreTranslateMessage(MSG* msg);

  // --- profile ---
  // "<name>.INI" in the program's folder unless replaced (MFC: the
  // application owns the text, free()d when replaced).
  void LoadStdProfileSettings(UINT maxMRU = 4);
  void SaveStdProfileSettings();
  UINT GetProfileInt(LPCSTR section, LPCSTR entry, int defaultValue);
  BOOL WriteProfileInt(LPCSTR section, LPCSTR entry, int value);
  std::string GetProfileString(LPCSTR section, LPCSTR entry, LPCSTR defaultValue = NULL);
  BOOL WriteProfileString(LPCSTR section, LPCSTR entry, LPCSTR value);

  // --- documents ---
  void AddDocTemplate(CDocTemplate* docTemplate);
  POSITION GetFirstDocTemplatePosition() const;
  CDocTemplate* GetNextDocTemplate(POSITION& pos) const;
  // Activates the document when it is open already, else opens it through
  // the best template; adds it to the recent files.
  virtual CDocument* OpenDocumentFile(LPCSTR path);
  virtual void AddToRecentFileList(LPCSTR path);
  BOOL SaveAllModified();
  void CloseAllDocuments(BOOL endSession);
  int GetOpenDocumentCount();
  // The open-file dialog with the filters of every template.
  BOOL DoPromptFileName(std::string& fileName, UINT titleId, DWORD flags, BOOL openFile, CDocTemplate* docTemplate);

  // --- command line ---
  void ParseCommandLine(CCommandLineInfo& info);
  BOOL ProcessShellCommand(CCommandLineInfo& info);
  // Layer extension: the program's arguments as the command line (the
  // first is the program); AfxWinMain sets them. They are read in the
  // user's locale and kept in code page 932.
  void SetCommandLineArgs(int argc, char** argv);
  // Fills in the application, program and help-file names and the default
  // profile name (once the module's resources can be read).
  void InitAppNames();

  // --- commands ---
  void OnFileNew();
  void OnFileOpen();
  BOOL OnOpenRecentFile(UINT id);
  void OnAppExit();
  void OnUpdateRecentFileMenu(CCmdUI* cmdUI);
  // Opens the guide at a help context (0x0001: a context, 0x000b: the
  // contents); a message box when the guide cannot open.
  virtual void WinHelp(DWORD_PTR data, UINT command = 0x0001 /* HELP_CONTEXT */);
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;

  void Enable3dControls() {}
  void Enable3dControlsStatic() {}
  void SetRegistryKey(LPCSTR) {}
  CWnd* GetMainWnd() const { return m_pMainWnd; }
  HINSTANCE GetResourceHandle() const { return m_hInstance; }

  LPCSTR m_pszAppName = NULL;
  LPCSTR m_pszExeName = NULL;
  LPCSTR m_pszHelpFilePath = NULL;
  // Replaceable: an application that sets its own name gives a malloc()ed
  // text that this object frees.
  LPCSTR m_pszProfileName = NULL;
  HINSTANCE m_hInstance = NULL;
  CWnd* m_pMainWnd = NULL;
  int m_nCmdShow = SW_SHOWNORMAL;
  LPSTR m_lpCmdLine = NULL;
  CRecentFileList* m_pRecentFileList = NULL;

 protected:
  std::vector<CDocTemplate*> m_templates;
  std::vector<std::string> m_args;
  // The arguments without a code page 932 form, by index, in UTF-8; and the
  // first of them given as a file, told to the user when the command runs.
  std::map<size_t, std::string> m_argsWithoutSystemForm;
  std::string m_strUnopenableArg;
  std::string m_strCmdLine;
  std::string m_strAppName, m_strExeName, m_strHelpPath;
  // The default profile name this object made; a name the application puts
  // in its place is the application's to free.
  char* m_pszOwnProfileName = NULL;
};

// The process's application object, its main window, its module.
VESK_PLATFORM_API CWinApp* AfxGetApp();
VESK_PLATFORM_API HINSTANCE AfxGetInstanceHandle();
VESK_PLATFORM_API HINSTANCE AfxGetResourceHandle();
VESK_PLATFORM_API LPCSTR AfxGetAppName();
// Starts the process's application: the command line, InitInstance, the
// message loop, ExitInstance. Returns the exit code.
VESK_PLATFORM_API int AfxWinMain(int argc, char** argv);

// A message box over the main window with the application title (string
// 57344) as caption; the text of a string resource in the second form.
VESK_PLATFORM_API int AfxMessageBox(LPCSTR text, UINT type = 0 /* MB_OK */, UINT helpId = 0);
VESK_PLATFORM_API int AfxMessageBox(UINT idPrompt, UINT type = 0 /* MB_OK */, UINT helpId = (UINT)-1);
