/*
 * Shows, for the document's current mode and edit command, the one matching panel of child
 * dialogs. A document or a change notification enters at a panel, passes to its content (a
 * stacking window, a tab control or a single dialog) and from there to the dialogs. CWND_COM_Base
 * supplies visibility and scrolling: it compares its own mode and command with the document's and
 * moves the content by the scroll position. Sizes flow the other way: dialogs are created first,
 * their container is sized to hold them, and the panel takes its scroll range from that container.
 * The bind panel does not scroll and fits its list to the space left.
 */
#include "WNDComPanels.h"

#include <algorithm>

#include "DGComVerEffect.h"
#include "DGJointCom.h"
#include "DGJointMove.h"
#include "DGKeyFrameCom.h"
#include "DGMotion.h"
#include "DGVertexList.h"
#include "PaneDoc.h"
#include "PaneWindows.h"
#include "WndHelpers.h"

namespace {

void FillButtonFace(CWnd& rWnd, CDC* pDC) {
  CRect rect;
  rWnd.GetClientRect(&rect);
  pDC->FillSolidRect(&rect, GetSysColor(COLOR_BTNFACE));
}

// The window keeps using the handle, so the font object must live as long as the window; the
// callers pass members for this reason.
void SendFont(CWnd& rWnd, CMyFont& rFont) {
  rWnd.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(rFont.GetHandle()), 0);
}

CIntPoint ClientSize(CWnd& rWnd) {
  CIntPoint size;
  WndGetClientSize(size, rWnd.GetSafeHwnd());
  return size;
}

