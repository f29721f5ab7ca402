// The information pane's tab control: pages joint, motion and mesh, with
// the add buttons of the motion page (new motion) and the mesh page
// (Metasequoia import). Only the current page follows the notifications;
// a page chosen again is refreshed completely.
#pragma once

#include "CTJointListViewTab.h"
#include "CTLISTPages.h"
#include "GdiWrappers.h"
#include "afxcmn.h"

class CVeskDoc;

class CCTDockViewModeTab : public CTabCtrl {
 public:
  enum { TAB_JOINT = 0, TAB_MOTION = 1, TAB_MESH = 2 };
  enum { IDC_BT_MESH_ADD = 2024, IDC_BT_MOTION_ADD = 2025 };
  // Height of the add button strip under the lists.
  static constexpr int kButtonStrip = 30;

  CCTDockViewModeTab();
  ~CCTDockViewModeTab() override;

  BOOL Create(CWnd* pParent);
  void SetActiveDoc(CVeskDoc* pDoc);
  void UpdateDocData(void* pSender, BYTE byKind);
  LRESULT OnSelchange();
  void ResizeCtrles();
  void ShowCtrles();

  void JOINT_InitControl();
  void JOINT_ResizeControl(const CRect& rArea, int bShow);
  void JOINT_ShowControl(int bShow);
  void MOTION_InitControl();
  void MOTION_ResizeControl(const CRect& rArea, int bShow);
  void MOTION_ShowControl(int bShow);
  void MOTION_OnAdd();
  void MESH_InitControl();
  void MESH_ResizeControl(const CRect& rArea, int bShow);
  void MESH_ShowControl(int bShow);
  void MESH_OnAdd();

  void OnSize(UINT nType, int cx, int cy) override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  CImageList m_ImageList;
  CMyFont m_Font;
  CCTJointListViewTab m_JointPage;
  CCTLISTMotion m_MotionList;
  CButton m_btMotionAdd;
  CCTLISTMesh m_MeshList;
  CButton m_btMeshAdd;
  CVeskDoc* m_pDoc;
  int m_bIsCreate;

 private:
  // The add commands need a document: without one their buttons are off.
  void EnableAddButtons();
  // A list over the area less the strip, its button across the strip.
  void PlaceListPage(CWnd& rList, CWnd& rButton, const CRect& rArea);
};
