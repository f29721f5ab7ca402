// The joint basic settings (template 243): name, id, user id, joint type and
// rotation type of the selected joint, with the two combo boxes that each
// edit one joint field on their own. Shared by every command panel.
#pragma once

#include "ColorStatic.h"
#include "Joint.h"
#include "PaneDialog.h"
#include "ValueEdit.h"
#include "ValueStatic.h"

class CVeskDoc;

// A combo box that edits one byte field of the selected joint; item data =
// index = stored value.
class CCTJointFieldCmb : public CComboBox {
 public:
  CCTJointFieldCmb(const char* pszClass, std::initializer_list<const char*> items, BYTE CMEJoint::*pField);
  ~CCTJointFieldCmb() override;

  void Init();
  void SetActiveDoc(CVeskDoc* pDoc);
  int UpdateDocData(BYTE byKind, void* pSender);
  void UpdateDocDataSub();
  void OnSelchange();

  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

  CVeskDoc* m_pDoc;
  int m_bIsInit;

 private:
  // Reports "<combo class>::<method>" to the run-state trace.
  void Trace(const char* pszMethod) const;

  const char* m_pszClass;
  const char* m_pszItems[4];
  int m_iItemCount;
  BYTE CMEJoint::*m_pField;
};

// JTP: "ボーン", "スキン".
class CCTJoint_TypeCmb : public CCTJointFieldCmb {
 public:
  CCTJoint_TypeCmb();
};

// RTP: ball and the three axes.
class CCTJointRotCmb : public CCTJointFieldCmb {
 public:
  CCTJointRotCmb();
};

class CDGJointCom : public CDGPaneChild {
 public:
  CDGJointCom();
  ~CDGJointCom() override;

  BOOL Create(CWnd* pParent);
  void SetActiveDoc(CVeskDoc* pDoc);
  int UpdateDocData(BYTE byKind, void* pSender);
  void UpdateDocDataSub(BYTE byKind, void* pSender);
  void EnableControles(int iJointId);
  LRESULT OnChangeRange(WPARAM wParam, LPARAM lParam) override;

  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;

  CColorStatic m_stTitle;
  CCTTextEdit m_edName;
  CCTValueStatic m_stId;
  CCTJointRotCmb m_cbRotType;
  CCTJoint_TypeCmb m_cbJointType;
  CCTIntEdit m_edUserId;
};
