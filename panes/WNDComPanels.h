// The command panels of the edit pane: one per (command mode, edit command),
// lying on top of each other; each shows itself only while its pair is the
// document's current one. Five scroll their content (a stacking window of
// dialogs, a dialog or the motion MOVE tab control) inside the scrolling
// host; the BIND panel stretches its vertex list instead.
#pragma once

#include "GdiWrappers.h"
#include "IntGeometry.h"
#include "afxcmn.h"

class CVeskDoc;
class CDGJointCom;
class CDGJointMove;
class CDGJointMotion;
class CDGMotion;
class CDGVertexList;
class CDGKeyFrameCom;
class CDG_COM_Joint_VerEffect_Base;

// The scrolling host: a child window with both scroll bars that keeps one
// content window at its natural size and scrolls it.
class CWND_COM_Base : public CWnd {
 public:
  // Wheel steps move this many pixels.
  static constexpr int kWheelStep = 32;

  CWND_COM_Base(BYTE byMode, BYTE byCommand);
  ~CWND_COM_Base() override;

  // The panel with its content; the content is made by CreateContent.
  BOOL Create(CWnd* pParent);
  void SetActiveDoc(CVeskDoc* pDoc);
  // 1 when the panel's visibility changed.
  int UpdateDocData(BYTE byKind, void* pSender);
  // 1 when the panel's (mode, command) is the document's current one.
  int IsCurrentCommand() const;

  void ResizeCtrl();
  void ResizeWnd();
  void ResizeScrollBar();
  void UpdateChildPos();

  void OnPaint() override;
  void OnDestroy() override;
  BOOL OnEraseBkgnd(CDC* pDC) override;
  void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) override;
  void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) override;
  void OnSize(UINT nType, int cx, int cy) override;
  BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint point) override;
  int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message) override;

  int m_bIsCreate;
  CWnd* m_pContent;  // owned by the derived panel
  CMyFont m_Font;
  CVeskDoc* m_pDoc;
  const BYTE m_byMode;
  const BYTE m_byCommand;

 protected:
  virtual BOOL CreateContent() = 0;
  virtual void ContentSetActiveDoc(CVeskDoc* pDoc) = 0;
  virtual void ContentUpdateDocData(BYTE byKind, void* pSender) = 0;

 private:
  // Line steps of one pixel and thumb tracking move; other codes do not.
  void Scroll(int iBar, UINT nSBCode, UINT nPos);
};

// The base of the stacking windows: dialogs laid out one below the other.
class CWND_COM_StackBase : public CWnd {
 public:
  CWND_COM_StackBase();
  ~CWND_COM_StackBase() override;

  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC* pDC) override;

  CVeskDoc* m_pDoc;
  int m_bIsCreate;
  CMyFont m_Font;

 protected:
  // The window, empty, with the font.
  BOOL CreateStack(CWnd* pParent, const RECT& rect);
};

class CWND_COM_Joint_Sel_Sub : public CWND_COM_StackBase {
 public:
  CWND_COM_Joint_Sel_Sub();
  ~CWND_COM_Joint_Sel_Sub() override;
  BOOL Create(CWnd* pParent);
  void SetActiveDoc(CVeskDoc* pDoc);
  int UpdateDocData(BYTE byKind, void* pSender);
  void OnDestroy() override;

  CDGJointCom* m_pJointCom;
};

class CWND_COM_Joint_Pos_Sub : public CWND_COM_StackBase {
 public:
  CWND_COM_Joint_Pos_Sub();
  ~CWND_COM_Joint_Pos_Sub() override;
  BOOL Create(CWnd* pParent);
  void SetActiveDoc(CVeskDoc* pDoc);
  int UpdateDocData(BYTE byKind, void* pSender);
  void OnDestroy() override;

  CDGJointCom* m_pJointCom;
  CDGJointMove* m_pJointMove;
};

class CWND_COM_Joint_VerEffect_Sub : public CWND_COM_StackBase {
 public:
  CWND_COM_Joint_VerEffect_Sub();
  ~CWND_COM_Joint_VerEffect_Sub() override;
  BOOL Create(CWnd* pParent);
  void SetActiveDoc(CVeskDoc* pDoc);
  int UpdateDocData(BYTE byKind, void* pSender);
  void OnDestroy() override;

