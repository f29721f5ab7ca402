// Document templates: the classes of a document kind and the resources of
// its id; the multi-document template that makes a frame per document.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <climits>

#include "afx_app.h"
#include "files_path.h"
#include "frame_internal.h"
#include "vesk_text.h"

// Builds the document, frame and view of one document kind from runtime classes and keeps track of
// the documents it made. OpenDocumentFile makes the document first, then the frame with a creation
// context that carries the document, then loads or titles it, and runs the initial update last.
// The base class sets only a document's back pointer; the multi-document template adds the list
// that matching, saving and closing walk. A document's destructor reports back through
// RemoveDocument, so the list can shrink during any call that closes or deletes one.
IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)
IMPLEMENT_DYNAMIC(CMultiDocTemplate, CDocTemplate)

BOOL AfxComparePath(LPCSTR a, LPCSTR b) {
  if (!a || !b) return FALSE;
  // Resolves links and ".." so that two spellings of one file compare equal. realpath fails for a
  // file that does not exist; the native path then stands unresolved, and a path with no native
  // form is compared as given.
  auto full = [](LPCSTR path) -> std::string {
    std::optional<std::string> native = vesk::files::ToNativePath(path);
    if (!native) return path;
    char resolved[PATH_MAX];
    return realpath(native->c_str(), resolved) ? std::string(resolved) : *native;
  };
  return full(a) == full(b);
}

CDocTemplate::CDocTemplate(UINT idResource, CRuntimeClass* docClass, CRuntimeClass* frameClass,
                           CRuntimeClass* viewClass)
    : m_nIDResource(idResource), m_pDocClass(docClass), m_pFrameClass(frameClass), m_pViewClass(viewClass) {
  LoadTemplate();
}

CDocTemplate::~CDocTemplate() {
  // CreateNewFrame hands these same handles to its MDI child frames, so the template has to
  // outlive them.
  if (m_hMenuShared) DestroyMenu(m_hMenuShared);
  if (m_hAccelTable) DestroyAcceleratorTable(m_hAccelTable);
}

// Loads just the parts still missing, so a repeated call neither replaces nor leaks a handle that
// frames already use.
void CDocTemplate::LoadTemplate() {
  HINSTANCE module = AfxGetResourceHandle();
  if (m_strDocStrings.empty()) m_strDocStrings = vesk::afx::LoadText(m_nIDResource);
  if (!m_hMenuShared) m_hMenuShared = LoadMenuA(module, MAKEINTRESOURCE(m_nIDResource));
  if (!m_hAccelTable) m_hAccelTable = LoadAcceleratorsA(module, MAKEINTRESOURCE(m_nIDResource));
}

BOOL CDocTemplate::GetDocString(std::string& out, DocStringIndex index) const {
  // An empty field counts as absent: out is overwritten either way, and FALSE tells the caller to
  // use its own default.
  out = vesk::afx::Field(m_strDocStrings, index);
  return !out.empty();
}

void CDocTemplate::AddDocument(CDocument* doc) { doc->m_pDocTemplate = this; }

void CDocTemplate::RemoveDocument(CDocument* doc) { doc->m_pDocTemplate = NULL; }

CDocument* CDocTemplate::CreateNewDocument() {
  CObject* object = m_pDocClass ? m_pDocClass->CreateObject() : NULL;
  auto* doc = dynamic_cast<CDocument*>(object);
  if (!doc) {
    // A class that is no CDocument has its object freed here; if nothing was created, deleting
    // NULL does nothing.
    delete object;
    return NULL;
  }
  AddDocument(doc);
  return doc;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* doc, CFrameWnd* other) {
  // Lives on the stack, so it is valid only while LoadFrame runs; CView::OnCreate takes the
  // document from such a context.
  CCreateContext context;
  context.m_pCurrentFrame = other;
  context.m_pCurrentDoc = doc;
  context.m_pNewViewClass = m_pViewClass;
  context.m_pNewDocTemplate = this;
  CObject* object = m_pFrameClass ? m_pFrameClass->CreateObject() : NULL;
  auto* frame = dynamic_cast<CFrameWnd*>(object);
  if (!frame) {
    delete object;
    return NULL;
  }
  frame->m_pTemplate = this;
  if (auto* child = dynamic_cast<CMDIChildWnd*>(frame)) {
    child->m_hMenuShared = m_hMenuShared;
    child->m_hAccelShared = m_hAccelTable;
  }
  // A frame whose window failed has deleted itself (PostNcDestroy) when it
  // had one.
  if (!frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE | WS_CHILD | WS_VISIBLE,
                        AfxGetMainWnd(), &context)) {
    if (!frame->m_hWnd) delete frame;
    return NULL;
  }
  return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* frame, CDocument* doc, BOOL makeVisible) {
  frame->InitialUpdateFrame(doc, makeVisible);
}

CDocTemplate::Confidence CDocTemplate::MatchDocType(LPCSTR path, CDocument*& match) {
  match = NULL;
  for (POSITION pos = GetFirstDocPosition(); pos;) {
    CDocument* doc = GetNextDoc(pos);
    if (AfxComparePath(doc->GetPathName(), path)) {
      match = doc;
      return yesAlreadyOpen;
    }
  }
  std::string ext;
  if (GetDocString(ext, filterExt) && !ext.empty()) {
    // Compares the end of the path with the extension: for ".txt" and "memo.TXT", 8 >= 4 holds and
    // substr(4) gives ".TXT", a native match.
    std::string name(path);
    if (name.size() >= ext.size() && vesk::files::EqualsIgnoreAsciiCase(name.substr(name.size() - ext.size()), ext))
      return yesAttemptNative;
  }
  return yesAttemptForeign;
}

