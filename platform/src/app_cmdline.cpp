// The command line: MFC's standard parser and the shell command it asks for.
// The arguments come in the user's locale; the system reads code page 932.
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <cstring>
#include <optional>

#include "afx_app.h"
#include "dlg_template.h"
#include "files_path.h"
#include "frame_internal.h"
#include "vesk_text.h"

namespace {

// The character set the user's locale writes arguments in. The C locale
// says nothing of it; Linux file names (and the ones this program writes)
// are UTF-8 then.
std::string LocaleCodeset() {
  locale_t user = newlocale(LC_CTYPE_MASK, "", (locale_t)0);
  if (!user) return "UTF-8";
  std::string codeset = nl_langinfo_l(CODESET, user);
  freelocale(user);
  using vesk::files::EqualsIgnoreAsciiCase;
  if (codeset.empty() || EqualsIgnoreAsciiCase(codeset, "ANSI_X3.4-1968") || EqualsIgnoreAsciiCase(codeset, "ASCII") ||
      EqualsIgnoreAsciiCase(codeset, "UTF8"))
    return "UTF-8";
  return codeset;
}

// An argument in UTF-8, or nothing when it is not text of the locale
// (iconv checks UTF-8 input too).
std::optional<std::string> LocaleToUtf8(const std::string& arg, const std::string& codeset) {
  iconv_t cd = iconv_open("UTF-8", codeset.c_str());
  if (cd == (iconv_t)-1) return arg;
  std::string out(arg.size() * 4 + 4, '\0');
  char* in = const_cast<char*>(arg.data());
  size_t inLeft = arg.size(), outLeft = out.size();
  char* to = out.data();
  bool ok = iconv(cd, &in, &inLeft, &to, &outLeft) != (size_t)-1;
  iconv_close(cd);
  if (!ok) return std::nullopt;
  out.resize(out.size() - outLeft);
  return out;
}

}  // namespace

void CWinApp::SetCommandLineArgs(int argc, char** argv) {
  InitAppNames();
  m_args.clear();
  m_argsWithoutSystemForm.clear();
  const std::string codeset = LocaleCodeset();
  for (int i = 0; i < argc; ++i) {
    std::string arg = argv[i] ? argv[i] : "";
    std::optional<std::string> utf8 = LocaleToUtf8(arg, codeset);
    std::optional<std::string> cp932 = utf8 ? vesk::text::Utf8ToCp932(*utf8) : std::nullopt;
    if (!cp932) {
      // Kept as the user wrote it (bytes the locale cannot read show as
      // '?'), to be named in the message.
      m_argsWithoutSystemForm[static_cast<size_t>(i)] =
          utf8 ? *utf8 : vesk::text::Cp932ToUtf8(vesk::text::Utf8ToCp932Lossy(arg));
    }
    m_args.push_back(cp932 ? *cp932 : vesk::text::Utf8ToCp932Lossy(utf8 ? *utf8 : arg));
  }
  m_strCmdLine.clear();
  for (size_t i = 1; i < m_args.size(); ++i) m_strCmdLine += (i > 1 ? " " : "") + m_args[i];
  m_lpCmdLine = m_strCmdLine.data();
}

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
  m_strUnopenableArg.clear();
  for (size_t i = 1; i < m_args.size(); ++i) {
    const std::string& arg = m_args[i];
    // A name the system cannot write names no file it could open: the start
    // goes on as without it, and the user is told which name it was.
    auto unwritable = m_argsWithoutSystemForm.find(i);
    if (unwritable != m_argsWithoutSystemForm.end()) {
      if (m_strUnopenableArg.empty()) m_strUnopenableArg = unwritable->second;
      continue;
    }
    // A switch starts with '-' or '/', but a '/' path (as Linux gives them)
    // that names something is a file.
    bool flag = !arg.empty() && (arg[0] == '-' || (arg[0] == '/' && arg.find('/', 1) == std::string::npos &&
                                                   arg.find('.') == std::string::npos));
    info.ParseParam(flag ? arg.c_str() + 1 : arg.c_str(), flag, i + 1 == m_args.size());
  }
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& info) {
  if (!m_strUnopenableArg.empty()) {
    std::string caption = vesk::afx::LoadText(AFX_IDS_APP_TITLE);
    if (caption.empty()) caption = AfxGetAppName();
    CWnd* owner = AfxGetMainWnd();
    vesk::dlg::MessageBoxUtf8(owner && ::IsWindow(owner->m_hWnd) ? owner->m_hWnd : NULL,
                              "次のファイルは名前に使えない文字を含むため開けません。\n" + m_strUnopenableArg,
                              caption.c_str(), MB_OK | MB_ICONEXCLAMATION);
    m_strUnopenableArg.clear();
  }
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
