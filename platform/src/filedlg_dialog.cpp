// CFileDialog over QFileDialog: MFC's '|' filters become Qt's name
// filters, the default extension is added to a name typed without one, and
// a save over an existing file asks first when OFN_OVERWRITEPROMPT says so.
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <cstring>

#include "afx_app.h"
#include "afx_frame.h"
#include "afxdlgs.h"
#include "files_path.h"
#include "dlg_template.h"
#include "qt_app.h"
#include "window_core.h"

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

// The folder the last accepted dialog chose from, for the next one that
// has no folder of its own to start in.
std::string& LastFolder() {
  static auto* folder = new std::string;
  return *folder;
}

// The folder part of a code page 932 path ("" when it has none).
std::string FolderOf(const std::string& path) {
  auto native = vesk::files::ToNativePath(path);
  if (!native) return std::string();
  auto folder = vesk::files::ToSystemPath(vesk::files::FolderOf(*native));
  return folder ? *folder : std::string();
}

// Where the dialog opens: the folder of the name it was given, the folder
// the program asked for, the folder of the document the user works on, the
// folder used last; the working folder only when there is none of these.
std::string StartFolder(const std::string& fileName, LPCSTR initialDir) {
  if (std::string folder = FolderOf(fileName); !folder.empty()) return folder;
  if (initialDir && *initialDir) return initialDir;
  if (auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd()))
    if (CDocument* doc = frame->GetActiveDocument())
      if (std::string folder = FolderOf(doc->GetPathName()); !folder.empty()) return folder;
  return LastFolder();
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
  // The title and the first folder go into the request while the dialog
  // runs, so that the answer hook sees what a user would.
  const LPCSTR givenTitle = m_ofn.lpstrTitle, givenFolder = m_ofn.lpstrInitialDir;
  const std::string title = givenTitle && *givenTitle ? std::string(givenTitle)
                            : vesk::qt::ToCp932(m_bOpenFileDialog ? QStringLiteral("開く")
                                                                  : QStringLiteral("名前を付けて保存"));
  const std::string folder = StartFolder(m_szFileName, givenFolder);
  m_ofn.lpstrTitle = title.c_str();
  m_ofn.lpstrInitialDir = folder.empty() ? NULL : folder.c_str();
  int result = [this] {
    std::string chosen;
    if (g_answer) {
      if (g_answer(&m_ofn, m_bOpenFileDialog, g_answerContext) != IDOK) return IDCANCEL;
      chosen.assign(m_ofn.lpstrFile, strnlen(m_ofn.lpstrFile, m_ofn.nMaxFile));
    } else {
      vesk::qt::EnsureApp();
      vesk::win::NestedInputState input;
      HWND owner = m_ofn.hwndOwner ? vesk::dlg::ModalOwner(m_ofn.hwndOwner) : vesk::dlg::DefaultOwner();
      QFileDialog dialog(nullptr);
      vesk::win::Window* ownerWindow = owner ? vesk::win::Find(owner) : nullptr;
      vesk::win::SetTransientOwner(&dialog, ownerWindow ? ownerWindow->frame.data() : nullptr);
      // The texts a Japanese system's own dialogs show.
      dialog.setWindowTitle(vesk::qt::FromCp932(m_ofn.lpstrTitle));
      dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("ファイルの場所(&I):"));
      dialog.setLabelText(QFileDialog::FileName, QStringLiteral("ファイル名(&N):"));
      dialog.setLabelText(QFileDialog::FileType, QStringLiteral("ファイルの種類(&T):"));
      dialog.setLabelText(QFileDialog::Accept, m_bOpenFileDialog ? QStringLiteral("開く(&O)") : QStringLiteral("保存(&S)"));
      dialog.setLabelText(QFileDialog::Reject, QStringLiteral("キャンセル"));
      dialog.setAcceptMode(m_bOpenFileDialog ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
      dialog.setFileMode(m_bOpenFileDialog ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
      dialog.setOption(QFileDialog::DontConfirmOverwrite, true);  // asked below, as Windows does
      if (m_ofn.lpstrFilter) dialog.setNameFilters(QtFilters(m_strFilter));
      if (!m_strDefExt.empty()) dialog.setDefaultSuffix(vesk::qt::FromCp932(m_strDefExt.c_str()));
      if (auto native = vesk::files::ToNativePath(m_ofn.lpstrInitialDir ? m_ofn.lpstrInitialDir : "");
          native && !native->empty())
        dialog.setDirectory(QString::fromStdString(*native));
      if (auto native = vesk::files::ToNativePath(m_szFileName); native && !native->empty())
        dialog.selectFile(QString::fromStdString(*native));
      vesk::dlg::OwnerLock lock(owner);
      int answer = dialog.exec();
      lock.Release();
      if (answer != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return IDCANCEL;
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
    LastFolder() = FolderOf(chosen);
    std::strncpy(m_szFileName, chosen.c_str(), sizeof(m_szFileName) - 1);
    m_szFileName[sizeof(m_szFileName) - 1] = '\0';
    return IDOK;
  }();
  m_ofn.lpstrTitle = givenTitle;
  m_ofn.lpstrInitialDir = givenFolder;
  return result;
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