BOOL CDocTemplate::SaveAllModified() {
  // Stops at the first document whose prompt is cancelled or whose save fails; those saved before
  // it stay saved.
  for (POSITION pos = GetFirstDocPosition(); pos;)
    if (!GetNextDoc(pos)->SaveModified()) return FALSE;
  return TRUE;
}

void CDocTemplate::CloseAllDocuments(BOOL) {
  // Closing a document removes it from the list, so take the first each time.
  for (POSITION pos = GetFirstDocPosition(); pos; pos = GetFirstDocPosition()) {
    CDocument* doc = GetNextDoc(pos);
    // Counts are compared because doc may already be freed after closing. A document with
    // m_bAutoDelete off stays listed, and without its removal the loop would take the same first
    // one forever.
    size_t before = 0;
    for (POSITION p = GetFirstDocPosition(); p; GetNextDoc(p)) ++before;
    doc->OnCloseDocument();
    size_t after = 0;
    for (POSITION p = GetFirstDocPosition(); p; GetNextDoc(p)) ++after;
    if (after >= before) RemoveDocument(doc);  // a document that stays is let go
  }
}

// --- CMultiDocTemplate --------------------------------------------------------

CMultiDocTemplate::CMultiDocTemplate(UINT idResource, CRuntimeClass* docClass, CRuntimeClass* frameClass,
                                     CRuntimeClass* viewClass)
    : CDocTemplate(idResource, docClass, frameClass, viewClass) {}

CMultiDocTemplate::~CMultiDocTemplate() {
  // Walks a copy, since each delete calls RemoveDocument, which erases from m_docList.
  std::vector<CDocument*> docs = m_docList;
  for (CDocument* doc : docs) delete doc;
}

void CMultiDocTemplate::AddDocument(CDocument* doc) {
  CDocTemplate::AddDocument(doc);
  m_docList.push_back(doc);
}

void CMultiDocTemplate::RemoveDocument(CDocument* doc) {
  CDocTemplate::RemoveDocument(doc);
  m_docList.erase(std::remove(m_docList.begin(), m_docList.end(), doc), m_docList.end());
}

// A position is the index plus one, which leaves NULL free to mean the end.
POSITION CMultiDocTemplate::GetFirstDocPosition() const {
  return m_docList.empty() ? NULL : reinterpret_cast<POSITION>(static_cast<uintptr_t>(1));
}

// Returns the document at pos and moves pos on before the caller uses it. With two documents,
// position 1 yields index 0 and becomes 2; position 2 yields index 1 and becomes NULL. Removing a
// document in mid-walk shifts the later ones down, so the walk would skip one.
CDocument* CMultiDocTemplate::GetNextDoc(POSITION& pos) const {
  size_t index = reinterpret_cast<uintptr_t>(pos) - 1;
  if (!pos || index >= m_docList.size()) {
    pos = NULL;
    return NULL;
  }
  pos = index + 1 < m_docList.size() ? reinterpret_cast<POSITION>(static_cast<uintptr_t>(index + 2)) : NULL;
  return m_docList[index];
}

void CMultiDocTemplate::SetDefaultTitle(CDocument* doc) {
  std::string name;
  if (!GetDocString(name, fileNewName)) name = vesk::text::Utf8ToCp932Lossy("無題");
  char title[300];
  // The counter rises on each call, even if the new document then fails, so closing a document
  // does not free its number. snprintf cuts a long name to fit the buffer.
  std::snprintf(title, sizeof(title), "%s%u", name.c_str(), ++m_nUntitledCount);
  doc->SetTitle(title);
}

// A document that failed to start: its frame goes, and the document with it.
void CMultiDocTemplate::DiscardFrame(CFrameWnd* frame, CDocument* doc) {
  BOOL autoDelete = doc->m_bAutoDelete;
  doc->m_bAutoDelete = FALSE;
  frame->DestroyWindow();
  doc->m_bAutoDelete = autoDelete;
  if (std::find(m_docList.begin(), m_docList.end(), doc) != m_docList.end()) delete doc;
}

// A NULL path makes a new untitled document, otherwise the file is loaded. Returns NULL on
// failure, with the document and its frame already disposed of.
CDocument* CMultiDocTemplate::OpenDocumentFile(LPCSTR path, BOOL makeVisible) {
  CDocument* doc = CreateNewDocument();
  if (!doc) {
    AfxMessageBox(vesk::text::Utf8ToCp932Lossy("新しいドキュメントを作成できません。").c_str());
    return NULL;
  }
  BOOL autoDelete = doc->m_bAutoDelete;
  doc->m_bAutoDelete = FALSE;  // the frame must not delete it while it is made
  CFrameWnd* frame = CreateNewFrame(doc, NULL);
  doc->m_bAutoDelete = autoDelete;
  if (!frame) {
    // The destructor also takes the document off the list that CreateNewDocument put it on.
    delete doc;
    return NULL;
  }
  if (!path) {
    SetDefaultTitle(doc);
    if (!doc->OnNewDocument()) {
      DiscardFrame(frame, doc);
      return NULL;
    }
  } else {
    if (!doc->OnOpenDocument(path)) {
      DiscardFrame(frame, doc);
      return NULL;
    }
    // Set only after the load succeeded; it also derives the title from the file name and lets
    // MatchDocType find the document as already open.
    doc->SetPathName(path);
  }
  // Comes last so that the views first update from a filled document.
  InitialUpdateFrame(frame, doc, makeVisible);
  return doc;
}
