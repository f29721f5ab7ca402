// The edit pane, docked at the frame's right: the six command panels lie on
// top of each other over its client area and each shows itself only for its
// own (mode, command). A hidden pane ignores change notifications.
#pragma once

#include "DockListView.h"

class CWND_COM_Joint_Pos;
class CWND_COM_Joint_Bind;
class CWND_COM_Joint_Sel;
class CWND_COM_Mot_Sel;
class CWND_COM_Mot_Move;
class CWND_COM_Joint_VerEffect;

class CDockEditView : public CSizingControlBar {
 public:
  CDockEditView();
  ~CDockEditView() override;

  BOOL Create(CFrameWnd* pFrame);
  int SetActiveDoc(CVeskDoc* pDoc);
  int UpdateDocData(BYTE byKind, void* pSender);
  void ResizeWnd();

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
  CWND_COM_Joint_Pos* m_pJointPos;
  CWND_COM_Joint_Bind* m_pJointBind;
  CWND_COM_Joint_Sel* m_pJointSel;
  CWND_COM_Mot_Sel* m_pMotSel;
  CWND_COM_Mot_Move* m_pMotMove;
  CWND_COM_Joint_VerEffect* m_pJointVerEffect;

 private:
  // The six panels in their fixed order.
  template <class F>
  void ForEachPanel(F f);
};
