/*
 * Shows the key editors only while a key is selected under the motion mode's move command, and
 * picks the rotation editor that suits the joint. UpdateDocData decides whether there is something
 * to edit, passes the refresh on to the editors and leaves visibility to ShowControl. The editors
 * are child windows that get the document through SetActiveDoc; the page itself writes nothing to
 * a joint or key.
 */
#include "DGKeyFrameCom.h"

#include "KeysResource.h"
#include "PaneDoc.h"
#include "WndHelpers.h"

CDGKeyFrameCom::CDGKeyFrameCom() : CDGPaneChild(IDD_DG_KEYFRAMECOM, 1) {}

CDGKeyFrameCom::~CDGKeyFrameCom() {}

void CDGKeyFrameCom::DoDataExchange(CDataExchange* pDX) {
  CDGPaneChild::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_ST_KEYPLACE_MOV, m_stPlaceMov);
  DDX_Control(pDX, IDC_ST_KEYPLACE_ROTATE, m_stPlaceRotate);
  DDX_Control(pDX, IDC_ST_KEYPLACE_SCALE, m_stPlaceScale);
  DDX_Control(pDX, IDC_ST_KEYPLACE_WEIGHT, m_stPlaceWeight);
  DDX_Control(pDX, IDC_ST_KEYCAPTION, m_stTitle);
  DDX_Control(pDX, IDC_ST_KEYFRAMEVAL, m_stFrameVal);
}

template <class F>
void CDGKeyFrameCom::ForEachEditor(F f) {
  f(m_wndMov);
  f(m_wndScale);
  f(m_wndWeight);
  f(m_wndRotate);
  for (CCTKeyFrameCtrlWnd_Axis& rAxis : m_wndAxis) f(rAxis);
}

CCTKeyFrameCtrlWndBase* CDGKeyFrameCom::RotationEditor(int iRotType) {
  if (iRotType == ROTTYPE_BALL) return &m_wndRotate;
  // Type 2, for example, gives m_wndAxis[1], the angle about y.
  if (iRotType >= ROTTYPE_AXISX && iRotType <= ROTTYPE_AXISZ) return &m_wndAxis[iRotType - ROTTYPE_AXISX];
  return nullptr;
}

BOOL CDGKeyFrameCom::Create(CWnd* pParent) {
  AddRunState("CDGKeyFrameCom::Create");
  if (!CreateChild(pParent)) return 0;
  // Each editor covers its hidden frame; the rotation editors share one.
  auto place = [](CStatic& rPlace) {
    CIntRect rect;
    WndGetRectInParent(rect, rPlace.GetSafeHwnd());
    return CRect(rect.left, rect.top, rect.right, rect.bottom);
  };
  m_wndMov.Create(this, place(m_stPlaceMov));
  m_wndRotate.Create(this, place(m_stPlaceRotate));
  for (CCTKeyFrameCtrlWnd_Axis& rAxis : m_wndAxis) rAxis.Create(this, place(m_stPlaceRotate));
  m_wndScale.Create(this, place(m_stPlaceScale));
  m_wndWeight.Create(this, place(m_stPlaceWeight));
  // This works before m_bIsCreate is set because UpdateDocData tests the window handle, not the
  // flag.
  UpdateDocData(PANE_UPD_EDIT, nullptr);
  m_bIsCreate = 1;
  return 1;
}

void CDGKeyFrameCom::SetActiveDoc(CVeskDoc* pDoc) {
  AddRunState("CDGKeyFrameCom::SetActiveDoc");
  m_pDoc = pDoc;
  ForEachEditor([pDoc](CCTKeyFrameCtrlWndBase& rEditor) { rEditor.SetActiveDoc(pDoc); });
}

int CDGKeyFrameCom::UpdateDocData(BYTE byKind, void* pSender) {
  AddRunState("CDGKeyFrameCom::UpdateDocData");
  if (!m_hWnd) return 0;
  int iMode, iCommand;
  PaneGetCommand(m_pDoc, iMode, iCommand);
  if (iMode != PANE_MODE_MOTION || iCommand != PANE_CMD_MOVE) {
    ShowControl(0);
    return 1;
  }
  // The position editor is asked for the selected key on behalf of the whole page. Without a key
  // the frame reads -1 and the editors are hidden.
  const ME_KEYFRAME* pKey = m_wndMov.SelectedKey();
  if (!pKey) {
    m_stFrameVal.SetValue(-1);
    ShowControl(0);
    return 1;
  }
  m_stFrameVal.SetValue(pKey->FVAL);
  ForEachEditor([=](CCTKeyFrameCtrlWndBase& rEditor) { rEditor.UpdateDocData(byKind, pSender); });
  ShowControl(1);
  return 1;
}

void CDGKeyFrameCom::ShowControl(int bShow) {
  AddRunState("CDGKeyFrameCom::ShowControl");
  const CMEJoint* pJoint = nullptr;
  // bShow is only a request: without a document, a selected key and a joint, everything is hidden
  // anyway.
  if (bShow && m_pDoc && m_pDoc->m_iSelKeyFrameId != -1) pJoint = PaneSelectedJoint(m_pDoc);
  const int bVisible = pJoint != nullptr;
  WndSetShow(m_wndMov.GetSafeHwnd(), bVisible);
  WndSetShow(m_wndScale.GetSafeHwnd(), bVisible);
  WndSetShow(m_wndWeight.GetSafeHwnd(), bVisible);
  // A type without an editor gives null here, which hides all four rotation editors while
  // position, scale and curve stay visible.
  CCTKeyFrameCtrlWndBase* pShown = bVisible ? RotationEditor(pJoint->RTP) : nullptr;
  for (int i = 0; i < kRotationEditors; ++i) {
    // Each number from 0 to 3 must have an editor, because the result is used without a null test.
    CCTKeyFrameCtrlWndBase* pEditor = RotationEditor(i);
    WndSetShow(pEditor->GetSafeHwnd(), pEditor == pShown);
  }
  if (pShown) pShown->UpdateDocData(PANE_UPD_EDIT, this);
}
