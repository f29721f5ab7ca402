// CDocument: title and path, views, the new/open/save/close steps and the
// save prompt.
#include <algorithm>
#include <cerrno>

#include "afx_app.h"
#include "afxdlgs.h"
#include "crtio.h"
#include "frame_internal.h"
#include "vesk_text.h"

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

namespace {

// The framework's own texts when the program's string table has none.
const char* const kOpenFailed = "ファイルを開けません: %1";
const char* const kSaveFailed = "ファイルを保存できません: %1";

// The file name part of a path ('/' or '\' separated).
std::string FileNameOf(const std::string& path) {
  size_t cut = std::string::npos;
  for (size_t i = 0; i < path.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(path[i]);
    // The second byte of a two-byte code page 932 character is not a separator.
    if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) {
      ++i;
      continue;
    }
    if (c == '/' || c == '\\') cut = i;
  }
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Why a file could not be read or written, in the words a Japanese system
// uses for it.
std::string CauseOf(int error) {
  const char* text = "ファイルの読み書きでエラーが発生しました。";
  switch (error) {
    case ENOENT: text = "ファイルが見つかりません。"; break;
    case ENOTDIR: text = "パスが見つかりません。"; break;
    case EACCES:
    case EPERM: text = "アクセスが拒否されました。"; break;
    case EROFS: text = "書き込みが禁止されています。"; break;
    case ENOSPC: text = "ディスクの空き領域が不足しています。"; break;
    case EISDIR: text = "フォルダーです。"; break;
    case EMFILE:
    case ENFILE: text = "開いているファイルが多すぎます。"; break;
    default: break;
  }
  return vesk::text::Utf8ToCp932Lossy(text);
}

// The message names the file and the cause (errno at the failure).
void ReportFileError(UINT promptId, const char* fallbackUtf8, LPCSTR path, int error) {
  std::string text = vesk::afx::LoadText(promptId);
  if (text.empty()) text = vesk::text::Utf8ToCp932Lossy(fallbackUtf8);
  size_t at = text.find("%1");
  if (at != std::string::npos) text.replace(at, 2, path);
  else text = std::string(path) + "\n" + text;
  if (error) text.append("\n").append(CauseOf(error));
  AfxMessageBox(text.c_str(), MB_ICONEXCLAMATION);
}

}  // namespace

CDocument::CDocument() = default;

CDocument::~CDocument() {
  // Views still attached lose their document rather than point at freed memory.
  for (CView* view : m_viewList) view->m_pDocument = NULL;
  if (m_pDocTemplate) m_pDocTemplate->RemoveDocument(this);
}

void CDocument::SetTitle(LPCSTR title) {
  m_strTitle = title ? title : "";
  for (CView* view : m_viewList)
    if (CFrameWnd* frame = view->GetParentFrame()) frame->OnUpdateFrameTitle(TRUE);
}

void CDocument::SetPathName(LPCSTR path, BOOL addToMRU) {
  m_strPathName = path ? path : "";
  SetTitle(FileNameOf(m_strPathName).c_str());
  if (addToMRU && !m_strPathName.empty())
    if (CWinApp* app = AfxGetApp()) app->AddToRecentFileList(m_strPathName.c_str());
}

void CDocument::AddView(CView* view) {
  if (!view || std::find(m_viewList.begin(), m_viewList.end(), view) != m_viewList.end()) return;
  m_viewList.push_back(view);
  view->m_pDocument = this;
}

void CDocument::RemoveView(CView* view) {
  auto it = std::find(m_viewList.begin(), m_viewList.end(), view);
  if (it == m_viewList.end()) return;
  m_viewList.erase(it);
  view->m_pDocument = NULL;
}

// Positions are 1-based indices carried in the pointer.
POSITION CDocument::GetFirstViewPosition() const {
  return m_viewList.empty() ? NULL : reinterpret_cast<POSITION>(static_cast<uintptr_t>(1));
}

CView* CDocument::GetNextView(POSITION& pos) const {
  size_t index = reinterpret_cast<uintptr_t>(pos) - 1;
  if (!pos || index >= m_viewList.size()) {
    pos = NULL;
    return NULL;
  }
  pos = index + 1 < m_viewList.size() ? reinterpret_cast<POSITION>(static_cast<uintptr_t>(index + 2)) : NULL;
  return m_viewList[index];
}

void CDocument::UpdateAllViews(CView* sender, LPARAM hint, CObject* hintObject) {
  std::vector<CView*> views = m_viewList;
  for (CView* view : views)
    if (view != sender) view->OnUpdate(sender, hint, hintObject);
}

BOOL CDocument::OnNewDocument() {
  DeleteContents();
  m_strPathName.clear();
  SetModifiedFlag(FALSE);
  return TRUE;
}

BOOL CDocument::OnOpenDocument(LPCSTR path) {
  errno = 0;
  std::FILE* file = CrtFileOpen(path, "rb");
  if (!file) {
    ReportFileError(AFX_IDP_FAILED_TO_OPEN_DOC, kOpenFailed, path, errno);
    return FALSE;
  }
  DeleteContents();
  SetModifiedFlag(TRUE);  // a half-loaded document is dirty
  CArchive archive(file, CArchive::load, path);
  Serialize(archive);
  std::fclose(file);
  SetModifiedFlag(FALSE);
  return TRUE;
}

