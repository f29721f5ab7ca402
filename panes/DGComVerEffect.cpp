/*
 * Ties an edit field and a slider to one float range of the selected joint. The base class does
 * the work; the two derived classes supply the dialog template, the joint type, the member to edit
 * and a drag flag. UpdateDocData carries the joint's value to the controls, while OnChangeRange
 * and OnHScroll carry it back and notify with the moved control as sender, so that UpdateDocData
 * leaves that control alone.
 */
#include "DGComVerEffect.h"

#include <string>

#include "PaneDoc.h"
#include "panes_ids.h"

// One flag per panel class, reached by the base through a reference. It is 1 from the first step
// of a slider drag until its end.
int CDG_COM_Joint_VerEffect_BoneJoint::s_bIsDrag = 0;
int CDG_COM_Joint_VerEffect_SkinJoint::s_bIsDrag = 0;

CDG_COM_Joint_VerEffect_Base::CDG_COM_Joint_VerEffect_Base(UINT uTemplate, BYTE byJointType,
                                                           float CMEJoint::*pRange, const char* pszClass,
                                                           int& rDragFlag)
    : CDGPaneChild(uTemplate, 0), m_byJointType(byJointType), m_pRange(pRange), m_pszClass(pszClass),
      m_rDragFlag(rDragFlag) {}

CDG_COM_Joint_VerEffect_Base::~CDG_COM_Joint_VerEffect_Base() {}

void CDG_COM_Joint_VerEffect_Base::DoDataExchange(CDataExchange* pDX) {
  CDGPaneChild::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_ED_RANGE, m_edRange);
  DDX_Control(pDX, IDC_SL_RANGE, m_slRange);
  DDX_Control(pDX, IDC_ST_TITLE, m_stTitle);
}

// Returns null, after the check has been given the calling method's name, when there is no joint
// container or no selected joint; callers have to test the result.
CMEJoint* CDG_COM_Joint_VerEffect_Base::CheckedJoint(const char* pszMethod) {
  const std::string name = std::string(m_pszClass) + "::" + pszMethod;
  CMEJointContainer* pJoints = PaneJoints(m_pDoc);
  CMEJoint* pJoint = pJoints ? pJoints->GetJoint(m_pDoc->m_iSelJointId) : nullptr;
  CheckError(pJoint != nullptr, name.c_str(), "pJoint");
  return pJoint;
}

BOOL CDG_COM_Joint_VerEffect_Base::Create(CWnd* pParent) {
  AddRunState((std::string(m_pszClass) + "::Create").c_str());
  if (!CreateChild(pParent)) return 0;
  m_edRange.SetRange(0.0f, 10.0f);
  m_edRange.SetNotify(this, WM_CHANGERANGE, IDC_ED_RANGE);
  // The slider has whole positions while the range is a float from 0 to 10, so values pass through
  // RangeToSlider and SliderToRange.
  m_slRange.SetRange(0, 10000, FALSE);
  m_bIsCreate = 1;
  return 1;
}

void CDG_COM_Joint_VerEffect_Base::SetActiveDoc(CVeskDoc* pDoc) {
  AddRunState((std::string(m_pszClass) + "::SetActiveDoc").c_str());
  m_pDoc = pDoc;
  UpdateDocData(PANE_UPD_SELECT, nullptr);
}

int CDG_COM_Joint_VerEffect_Base::UpdateDocData(BYTE, void* pSender) {
  AddRunState((std::string(m_pszClass) + "::UpdateDocData").c_str());
  if (pSender == this) return 0;
  int iMode, iCommand;
  PaneGetCommand(m_pDoc, iMode, iCommand);
  if (iMode != PANE_MODE_JOINT || iCommand != PANE_CMD_VEF || !m_bIsCreate) return 0;
  CMEJoint* pJoint = CheckedJoint("UpdateDocData");
  // A joint of the other type belongs to the other panel, so this one keeps its old values. The
  // joint with ID 0 isn't shown either.
  if (!pJoint || pJoint->JTP != m_byJointType || pJoint->ID == 0) return 0;
  const float fRange = pJoint->*m_pRange;
  // Writing back to the control that sent the change would disturb the user's typing or dragging.
  if (pSender != &m_edRange) m_edRange.SetValue(fRange, 0);
  if (pSender != &m_slRange) m_slRange.SetPos(RangeToSlider(fRange));
  return 0;
}

LRESULT CDG_COM_Joint_VerEffect_Base::OnChangeRange(WPARAM wParam, LPARAM) {
  AddRunState((std::string(m_pszClass) + "::OnChangeRange").c_str());
  if (!m_pDoc) return 1;
  CMEJoint* pJoint = CheckedJoint("OnChangeRange");
  if (!pJoint) return 0;
  // The snapshot has to hold the old range, so it comes before the write.
  m_pDoc->StockJointData(m_pDoc->m_iSelJointId);
  if (wParam == IDC_ED_RANGE) {
    pJoint->*m_pRange = m_edRange.GetValue();
    m_pDoc->DoUpdateJoint(pJoint->ID);
    PaneNotify(m_pDoc, &m_edRange, PANE_UPD_EDIT);
  }
  return 0;
}

void CDG_COM_Joint_VerEffect_Base::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  // The layer hands the sending control over as a window object.
  CWnd* pBar = reinterpret_cast<CWnd*>(pScrollBar);
  HWND hBar = pBar ? pBar->GetSafeHwnd() : NULL;
  if (hBar == NULL || ::GetDlgCtrlID(hBar) != IDC_SL_RANGE) {
    CDGPaneChild::OnHScroll(nSBCode, nPos, pScrollBar);
    return;
  }
  AddRunState((std::string(m_pszClass) + "::OnHScroll").c_str());
  if (!m_pDoc) return;
  CMEJoint* pJoint = CheckedJoint("OnHScroll");
  if (!pJoint) return;
  // One gesture takes one undo snapshot before its first step, reports
  // each step as a drag and its end as the committed edit.
  BYTE byKind = PANE_UPD_DRAG;
  // A drag of three steps gives one snapshot, three drag notices and, on TB_ENDTRACK, one edit
  // notice. The end also writes the slider's final position and clears the flag, so the next drag
  // takes a new snapshot.
  if (nSBCode == TB_ENDTRACK) {
    m_rDragFlag = 0;
    byKind = PANE_UPD_EDIT;
  } else if (!m_rDragFlag) {
    m_pDoc->StockJointData(m_pDoc->m_iSelJointId);
    m_rDragFlag = 1;
  }
  pJoint->*m_pRange = SliderToRange(m_slRange.GetPos());
  m_pDoc->DoUpdateJoint(pJoint->ID);
  PaneNotify(m_pDoc, &m_slRange, byKind);
}

CDG_COM_Joint_VerEffect_BoneJoint::CDG_COM_Joint_VerEffect_BoneJoint()
    : CDG_COM_Joint_VerEffect_Base(IDD_DG_VEREFFECT_BONE, JTYPE_BONE, &CMEJoint::BRG,
                                   "CDG_COM_Joint_VerEffect_BoneJoint", s_bIsDrag) {}

CDG_COM_Joint_VerEffect_SkinJoint::CDG_COM_Joint_VerEffect_SkinJoint()
    : CDG_COM_Joint_VerEffect_Base(IDD_DG_VEREFFECT_SKIN, JTYPE_SKIN, &CMEJoint::SRG,
                                   "CDG_COM_Joint_VerEffect_SkinJoint", s_bIsDrag) {}
