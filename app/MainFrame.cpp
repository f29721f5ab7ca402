/*
 * Runs the application's main window: it builds the bars, render devices and panes, routes menu
 * and toolbar commands, and keeps the panes showing one document. The constructor installs the
 * trace and the host pointers before it allocates the panes, OnCreate then makes their windows,
 * and OnDestroy takes those down again before the destructor frees the objects. m_bIsCreatePanes
 * marks the span in which the pane windows may be used, and the document methods test it before
 * they touch a pane. UpdateActiveDoc picks the shown document, and UpdateDocDatas passes on
 * changes of that document alone. The copy buffers live in the frame, so a key frame or joint can
 * be copied in one document and pasted in another.
 */
#include "MainFrame.h"

#include "AppResource.h"
#include "ComMode.h"
#include "DGMotionPreview.h"
#include "DGRenderOption.h"
#include "DockEditView.h"
#include "DockListView.h"
#include "DockTimeTableView.h"
#include "GdiWrappers.h"
#include "JointContainer.h"
#include "ListWalk.h"
#include "RenderDeviceServer.h"
#include "VeskDoc.h"
#include "WNDModePanel.h"
#include "afx_app.h"

IMPLEMENT_DYNAMIC(CMainFrame, CMDIFrameWnd)

CMainFrame* gpMainFrame = nullptr;

namespace {

// SetIndicators in OnCreate is given the count 5 as a literal, so a pane added or removed here
// needs that number changed too.
const UINT kIndicators[] = {ID_SEPARATOR, ID_INDICATOR_KANA, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};
const DWORD kToolBarStyle =
    WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC;

// Adapter with the plain function signature that SetRunStateTrace takes; outside the class
// AddRunState is the free function, so no frame object is needed.
void TraceFromFoundation(const char* name) { AddRunState(name); }

// Docking has to be enabled on both the bar and the frame before DockControlBar. The caption is
// what the bar shows as its title when it floats. A FALSE result makes OnCreate give up.
BOOL CreateToolBar(CMainFrame* frame, CToolBar& bar, UINT resource, LPCSTR caption) {
  if (!bar.CreateEx(frame, TBSTYLE_FLAT, kToolBarStyle) || !bar.LoadToolBar(resource)) return FALSE;
  bar.SetWindowText(caption);
  bar.EnableDocking(CBRS_ALIGN_ANY);
  frame->EnableDocking(CBRS_ALIGN_ANY);
  frame->DockControlBar(&bar);
  return TRUE;
}

// Reads the bar's own style bit, unlike ::IsWindowVisible, which also asks the parents: a bar
// still counts as visible while its parent is hidden. A null pointer or a bar without a window
// counts as hidden.
bool IsBarVisible(const CWnd* bar) { return bar && ::IsWindow(bar->m_hWnd) && (bar->GetStyle() & WS_VISIBLE); }

}  // namespace

// The trace exists before anything that traces: the frame installs it and
// points gpMainFrame at itself first.
CMainFrame::CMainFrame()
    : m_pRunStateTrace(new CRunStateTrace),
      m_pRenderDeviceServer(nullptr),
      m_pActiveDoc(nullptr),
      m_pShownDoc(nullptr),
      m_bIsCreatePanes(0),
      m_bIsEnableCp_KeyFrame(0),
      m_bIsEnableCp_Joint(0),
      m_dtPreviewOption{},
      m_pDockListView(nullptr),
      m_pWNDModePanel(nullptr),
      m_pDockEditView(nullptr),
      m_pDockTimeTableView(nullptr) {
  gpRunStateTrace = m_pRunStateTrace;
  // The callbacks get the frame as a void pointer and cast it back to CMainFrame. With two base
  // classes it must be the CMainFrame pointer that is handed over, since a CProgramHost pointer to
  // the same object may hold another address.
  m_pRunStateTrace->SetActiveDocDump(&CMainFrame::DumpActiveDoc, this);
  gpMainFrame = this;
  gpProgramHost = this;
  // Registered before the server exists: the callback reads m_pRenderDeviceServer when it is
  // called, so it answers null until the server is made below.
  SetRenderDeviceServerOwner(&CMainFrame::RenderDeviceServerOf, this);
  SetRunStateTrace(&TraceFromFoundation);
  AddRunState("CMainFrame::CMainFrame");
  std::memset(&m_dtCp_KeyFrame, 0, sizeof(m_dtCp_KeyFrame));
  m_pRenderDeviceServer = new CRenderDeviceServer;
  m_pDockListView = new CDockListView;
  m_pWNDModePanel = new CWNDModePanel;
  m_pDockEditView = new CDockEditView;
  m_pDockTimeTableView = new CDockTimeTableView;
}

