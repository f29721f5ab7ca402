// The command line: MFC's standard parser and the shell command it asks for.
#include <cstring>

#include "afx_app.h"
#include "files_path.h"

void CCommandLineInfo::ParseParam(LPCSTR param, BOOL flag, BOOL) {
  if (flag) {
    using vesk::files::EqualsIgnoreAsciiCase;
    if (EqualsIgnoreAsciiCase(param, "pt")) m_nShellCommand = FilePrintTo;
    else if (EqualsIgnoreAsciiCase(param, "p")) m_nShellCommand = FilePrint;
    else if (EqualsIgnoreAsciiCase(param, "Unregister") || EqualsIgnoreAsciiCase(param, "Unregserver"))
      m_nShellCommand = AppUnregister;
    else if (EqualsIgnoreAsciiCase(param, "dde")) m_nShellCommand = FileNothing;
    else if (EqualsIgnoreAsciiCase(param, "Embedding")) {
      m_bRunEmbedded = TRUE;
      m_bShowSplash = FALSE;
    } else if (EqualsIgnoreAsciiCase(param, "Automation")) {
      m_bRunAutomated = TRUE;
      m_bShowSplash = FALSE;
    }
    return;
  }
  if (m_strFileName.empty()) {
    m_strFileName = param;
    if (m_nShellCommand == FileNew) m_nShellCommand = FileOpen;
  } else if (m_nShellCommand == FilePrintTo && m_strPrinterName.empty()) {
    m_strPrinterName = param;
  }
  m_bShowSplash = m_bShowSplash && !m_bRunEmbedded;
}

void CWinApp::ParseCommandLine(CCommandLineInfo& info) {
  for (size_t i = 1; i < m_args.size(); ++i) {
    const std::string& arg = m_args[i];
    // A switch starts with '-' or '/', but a '/' path (as Linux gives them)
    // that names something is a file.
    bool flag = !arg.empty() && (arg[0] == '-' || (arg[0] == '/' && arg.find('/', 1) == std::string::npos &&
                                                   arg.find('.') == std::string::npos));
    info.ParseParam(flag ? arg.c_str() + 1 : arg.c_str(), flag, i + 1 == m_args.size());
  }
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& info) {
  switch (info.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
      OnFileNew();
      // Without a main window (no template, or creation failed) start-up ends.
      return m_pMainWnd != NULL;
    case CCommandLineInfo::FileOpen:
      return OpenDocumentFile(info.m_strFileName.c_str()) != NULL;
    case CCommandLineInfo::FilePrint:
    case CCommandLineInfo::FilePrintTo:
      // Printing is not offered: the document opens, nothing prints.
      return OpenDocumentFile(info.m_strFileName.c_str()) != NULL;
    case CCommandLineInfo::AppUnregister:
      return FALSE;
    default:
      return TRUE;
  }
}
