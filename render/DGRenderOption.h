// The modal "描画オプション" dialog: edits a copy of one window's render
// options and hands it back when closed with OK.
#pragma once

#include "CheckBox.h"
#include "ColorStatic.h"
#include "RenderOption.h"
#include "ValueBar.h"
#include "afxdlgs.h"

class CDGRenderOption : public CDialog {
 public:
  explicit CDGRenderOption(const DT_RENDEROPTION& option, CWnd* pParent = nullptr);
  ~CDGRenderOption() override {}

  // Holds the edited values only after OnOK has run; before that, or after a cancel, these are the
  // options passed in.
  void GetOptionData(DT_RENDEROPTION& out) const { out = m_dtOption; }

  BOOL OnInitDialog() override;
  void OnOK() override;
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  void OnRendDev_DX();
  void OnRendDev_GL();
  void OnRendVer_All();
  void OnRendVer_Show();
  void OnRendVer_None();

  // The bar has a window only once OnInitDialog has run.
  CVOQValueCtrlBarFLOAT& GetLightBar() { return m_barLight; }

 private:
  // Pass the id of the button just clicked, which is then left alone, or 0 to set the whole group.
  void UpdateDeviceButton(int clickedId);
  void UpdateVerDrawButton(int clickedId);

  DT_RENDEROPTION m_dtOption;
  // Exchange targets for the check boxes. OnOK does not take its results from them.
  int m_bDrawMesh;
  int m_bDrawJoint;
  int m_bDrawWireFrame;
  // The running radio choices, kept apart from m_dtOption so that a cancel discards them.
  BYTE m_byRendDevice;
  BYTE m_byDrawVertexMode;

  CColorStatic m_stRendDevice;
  CColorStatic m_stLight;
  CColorStatic m_stOption;
  CColorStatic m_stVertexOption;
  CCTCheckBox m_btRendDevDX;
  CCTCheckBox m_btRendDevGL;
  CCTCheckBox m_btRendVerAll;
  CCTCheckBox m_btRendVerShow;
  CCTCheckBox m_btRendVerNone;
  CVOQValueCtrlBarFLOAT m_barLight;
};
