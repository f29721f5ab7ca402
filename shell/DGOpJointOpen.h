// The "オプション" dialog of the joint file load: whether the file's joints
// are added to the document's or replace them.
#pragma once

#include "afxcmn.h"
#include "afxdlgs.h"
#include "afxwin.h"

class CDGOpJointOpen : public CDialog {
 public:
  explicit CDGOpJointOpen(CWnd* parent = nullptr);
  ~CDGOpJointOpen() override {}

  BOOL OnInitDialog() override;
  void OnOK() override;
  // The choice of the last OK, kept for the run of the program.
  static int IsAddJoint() { return s_bAddJoint; }

 private:
  static int s_bAddJoint;
};
