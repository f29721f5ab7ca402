// The joint pick list (dialog 151): the modal list the edit view opens when
// one click hits several joint marks. Choosing a joint closes it at once with
// IDOK; the chosen id is then in m_iSelJointId.
#pragma once

#include "Joint.h"
#include "afxcmn.h"
#include "afxdlgs.h"

// The list of candidates: name and (empty) rotation type columns, one item
// per joint in id order with the joint id as item data. The name column's
// width is kept for the whole run, so the list reopens as the user left it.
class CCTLISTJoint : public CListCtrl {
 public:
  CCTLISTJoint();
  ~CCTLISTJoint() override;

  void Init(const CMEJointArray& joints);
  void OnDestroy() override;

  // The name column's width, shared by every list of the run.
  static int s_iNameColumnWidth;

  CMEJointArray m_aJoints;
};

class CDGJointList_T002 : public CDialog {
 public:
  explicit CDGJointList_T002(const CMEJointArray& joints, CWnd* pParent = nullptr);
  ~CDGJointList_T002() override;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  void OnSize(UINT type, int cx, int cy) override;
  LRESULT OnItemchangedListjoint(NMLISTVIEW* pNotify);
  LRESULT OnClickListjoint(NMHDR* pNotify);

  CMEJointArray m_aJoints;
  CCTLISTJoint m_lstJoint;
  int m_iSelJointId;
  int m_bIsInit;
};
