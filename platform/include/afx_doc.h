// MFC's document/view classes: CDocument, CView, the document templates and
// the creation context that carries the classes a template names.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "afx_frame.h"

class CDocTemplate;
class CArchive;
class CSplitterWnd;

// An opaque place in a list (MFC's POSITION); other MFC headers of the layer
// may declare it too.
#ifndef VESK_POSITION_DEFINED
#define VESK_POSITION_DEFINED
struct __POSITION {};
typedef __POSITION* POSITION;
#endif

// What a frame needs to make its views: the view class and the document
// they show, with the template and the frame that came before.
struct CCreateContext {
  CRuntimeClass* m_pNewViewClass = NULL;
  CDocument* m_pCurrentDoc = NULL;
  CDocTemplate* m_pNewDocTemplate = NULL;
  CView* m_pLastView = NULL;
  CFrameWnd* m_pCurrentFrame = NULL;
};

// The archive a document's Serialize is handed: a file opened for reading
// or writing.
class VESK_PLATFORM_API CArchive {
 public:
  enum Mode { store = 0, load = 1 };
  CArchive(std::FILE* file, Mode mode, LPCSTR fileName) : m_file(file), m_mode(mode), m_strFileName(fileName) {}
  BOOL IsLoading() const { return m_mode == load; }
  BOOL IsStoring() const { return m_mode == store; }
  UINT Read(void* buffer, UINT size) { return (UINT)std::fread(buffer, 1, size, m_file); }
  void Write(const void* buffer, UINT size) { std::fwrite(buffer, 1, size, m_file); }
  std::FILE* GetFile() const { return m_file; }
  LPCSTR GetFileName() const { return m_strFileName.c_str(); }

 private:
  std::FILE* m_file;
  Mode m_mode;
  std::string m_strFileName;
};

class VESK_PLATFORM_API CDocument : public CCmdTarget {
  DECLARE_DYNAMIC(CDocument)
 public:
  CDocument();
  ~CDocument() override;

  LPCSTR GetTitle() const { return m_strTitle.c_str(); }
  virtual void SetTitle(LPCSTR title);
  LPCSTR GetPathName() const { return m_strPathName.c_str(); }
  // Sets the path, the title (file name) and adds it to the recent files.
  virtual void SetPathName(LPCSTR path, BOOL addToMRU = TRUE);
  CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }
  virtual BOOL IsModified() { return m_bModified; }
  virtual void SetModifiedFlag(BOOL modified = TRUE) { m_bModified = modified; }

  // --- views ---
  void AddView(CView* view);
  void RemoveView(CView* view);
  POSITION GetFirstViewPosition() const;
  CView* GetNextView(POSITION& pos) const;
  int GetViewCount() const { return (int)m_viewList.size(); }
  // OnUpdate of every view but the sender.
  void UpdateAllViews(CView* sender, LPARAM hint = 0, CObject* hintObject = NULL);

  // --- life cycle ---
  virtual BOOL OnNewDocument();
  // Opens the file for reading and Serialize loads it; a file that cannot
  // be opened is reported and fails.
  virtual BOOL OnOpenDocument(LPCSTR path);
  // Creates or truncates the file, Serialize stores, the modified flag is
  // cleared.
  virtual BOOL OnSaveDocument(LPCSTR path);
  // Closes the document's frames and deletes it (when auto-delete).
  virtual void OnCloseDocument();
  virtual void DeleteContents() {}
  virtual void Serialize(CArchive& ar) { (void)ar; }
  // Asks "save changes?" of a modified document: Yes saves (FALSE when that
  // fails), No goes on, Cancel gives FALSE.
  virtual BOOL SaveModified();
  virtual BOOL CanCloseFrame(CFrameWnd* frame);
  // Save (replace: Save As with a dialog). A document without a path, or a
  // read-only one, goes through Save As.
  virtual BOOL DoSave(LPCSTR path, BOOL replace = TRUE);
  virtual BOOL DoFileSave();
  // The document's own commands: save, save as, close.
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;
  void OnFileSave() { DoFileSave(); }
  void OnFileSaveAs() { DoSave(NULL); }
  void OnFileClose();
  // The frame of the first view, shown after creation.
  virtual void PreCloseFrame(CFrameWnd* frame) { (void)frame; }

  CDocTemplate* m_pDocTemplate = NULL;
  BOOL m_bAutoDelete = TRUE;

 protected:
  std::string m_strTitle;
  std::string m_strPathName;
  BOOL m_bModified = FALSE;
  std::vector<CView*> m_viewList;
  friend class CDocTemplate;
};

class VESK_PLATFORM_API CView : public CWnd {
  DECLARE_DYNAMIC(CView)
 public:
  CView();
  ~CView() override;