// The zero width and height are ignored because of SWP_NOSIZE.
void MoveKeepSize(CWnd& rWnd, int x, int y) {
  rWnd.SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

// --- CWND_COM_Base ---------------------------------------------------------------

CWND_COM_Base::CWND_COM_Base(BYTE byMode, BYTE byCommand)
    : m_bIsCreate(0), m_pContent(nullptr), m_pDoc(nullptr), m_byMode(byMode), m_byCommand(byCommand) {}

CWND_COM_Base::~CWND_COM_Base() {}

BOOL CWND_COM_Base::Create(CWnd* pParent) {
  AddRunState("CWND_COM_Base::Create");
  // A control parent: Tab goes through the fields of every dialog the
  // panel stacks, in reading order, not only through the first one's.
  if (!CreateEx(WS_EX_CLIENTEDGE | WS_EX_CONTROLPARENT, PaneWindowClass(TRUE), "",
                WS_CHILD | WS_CLIPCHILDREN | WS_VSCROLL | WS_HSCROLL,
                CRect(0, 0, 1, 1), pParent, 0))
    return 0;
  if (m_Font.Create()) SendFont(*this, m_Font);
  // The content must exist before ResizeCtrl measures it, and m_bIsCreate must be set before it
  // too, as its three steps return early otherwise. The panel is created hidden; UpdateDocData
  // shows it when its command is current.
  if (!CreateContent()) return 0;
  m_bIsCreate = 1;
  ResizeCtrl();
  return 1;
}

void CWND_COM_Base::SetActiveDoc(CVeskDoc* pDoc) {
  AddRunState("CWND_COM_Base::SetActiveDoc");
  m_pDoc = pDoc;
  // The content is bound first, so the update that follows already reads the new document. That
  // update has a null sender and is therefore never taken for the panel's own.
  ContentSetActiveDoc(pDoc);
  UpdateDocData(PANE_UPD_SELECT, nullptr);
}

// Without a document PaneGetCommand yields -1, -1. The panel's own values are bytes and cannot
// equal that, so the panel is hidden.
int CWND_COM_Base::IsCurrentCommand() const {
  int iMode, iCommand;
  PaneGetCommand(m_pDoc, iMode, iCommand);
  return iMode == m_byMode && iCommand == m_byCommand;
}

int CWND_COM_Base::UpdateDocData(BYTE byKind, void* pSender) {
  AddRunState("CWND_COM_Base::UpdateDocData");
  if (pSender == this) return 0;
  // A hidden panel's dialogs catch up with the notification that shows it.
  const int bVisible = IsCurrentCommand();
  // The dialogs are refreshed before the window is shown, so old values do not flash up.
  if (bVisible) ContentUpdateDocData(byKind, pSender);
  return WndSetShow(m_hWnd, bVisible);
}

// The order counts: the panel's size decides the scroll pages, and the ranges decide which
// position is still possible when the content is placed.
void CWND_COM_Base::ResizeCtrl() {
  ResizeWnd();
  ResizeScrollBar();
  UpdateChildPos();
}

// The panel fills its parent's client area; the parent therefore has to be sized first.
void CWND_COM_Base::ResizeWnd() {
  AddRunState("CWND_COM_Base::ResizeWnd");
  if (!m_bIsCreate) return;
  CWnd* pParent = GetParent();
  if (!pParent) return;
  const CIntPoint size = ClientSize(*pParent);
  SetWindowPos(nullptr, 0, 0, size.x, size.y, SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWND_COM_Base::ResizeScrollBar() {
  AddRunState("CWND_COM_Base::ResizeScrollBar");
  // Creating the window can already send WM_SIZE, at a time when the content has no window to
  // measure.
  if (!m_bIsCreate || !m_pContent) return;
  const CIntPoint content = ClientSize(*m_pContent);
  const CIntPoint client = ClientSize(*this);
  // The maximum is the content size itself: the page covers it exactly.
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  // The position is not in the mask: SetScrollInfo keeps the present one and holds it within the
  // new range.
  info.fMask = SIF_RANGE | SIF_PAGE;
  info.nMax = content.x;
  // A negative size cast to UINT would become a huge page, so it is held to 0.
  info.nPage = static_cast<UINT>(std::max(client.x, 0));
  SetScrollInfo(SB_HORZ, &info, TRUE);
  info.nMax = content.y;
  info.nPage = static_cast<UINT>(std::max(client.y, 0));
  SetScrollInfo(SB_VERT, &info, TRUE);
}

void CWND_COM_Base::UpdateChildPos() {
  AddRunState("CWND_COM_Base::UpdateChildPos");
  if (!m_bIsCreate || !m_pContent) return;
  CIntPoint pos;
  WndGetScrollPos(pos, m_hWnd);
  // The content moves against the scroll position: at a vertical position of 30 its top lies at
  // -30, and the panel's client area cuts off what sticks out.
  MoveKeepSize(*m_pContent, -pos.x, -pos.y);
}

// Serves both bars, since the line codes have the same values in both directions. A line step is
// one pixel, and dragging the thumb follows nPos directly.
void CWND_COM_Base::Scroll(int iBar, UINT nSBCode, UINT nPos) {
  const int iPos = GetScrollPos(iBar);
  int iNew = iPos;
  int bMove = 1;
  switch (nSBCode) {
    case SB_LINEUP: iNew = iPos - 1; break;  // SB_LINELEFT
    case SB_LINEDOWN: iNew = iPos + 1; break;  // SB_LINERIGHT
    case SB_THUMBTRACK: iNew = static_cast<int>(nPos); break;
    default: bMove = 0; break;  // pages, thumb release, ends: no move
  }
  if (bMove) {
    SetScrollPos(iBar, iNew, TRUE);
    Invalidate(TRUE);
  }
  // The focus is taken even when nothing moved, so that the wheel works on this panel afterwards.
  // UpdateChildPos reads the position back from the bar and does not use iNew.
  SetFocus();
  UpdateChildPos();
}

void CWND_COM_Base::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  AddRunState("CWND_COM_Base::OnHScroll");
  Scroll(SB_HORZ, nSBCode, nPos);
  CWnd::OnHScroll(nSBCode, nPos, pScrollBar);
}

void CWND_COM_Base::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  AddRunState("CWND_COM_Base::OnVScroll");
  Scroll(SB_VERT, nSBCode, nPos);
  CWnd::OnVScroll(nSBCode, nPos, pScrollBar);
}

BOOL CWND_COM_Base::OnMouseWheel(UINT nFlags, short zDelta, CPoint point) {
  AddRunState("CWND_COM_Base::OnMouseWheel");
  // Only whole notches count: WHEEL_DELTA is 120, so a delta of 240 scrolls up by 2 x kWheelStep,
  // -120 scrolls down by one step, and 60 does not move at all.
  const int iSteps = (zDelta < 0 ? -zDelta : zDelta) / WHEEL_DELTA;
  const int iPos = GetScrollPos(SB_VERT);
  SetScrollPos(SB_VERT, zDelta > 0 ? iPos - kWheelStep * iSteps : iPos + kWheelStep * iSteps, TRUE);
  Invalidate(TRUE);
  UpdateChildPos();
  CWnd::OnMouseWheel(nFlags, zDelta, point);
  return TRUE;
}

// ResizeCtrl sets the panel's own size again and may therefore nest here. This ends once the size
// is unchanged, since SetWindowPos then sends no further WM_SIZE.
void CWND_COM_Base::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  ResizeCtrl();
}