// The panes and devices go first; the trace (with its report mutex) last,
// after which tracing and checks do nothing.
CMainFrame::~CMainFrame() {
  AddRunState("CMainFrame::~CMainFrame");
  delete m_pDockListView;
  delete m_pDockEditView;
  delete m_pDockTimeTableView;
  delete m_pRenderDeviceServer;
  delete m_pWNDModePanel;
  m_pDockListView = nullptr;
  m_pDockEditView = nullptr;
  m_pDockTimeTableView = nullptr;
  m_pRenderDeviceServer = nullptr;
  m_pWNDModePanel = nullptr;
  // Detaches the foundation's trace callback before the trace object is deleted below.
  SetRunStateTrace(nullptr);
  if (gpMainFrame == this) gpMainFrame = nullptr;
  // The host registrations are undone only if they still belong to this frame; another frame that
  // took them over keeps them.
  if (gpProgramHost == this) {
    gpProgramHost = nullptr;
    SetRenderDeviceServerOwner(nullptr, nullptr);
  }
  delete m_pRunStateTrace;
  m_pRunStateTrace = nullptr;
}

CRenderDeviceServer* CMainFrame::RenderDeviceServerOf(void* frame) {
  return static_cast<CMainFrame*>(frame)->m_pRenderDeviceServer;
}

// Called by the trace through SetActiveDocDump. Returns 1 when a document was dumped and 0 when
// none is active.
int CMainFrame::DumpActiveDoc(void* frame) {
  CVeskDoc* doc = static_cast<CMainFrame*>(frame)->m_pActiveDoc;
  if (!doc) return 0;
  doc->OutputDump();
  return 1;
}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCTA& cs) {
  AddRunState("CMainFrame::PreCreateWindow");
  return CMDIFrameWnd::PreCreateWindow(cs);
}

BOOL CMainFrame::PreTranslateMessage(MSG* msg) { return CMDIFrameWnd::PreTranslateMessage(msg); }

BOOL CMainFrame::CreateRenderDevices() { return m_pRenderDeviceServer->Create(this); }

// Returning -1 makes the window creation fail. Each such exit comes before m_bIsCreatePanes is
// set, so OnDestroy then leaves the panes alone.
int CMainFrame::OnCreate(LPCREATESTRUCTA cs) {
  AddRunState("CMainFrame::OnCreate");
  if (CMDIFrameWnd::OnCreate(cs) == -1) return -1;
  if (!m_wndStatusBar.Create(this) || !m_wndStatusBar.SetIndicators(kIndicators, 5)) return -1;
  if (!CreateToolBar(this, m_wndToolBarSystem, IDR_MAINFRAME, "システム")) return -1;
  if (!CreateToolBar(this, m_wndToolBarWindow, IDR_TOOLBAR_WINDOW, "ウィンドウ")) return -1;

  if (!CreateRenderDevices()) {
    AfxMessageBox("利用できる描画デバイスが存在しません");
    return -1;
  }

  m_pDockTimeTableView->Create(this);
  m_pDockListView->Create(this);
  m_pDockEditView->Create(this);
  m_pWNDModePanel->Create(this);

  // One flag per device type, indexed by the type number, from which the preview options take
  // their defaults. The devices must therefore have been created by now.
  BOOL available[DEVICE_DEVTYPE_NUM];
  for (BYTE type = 0; type < DEVICE_DEVTYPE_NUM; ++type) available[type] = m_pRenderDeviceServer->IsEnableDevice(type);
  m_dtPreviewOption.SetPreviewDefaults(available);
  m_bIsCreatePanes = 1;
  return 0;
}

