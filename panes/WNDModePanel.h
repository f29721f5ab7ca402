// The floating mode panel: the command mode of the active document (joint or
// motion editing), the edit command of that mode, and the option pane of
// the joint command BIND. It holds no state of its own: everything lives in
// the document's hub, which the panel writes on a click and mirrors on
// every notification.
#pragma once

#include "FrameRect.h"
#include "GdiWrappers.h"
#include "afxcmn.h"

class CColorStatic;
class CVeskDoc;

// The BIND option: the rubber band also takes the same-position vertices of
// hidden meshes. Shown only in joint editing with command BIND.
class CWNDModePanel_Option_Joint_BindVertex : public CWnd {
 public:
  enum { IDC_CH_ALLMESHHIDE = 2025 };

  CWNDModePanel_Option_Joint_BindVertex();
  ~CWNDModePanel_Option_Joint_BindVertex() override;

  BOOL Create(CWnd* pParent, const RECT& rect);
  void SetActiveDoc(CVeskDoc* pDoc);
  int UpdateDocData(BYTE byKind, void* pSender);
  void OnBtVertexSelAll_MeshHide();

  void OnPaint() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  CButton m_chAllMeshHide;
  CMyFont m_Font;
  CVeskDoc* m_pDoc;
  int m_bIsCreate;
};

class CWNDModePanel : public CWnd {
 public:
  enum {
    IDC_BT_MODE_JOINT = 2024,
    IDC_BT_MODE_MOTION = 2025,
    IDC_BT_COM_0 = 2029,
    IDC_BT_COM_1 = 2030,
    IDC_BT_COM_2 = 2031,
    IDC_BT_COM_3 = 2032,
  };

  CWNDModePanel();
  ~CWNDModePanel() override;

  BOOL Create(CWnd* pParent);
  int SetActiveDoc(CVeskDoc* pDoc);
  int UpdateDocData(BYTE byKind, void* pSender);
  BOOL DestroyWindow() override;

  void OnBtMode_Joint();
  void OnBtMode_Motion();
  void OnBtCom_0() { OnBtCom(&CWNDModePanel::Mode_Joint_Bt_0, &CWNDModePanel::Mode_Motion_Bt_0); }
  void OnBtCom_1() { OnBtCom(&CWNDModePanel::Mode_Joint_Bt_1, &CWNDModePanel::Mode_Motion_Bt_1); }
  void OnBtCom_2() { OnBtCom(&CWNDModePanel::Mode_Joint_Bt_2, &CWNDModePanel::Mode_Motion_Bt_2); }
  void OnBtCom_3() { OnBtCom(&CWNDModePanel::Mode_Joint_Bt_3, &CWNDModePanel::Mode_Motion_Bt_3); }

  void Mode_Joint_Init();
  // The BIND option pane inside record 30 of the panel's layout.
  void Mode_Joint_Create(const CFrameRectTable& rTable);
  void Mode_Joint_SetActiveDoc();
  void Mode_Joint_UpdateDocData(BYTE byKind, void* pSender);
  void Mode_Joint_Bt_0() { Mode_Joint_Bt(0, "CWNDModePanel::Mode_Joint_Bt_0"); }
  void Mode_Joint_Bt_1() { Mode_Joint_Bt(1, "CWNDModePanel::Mode_Joint_Bt_1"); }
  void Mode_Joint_Bt_2() { Mode_Joint_Bt(2, "CWNDModePanel::Mode_Joint_Bt_2"); }
  void Mode_Joint_Bt_3() { Mode_Joint_Bt(3, "CWNDModePanel::Mode_Joint_Bt_3"); }
  void Mode_Motion_Init();
  void Mode_Motion_UpdateDocData(BYTE byKind, void* pSender);
  void Mode_Motion_Bt_0() { Mode_Motion_Bt(0, "CWNDModePanel::Mode_Motion_Bt_0"); }
  void Mode_Motion_Bt_1() { Mode_Motion_Bt(1, "CWNDModePanel::Mode_Motion_Bt_1"); }
  // Their buttons are disabled in motion editing: reaching them is a fault.
  void Mode_Motion_Bt_2();
  void Mode_Motion_Bt_3();

  BOOL OnEraseBkgnd(CDC* pDC) override;
  void OnDestroy() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  CButton m_btMode[2];
  CColorStatic* m_pLabel[3];
  CWNDModePanel_Option_Joint_BindVertex m_wndOptionBind;
  CButton m_btCommand[4];
  CMyFont m_Font;
  CVeskDoc* m_pDoc;
  int m_bIsCreate;

 private:
  typedef void (CWNDModePanel::*PFN_BUTTON)();
  // The joint mode's or the motion mode's handler of one command button.
  void OnBtCom(PFN_BUTTON pfnJoint, PFN_BUTTON pfnMotion);
  // Command iCommand of a mode, traced under the handler's name.
  void Mode_Joint_Bt(int iCommand, LPCSTR pszName);
  void Mode_Motion_Bt(int iCommand, LPCSTR pszName);
  // Moves the window to record `index` of the layout, shows it and gives it
  // the panel's font.
  void PlaceControl(CWnd& rWnd, const CFrameRectTable& rTable, int index);
  // Both command buttons of the mode checked exactly at the current command.
  void CheckCommandButtons(int iCommand);
};
