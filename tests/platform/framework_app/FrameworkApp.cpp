/*
 * Runs a small multi-document text editor whose parts record how the framework drives them.
 * InitInstance clears a previous start, registers the document template, builds the main frame and
 * passes the command line on; a child frame then fills a 2 x 2 splitter with views of one
 * document. Commands travel through the overridden OnCmdMsg and OnOwnCmdMsg methods, which ask the
 * shared Probe() first, then try their own handling, then the base class. Activating a view writes
 * the shared Followed(), which the document's destructor clears.
 */
#include "FrameworkApp.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// One object serves the whole process, so state survives from one start to the next until Reset
// clears it.
CNoteApp theNoteApp;

// Built on first use, so it does not depend on the order in which globals are constructed. The
// returned reference lets a caller assign a fresh probe.
RoutingProbe& Probe() {
  static RoutingProbe probe;
  return probe;
}

FollowedDocument& Followed() {
  static FollowedDocument followed;
  return followed;
}

// --- document -----------------------------------------------------------------

IMPLEMENT_DYNCREATE(CNoteDoc, CDocument)

void CNoteDoc::Serialize(CArchive& ar) {
  // Each line is closed by a newline, so empty lines survive: "a", "", "b" is written as
  // "a\n\nb\n".
  if (ar.IsStoring()) {
    for (const std::string& line : m_lines) {
      ar.Write(line.data(), static_cast<UINT>(line.size()));
      ar.Write("\n", 1);
    }
    return;
  }
  std::string line;
  char c;
  // Reads byte by byte until the archive has no more. Lines are appended to m_lines, which is
  // emptied by DeleteContents and not here.
  while (ar.Read(&c, 1) == 1) {
    if (c == '\n') {
      m_lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  // Keeps a last line without a newline: "a\nb" gives two lines. After "a\n" nothing is left over,
  // so no empty line is added.
  if (!line.empty()) m_lines.push_back(line);
}

BOOL CNoteDoc::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) {
  // Ask records "doc" for the routed test command and is true only if the probe names "doc" as
  // taker. A false answer lets the command travel on.
  if (Probe().Ask("doc", nID, nCode)) return TRUE;
  return CDocument::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// --- view -----------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CNoteView, CView)

void CNoteView::OnDraw(CDC* dc) {
  CRect rect;
  GetClientRect(&rect);
  dc->FillSolidRect(&rect, RGB(255, 255, 240));
  dc->SetBkMode(TRANSPARENT);
  int y = 4;
  // A view without a document just shows its background. Rows are 16 pixels apart from 4, so the
  // third line is drawn at 36.
  if (CNoteDoc* doc = GetDocument())
    for (const std::string& line : doc->m_lines) {
      dc->TextOut(4, y, line.c_str(), static_cast<int>(line.size()));
      y += 16;
    }
}

void CNoteView::OnInitialUpdate() {
  ++m_nInitialUpdates;
  CView::OnInitialUpdate();
}

void CNoteView::OnActivateView(BOOL activate, CView* activateView, CView* deactiveView) {
  // Deactivation changes nothing, so Followed() keeps the document last activated until a document
  // is destroyed.
  if (activate) {
    Followed().doc = GetDocument();
    ++Followed().activations;
  }
  CView::OnActivateView(activate, activateView, deactiveView);
}

void CNoteView::OnAddLine() {
  CNoteDoc* doc = GetDocument();
  doc->m_lines.push_back("行 " + std::to_string(doc->m_lines.size() + 1));
  doc->SetModifiedFlag();
  // NULL leaves no view out, so the sending view is updated along with the other panes.
  doc->UpdateAllViews(NULL);
}

BOOL CNoteView::OnOwnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) {
  if (Probe().Ask("view", nID, nCode)) return TRUE;
  static const AFX_COMMAND_ENTRY<CNoteView> table[] = {{ID_NOTE_ADDLINE, &CNoteView::OnAddLine, nullptr}};
  if (AfxDispatchCommand(this, table, nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return CView::OnOwnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// --- frames ---------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CNoteChildFrame, CMDIChildWnd)

BOOL CNoteChildFrame::PreCreateWindow(CREATESTRUCTA& cs) {
  if (!CMDIChildWnd::PreCreateWindow(cs)) return FALSE;
  // Replaces the style the base class chose instead of adding to it, so this must come after the
  // base call. The other fields keep the base's values.
  cs.style = WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW | WS_MAXIMIZE | FWS_ADDTOTITLE;
  return TRUE;
}

BOOL CNoteChildFrame::OnCreateClient(LPCREATESTRUCTA, CCreateContext* context) {
  CRect rect;
  GetClientRect(&rect);
  // The splitter has to exist before its panes can be created. `context` is handed to all four
  // CreateView calls, which ties the views to the same document.
  m_wndSplitter.CreateStatic(this, 2, 2, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST);
  CSize half(rect.Width() / 2, rect.Height() / 2);
  for (int row = 0; row < 2; ++row)
    for (int col = 0; col < 2; ++col) m_wndSplitter.CreateView(row, col, RUNTIME_CLASS(CNoteView), half, context);
  return TRUE;
}

BOOL CNoteChildFrame::OnOwnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) {
  if (Probe().Ask("child", nID, nCode)) return TRUE;
  return CMDIChildWnd::OnOwnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CNotePane::CreatePane(CFrameWnd* frame) {
  if (!Create("ノート ペイン", frame, CSize(120, 100), TRUE, IDW_NOTEPANE, WS_CHILD | WS_VISIBLE | CBRS_TOP))
    return FALSE;
  SetBarStyle(GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC);
  // The pane must allow docking before it is docked. The frame must have enabled docking as well,
  // which CNoteMainFrame::OnCreate does before it calls CreatePane.
  EnableDocking(CBRS_ALIGN_ANY);
  frame->DockControlBar(this, AFX_IDW_DOCKBAR_LEFT);
  return TRUE;
}

IMPLEMENT_DYNAMIC(CNoteMainFrame, CMDIFrameWnd)

int CNoteMainFrame::OnCreate(LPCREATESTRUCTA cs) {
  if (CMDIFrameWnd::OnCreate(cs) == -1) return -1;
  static const UINT indicators[] = {ID_SEPARATOR, ID_INDICATOR_KANA, ID_INDICATOR_CAPS, ID_INDICATOR_NUM,
                                    ID_INDICATOR_SCRL};
  // The count must match the array above. Returning -1 makes the creation of the frame fail.
  if (!m_wndStatusBar.Create(this) || !m_wndStatusBar.SetIndicators(indicators, 5)) return -1;
  if (!m_wndToolBar.CreateEx(this, TBSTYLE_FLAT,
                             WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS | CBRS_FLYBY |
                                 CBRS_SIZE_DYNAMIC) ||
      !m_wndToolBar.LoadToolBar(IDR_MAINFRAME))
    return -1;
  m_wndToolBar.SetWindowText("システム");
  m_wndToolBar.EnableDocking(CBRS_ALIGN_ANY);
  EnableDocking(CBRS_ALIGN_ANY);
  DockControlBar(&m_wndToolBar);
  if (!m_wndPane.CreatePane(this)) return -1;
  return 0;
}

BOOL CNoteMainFrame::OnOwnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) {
  if (Probe().Ask("main", nID, nCode)) return TRUE;
  if (nID == ID_VIEW_NOTEPANE) {
    // The update request sets the menu check from the pane's own WS_VISIBLE bit, which does not
    // depend on whether the frame itself is shown.
    if (nCode == (int)CN_UPDATE_COMMAND_UI) {
      static_cast<CCmdUI*>(pExtra)->SetCheck((m_wndPane.GetStyle() & WS_VISIBLE) != 0);
      return TRUE;
    }
    if (nCode == CN_COMMAND) {
      // With pHandlerInfo set, the caller only asks whether a handler exists, so the answer is
      // TRUE and the pane stays as it is. Otherwise the pane is toggled.
      if (!pHandlerInfo) ShowControlBar(&m_wndPane, !(m_wndPane.GetStyle() & WS_VISIBLE), FALSE);
      return TRUE;
    }
  }
  return CMDIFrameWnd::OnOwnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// --- application ------------------------------------------------------------

BOOL CNoteApp::InitInstance() {
  // Without this a second start would add another template beside the old one.
  Reset();
  // The profile name is replaced by our own text, as the system does.
  if (!m_profilePath.empty()) {
    char* name = static_cast<char*>(std::malloc(m_profilePath.size() + 1));
    std::strcpy(name, m_profilePath.c_str());
    // The copy comes from malloc, so the next start can release it with free. The application's
    // own text is not freed: for it the call receives a null pointer and does nothing.
    std::free(const_cast<char*>(m_pszProfileName == m_pszOwnProfileName ? nullptr : m_pszProfileName));
    m_pszProfileName = name;
  }
  // Comes after the profile name is set, so the settings are read from the test's file.
  LoadStdProfileSettings(4);
  AddDocTemplate(new CMultiDocTemplate(IDR_NOTETYPE, RUNTIME_CLASS(CNoteDoc), RUNTIME_CLASS(CNoteChildFrame),
                                       RUNTIME_CLASS(CNoteView)));
  auto* frame = new CNoteMainFrame;
  if (!frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE)) return FALSE;
  m_pMainWnd = frame;
  DragAcceptFiles(frame->m_hWnd, TRUE);
  frame->MoveWindow(0, 0, 800, 600);
  frame->ShowWindow(SW_SHOW);
  frame->UpdateWindow();
  CCommandLineInfo info;
  ParseCommandLine(info);
  // Runs last because opening or creating a document needs both the template and the main frame.
  return ProcessShellCommand(info);
}

BOOL CNoteApp::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) {
  if (Probe().Ask("app", nID, nCode)) return TRUE;
  return CWinApp::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CNoteApp::Reset() {
  // The window may already be closed, hence the check. The frame goes before the templates,
  // because the documents shown in it belong to them.
  if (m_pMainWnd && ::IsWindow(m_pMainWnd->m_hWnd)) m_pMainWnd->DestroyWindow();
  m_pMainWnd = NULL;
  for (CDocTemplate* docTemplate : m_templates) delete docTemplate;
  m_templates.clear();
}