void CMainFrame::OnDestroy() {
  AddRunState("CMainFrame::OnDestroy");
  // Has to run while the window still exists, because SavePlacement reads its style and gives up
  // without a window.
  SavePlacement();
  if (m_bIsCreatePanes == 1) {
    m_pDockListView->DestroyWindow();
    m_pWNDModePanel->DestroyWindow();
    m_pDockEditView->DestroyWindow();
    m_pDockTimeTableView->DestroyWindow();
    // From here on document updates no longer reach the panes, whose windows are gone; the pane
    // objects themselves live until the destructor.
    m_bIsCreatePanes = 0;
  }
  CMDIFrameWnd::OnDestroy();
}

// --- documents and panes ----------------------------------------------------------

int CMainFrame::PaneVisibility() const {
  // List pane 1, edit pane 2, time table 4, mode panel 8. With the list and the time table showing
  // the result is 5; if a refresh hides the time table it becomes 1, and the callers see the
  // difference and lay the frame out again.
  return (IsBarVisible(m_pDockListView) ? 1 : 0) | (IsBarVisible(m_pDockEditView) ? 2 : 0) |
         (IsBarVisible(m_pDockTimeTableView) ? 4 : 0) | (IsBarVisible(m_pWNDModePanel) ? 8 : 0);
}

int CMainFrame::UpdateDocDatas(void* data, BYTE kind, void* sender) {
  AddRunState("CMainFrame::UpdateDocDatas");
  // A document in the background changes too (a file command, an undo
  // through its own menu); the panes show one document and hear of that one.
  if (!m_bIsCreatePanes || data != m_pShownDoc) return 1;
  // The panes answer 1 for every refresh while shown; only a change of
  // visibility moves the layout, so a drag does not lay the frame out anew
  // at every step.
  const int before = PaneVisibility();
  m_pWNDModePanel->UpdateDocData(kind, sender);
  m_pDockListView->UpdateDocData(kind, sender);
  m_pDockEditView->UpdateDocData(kind, sender);
  m_pDockTimeTableView->UpdateDocData(kind, sender);
  if (PaneVisibility() != before) RecalcLayout();
  return 1;
}

// A null doc does not simply empty the panes: the document of the active child frame is shown
// instead, if there is one. m_pActiveDoc stays null in that case, so it can differ from
// m_pShownDoc.
void CMainFrame::UpdateActiveDoc(CVeskDoc* doc) {
  AddRunState("CMainFrame::UpdateActiveDoc");
  // Only a repeated document is skipped. A repeated null goes on, since the active child frame may
  // have changed in the meantime.
  if (doc != nullptr && doc == m_pActiveDoc) return;
  m_pActiveDoc = doc;
  CVeskDoc* shown = doc;
  if (!shown) {
    if (CFrameWnd* child = GetActiveFrame(); child && child != this)
      shown = dynamic_cast<CVeskDoc*>(child->GetActiveDocument());
    // While a document is being destroyed its child frame may still name it as the active
    // document; without this test the panes would be handed the dying object.
    if (shown == m_pDyingDoc) shown = nullptr;
  }
  // What is typed belongs to the document it was typed in: the panes still
  // show that one here.
  if (shown != m_pShownDoc) FinishPendingEdit();
  // Set only after FinishPendingEdit, which needs the old value: UpdateDocDatas drops changes from
  // a document that is not the shown one.
  m_pShownDoc = shown;
  if (!m_bIsCreatePanes) return;
  const int before = PaneVisibility();
  m_pWNDModePanel->SetActiveDoc(shown);
  m_pDockListView->SetActiveDoc(shown);
  m_pDockEditView->SetActiveDoc(shown);
  m_pDockTimeTableView->SetActiveDoc(shown);
  if (PaneVisibility() != before) RecalcLayout();
}

// The pointers are cleared before UpdateActiveDoc runs. With m_pShownDoc null, FinishPendingEdit
// returns at once and does not move the focus to commit text into the dying document. m_pDyingDoc
// is set just for this call, to keep the fallback from choosing the document again.
void CMainFrame::DocumentDestroyed(CVeskDoc* doc) {
  AddRunState("CMainFrame::DocumentDestroyed");
  if (m_pActiveDoc == doc) m_pActiveDoc = nullptr;
  if (m_pShownDoc == doc) m_pShownDoc = nullptr;
  m_pDyingDoc = doc;
  UpdateActiveDoc(nullptr);
  m_pDyingDoc = nullptr;
}