  CDGJointCom* m_pJointCom;
  // Indexed by the joint type: 0 the bone dialog, 1 the skin dialog.
  CDG_COM_Joint_VerEffect_Base* m_pEffect[2];
};

// The motion MOVE content: page "キーフレーム" with the key-frame editor,
// page "モーション" with the motion, joint and joint-motion dialogs.
class CCTTB_COM_Mot_Move_Sub : public CTabCtrl {
 public:
  CCTTB_COM_Mot_Move_Sub();
  ~CCTTB_COM_Mot_Move_Sub() override;

  BOOL Create(CWnd* pParent);
  void SetActiveDoc(CVeskDoc* pDoc);
  int UpdateDocData(BYTE byKind, void* pSender);
  void SelChange(int iPage);
  void Key_Create(CWnd* pParent);
  void Key_GetSize(CIntPoint& rSize);
  void Key_Show(int bShow);
  void Mot_Create(CWnd* pParent);
  void Mot_GetSize(CIntPoint& rSize);
  void Mot_Show(int bShow);
  LRESULT OnSelchange();

  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  void OnDestroy() override;

  CVeskDoc* m_pDoc;
  int m_bIsCreate;
  CMyFont m_Font;
  CDGKeyFrameCom* m_pKeyFrameCom;
  CDGJointMotion* m_pJointMotion;
  CDGJointCom* m_pJointCom;
  CDGMotion* m_pMotion;

 private:
  // The display area's top-left corner inside the tab.
  CPoint DisplayOrigin();
};

class CWND_COM_Joint_Sel : public CWND_COM_Base {
 public:
  CWND_COM_Joint_Sel();
  ~CWND_COM_Joint_Sel() override;
  CWND_COM_Joint_Sel_Sub* m_pSub;

 protected:
  BOOL CreateContent() override;
  void ContentSetActiveDoc(CVeskDoc* pDoc) override;
  void ContentUpdateDocData(BYTE byKind, void* pSender) override;
};

class CWND_COM_Joint_Pos : public CWND_COM_Base {
 public:
  CWND_COM_Joint_Pos();
  ~CWND_COM_Joint_Pos() override;
  CWND_COM_Joint_Pos_Sub* m_pSub;

 protected:
  BOOL CreateContent() override;
  void ContentSetActiveDoc(CVeskDoc* pDoc) override;
  void ContentUpdateDocData(BYTE byKind, void* pSender) override;
};

class CWND_COM_Joint_VerEffect : public CWND_COM_Base {
 public:
  CWND_COM_Joint_VerEffect();
  ~CWND_COM_Joint_VerEffect() override;
  CWND_COM_Joint_VerEffect_Sub* m_pSub;

 protected:
  BOOL CreateContent() override;
  void ContentSetActiveDoc(CVeskDoc* pDoc) override;
  void ContentUpdateDocData(BYTE byKind, void* pSender) override;
};

class CWND_COM_Mot_Sel : public CWND_COM_Base {
 public:
  CWND_COM_Mot_Sel();
  ~CWND_COM_Mot_Sel() override;
  CDGJointCom* m_pJointCom;

 protected:
  BOOL CreateContent() override;
  void ContentSetActiveDoc(CVeskDoc* pDoc) override;
  void ContentUpdateDocData(BYTE byKind, void* pSender) override;
};

class CWND_COM_Mot_Move : public CWND_COM_Base {
 public:
  CWND_COM_Mot_Move();
  ~CWND_COM_Mot_Move() override;
  CCTTB_COM_Mot_Move_Sub* m_pSub;
  CMyFont m_FontOwn;

 protected:
  BOOL CreateContent() override;
  void ContentSetActiveDoc(CVeskDoc* pDoc) override;
  void ContentUpdateDocData(BYTE byKind, void* pSender) override;
};

// The BIND panel: no scrolling; the joint dialog on top and the vertex list
// over all the space below it.
class CWND_COM_Joint_Bind : public CWND_COM_StackBase {
 public:
  CWND_COM_Joint_Bind();
  ~CWND_COM_Joint_Bind() override;

  BOOL Create(CWnd* pParent);
  void SetActiveDoc(CVeskDoc* pDoc);
  int UpdateDocData(BYTE byKind, void* pSender);
  void ResizeChildes();

  void OnSize(UINT nType, int cx, int cy) override;
  void OnDestroy() override;

  CDGJointCom* m_pJointCom;
  CDGVertexList* m_pVertexList;
};
