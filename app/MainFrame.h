// The program's one main window: bars, panes, render devices, the run-state
// trace, the copy buffers and the motion preview's render options. It hosts
// the floors below (CProgramHost): they reach its services without it.
#pragma once

#include "Joint.h"
#include "KeyFrame.h"
#include "ProgramHost.h"
#include "RenderOption.h"
#include "RunState.h"
#include "RunStateTrace.h"
#include "afx_doc.h"
#include "afxext.h"
#include "afxwin.h"

class CDockEditView;
class CDockListView;
class CDockTimeTableView;
class CMEJointContainer;
class CMEMaterial;
class CRenderDeviceServer;
class CVeskDoc;
class CWNDModePanel;

class CMainFrame : public CMDIFrameWnd, public CProgramHost {
  DECLARE_DYNAMIC(CMainFrame)
 public:
  CMainFrame();
  ~CMainFrame() override;

  // --- framework ---
  int OnCreate(LPCREATESTRUCTA cs) override;
  BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void OnDestroy() override;
  BOOL OnOwnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;
  // The help commands (MainFrameHelp.cpp).
  BOOL OnHelpCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo);
  void NamePaneTopics();

  CRenderDeviceServer* GetRenderDeviceServer() const { return m_pRenderDeviceServer; }

  // --- run-state trace ---
  // The trace and the checks as members too, for code that reaches them
  // through gpMainFrame; the floors below call the same free functions.
  void AddRunState(LPCSTR name) { ::AddRunState(name); }
  int CheckError(int condition, LPCSTR mess1, LPCSTR mess2) { return ::CheckError(condition, mess1, mess2); }
  int CheckErrorParam(int condition, LPCSTR mess, int param1, int param2, int param3) {
    return ::CheckErrorParam(condition, mess, param1, param2, param3);
  }
  int OutputRunState(LPCSTR reason) { return ::OutputRunState(reason); }
  void CreateMaterial(CMEMaterial* material, LPCSTR folder) override;
  CWnd* GetHostWindow() override { return this; }
  // Makes the render devices for this frame; 1 when at least one exists.
  virtual BOOL CreateRenderDevices();

  // --- documents and panes ---
  // The change callback every document registers with its hub is
  // CProgramHost::UpdateDocDatasCallBack; it reaches the frame while one exists.
  int UpdateDocDatas(void* data, BYTE kind, void* sender) override;
  // Tells the panes which document to show (none: the active child frame's).
  void UpdateActiveDoc(CVeskDoc* doc) override;
  // A document's destructor: it may be the one the panes show.
  void DocumentDestroyed(CVeskDoc* doc) override;
  // Takes the keyboard from a pane's field or label editor, whose focus loss
  // commits what was typed to the document the panes show.
  void FinishPendingEdit() override;

  // --- window placement ---
  // Puts the (still hidden) frame where the profile says it was last, or,
  // at the first start or when that place is off the screen, over the whole
  // screen; returns the show command to show it with (maximised when it was
  // left so and the program was started with the ordinary show state).
  int RestorePlacement(int showCmd);
  // Keeps the frame's size and place (not maximised) and whether it was
  // maximised in the profile.
  void SavePlacement();
  // Sets the floating mode panel over the empty lower part of the
  // information pane, below the menus and toolbars.
  void PlaceModePanel();
  // Follows the frame's rectangle while it is not maximised, and takes the
  // mode panel along.
  void OnWindowPosChanged(WINDOWPOS* pos) override;
  // Moves the mode panel by the frame's own move and keeps it inside the
  // frame's client area; a panel the user has not moved is placed anew
  // when the frame's size changes.
  void KeepModePanelInside();

  // --- copy buffers ---
  void SetCpKeyFrame(const ME_KEYFRAME& key) override;
  void GetCpKeyFrame(ME_KEYFRAME& key) override;
  void SetCpJoint(const CMEJoint& joint) override;
  // Pastes the copied joint's data and motions onto the joint, which keeps
  // its name, id, parent and children; its motion frames are matched to the
  // motions of the target (by default the document the panes show). 0 and
  // nothing changed with an empty buffer.
  int GetCpJoint(CMEJoint& joint, const CMEJointContainer* target = nullptr) override;
  int IsEnableCpKeyFrame() const override { return m_bIsEnableCp_KeyFrame; }
  int IsEnableCpJoint() const override { return m_bIsEnableCp_Joint; }

  // --- commands ---
  void OnBtShowGlist1();
  void OnUpdateBtShowGlist1(CCmdUI* cmdUI);
  void OnBtShowEditview();
  void OnUpdateBtShowEditview(CCmdUI* cmdUI);
  void OnBtShowMotionTimetable();
  void OnUpdateBtShowMotionTimetable(CCmdUI* cmdUI);
  void OnViewToolbarSystem();
  void OnUpdateViewToolbarSystem(CCmdUI* cmdUI);
  void OnViewToolbarWindow();
  void OnUpdateViewToolbarWindow(CCmdUI* cmdUI);
  void OnViewToolbarDebug();
  void OnUpdateViewToolbarDebug(CCmdUI* cmdUI);
  void OnBtMotionpreview();
  void OnUpdateBtMotionpreview(CCmdUI* cmdUI);
  void OnBtMotionpreviewoption();
  void OnBtOutputLog();
  void OnUpdateNothing(CCmdUI* cmdUI);

  CRunStateTrace* m_pRunStateTrace;
  CRenderDeviceServer* m_pRenderDeviceServer;
  CVeskDoc* m_pActiveDoc;
  // The document the panes were last handed; only its changes reach them.
  CVeskDoc* m_pShownDoc;
  CStatusBar m_wndStatusBar;
  CToolBar m_wndToolBarSystem;
  CToolBar m_wndToolBarWindow;
  CToolBar m_wndToolBarDebug;
  int m_bIsCreatePanes;
  int m_bIsEnableCp_KeyFrame;
  ME_KEYFRAME m_dtCp_KeyFrame;
  int m_bIsEnableCp_Joint;
  CMEJoint m_Cp_Joint;
  DT_RENDEROPTION m_dtPreviewOption;
  CDockListView* m_pDockListView;
  CWNDModePanel* m_pWNDModePanel;
  CDockEditView* m_pDockEditView;
  CDockTimeTableView* m_pDockTimeTableView;

 private:
  static int DumpActiveDoc(void* frame);
  static CRenderDeviceServer* RenderDeviceServerOf(void* frame);
  // Visibility of the four panes, one bit each.
  int PaneVisibility() const;
  void ToggleBar(CControlBar& bar);
  void SetBarCheck(CControlBar& bar, CCmdUI* cmdUI);
  // Whether the window lies inside one of the panes or the mode panel.
  bool IsInPanes(HWND hwnd) const;
  CVeskDoc* m_pDyingDoc = nullptr;
  // The frame's last rectangle while not maximised (screen coordinates).
  RECT m_rectNormal{};
  // The frame's rectangle the mode panel was last kept inside.
  RECT m_rectPanelFrame{};
  // Where PlaceModePanel last put the panel (screen), while it stays there.
  POINT m_ptPanelPlaced{};
  BOOL m_bPanelPlaced = FALSE;
};

extern CMainFrame* gpMainFrame;
