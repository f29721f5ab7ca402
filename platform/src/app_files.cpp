// The application's file commands: new, open (dialog), a file by name (an
// open document is activated), the recent files.
#include "afx_app.h"
#include "afxdlgs.h"
#include "frame_internal.h"

void CWinApp::OnFileNew() {
  // One template makes the document at once (no choice to offer).
  if (m_templates.empty()) return;
  // A null path asks the template for a new, untitled document. The result is dropped here;
  // ProcessShellCommand judges success by m_pMainWnd.
  m_templates.front()->OpenDocumentFile(NULL);
}

// fileName goes in as the name first shown and is overwritten only on OK, so a cancel leaves it as
// it was. A non-null only limits the filters to that template.
BOOL CWinApp::DoPromptFileName(std::string& fileName, UINT, DWORD flags, BOOL openFile, CDocTemplate* only) {
  std::string filter, defExt;
  for (CDocTemplate* docTemplate : m_templates) {
    if (only && docTemplate != only) continue;
    std::string name, ext;
    if (!docTemplate->GetDocString(name, CDocTemplate::filterName) ||
        !docTemplate->GetDocString(ext, CDocTemplate::filterExt))
      continue;
    // Name "Text" with extension ".txt" adds "Text|*.txt|"; the last "||" below ends the list.
    filter += name + "|*" + ext + "|";
    // The first non-empty extension wins, without its dot: ".txt" gives "txt".
    if (defExt.empty()) defExt = ext.substr(ext[0] == '.' ? 1 : 0);
  }
  filter += "*.*|*.*||";
  CFileDialog dialog(openFile, defExt.empty() ? NULL : defExt.c_str(), fileName.c_str(), flags, filter.c_str(),
                     m_pMainWnd);
  if (dialog.DoModal() != IDOK) return FALSE;
  fileName = dialog.GetPathName();
  return TRUE;
}

void CWinApp::OnFileOpen() {
  std::string name;
  if (!DoPromptFileName(name, 0, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, TRUE, NULL)) return;
  OpenDocumentFile(name.c_str());
}

CDocument* CWinApp::OpenDocumentFile(LPCSTR path) {
  if (!path || !*path) return NULL;
  CDocTemplate* best = NULL;
  CDocTemplate::Confidence bestMatch = CDocTemplate::noAttempt;
  CDocument* open = NULL;
  for (CDocTemplate* docTemplate : m_templates) {
    CDocument* match = NULL;
    CDocTemplate::Confidence confidence = docTemplate->MatchDocType(path, match);
    // Strictly greater, so on a tie the earlier template stays, and one that answers noAttempt is
    // never chosen.
    if (confidence > bestMatch) {
      bestMatch = confidence;
      best = docTemplate;
      open = match;
    }
    if (confidence == CDocTemplate::yesAlreadyOpen) break;
  }
  if (open) {
    // Already open: its frame comes to the front.
    POSITION pos = open->GetFirstViewPosition();
    if (CView* view = open->GetNextView(pos))
      if (CFrameWnd* frame = view->GetParentFrame()) {
        frame->ActivateFrame();
        frame->SetActiveView(view);
      }
    return open;
  }
  if (!best) return NULL;
  CDocument* doc = best->OpenDocumentFile(path);
  return doc;
}

void CWinApp::AddToRecentFileList(LPCSTR path) {
  if (m_pRecentFileList) m_pRecentFileList->Add(path);
}

BOOL CWinApp::OnOpenRecentFile(UINT id) {
  // The first recent-file id gives index 0; an id below it comes out negative and is refused.
  int index = static_cast<int>(id - ID_FILE_MRU_FIRST);
  if (!m_pRecentFileList || index < 0 || index >= m_pRecentFileList->GetCount()) return FALSE;
  // A copy of its own, so the path stays valid if opening changes the list.
  std::string path = (*m_pRecentFileList)[index];
  // A file that cannot be opened any more leaves the list.
  if (!OpenDocumentFile(path.c_str())) m_pRecentFileList->Remove(index);
  // TRUE means the command was handled, even when the file failed to open.
  return TRUE;
}

void CWinApp::OnUpdateRecentFileMenu(CCmdUI* cmdUI) {
  if (m_pRecentFileList)
    m_pRecentFileList->UpdateMenu(cmdUI);
  else
    cmdUI->Enable(FALSE);
}