BOOL CDocument::OnSaveDocument(LPCSTR path) {
  errno = 0;
  std::FILE* file = CrtFileOpen(path, "wb");
  if (!file) {
    ReportFileError(AFX_IDP_FAILED_TO_SAVE_DOC, kSaveFailed, path, errno);
    return FALSE;
  }
  CArchive archive(file, CArchive::store, path);
  Serialize(archive);
  errno = 0;
  bool written = std::ferror(file) == 0;
  int error = errno;
  written = std::fclose(file) == 0 && written;
  if (!written) {
    ReportFileError(AFX_IDP_FAILED_TO_SAVE_DOC, kSaveFailed, path, error ? error : errno ? errno : EIO);
    return FALSE;
  }
  SetModifiedFlag(FALSE);
  return TRUE;
}

void CDocument::OnCloseDocument() {
  // Destroying the frames destroys the views, which leave the list.
  BOOL autoDelete = m_bAutoDelete;
  m_bAutoDelete = FALSE;
  bool closedFrame = false;
  while (!m_viewList.empty()) {
    CView* view = m_viewList.front();
    CFrameWnd* frame = view->GetParentFrame();
    if (frame && frame != AfxGetMainWnd()) {
      frame->DestroyWindow();
      closedFrame = true;
    } else {
      view->DestroyWindow();
    }
    RemoveView(view);  // in case the view outlives its window
  }
  m_bAutoDelete = autoDelete;
  DeleteContents();
  HWND mainWnd = AfxGetMainWnd() ? AfxGetMainWnd()->GetSafeHwnd() : NULL;
  if (m_bAutoDelete) delete this;
  // The child frame left active activated its view while this document was
  // still alive; whatever follows the active document (a main frame told by
  // the document's destructor that it went) learns of the one left only if
  // its view activates once more, after the document is gone.
  if (!closedFrame || !::IsWindow(mainWnd)) return;
  if (auto* mdi = dynamic_cast<CMDIFrameWnd*>(CWnd::FromHandlePermanent(mainWnd)))
    if (CMDIChildWnd* next = mdi->MDIGetActive())
      if (CView* view = next->GetActiveView()) view->OnActivateView(TRUE, view, view);
}

BOOL CDocument::SaveModified() {
  if (!IsModified()) return TRUE;
  std::string name = m_strPathName.empty() ? m_strTitle : FileNameOf(m_strPathName);
  std::string prompt = vesk::afx::LoadText(AFX_IDP_ASK_TO_SAVE);
  if (prompt.empty()) prompt = vesk::text::Utf8ToCp932Lossy("%1 への変更を保存しますか?");
  size_t at = prompt.find("%1");
  if (at != std::string::npos) prompt.replace(at, 2, name);
  switch (AfxMessageBox(prompt.c_str(), MB_YESNOCANCEL)) {
    case IDCANCEL:
      return FALSE;
    case IDYES:
      return DoFileSave();
    default:
      return TRUE;
  }
}

BOOL CDocument::CanCloseFrame(CFrameWnd* frame) {
  for (CView* view : m_viewList)
    if (view->GetParentFrame() != frame) return TRUE;  // another frame still shows it
  return SaveModified();
}

BOOL CDocument::DoSave(LPCSTR path, BOOL replace) {
  std::string target = path ? path : "";
  if (target.empty()) {
    // Save As: the save dialog starting from the document's name with the
    // template's filter and extension.
    std::string name = m_strPathName.empty() ? m_strTitle : m_strPathName;
    std::string ext, filter;
    if (m_pDocTemplate) {
      m_pDocTemplate->GetDocString(ext, CDocTemplate::filterExt);
      std::string filterName;
      m_pDocTemplate->GetDocString(filterName, CDocTemplate::filterName);
      if (!filterName.empty() && !ext.empty()) filter = filterName + "|*" + ext + "||";
      if (m_strPathName.empty() && !ext.empty() && name.find('.') == std::string::npos) name += ext;
    }
    std::string defExt = ext.empty() ? "" : ext.substr(ext[0] == '.' ? 1 : 0);
    CFileDialog dialog(FALSE, defExt.empty() ? NULL : defExt.c_str(), name.c_str(),
                       OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter.empty() ? NULL : filter.c_str(),
                       AfxGetMainWnd());
    if (dialog.DoModal() != IDOK) return FALSE;
    target = dialog.GetPathName();
  }
  if (!OnSaveDocument(target.c_str())) return FALSE;
  if (replace) SetPathName(target.c_str());
  return TRUE;
}

BOOL CDocument::DoFileSave() {
  // A new document has no file yet: Save becomes Save As.
  if (m_strPathName.empty()) return DoSave(NULL);
  return DoSave(m_strPathName.c_str());
}

void CDocument::OnFileClose() {
  if (!SaveModified()) return;
  OnCloseDocument();
}

BOOL CDocument::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) {
  if (nID != ID_FILE_SAVE && nID != ID_FILE_SAVE_AS && nID != ID_FILE_CLOSE)
    return CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
  if (nCode == (int)CN_UPDATE_COMMAND_UI) {
    static_cast<CCmdUI*>(pExtra)->Enable(TRUE);
    return TRUE;
  }
  if (nCode != CN_COMMAND) return FALSE;
  if (pHandlerInfo) return TRUE;
  if (nID == ID_FILE_SAVE) OnFileSave();
  else if (nID == ID_FILE_SAVE_AS) OnFileSaveAs();
  else OnFileClose();
  return TRUE;
}