int CWND_COM_Base::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message) {
  // With the focus the panel receives the wheel.
  SetFocus();
  return CWnd::OnMouseActivate(pDesktopWnd, nHitTest, message);
}

// Nothing is drawn here: BeginPaint triggers the erase that fills the background, and the pair
// validates the region so that WM_PAINT is not sent again.
void CWND_COM_Base::OnPaint() {
  PAINTSTRUCT paint;
  BeginPaint(&paint);
  EndPaint(&paint);
}

void CWND_COM_Base::OnDestroy() {
  // The content may never have been created, if Create failed early; its object is deleted later
  // by the derived panel's destructor.
  if (m_pContent && m_pContent->GetSafeHwnd()) m_pContent->DestroyWindow();
  CWnd::OnDestroy();
}

// The class has no background brush, so the fill happens here. WS_CLIPCHILDREN leaves the
// content's area out of it.
BOOL CWND_COM_Base::OnEraseBkgnd(CDC* pDC) {
  FillButtonFace(*this, pDC);
  return 1;
}

// --- stacking windows ---------------------------------------------------------------

CWND_COM_StackBase::CWND_COM_StackBase() : m_pDoc(nullptr), m_bIsCreate(0) {}

CWND_COM_StackBase::~CWND_COM_StackBase() {}

// WS_EX_CONTROLPARENT is needed at this level too: Tab enters a nested window's fields only when
// each window on the way has it. The window stays hidden until the derived Create shows it.
BOOL CWND_COM_StackBase::CreateStack(CWnd* pParent, const RECT& rect) {
  if (!CreateEx(WS_EX_CONTROLPARENT, PaneWindowClass(FALSE), "", WS_CHILD | WS_CLIPCHILDREN, rect, pParent, 0))
    return 0;
  if (m_Font.Create()) SendFont(*this, m_Font);
  return 1;
}

void CWND_COM_StackBase::OnPaint() {
  PAINTSTRUCT paint;
  BeginPaint(&paint);
  EndPaint(&paint);
}

BOOL CWND_COM_StackBase::OnEraseBkgnd(CDC* pDC) {
  FillButtonFace(*this, pDC);
  return 1;
}

CWND_COM_Joint_Sel_Sub::CWND_COM_Joint_Sel_Sub() : m_pJointCom(new CDGJointCom) {}

CWND_COM_Joint_Sel_Sub::~CWND_COM_Joint_Sel_Sub() { delete m_pJointCom; }

