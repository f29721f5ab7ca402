/*
 * Hosts the command panels and passes the document, its change notifications and the pane's size
 * on to them. The panel objects live as long as the pane object, but their windows exist only
 * after Create. Notifications that come while the pane is hidden are reduced to a stale flag,
 * which OnWindowPosChanged turns into one full refresh when the pane is shown.
 */
#include "DockEditView.h"

#include "DGVertexList.h"
#include "FrameHelpers.h"
#include "PaneDoc.h"
#include "WNDComPanels.h"
#include "afx_frame.h"

namespace {
// Room left and right of the BIND panel's buttons and between them.
constexpr int kBindButtonMargin = 5;
}  // namespace

CDockEditView::CDockEditView()
    : m_pDoc(nullptr),
      m_bIsCreate(0),
      m_pJointPos(new CWND_COM_Joint_Pos),
      m_pJointBind(new CWND_COM_Joint_Bind),
      m_pJointSel(new CWND_COM_Joint_Sel),
      m_pMotSel(new CWND_COM_Mot_Sel),
      m_pMotMove(new CWND_COM_Mot_Move),
      m_pJointVerEffect(new CWND_COM_Joint_VerEffect) {}

CDockEditView::~CDockEditView() {
  delete m_pJointPos;
  delete m_pJointBind;
  delete m_pJointSel;
  delete m_pMotSel;
  delete m_pMotMove;
  delete m_pJointVerEffect;
}

// The panels are called through their own types, hence a template taking generic lambdas instead
// of a loop over a base pointer.
template <class F>
void CDockEditView::ForEachPanel(F f) {
  f(*m_pJointPos);
  f(*m_pJointBind);
  f(*m_pJointSel);
  f(*m_pMotSel);
  f(*m_pMotMove);
  f(*m_pJointVerEffect);
}

BOOL CDockEditView::Create(CFrameWnd* pFrame) {
  AddRunState("CDockEditView::Create");
  if (!DockPaneCreate(*this, "エディットビュー", pFrame)) return 0;
  DockPaneDock(*this, pFrame, AFX_IDW_DOCKBAR_RIGHT);
  SetDockedExtent(kDockSideExtent);
  ForEachPanel([this](auto& rPanel) { rPanel.Create(this); });
  // Set before ResizeWnd, which does nothing without it; the size messages sent while docking
  // found no panel windows to move.
  m_bIsCreate = 1;
  ResizeWnd();
  // The BIND panel's buttons keep their own sizes across the pane's width;
  // where the dialog font makes them wider than the pane was made for, the
  // pane widens so that they lie side by side instead of over each other.
  CDGVertexList& rList = *m_pJointBind->m_pVertexList;
  // Four margins: one at either end and two between the three buttons, 20 pixels in all.
  int iButtons = kBindButtonMargin * 4;
  for (CButton* pButton : {&rList.m_btAssign, &rList.m_btPickUp, &rList.m_btSelCancel}) {
    CRect rButton;
    pButton->GetWindowRect(&rButton);
    iButtons += rButton.Width();
  }
  CRect rListClient;
  rList.GetClientRect(&rListClient);
  // The pane grows by exactly the shortfall: buttons needing 270 in a list 230 wide give an extent
  // of 240 + 40 = 280.
  if (iButtons > rListClient.Width()) SetDockedExtent(kDockSideExtent + iButtons - rListClient.Width());
  return 1;
}

// The panels get the document even while the pane is hidden; the refresh is then put off and the
// result is 0.
int CDockEditView::SetActiveDoc(CVeskDoc* pDoc) {
  AddRunState("CDockEditView::SetActiveDoc");
  m_pDoc = pDoc;
  ForEachPanel([pDoc](auto& rPanel) { rPanel.SetActiveDoc(pDoc); });
  return UpdateDocData(PANE_UPD_EDIT, nullptr);
}

int CDockEditView::UpdateDocData(BYTE byKind, void* pSender) {
  AddRunState("CDockEditView::UpdateDocData");
  if (!IsWindowVisibleStyle(this)) {
    m_bIsStale = 1;
    return 0;
  }
  m_bIsStale = 0;
  ++m_iRefreshCount;
  ForEachPanel([byKind, pSender](auto& rPanel) { rPanel.UpdateDocData(byKind, pSender); });
  return 1;
}

// Every panel gets the full client area, since they overlap; the guard covers sizes arriving
// before Create has made their windows.
void CDockEditView::ResizeWnd() {
  AddRunState("CDockEditView::ResizeWnd");
  if (!m_bIsCreate) return;
  CRect rect;
  GetClientRect(&rect);
  ForEachPanel([&rect](CWnd& rPanel) { rPanel.MoveWindow(&rect); });
}

int CDockEditView::OnCreate(LPCREATESTRUCTA pCreate) {
  AddRunState("CDockEditView::OnCreate");
  return CSizingControlBar::OnCreate(pCreate) == -1 ? -1 : 0;
}

void CDockEditView::OnSize(UINT nType, int cx, int cy) {
  AddRunState("CDockEditView::OnSize");
  CSizingControlBar::OnSize(nType, cx, cy);
  ResizeWnd();
}

void CDockEditView::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) {
  CSizingControlBar::OnUpdateCmdUI(pTarget, bDisableIfNoHndler);
  UpdateDialogControls(pTarget, bDisableIfNoHndler);
}

void CDockEditView::OnWindowPosChanged(WINDOWPOS* pPos) {
  CSizingControlBar::OnWindowPosChanged(pPos);
  // Shown again after missing changes: the contents read the document afresh.
  if (!(pPos->flags & SWP_SHOWWINDOW) || !m_bIsStale || !m_pDoc) return;
  m_bIsStale = 0;
  ForEachPanel([](auto& rPanel) { rPanel.UpdateDocData(PANE_UPD_EDIT, nullptr); });
}
