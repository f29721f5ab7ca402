// The 3D edit view of a document (four per child frame).
//
// This version is the shell's minimal one: it paints its background, takes
// its place in the document's change hub and tells the main frame when it is
// activated. Rendering, the camera controller and the editing modes come with
// the edit view itself, which replaces this file.
#pragma once

#include "afx_doc.h"
#include "afxwin.h"

class CVeskDoc;

class CVeskView : public CView {
  DECLARE_DYNCREATE(CVeskView)
 public:
  CVeskView();
  ~CVeskView() override;

  CVeskDoc* GetDocument() const;
  void OnInitialUpdate() override;
  void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) override;
  void OnDraw(CDC* dc) override;
  void OnActivateView(BOOL activate, CView* activateView, CView* deactiveView) override;
  BOOL OnEraseBkgnd(CDC* dc) override;

  // The view's change callback (data: the view).
  static int OnUpdateDocData(void* data, BYTE kind, void* sender);

  // Times the view was told of a change it did not send.
  int m_iUpdateCount = 0;

 private:
  int m_bIsSetup = 0;
};