bool CMainFrame::IsInPanes(HWND hwnd) const {
  for (const CWnd* pane : {static_cast<const CWnd*>(m_pDockListView), static_cast<const CWnd*>(m_pDockEditView),
                           static_cast<const CWnd*>(m_pDockTimeTableView), static_cast<const CWnd*>(m_pWNDModePanel)}) {
    // IsChild also finds deeper descendants, so an edit field nested inside a pane's control
    // counts as inside the pane.
    if (pane && ::IsWindow(pane->m_hWnd) && (hwnd == pane->m_hWnd || ::IsChild(pane->m_hWnd, hwnd))) return true;
  }
  return false;
}

// The keyboard goes where a click would take it: the active document
// window's view, else the frame itself.
void CMainFrame::FinishPendingEdit() {
  AddRunState("CMainFrame::FinishPendingEdit");
  if (!m_bIsCreatePanes || !m_pShownDoc) return;
  // GetFocus is null when no window of this thread has the keyboard. Focus outside the panes is
  // left where it is, so a caller may call this at any time without disturbing the views.
  HWND focus = ::GetFocus();
  if (!focus || !IsInPanes(focus)) return;
  HWND target = m_hWnd;
  if (CMDIChildWnd* child = MDIGetActive())
    if (CView* view = child->GetActiveView(); view && ::IsWindow(view->m_hWnd)) target = view->m_hWnd;
  ::SetFocus(target);
}

// Does nothing while there is no device server.
void CMainFrame::CreateMaterial(CMEMaterial* material, LPCSTR folder) {
  if (m_pRenderDeviceServer) m_pRenderDeviceServer->CreateMaterial(material, folder);
}

// --- copy buffers -------------------------------------------------------------------

void CMainFrame::SetCpKeyFrame(const ME_KEYFRAME& key) {
  AddRunState("CMainFrame::SetCpKeyFrame");
  m_bIsEnableCp_KeyFrame = 1;
  CopyKeyFrame(m_dtCp_KeyFrame, key, -1, -1);
}

// The key is written only if the check on the buffer flag passes; otherwise the caller's key stays
// as it was, and no result tells the caller so.
void CMainFrame::GetCpKeyFrame(ME_KEYFRAME& key) {
  AddRunState("CMainFrame::GetCpKeyFrame");
  if (CheckError(m_bIsEnableCp_KeyFrame, "CMainFrame::GetCpKeyFrame", "m_bIsEnableCp_KeyFrame"))
    CopyKeyFrame(key, m_dtCp_KeyFrame, -1, -1);
}

void CMainFrame::SetCpJoint(const CMEJoint& joint) {
  AddRunState("CMainFrame::SetCpJoint");
  m_bIsEnableCp_Joint = 1;
  m_Cp_Joint.Copy(joint);
  // The child ids belong to the source document, so the buffer keeps none of them. Only the copy
  // is changed, not the source joint.
  m_Cp_Joint.RemoveAllChildren();
}

int CMainFrame::GetCpJoint(CMEJoint& joint, const CMEJointContainer* target) {
  AddRunState("CMainFrame::GetCpJoint");
  if (!m_bIsEnableCp_Joint) return 0;
  // CopyFrom overwrites the name, so it is saved first and put back afterwards.
  CTextString name;
  joint.GetName(name);
  joint.CopyFrom(m_Cp_Joint, 0, 0, 0, 1);
  joint.SetName(name.GetPtr());

  // The copy may come from a document with other motions: every joint keeps
  // exactly one motion frame per motion record of its own document.
  if (!target && m_pShownDoc) target = m_pShownDoc->GetJointContainer();
  // Without a target there is nothing to match against: the motion frames stay as copied and the
  // paste still counts as done.
  if (!target) return 1;
  // Ids are collected first and removed after the walk, so the list is not changed while it is
  // being walked. Example: the copy has frames for motions 1 and 3, the target has motions 1 and
  // 2. Frame 3 is removed here, the second walk adds frame 2, and the joint ends with 1 and 2.
  CArrayBuffer<int> unknown;
  ForEachElement(joint.GetMotionFrames(), [&](CMEMotionFrame* frame) {
    if (!target->GetMotionData(frame->GetId())) {
      unknown.SetSize(unknown.GetSize() + 1);
      unknown[unknown.GetSize() - 1] = frame->GetId();
    }
  });
  for (int i = 0; i < unknown.GetSize(); ++i) joint.RemoveMotionFrame(unknown[i]);
  ForEachElement(const_cast<CMEJointContainer*>(target)->GetMotionDataList(), [&](ME_MOTIONFRAMEDATA& motion) {
    if (!joint.GetMotionFrames().GetMotionFrame(motion.ID)) joint.AddMotionFrame(motion.ID);
  });
  return 1;
}

