// The motion dialogs of the motion MOVE panel: the selected motion's name,
// id and export flag (template 144), and the selected joint's Repeat flag in
// the selected motion (template 246).
#pragma once

#include "CheckBox.h"
#include "ColorStatic.h"
#include "PaneDialog.h"
#include "ValueEdit.h"
#include "ValueStatic.h"

class CDGMotion : public CDGPaneChild {
 public:
  CDGMotion();
  ~CDGMotion() override;

  BOOL Create(CWnd* pParent);
  void SetActiveDoc(CVeskDoc* pDoc);
  int UpdateDocData(BYTE byKind, void* pSender);
  void UpdateDocDataSub(BYTE byKind, void* pSender);
  LRESULT OnChangeRange(WPARAM wParam, LPARAM lParam) override;
  void OnBtOutExport();

  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  CColorStatic m_stTitle;
  CCTValueStatic m_stId;
  CCTTextEdit m_edName;
  CCTCheckBox m_chExport;
};

class CDGJointMotion : public CDGPaneChild {
 public:
  CDGJointMotion();
  ~CDGJointMotion() override;

  BOOL Create(CWnd* pParent);
  void SetActiveDoc(CVeskDoc* pDoc);
  int UpdateDocData(BYTE byKind, void* pSender);
  void UpdateDocDataSub(BYTE byKind, void* pSender);
  void OnChRepeat();

  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  CColorStatic m_stTitle;
  CCTTextEdit m_edJointName;
  CCTCheckBox m_chRepeat;
};
