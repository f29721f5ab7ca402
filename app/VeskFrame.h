// The child frame of one document: four edit views, two by two.
#pragma once

#include "afxext.h"
#include "afxwin.h"

class CVeskFrame : public CMDIChildWnd {
  DECLARE_DYNCREATE(CVeskFrame)
 public:
  CVeskFrame();
  ~CVeskFrame() override;

  BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
  BOOL OnCreateClient(LPCREATESTRUCTA cs, CCreateContext* context) override;

  CSplitterWnd m_wndSplitter;
};
