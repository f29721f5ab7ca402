// The key-frame pane, docked at the frame's bottom: the time table over its
// whole client area. A hidden pane ignores change notifications.
#pragma once

#include "DockListView.h"

class CWNDTimeTableView;

class CDockTimeTableView : public CSizingControlBar {
 public:
  CDockTimeTableView();
  ~CDockTimeTableView() override;

  BOOL Create(CFrameWnd* pFrame);
  int SetActiveDoc(CVeskDoc* pDoc);
  int UpdateDocData(BYTE byKind, void* pSender);
  void UpdateSize();
  BOOL DestroyWindow() override;

  int OnCreate(LPCREATESTRUCTA pCreate) override;
  void OnSize(UINT nType, int cx, int cy) override;
  void OnWindowPosChanged(WINDOWPOS* pPos) override;
  void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;

  CVeskDoc* m_pDoc;
  int m_bIsCreate;
  // Notifications passed on to the contents (a hidden pane passes none).
  int m_iRefreshCount = 0;
  // A notification was ignored while hidden: shown again, the pane catches up.
  int m_bIsStale = 0;
  CWNDTimeTableView* m_pTimeTable;
};
