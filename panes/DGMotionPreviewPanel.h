// The control strip at the bottom of the motion preview: play/pause and stop,
// the frame slider and the number of the frame shown.
#pragma once

#include "CTPlayButton.h"
#include "IntGeometry.h"
#include "ValueStatic.h"
#include "afx_dialog.h"

class CDGMotionPreview_Panel : public CDialog {
 public:
  CDGMotionPreview_Panel();
  ~CDGMotionPreview_Panel() override;

  // Makes the strip as a child of the preview dialog with the slider over
  // frames 0 to the motion's length, and shows it.
  BOOL Create(CWnd* pParent, int iMotionLength);
  // One step of the player: while playing the slider moves one frame on
  // (back to 0 after its last); the frame time becomes the slider's
  // position either way.
  void Work();
  int GetTime() const { return m_iFrameTime; }
  int IsCreated() const { return m_bIsCreate; }
  // The height the strip keeps whatever the dialog's size.
  int GetPanelHeight() const { return m_sizePanel.y; }

  void OnBtStop();
  void ResizeControl();

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnClose() override;
  void OnDestroy() override;
  void OnOK() override {}
  void OnCancel() override {}
  BOOL PreTranslateMessage(MSG* pMsg) override;

  CSliderCtrl m_ctSlider;
  CCTPlayButton m_btPlay;
  CCTStopButton m_btStop;
  CCTValueStatic m_stFrame;

 private:
  CIntPoint m_sizePanel;
  CIntPoint m_sizeLeftPart;
  CIntPoint m_sizeRightPart;
  CIntRect m_rcFrameNumber;
  CIntRect m_rcSlider;
  int m_bIsCreate;
  int m_iFrameTime;
};
