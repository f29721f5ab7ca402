// MFC's common controls: the list, tree, tab, slider and progress
// controls and image lists, with the standard controls and dialogs, and the
// views that are a control.
#pragma once

#include <string>

#include "afx_controls.h"
#include "afx_dialog.h"
#include "afx_doc.h"
#include "afx_menu.h"
#include "commctrl.h"

// A view whose window is a built-in control of the given class: the
// control paints itself, so the view draws nothing.
class VESK_PLATFORM_API CCtrlView : public CView {
  DECLARE_DYNAMIC(CCtrlView)
 public:
  CCtrlView(LPCSTR className, DWORD defaultStyle) : m_strClass(className), m_dwDefaultStyle(defaultStyle) {}
  BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
  void OnDraw(CDC* dc) override;
  void OnPaint() override;

 protected:
  std::string m_strClass;
  DWORD m_dwDefaultStyle;
};

// A view that is a tree control ("SysTreeView32").
class VESK_PLATFORM_API CTreeView : public CCtrlView {
  DECLARE_DYNCREATE(CTreeView)
 public:
  CTreeView();
  ~CTreeView() override;
  // The control of this view's window.
  CTreeCtrl& GetTreeCtrl() const;

 private:
  // Borrows the view's handle without owning the window.
  mutable CTreeCtrl m_tree;
};