  CDocument* GetDocument() const { return m_pDocument; }
  CFrameWnd* GetParentFrame() const;
  virtual void OnInitialUpdate();
  virtual void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject);
  virtual void OnDraw(CDC* dc) = 0;
  virtual void OnActivateView(BOOL activate, CView* activateView, CView* deactiveView);
  virtual void OnActivateFrame(UINT state, CFrameWnd* frame) { (void)state, (void)frame; }

  // The view's own handlers (OnOwnCmdMsg), then its document.
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;
  virtual BOOL OnOwnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) {
    return CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
  }
  // Next Pane / Previous Pane (ID_NEXT_PANE, ID_PREV_PANE): handed to the
  // splitter the view lies in; enabled while that splitter has another pane.
  BOOL OnNextPaneCmd(UINT nID);
  void OnUpdateNextPaneMenu(CCmdUI* cmdUI);
  // The splitter window the window lies in, or NULL. Without anyState, NULL
  // too while the window's frame is minimised.
  static CSplitterWnd* GetParentSplitter(const CWnd* wnd, BOOL anyState);
  BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
  int OnCreate(LPCREATESTRUCTA cs) override;
  void OnDestroy() override;
  void PostNcDestroy() override;
  void OnPaint() override;
  int OnMouseActivate(CWnd* desktop, UINT hitTest, UINT message) override;

  CDocument* m_pDocument = NULL;
  friend class CDocument;
};

// A document's class, its frame class and view class, and the resources of
// its id: the seven-field document string, menu and accelerators.
class VESK_PLATFORM_API CDocTemplate : public CCmdTarget {
  DECLARE_DYNAMIC(CDocTemplate)
 public:
  enum DocStringIndex {
    windowTitle,
    docName,
    fileNewName,
    filterName,
    filterExt,
    regFileTypeId,
    regFileTypeName,
  };
  enum Confidence { noAttempt, maybeAttemptForeign, maybeAttemptNative, yesAttemptForeign, yesAttemptNative,
                    yesAlreadyOpen };

  CDocTemplate(UINT idResource, CRuntimeClass* docClass, CRuntimeClass* frameClass, CRuntimeClass* viewClass);
  ~CDocTemplate() override;

  // Loads the document string and the shared menu and accelerators.
  virtual void LoadTemplate();
  BOOL GetDocString(std::string& out, DocStringIndex index) const;
  UINT GetResourceId() const { return m_nIDResource; }

  virtual void AddDocument(CDocument* doc);
  virtual void RemoveDocument(CDocument* doc);
  virtual POSITION GetFirstDocPosition() const = 0;
  virtual CDocument* GetNextDoc(POSITION& pos) const = 0;
  virtual CDocument* CreateNewDocument();
  virtual CFrameWnd* CreateNewFrame(CDocument* doc, CFrameWnd* other);
  virtual void InitialUpdateFrame(CFrameWnd* frame, CDocument* doc, BOOL makeVisible = TRUE);
  // NULL path: a new document; else the file opened. NULL on failure.
  virtual CDocument* OpenDocumentFile(LPCSTR path, BOOL makeVisible = TRUE) = 0;
  // How well the template fits the file; yesAlreadyOpen with the document.
  virtual Confidence MatchDocType(LPCSTR path, CDocument*& match);
  virtual void SetDefaultTitle(CDocument* doc) = 0;
  virtual BOOL SaveAllModified();
  virtual void CloseAllDocuments(BOOL endSession);

  HMENU m_hMenuShared = NULL;
  HACCEL m_hAccelTable = NULL;

 protected:
  UINT m_nIDResource;
  CRuntimeClass* m_pDocClass;
  CRuntimeClass* m_pFrameClass;
  CRuntimeClass* m_pViewClass;
  std::string m_strDocStrings;
};

class VESK_PLATFORM_API CMultiDocTemplate : public CDocTemplate {
  DECLARE_DYNAMIC(CMultiDocTemplate)
 public:
  CMultiDocTemplate(UINT idResource, CRuntimeClass* docClass, CRuntimeClass* frameClass,
                    CRuntimeClass* viewClass);
  ~CMultiDocTemplate() override;

  void AddDocument(CDocument* doc) override;
  void RemoveDocument(CDocument* doc) override;
  POSITION GetFirstDocPosition() const override;
  CDocument* GetNextDoc(POSITION& pos) const override;
  CDocument* OpenDocumentFile(LPCSTR path, BOOL makeVisible = TRUE) override;
  // The new-file name followed by a number that counts up per template.
  void SetDefaultTitle(CDocument* doc) override;

  std::vector<CDocument*> m_docList;
  UINT m_nUntitledCount = 0;

 private:
  void DiscardFrame(CFrameWnd* frame, CDocument* doc);
};

// Compares two paths as the same file (after making both absolute).
VESK_PLATFORM_API BOOL AfxComparePath(LPCSTR a, LPCSTR b);
