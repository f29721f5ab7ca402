// The joint base pose (template 165): the selected joint's base position and
// base rotation, typed in seven number edits, with a reset for each. The
// root joint is never edited here.
#pragma once

#include "ColorStatic.h"
#include "PaneDialog.h"
#include "ValueEdit.h"

class CDGJointMove : public CDGPaneChild {
 public:
  CDGJointMove();
  ~CDGJointMove() override;

  BOOL Create(CWnd* pParent);
  void SetActiveDoc(CVeskDoc* pDoc);
  int UpdateDocData(BYTE byKind, void* pSender);
  void UpdateDocDataSub(BYTE byKind, void* pSender);
  void EnableControles(int bEnable);
  LRESULT OnChangeRange(WPARAM wParam, LPARAM lParam) override;
  void OnBtPosReset();
  void OnBtRotReset();

  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  CButton m_btRotReset;
  CButton m_btPosReset;
  CColorStatic m_stTitle;
  CCTFloatEdit m_edPos[3];  // X, Y, Z
  CCTFloatEdit m_edRot[4];  // X, Y, Z, W
  CColorStatic m_stAxis[3];
};
