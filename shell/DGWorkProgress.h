// The modeless progress window shown while a document file is read.
#pragma once

#include "afxcmn.h"
#include "afxwin.h"

class CDGWorkProgress : public CDialog {
 public:
  enum { IDD = 217 };
  CDGWorkProgress();
  ~CDGWorkProgress() override;

  // Creates the dialog (a child of the window, or a top-level window
  // without one) and centres it on that window.
  BOOL Create(CWnd* parent);
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void SetRate(int rate);
  void SetWorkName(LPCSTR name);
  int GetRate() const;

  CProgressCtrl m_ctrlProgress;
  CStatic m_ctrlWorkName;
};