// --- commands ---------------------------------------------------------------------------

BOOL CMainFrame::OnOwnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) {
  // A row holds a command id, its handler and its update handler, and either handler may be null.
  // Commands not listed here go on to the help table and then to the base class.
  static const AFX_COMMAND_ENTRY<CMainFrame> table[] = {
      {ID_BT_SHOW_GLIST1, &CMainFrame::OnBtShowGlist1, &CMainFrame::OnUpdateBtShowGlist1},
      {ID_BT_SHOW_EDITVIEW, &CMainFrame::OnBtShowEditview, &CMainFrame::OnUpdateBtShowEditview},
      {ID_BT_SHOW_MOTION_TIMETABLE, &CMainFrame::OnBtShowMotionTimetable, &CMainFrame::OnUpdateBtShowMotionTimetable},
      {ID_VIEW_TOOLBAR_SYSTEM, &CMainFrame::OnViewToolbarSystem, &CMainFrame::OnUpdateViewToolbarSystem},
      {ID_VIEW_TOOLBAR_WINDOW, &CMainFrame::OnViewToolbarWindow, &CMainFrame::OnUpdateViewToolbarWindow},
      {ID_VIEW_TOOLBAR_DEBUG, &CMainFrame::OnViewToolbarDebug, &CMainFrame::OnUpdateViewToolbarDebug},
      {ID_BT_MOTIONPREVIEW, &CMainFrame::OnBtMotionpreview, &CMainFrame::OnUpdateBtMotionpreview},
      {ID_BT_MOTIONPREVIEWOPTION, &CMainFrame::OnBtMotionpreviewoption, nullptr},
      {ID_BT_OUTPUT_LOG, &CMainFrame::OnBtOutputLog, &CMainFrame::OnUpdateNothing},
      {ID_EDIT_COPY, nullptr, &CMainFrame::OnUpdateNothing},
  };
  if (AfxDispatchCommand(this, table, nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  if (OnHelpCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return CMDIFrameWnd::OnOwnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// Leaves the item's enabled and checked state untouched.
void CMainFrame::OnUpdateNothing(CCmdUI* cmdUI) { (void)cmdUI; }

// The new state is the opposite of the bar's style bit. The last argument asks for no delay, which
// OnBtShowEditview needs because it tests the visibility right after the toggle.
void CMainFrame::ToggleBar(CControlBar& bar) {
  if (!::IsWindow(bar.m_hWnd)) return;
  CFrameWnd* frame = bar.GetDockingFrame() ? bar.GetDockingFrame() : this;
  frame->ShowControlBar(&bar, !(bar.GetStyle() & WS_VISIBLE), FALSE);
}

// A bar without a window, such as the debug bar before its first use, shows as unchecked.
void CMainFrame::SetBarCheck(CControlBar& bar, CCmdUI* cmdUI) { cmdUI->SetCheck(IsBarVisible(&bar) ? 1 : 0); }

void CMainFrame::OnBtShowGlist1() {
  AddRunState("CMainFrame::OnBtShowGlist1");
  ToggleBar(*m_pDockListView);
}

void CMainFrame::OnUpdateBtShowGlist1(CCmdUI* cmdUI) { SetBarCheck(*m_pDockListView, cmdUI); }

void CMainFrame::OnBtShowEditview() {
  AddRunState("CMainFrame::OnBtShowEditview");
  ToggleBar(*m_pDockEditView);
  // Shown again, the pane catches up with what changed while it was hidden.
  if (IsBarVisible(m_pDockEditView)) m_pDockEditView->UpdateDocData(UPDDOC_EDIT, this);
}

void CMainFrame::OnUpdateBtShowEditview(CCmdUI* cmdUI) { SetBarCheck(*m_pDockEditView, cmdUI); }

void CMainFrame::OnBtShowMotionTimetable() {
  AddRunState("CMainFrame::OnBtShowMotionTimetable");
  ToggleBar(*m_pDockTimeTableView);
}

void CMainFrame::OnUpdateBtShowMotionTimetable(CCmdUI* cmdUI) { SetBarCheck(*m_pDockTimeTableView, cmdUI); }

void CMainFrame::OnViewToolbarSystem() {
  AddRunState("CMainFrame::OnViewToolbarSystem");
  ToggleBar(m_wndToolBarSystem);
}

void CMainFrame::OnUpdateViewToolbarSystem(CCmdUI* cmdUI) { SetBarCheck(m_wndToolBarSystem, cmdUI); }

void CMainFrame::OnViewToolbarWindow() {
  AddRunState("CMainFrame::OnViewToolbarWindow");
  ToggleBar(m_wndToolBarWindow);
}

void CMainFrame::OnUpdateViewToolbarWindow(CCmdUI* cmdUI) { SetBarCheck(m_wndToolBarWindow, cmdUI); }

// The debug bar is made the first time it is asked for, hidden, and then
// toggled like the others.
void CMainFrame::OnViewToolbarDebug() {
  AddRunState("CMainFrame::OnViewToolbarDebug");
  if (!::IsWindow(m_wndToolBarDebug.m_hWnd)) {
    // WS_VISIBLE is masked out because ToggleBar below flips the state: a bar created visible
    // would be hidden by the very command that asked for it.
    if (!m_wndToolBarDebug.CreateEx(this, TBSTYLE_FLAT, kToolBarStyle & ~WS_VISIBLE) ||
        !m_wndToolBarDebug.LoadToolBar(IDR_TOOLBAR_DEBUG))
      return;
    m_wndToolBarDebug.SetWindowText("デバッグ");
    m_wndToolBarDebug.EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(&m_wndToolBarDebug);
  }
  ToggleBar(m_wndToolBarDebug);
}

void CMainFrame::OnUpdateViewToolbarDebug(CCmdUI* cmdUI) { SetBarCheck(m_wndToolBarDebug, cmdUI); }

void CMainFrame::OnBtMotionpreview() {
  AddRunState("CMainFrame::OnBtMotionpreview");
  // Held in a local because the modal dialog runs its own message loop, during which m_pActiveDoc
  // may change; the refresh afterwards must go to the document that was previewed.
  CVeskDoc* doc = m_pActiveDoc;
  if (!doc) return;
  CDGMotionPreview dialog(doc, m_dtPreviewOption, this);
  dialog.DoModal();
  doc->GetComMode()->UpdateDocDatas(nullptr, UPDDOC_SELECT);
}

void CMainFrame::OnUpdateBtMotionpreview(CCmdUI* cmdUI) {
  CVeskDoc* doc = m_pActiveDoc;
  // A frame index of 0 is a valid selection; only negative values disable the command. The null
  // test comes first because the other two read the document.
  const bool ready = doc && doc->m_iSelMotionFrame >= 0 && doc->GetJointContainer()->GetMotionCount() > 0;
  cmdUI->Enable(ready);
}

void CMainFrame::OnBtMotionpreviewoption() {
  AddRunState("CMainFrame::OnBtMotionpreviewoption");
  CDGRenderOption dialog(m_dtPreviewOption, this);
  // Leaving the dialog by any other way than OK skips this step, so the options are not fetched
  // from it.
  if (dialog.DoModal() == IDOK) dialog.GetOptionData(m_dtPreviewOption);
}

void CMainFrame::OnBtOutputLog() {
  AddRunState("CMainFrame::OnBtOutputLog");
  OutputRunState("OUTPUT");
}
