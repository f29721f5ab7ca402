// CFileDialog over QFileDialog: MFC's '|' filters become Qt's name
// filters, the default extension is added to a name typed without one, and
// a save over an existing file asks first when OFN_OVERWRITEPROMPT says so.
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <cstring>

#include "afx_app.h"
#include "afxdlgs.h"
#include "files_path.h"
#include "qt_app.h"

IMPLEMENT_DYNAMIC(CFileDialog, CWnd)

namespace {

VESK_FILEDIALOG_ANSWER g_answer = nullptr;
void* g_answerContext = nullptr;

// "Text|*.a;*.b|Other|*.c||" as Qt's "Text (*.a *.b)" list.
QStringList QtFilters(const std::string& nulSeparated) {
  QStringList filters;
  const char* at = nulSeparated.c_str();
  while (*at) {
    QString text = vesk::qt::FromCp932(at);
    at += std::strlen(at) + 1;
    if (!*at) break;
    QString patterns = vesk::qt::FromCp932(at).replace(';', ' ');
    at += std::strlen(at) + 1;
    filters << text + " (" + patterns + ")";
  }
  return filters;
}

bool FileExists(const std::string& cp932) {
  auto native = vesk::files::ToNativePath(cp932);
  return native && QFileInfo::exists(QString::fromStdString(*native));
}

}  // namespace

void VeskSetFileDialogAnswer(VESK_FILEDIALOG_ANSWER answer, void* context) {
  g_answer = answer;
  g_answerContext = context;
}

CFileDialog::CFileDialog(BOOL openFileDialog, LPCSTR defExt, LPCSTR fileName, DWORD flags, LPCSTR filter,
                         CWnd* parentWnd)
    : m_bOpenFileDialog(openFileDialog) {
  if (filter) {
    m_strFilter = filter;
    for (char& c : m_strFilter)
      if (c == '|') c = '\0';
    m_strFilter.push_back('\0');
  }
  if (defExt) m_strDefExt = defExt;
  if (fileName) std::strncpy(m_szFileName, fileName, sizeof(m_szFileName) - 1);
  m_ofn.lStructSize = sizeof(m_ofn);
  m_ofn.hwndOwner = parentWnd ? parentWnd->GetSafeHwnd() : NULL;
  m_ofn.lpstrFilter = filter ? m_strFilter.c_str() : NULL;
  m_ofn.nFilterIndex = 1;
  m_ofn.lpstrFile = m_szFileName;
  m_ofn.nMaxFile = sizeof(m_szFileName);
  m_ofn.lpstrDefExt = defExt ? m_strDefExt.c_str() : NULL;
  m_ofn.Flags = flags | OFN_EXPLORER | OFN_ENABLESIZING;
}

CFileDialog::~CFileDialog() = default;

int CFileDialog::DoModal() {
  std::string chosen;
  if (g_answer) {
    if (g_answer(&m_ofn, m_bOpenFileDialog, g_answerContext) != IDOK) return IDCANCEL;
    chosen.assign(m_ofn.lpstrFile, strnlen(m_ofn.lpstrFile, m_ofn.nMaxFile));
  } else {
    vesk::qt::EnsureApp();
    QFileDialog dialog(nullptr);
    dialog.setAcceptMode(m_bOpenFileDialog ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(m_bOpenFileDialog ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);  // asked below, as Windows does
    if (m_ofn.lpstrFilter) dialog.setNameFilters(QtFilters(m_strFilter));
    if (!m_strDefExt.empty()) dialog.setDefaultSuffix(vesk::qt::FromCp932(m_strDefExt.c_str()));
    if (auto native = vesk::files::ToNativePath(m_szFileName); native && !native->empty())
      dialog.selectFile(QString::fromStdString(*native));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return IDCANCEL;
    auto path = vesk::files::ToSystemPath(dialog.selectedFiles().front().toStdString());
    if (!path) return IDCANCEL;
    chosen = *path;
  }
  if (chosen.empty()) return IDCANCEL;
  // A name typed without an extension takes the default one.
  std::string name = chosen.substr(chosen.find_last_of("/\\") == std::string::npos ? 0 : chosen.find_last_of("/\\") + 1);
  if (!m_strDefExt.empty() && name.find('.') == std::string::npos) chosen += "." + m_strDefExt;
  if (!m_bOpenFileDialog && (m_ofn.Flags & OFN_OVERWRITEPROMPT) && FileExists(chosen)) {
    // Our literals are UTF-8; the message box takes code page 932.
    std::string prompt = chosen + vesk::qt::ToCp932(QStringLiteral(" は既に存在します。\n上書きしますか?"));
    std::string caption = vesk::qt::ToCp932(QStringLiteral("名前を付けて保存"));
    if (MessageBoxA(m_ofn.hwndOwner, prompt.c_str(), caption.c_str(), MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
      return IDCANCEL;
  }
  if (m_bOpenFileDialog && (m_ofn.Flags & OFN_FILEMUSTEXIST) && !FileExists(chosen)) return IDCANCEL;
  m_strPath = chosen;
  std::strncpy(m_szFileName, chosen.c_str(), sizeof(m_szFileName) - 1);
  m_szFileName[sizeof(m_szFileName) - 1] = '\0';
  return IDOK;
}

std::string CFileDialog::GetFileName() const {
  size_t cut = m_strPath.find_last_of("/\\");
  return cut == std::string::npos ? m_strPath : m_strPath.substr(cut + 1);
}

std::string CFileDialog::GetFileTitle() const {
  std::string name = GetFileName();
  size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string CFileDialog::GetFileExt() const {
  std::string name = GetFileName();
  size_t dot = name.rfind('.');
  return dot == std::string::npos ? "" : name.substr(dot + 1);
}
