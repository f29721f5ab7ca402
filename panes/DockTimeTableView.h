// The key-frame pane, docked at the frame's bottom edge.
//
// This version is the shell's minimal one: a real docking bar at the frame's bottom edge with
// an empty page, which keeps the document it is given and answers the
// frame as the finished pane will. The pane's pages come with the panes
// themselves, which replace this file.
#pragma once

#include "afxwin.h"
#include "sizecbar.h"

class CVeskDoc;

class CDockTimeTableView : public CSizingControlBar {
 public:
  CDockTimeTableView();
  ~CDockTimeTableView() override;

  // Creates the bar and docks it at the frame's bottom edge.
  BOOL Create(CFrameWnd* pFrame);
  // Keeps the document and refreshes the pane (kind 3, no sender).
  int SetActiveDoc(CVeskDoc* pDoc);
  // 1 when the pane is visible (and was refreshed), 0 when hidden.
  int UpdateDocData(BYTE byKind, void* pSender);

  CVeskDoc* m_pDoc;
  int m_bIsCreate;
  int m_iRefreshCount;
};
