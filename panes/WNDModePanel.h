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
  void OnBtCom_0() { OnBtCom(0); }
  void OnBtCom_1() { OnBtCom(1); }
  void OnBtCom_2() { OnBtCom(2); }
  void OnBtCom_3() { OnBtCom(3); }

  void Mode_Joint_Init();
  // The BIND option pane inside record 30 of the panel's layout.
  void Mode_Joint_Create(const CFrameRectTable& rTable);
  void Mode_Joint_SetActiveDoc();
  void Mode_Joint_UpdateDocData(BYTE byKind, void* pSender);
  void Mode_Joint_Bt(int iCommand);
  void Mode_Motion_Init();
  void Mode_Motion_UpdateDocData(BYTE byKind, void* pSender);
  void Mode_Motion_Bt(int iCommand);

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
  void OnBtCom(int iButton);
  // Moves the window to record `index` of the layout, shows it and gives it
  // the panel's font.
  void PlaceControl(CWnd& rWnd, const CFrameRectTable& rTable, int index);
  // Both command buttons of the mode checked exactly at the current command.
  void CheckCommandButtons(int iCommand);
};
