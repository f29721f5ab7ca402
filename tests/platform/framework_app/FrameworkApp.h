// A small note editor on the application framework, driven headless by the
// framework tests: one template, a document of text lines saved as a text
// file, a view that draws them, child frames of 2 x 2 views, a main frame
// with toolbar, status bar and a docking pane.
#pragma once

#include <string>
#include <vector>

#include "afx_app.h"
#include "afxext.h"
#include "sizecbar.h"
#include "windows.h"
#include "FrameworkAppIds.h"

// Who was asked for the routed test command, in order; a target named in
// `takes` handles it.
struct RoutingProbe {
  std::vector<std::string> asked;
  std::string takes;
  bool Ask(const char* who, UINT nID, int nCode) {
    if (nID != ID_NOTE_ROUTED || nCode != CN_COMMAND) return false;
    asked.push_back(who);
    return takes == who;
  }
};
RoutingProbe& Probe();

// The document a main frame shows in its panes, as a program keeps it: a
// view's activation sets it, a document's destruction clears it.
struct FollowedDocument {
  class CNoteDoc* doc = nullptr;
  int activations = 0;  // views activated (OnActivateView with TRUE)
};
FollowedDocument& Followed();

class CNoteDoc : public CDocument {
  DECLARE_DYNCREATE(CNoteDoc)
 public:
  void Serialize(CArchive& ar) override;
  void DeleteContents() override { m_lines.clear(); }
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;
  ~CNoteDoc() override { Followed().doc = nullptr; }
  std::vector<std::string> m_lines;
};

class CNoteView : public CView {
  DECLARE_DYNCREATE(CNoteView)
 public:
  CNoteDoc* GetDocument() const { return static_cast<CNoteDoc*>(m_pDocument); }
  void OnDraw(CDC* dc) override;
  BOOL OnOwnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;
  void OnInitialUpdate() override;
  void OnActivateView(BOOL activate, CView* activateView, CView* deactiveView) override;
  int m_nInitialUpdates = 0;

 private:
  void OnAddLine();
};

class CNoteChildFrame : public CMDIChildWnd {
  DECLARE_DYNCREATE(CNoteChildFrame)
 public:
  BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
  BOOL OnCreateClient(LPCREATESTRUCTA cs, CCreateContext* context) override;
  BOOL OnOwnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;
  CSplitterWnd m_wndSplitter;
};

class CNotePane : public CSizingControlBar {
 public:
  BOOL CreatePane(CFrameWnd* frame);
};

class CNoteMainFrame : public CMDIFrameWnd {
  DECLARE_DYNAMIC(CNoteMainFrame)
 public:
  int OnCreate(LPCREATESTRUCTA cs) override;
  BOOL OnOwnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;
  CStatusBar m_wndStatusBar;
  CToolBar m_wndToolBar;
  CNotePane m_wndPane;
};

class CNoteApp : public CWinApp {
 public:
  CNoteApp() : CWinApp("Note") {}
  // The profile file is `profilePath` (the test's own folder).
  BOOL InitInstance() override;
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;
  // Forgets the templates and the main window of a previous start.
  void Reset();
  std::string m_profilePath;
};

extern CNoteApp theNoteApp;