BOOL CWND_COM_Joint_Sel_Sub::Create(CWnd* pParent) {
  AddRunState("CWND_COM_Joint_Sel_Sub::Create");
  if (!CreateStack(pParent, CRect(0, 0, 1, 1))) return 0;
  m_pJointCom->Create(this);
  MoveKeepSize(*m_pJointCom, 0, 0);
  // The dialog's size is known only after its creation. The stacking window takes it over exactly
  // and has no border, so its client size is what the panel later uses as scroll range.
  const CIntPoint size = ClientSize(*m_pJointCom);
  SetWindowPos(nullptr, 0, 0, std::max(size.x, 0), size.y, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  m_pJointCom->ShowWindow(SW_SHOW);
  ShowWindow(SW_SHOW);
  m_bIsCreate = 1;
  return 1;
}

void CWND_COM_Joint_Sel_Sub::SetActiveDoc(CVeskDoc* pDoc) {
  AddRunState("CWND_COM_Joint_Sel_Sub::SetActiveDoc");
  m_pDoc = pDoc;
  m_pJointCom->SetActiveDoc(pDoc);
  UpdateDocData(PANE_UPD_SELECT, nullptr);
}

int CWND_COM_Joint_Sel_Sub::UpdateDocData(BYTE byKind, void* pSender) {
  AddRunState("CWND_COM_Joint_Sel_Sub::UpdateDocData");
  if (pSender == this) return 0;
  // The dialog gets notifications only while a document is set.
  if (m_pDoc) m_pJointCom->UpdateDocData(byKind, pSender);
  return 1;
}

// The dialog's window goes while its object still exists; the destructor deletes the object later.
void CWND_COM_Joint_Sel_Sub::OnDestroy() {
  m_pJointCom->DestroyWindow();
  CWnd::OnDestroy();
}

CWND_COM_Joint_Pos_Sub::CWND_COM_Joint_Pos_Sub() : m_pJointCom(new CDGJointCom), m_pJointMove(new CDGJointMove) {}

CWND_COM_Joint_Pos_Sub::~CWND_COM_Joint_Pos_Sub() {
  delete m_pJointCom;
  delete m_pJointMove;
}

BOOL CWND_COM_Joint_Pos_Sub::Create(CWnd* pParent) {
  AddRunState("CWND_COM_Joint_Pos_Sub::Create");
  if (!CreateStack(pParent, CRect(0, 0, 1, 1))) return 0;
  m_pJointCom->Create(this);
  m_pJointMove->Create(this);
  const CIntPoint com = ClientSize(*m_pJointCom);
  const CIntPoint move = ClientSize(*m_pJointMove);
  MoveKeepSize(*m_pJointCom, 0, 0);
  MoveKeepSize(*m_pJointMove, 0, com.y);
  // The width is that of the wider dialog and the height is the sum. Example: 200 x 100 above 180
  // x 150 gives a window of 200 x 250, with the second dialog at y = 100.
  SetWindowPos(nullptr, 0, 0, std::max({com.x, move.x, 0}), com.y + move.y,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  m_pJointCom->ShowWindow(SW_SHOW);
  m_pJointMove->ShowWindow(SW_SHOW);
  ShowWindow(SW_SHOW);
  m_bIsCreate = 1;
  return 1;
}

void CWND_COM_Joint_Pos_Sub::SetActiveDoc(CVeskDoc* pDoc) {
  AddRunState("CWND_COM_Joint_Pos_Sub::SetActiveDoc");
  m_pDoc = pDoc;
  m_pJointCom->SetActiveDoc(pDoc);
  m_pJointMove->SetActiveDoc(pDoc);
  UpdateDocData(PANE_UPD_SELECT, nullptr);
}

int CWND_COM_Joint_Pos_Sub::UpdateDocData(BYTE byKind, void* pSender) {
  AddRunState("CWND_COM_Joint_Pos_Sub::UpdateDocData");
  if (!m_pDoc) return 0;
  m_pJointCom->UpdateDocData(byKind, pSender);
  m_pJointMove->UpdateDocData(byKind, pSender);
  return 1;
}

void CWND_COM_Joint_Pos_Sub::OnDestroy() {
  m_pJointCom->DestroyWindow();
  m_pJointMove->DestroyWindow();
  CWnd::OnDestroy();
}

CWND_COM_Joint_VerEffect_Sub::CWND_COM_Joint_VerEffect_Sub()
    : m_pJointCom(new CDGJointCom),
      m_pEffect{new CDG_COM_Joint_VerEffect_BoneJoint, new CDG_COM_Joint_VerEffect_SkinJoint} {}

CWND_COM_Joint_VerEffect_Sub::~CWND_COM_Joint_VerEffect_Sub() {
  delete m_pJointCom;
  for (CDG_COM_Joint_VerEffect_Base* pEffect : m_pEffect) delete pEffect;
}

// Both effect dialogs are placed at the same spot under the joint dialog, as at most one is
// visible. The height allows for the taller one: a joint dialog of 100 with effects of 120 and 160
// gives 260. They are not shown here; UpdateDocData chooses.
BOOL CWND_COM_Joint_VerEffect_Sub::Create(CWnd* pParent) {
  AddRunState("CWND_COM_Joint_VerEffect_Sub::Create");
  if (!CreateStack(pParent, CRect(0, 0, 0, 0))) return 0;
  m_pJointCom->Create(this);
  for (CDG_COM_Joint_VerEffect_Base* pEffect : m_pEffect) pEffect->Create(this);
  const CIntPoint com = ClientSize(*m_pJointCom);
  MoveKeepSize(*m_pJointCom, 0, 0);
  int iWidth = std::max(com.x, 0);
  int iEffectHeight = 0;
  for (CDG_COM_Joint_VerEffect_Base* pEffect : m_pEffect) {
    MoveKeepSize(*pEffect, 0, com.y);
    const CIntPoint size = ClientSize(*pEffect);
    iWidth = std::max(iWidth, size.x);
    iEffectHeight = std::max(iEffectHeight, size.y);
  }
  SetWindowPos(nullptr, 0, 0, iWidth, com.y + iEffectHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  m_pJointCom->ShowWindow(SW_SHOW);
  ShowWindow(SW_SHOW);
  m_bIsCreate = 1;
  return 1;
}

void CWND_COM_Joint_VerEffect_Sub::SetActiveDoc(CVeskDoc* pDoc) {
  AddRunState("CWND_COM_Joint_VerEffect_Sub::SetActiveDoc");
  m_pDoc = pDoc;
  m_pJointCom->SetActiveDoc(pDoc);
  for (CDG_COM_Joint_VerEffect_Base* pEffect : m_pEffect) pEffect->SetActiveDoc(pDoc);
  UpdateDocData(PANE_UPD_SELECT, nullptr);
}

int CWND_COM_Joint_VerEffect_Sub::UpdateDocData(BYTE byKind, void* pSender) {
  AddRunState("CWND_COM_Joint_VerEffect_Sub::UpdateDocData");
  if (pSender == this) return 0;
  int iMode, iCommand;
  PaneGetCommand(m_pDoc, iMode, iCommand);
  // -1 matches neither dialog, so both are hidden outside the joint mode's effect command, without
  // a selected joint, and for the joint with ID 0. Otherwise the joint's JTP is the index into
  // m_pEffect: 0 shows the bone dialog, 1 the skin dialog, and another value neither. A matching
  // mode also implies that m_pDoc is set.
  int iShown = -1;
  if (iMode == PANE_MODE_JOINT && iCommand == PANE_CMD_VEF) {
    m_pJointCom->UpdateDocData(byKind, pSender);
    for (CDG_COM_Joint_VerEffect_Base* pEffect : m_pEffect) pEffect->UpdateDocData(byKind, pSender);
    // The effect dialog follows the selected joint's type; the root has none.
    const CMEJoint* pJoint = PaneJoints(m_pDoc)->GetJoint(m_pDoc->m_iSelJointId);
    if (pJoint && pJoint->ID != 0) iShown = pJoint->JTP;
  }
  for (int i = 0; i < 2; ++i) WndSetShow(m_pEffect[i]->GetSafeHwnd(), iShown == i);
  return 0;
}

void CWND_COM_Joint_VerEffect_Sub::OnDestroy() {
  m_pJointCom->DestroyWindow();
  for (CDG_COM_Joint_VerEffect_Base* pEffect : m_pEffect) pEffect->DestroyWindow();
  CWnd::OnDestroy();
}

// --- motion MOVE tab control ---------------------------------------------------------

CCTTB_COM_Mot_Move_Sub::CCTTB_COM_Mot_Move_Sub()
    : m_pDoc(nullptr),
      m_bIsCreate(0),
      m_pKeyFrameCom(new CDGKeyFrameCom),
      m_pJointMotion(new CDGJointMotion),
      m_pJointCom(new CDGJointCom),
      m_pMotion(new CDGMotion) {}

CCTTB_COM_Mot_Move_Sub::~CCTTB_COM_Mot_Move_Sub() {
  delete m_pKeyFrameCom;
  delete m_pJointMotion;
  delete m_pJointCom;
  delete m_pMotion;
}

// AdjustRect with FALSE turns the control's client area into the area left beside the tabs. The
// result depends on the control's present size and its tabs, so it has to be asked for again after
// a resize.
CPoint CCTTB_COM_Mot_Move_Sub::DisplayOrigin() {
  CRect area;
  GetClientRect(&area);
  AdjustRect(FALSE, &area);
  return area.TopLeft();
}

BOOL CCTTB_COM_Mot_Move_Sub::Create(CWnd* pParent) {
  AddRunState("CCTTB_COM_Mot_Move_Sub::Create");
  if (!CTabCtrl::Create(WS_CHILD | TCS_FOCUSONBUTTONDOWN, CRect(0, 0, 1, 1), pParent, 0)) return 0;
  ModifyStyleEx(0, WS_EX_CONTROLPARENT);
  if (m_Font.Create()) SendFont(*this, m_Font);
  // The tabs are inserted before anything is measured, because AdjustRect reckons with the space
  // they take.
  InsertItem(0, "キーフレーム");
  InsertItem(1, "モーション");
  Key_Create(this);
  Mot_Create(this);
  CIntPoint key, mot, size;
  Key_GetSize(key);
  Mot_GetSize(mot);
  // Both pages share one display area, so it is as wide and as high as the larger page in each
  // direction. AdjustRect with TRUE then adds the tabs and borders to get the window size.
  MaxIntPoint(size, key, mot);
  CRect window(0, 0, size.x, size.y);
  AdjustRect(TRUE, &window);
  SetWindowPos(nullptr, 0, 0, window.Width(), window.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
  // The pages sit at the display area of the final size.
  const CPoint origin = DisplayOrigin();
  MoveKeepSize(*m_pKeyFrameCom, origin.x, origin.y);
  // The motion page stacks its three dialogs: with heights of 80, 100 and 120 they start at 0, 80
  // and 180 below the origin.
  int y = origin.y;
  for (CWnd* pDialog : {static_cast<CWnd*>(m_pMotion), static_cast<CWnd*>(m_pJointCom),
                        static_cast<CWnd*>(m_pJointMotion)}) {
    MoveKeepSize(*pDialog, origin.x, y);
    y += ClientSize(*pDialog).y;
  }
  UpdateDocData(PANE_UPD_EDIT, nullptr);
  SelChange(0);
  m_bIsCreate = 1;
  ShowWindow(SW_SHOW);
  return 1;
}

void CCTTB_COM_Mot_Move_Sub::Key_Create(CWnd* pParent) {
  AddRunState("CCTTB_COM_Mot_Move_Sub::Key_Create");
  m_pKeyFrameCom->Create(pParent);
  const CPoint origin = DisplayOrigin();
  // This position is provisional, as the control is still 1 x 1; Create moves the dialog again
  // once the final size is set.
  MoveKeepSize(*m_pKeyFrameCom, origin.x, origin.y);
}

void CCTTB_COM_Mot_Move_Sub::Key_GetSize(CIntPoint& rSize) { rSize = ClientSize(*m_pKeyFrameCom); }

void CCTTB_COM_Mot_Move_Sub::Key_Show(int bShow) { WndSetShow(m_pKeyFrameCom->GetSafeHwnd(), bShow); }

void CCTTB_COM_Mot_Move_Sub::Mot_Create(CWnd* pParent) {
  AddRunState("CCTTB_COM_Mot_Move_Sub::Mot_Create");
  // Made top to bottom, as they are placed: Tab follows the order made.
  m_pMotion->Create(pParent);
  m_pJointCom->Create(pParent);
  m_pJointMotion->Create(pParent);
}

// Uses the same three dialogs as the placing loop in Create: widest width, summed heights. A
// dialog added to the page has to go into both loops.
void CCTTB_COM_Mot_Move_Sub::Mot_GetSize(CIntPoint& rSize) {
  rSize = CIntPoint(0, 0);
  for (CWnd* pDialog : {static_cast<CWnd*>(m_pMotion), static_cast<CWnd*>(m_pJointCom),
                        static_cast<CWnd*>(m_pJointMotion)}) {
    const CIntPoint size = ClientSize(*pDialog);
    rSize.x = std::max(rSize.x, size.x);
    rSize.y += size.y;
  }
}

void CCTTB_COM_Mot_Move_Sub::Mot_Show(int bShow) {
  WndSetShow(m_pMotion->GetSafeHwnd(), bShow);
  WndSetShow(m_pJointCom->GetSafeHwnd(), bShow);
  WndSetShow(m_pJointMotion->GetSafeHwnd(), bShow);
}

// A page other than 0 or 1, such as the -1 GetCurSel gives without a selection, is reported and
// leaves both pages hidden.
void CCTTB_COM_Mot_Move_Sub::SelChange(int iPage) {
  AddRunState("CCTTB_COM_Mot_Move_Sub::SelChange");
  if (iPage != 0 && iPage != 1) CheckErrorParam(0, "VIEWTYPE_:iViewType", iPage, -1, -1);
  Key_Show(iPage == 0);
  Mot_Show(iPage == 1);
}

LRESULT CCTTB_COM_Mot_Move_Sub::OnSelchange() {
  AddRunState("CCTTB_COM_Mot_Move_Sub::OnSelchange");
  SelChange(GetCurSel());
  return 0;
}

// Only binds the dialogs. The refresh comes from the panel, whose SetActiveDoc calls UpdateDocData
// after this.
void CCTTB_COM_Mot_Move_Sub::SetActiveDoc(CVeskDoc* pDoc) {
  AddRunState("CCTTB_COM_Mot_Move_Sub::SetActiveDoc");
  m_pDoc = pDoc;
  m_pKeyFrameCom->SetActiveDoc(pDoc);
  m_pJointMotion->SetActiveDoc(pDoc);
  m_pJointCom->SetActiveDoc(pDoc);
  m_pMotion->SetActiveDoc(pDoc);
}

int CCTTB_COM_Mot_Move_Sub::UpdateDocData(BYTE byKind, void* pSender) {
  AddRunState("CCTTB_COM_Mot_Move_Sub::UpdateDocData");
  if (!m_pDoc) return 0;
  // The page not shown follows too, so a page switch shows current values.
  m_pKeyFrameCom->UpdateDocData(byKind, pSender);
  m_pJointMotion->UpdateDocData(byKind, pSender);
  m_pJointCom->UpdateDocData(byKind, pSender);
  m_pMotion->UpdateDocData(byKind, pSender);
  return 1;
}

// The common control sends WM_NOTIFY to its parent, and MFC offers it to the control here first.
// The page switch is thus handled inside the class; TRUE ends the handling, and other messages go
// to the base.
BOOL CCTTB_COM_Mot_Move_Sub::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == TCN_SELCHANGE) {
    *pResult = OnSelchange();
    return TRUE;
  }
  return CTabCtrl::OnChildNotify(message, wParam, lParam, pResult);
}

void CCTTB_COM_Mot_Move_Sub::OnDestroy() {
  m_pKeyFrameCom->DestroyWindow();
  m_pJointMotion->DestroyWindow();
  m_pJointCom->DestroyWindow();
  m_pMotion->DestroyWindow();
  CTabCtrl::OnDestroy();
}

// --- the scrolled panels -------------------------------------------------------------

CWND_COM_Joint_Sel::CWND_COM_Joint_Sel()
    : CWND_COM_Base(PANE_MODE_JOINT, PANE_CMD_SEL), m_pSub(new CWND_COM_Joint_Sel_Sub) {
  // A second pointer to the same object: the base measures, moves and destroys the content's
  // window through m_pContent, while m_pSub is the one deleted. The base constructor runs first
  // and sets m_pContent to null, so this assignment has to be in the body.
  m_pContent = m_pSub;
}
CWND_COM_Joint_Sel::~CWND_COM_Joint_Sel() { delete m_pSub; }
BOOL CWND_COM_Joint_Sel::CreateContent() { return m_pSub->Create(this); }
void CWND_COM_Joint_Sel::ContentSetActiveDoc(CVeskDoc* pDoc) { m_pSub->SetActiveDoc(pDoc); }
void CWND_COM_Joint_Sel::ContentUpdateDocData(BYTE byKind, void* pSender) { m_pSub->UpdateDocData(byKind, pSender); }

CWND_COM_Joint_Pos::CWND_COM_Joint_Pos()
    : CWND_COM_Base(PANE_MODE_JOINT, PANE_CMD_MOVE), m_pSub(new CWND_COM_Joint_Pos_Sub) {
  m_pContent = m_pSub;
}
CWND_COM_Joint_Pos::~CWND_COM_Joint_Pos() { delete m_pSub; }
BOOL CWND_COM_Joint_Pos::CreateContent() { return m_pSub->Create(this); }
void CWND_COM_Joint_Pos::ContentSetActiveDoc(CVeskDoc* pDoc) { m_pSub->SetActiveDoc(pDoc); }
void CWND_COM_Joint_Pos::ContentUpdateDocData(BYTE byKind, void* pSender) { m_pSub->UpdateDocData(byKind, pSender); }

CWND_COM_Joint_VerEffect::CWND_COM_Joint_VerEffect()
    : CWND_COM_Base(PANE_MODE_JOINT, PANE_CMD_VEF), m_pSub(new CWND_COM_Joint_VerEffect_Sub) {
  m_pContent = m_pSub;
}
CWND_COM_Joint_VerEffect::~CWND_COM_Joint_VerEffect() { delete m_pSub; }
// The effect stack is created, then shown; visibility of the whole panel still rests with the
// base.
BOOL CWND_COM_Joint_VerEffect::CreateContent() {
  if (!m_pSub->Create(this)) return 0;
  m_pSub->ShowWindow(SW_SHOW);
  return 1;
}
void CWND_COM_Joint_VerEffect::ContentSetActiveDoc(CVeskDoc* pDoc) { m_pSub->SetActiveDoc(pDoc); }
void CWND_COM_Joint_VerEffect::ContentUpdateDocData(BYTE byKind, void* pSender) {
  m_pSub->UpdateDocData(byKind, pSender);
}

CWND_COM_Mot_Sel::CWND_COM_Mot_Sel() : CWND_COM_Base(PANE_MODE_MOTION, PANE_CMD_SEL), m_pJointCom(new CDGJointCom) {
  // A single dialog needs no stacking window, so it is the scrolled content itself.
  m_pContent = m_pJointCom;
}
CWND_COM_Mot_Sel::~CWND_COM_Mot_Sel() { delete m_pJointCom; }
BOOL CWND_COM_Mot_Sel::CreateContent() {
  if (!m_pJointCom->Create(this)) return 0;
  // No stacking window shows the dialog in this panel, so it is done here.
  m_pJointCom->ShowWindow(SW_SHOW);
  return 1;
}
void CWND_COM_Mot_Sel::ContentSetActiveDoc(CVeskDoc* pDoc) { m_pJointCom->SetActiveDoc(pDoc); }
void CWND_COM_Mot_Sel::ContentUpdateDocData(BYTE byKind, void* pSender) {
  m_pJointCom->UpdateDocData(byKind, pSender);
}

CWND_COM_Mot_Move::CWND_COM_Mot_Move()
    : CWND_COM_Base(PANE_MODE_MOTION, PANE_CMD_MOVE), m_pSub(new CCTTB_COM_Mot_Move_Sub) {
  m_pContent = m_pSub;
}
CWND_COM_Mot_Move::~CWND_COM_Mot_Move() { delete m_pSub; }
BOOL CWND_COM_Mot_Move::CreateContent() {
  // The base has already sent m_Font to the panel by now; m_FontOwn replaces it.
  if (m_FontOwn.Create()) SendFont(*this, m_FontOwn);
  return m_pSub->Create(this);
}
void CWND_COM_Mot_Move::ContentSetActiveDoc(CVeskDoc* pDoc) { m_pSub->SetActiveDoc(pDoc); }
void CWND_COM_Mot_Move::ContentUpdateDocData(BYTE byKind, void* pSender) { m_pSub->UpdateDocData(byKind, pSender); }

// --- CWND_COM_Joint_Bind ---------------------------------------------------------------

CWND_COM_Joint_Bind::CWND_COM_Joint_Bind() : m_pJointCom(new CDGJointCom), m_pVertexList(new CDGVertexList) {}

CWND_COM_Joint_Bind::~CWND_COM_Joint_Bind() {
  delete m_pJointCom;
  delete m_pVertexList;
}

// This panel has no scroll bars and is not built on CWND_COM_Base. The dialogs must exist and
// m_bIsCreate be set before ResizeChildes, which lays them out.
BOOL CWND_COM_Joint_Bind::Create(CWnd* pParent) {
  AddRunState("CWND_COM_Joint_Bind::Create");
  if (!CreateEx(WS_EX_CLIENTEDGE | WS_EX_CONTROLPARENT, PaneWindowClass(FALSE), "", WS_CHILD | WS_CLIPCHILDREN,
                CRect(0, 0, 0, 0), pParent,
                0))
    return 0;
  if (m_Font.Create()) SendFont(*this, m_Font);
  m_pJointCom->Create(this);
  m_pVertexList->Create(this);
  MoveKeepSize(*m_pJointCom, 0, 0);
  m_pJointCom->ShowWindow(SW_SHOW);
  m_pVertexList->ShowWindow(SW_SHOW);
  m_bIsCreate = 1;
  ResizeChildes();
  return 1;
}

void CWND_COM_Joint_Bind::SetActiveDoc(CVeskDoc* pDoc) {
  AddRunState("CWND_COM_Joint_Bind::SetActiveDoc");
  m_pDoc = pDoc;
  m_pJointCom->SetActiveDoc(pDoc);
  m_pVertexList->SetActiveDoc(pDoc);
  UpdateDocData(PANE_UPD_SELECT, nullptr);
}

int CWND_COM_Joint_Bind::UpdateDocData(BYTE byKind, void* pSender) {
  AddRunState("CWND_COM_Joint_Bind::UpdateDocData");
  if (pSender == this) return 0;
  int iMode, iCommand;
  PaneGetCommand(m_pDoc, iMode, iCommand);
  // The same rule as in the base: without a document the mode is -1 and the panel is hidden, and
  // the dialogs are refreshed only when it is about to be visible.
  const int bVisible = iMode == PANE_MODE_JOINT && iCommand == PANE_CMD_BIND;
  if (bVisible) {
    m_pJointCom->UpdateDocData(byKind, pSender);
    m_pVertexList->UpdateDocData(byKind, pSender);
  }
  return WndSetShow(m_hWnd, bVisible);
}

// The joint dialog keeps its size at the top and the vertex list takes the rest. In a client area
// of 220 x 400 with a joint dialog 100 high, the list is 220 x 300 and starts at y = 100.
void CWND_COM_Joint_Bind::ResizeChildes() {
  AddRunState("CWND_COM_Joint_Bind::ResizeChildes");
  // WM_SIZE can arrive during CreateEx, before either dialog has a window.
  if (!m_bIsCreate) return;
  const CIntPoint client = ClientSize(*this);
  const CIntPoint com = ClientSize(*m_pJointCom);
  m_pJointCom->MoveWindow(0, 0, com.x, com.y);
  m_pVertexList->MoveWindow(0, com.y, client.x, client.y - com.y);
}

void CWND_COM_Joint_Bind::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  ResizeChildes();
}

// Both dialog windows are closed while their objects are alive; the destructor frees the objects.
void CWND_COM_Joint_Bind::OnDestroy() {
  m_pJointCom->DestroyWindow();
  m_pVertexList->DestroyWindow();
  CWnd::OnDestroy();
}
