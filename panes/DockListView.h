// The information pane, docked at the frame's left: the tab control with
// the joint, motion and mesh pages. A hidden pane ignores change
// notifications; the frame refreshes it when it shows it again.
#pragma once

#include "CTDockViewModeTab.h"
#include "GdiWrappers.h"
#include "sizecbar.h"

class CVeskDoc;

// Every pane docks with the same control id.
inline constexpr UINT kDockPaneId = 123;
// The docked extent a pane starts with: the bar's own default of 100 pixels
// leaves the pages no room; the user drags the edge from there.
inline constexpr int kDockSideExtent = 240;
inline constexpr int kDockBottomExtent = 160;

BOOL DockPaneCreate(CSizingControlBar& rBar, const char* pszTitle, CFrameWnd* pFrame);
void DockPaneDock(CSizingControlBar& rBar, CFrameWnd* pFrame, UINT uDockBar);

class CDockListView : public CSizingControlBar {
 public:
  CDockListView();
  ~CDockListView() override;

  BOOL Create(CFrameWnd* pFrame);
  int SetActiveDoc(CVeskDoc* pDoc);
  int UpdateDocData(BYTE byKind, void* pSender);

  int OnCreate(LPCREATESTRUCTA pCreate) override;
  void OnSize(UINT nType, int cx, int cy) override;
  void OnWindowPosChanged(WINDOWPOS* pPos) override;
  void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;

  CMyFont m_Font;
  CCTDockViewModeTab m_Tab;
  CVeskDoc* m_pDoc;
  int m_bIsCreate;
  // Notifications passed on to the contents (a hidden pane passes none).
  int m_iRefreshCount = 0;
  // A notification was ignored while hidden: shown again, the pane catches up.
  int m_bIsStale = 0;
};
