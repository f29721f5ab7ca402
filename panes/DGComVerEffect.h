// The vertex-effect dialogs of the joint VEF panel: the influence range of
// the selected joint (BRG of a bone joint, template 234; SRG of a skin
// joint, template 235) with a slider in thousandths and a number edit.
#pragma once

#include "ColorStatic.h"
#include "GdiWrappers.h"
#include "Joint.h"
#include "PaneDialog.h"
#include "ValueEdit.h"

class CDG_COM_Joint_VerEffect_Base : public CDGPaneChild {
 public:
  CDG_COM_Joint_VerEffect_Base(UINT uTemplate, BYTE byJointType, float CMEJoint::*pRange, const char* pszClass,
                               int& rDragFlag);
  ~CDG_COM_Joint_VerEffect_Base() override;

  BOOL Create(CWnd* pParent);
  void SetActiveDoc(CVeskDoc* pDoc);
  int UpdateDocData(BYTE byKind, void* pSender);
  LRESULT OnChangeRange(WPARAM wParam, LPARAM lParam) override;
  void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) override;

  void DoDataExchange(CDataExchange* pDX) override;

  // Slider positions are the range in thousandths, truncated. The product
  // is taken at full precision: 33 x 0.001 stored as a float is just below
  // 0.033 and comes back as 32 (rounding the product to a float first would
  // give 33 again).
  static int RangeToSlider(float fRange) { return static_cast<int>(static_cast<double>(fRange) * 1000.0); }
  static float SliderToRange(int iPos) { return static_cast<float>(iPos) * 0.001f; }

  CMyFont m_Font;
  CCTFloatEdit m_edRange;
  CSliderCtrl m_slRange;
  CColorStatic m_stTitle;
  const BYTE m_byJointType;

 private:
  // The selected joint after the check with this method's trace name.
  CMEJoint* CheckedJoint(const char* pszMethod);
  float CMEJoint::*const m_pRange;
  const char* const m_pszClass;
  // One flag per dialog class: a slider gesture of that class under way.
  int& m_rDragFlag;
};

class CDG_COM_Joint_VerEffect_BoneJoint : public CDG_COM_Joint_VerEffect_Base {
 public:
  CDG_COM_Joint_VerEffect_BoneJoint();
  static int s_bIsDrag;
};

class CDG_COM_Joint_VerEffect_SkinJoint : public CDG_COM_Joint_VerEffect_Base {
 public:
  CDG_COM_Joint_VerEffect_SkinJoint();
  static int s_bIsDrag;
};
