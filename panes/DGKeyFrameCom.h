// The key-frame page of the motion MOVE panel (template 230): the frame of
// the selected key and the editors of its position, rotation, scale and
// curve. Of the four rotation editors only the one for the selected joint's
// rotation type shows.
#pragma once

#include "CTKeyFrameCtrlWnd.h"
#include "ColorStatic.h"
#include "PaneDialog.h"
#include "ValueStatic.h"

class CDGKeyFrameCom : public CDGPaneChild {
 public:
  // The rotation editors by rotation type: 0 the quaternion of a ball
  // joint, 1 to 3 the angle about x, y or z.
  static constexpr int kRotationEditors = 4;

  CDGKeyFrameCom();
  ~CDGKeyFrameCom() override;

  BOOL Create(CWnd* pParent);
  void SetActiveDoc(CVeskDoc* pDoc);
  int UpdateDocData(BYTE byKind, void* pSender);
  void ShowControl(int bShow);

  void DoDataExchange(CDataExchange* pDX) override;
  // The rotation editor of a rotation type (none for an unknown type).
  CCTKeyFrameCtrlWndBase* RotationEditor(int iRotType);

  CStatic m_stPlaceMov;
  CStatic m_stPlaceRotate;
  CStatic m_stPlaceScale;
  CStatic m_stPlaceWeight;
  CColorStatic m_stTitle;
  CCTValueStatic m_stFrameVal;
  CCTKeyFrameCtrlWnd_Mov m_wndMov;
  CCTKeyFrameCtrlWnd_Scale m_wndScale;
  CCTKeyFrameCtrlWnd_Rotate m_wndRotate;
  CCTKeyFrameCtrlWnd_Axis m_wndAxis[3];
  CCTKeyFrameCtrlWnd_Weight m_wndWeight;

 private:
  // The seven editors in the order they are refreshed.
  template <class F>
  void ForEachEditor(F f);
};
