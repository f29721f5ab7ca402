// The modal dialog in which a user picks a Direct3D configuration by hand:
// seven lists that walk one enumeration from the adapter down to the
// multisample type, each refilled from the entry chosen above it.
#pragma once

#include "CheckBox.h"
#include "ColorStatic.h"
#include "DeviceEnum.h"
#include "DeviceSelectCombos.h"

class CDeviceSelectDlg : public CDialog {
 public:
  // The lists in chain order; a change of one refills all below it.
  enum {
    CHAIN_ADAPTER,
    CHAIN_DEVICETYPE,
    CHAIN_SCREENMODE,
    CHAIN_DISPLAYMODE,
    CHAIN_DEPTHSTENCIL,
    CHAIN_TEXTURE,
    CHAIN_MULTISAMPLE,
    CHAIN_LENGTH
  };

  explicit CDeviceSelectDlg(CWnd* pParent = NULL);
  ~CDeviceSelectDlg() override {}

  // Runs the dialog over the enumeration. OK: the choice is written into
  // the answer for the answer's dwSize bytes and the result is 1; anything
  // else leaves the answer alone and gives 0. pCurrent (may be null)
  // preselects the lists; only windowed modes of displayFormat are offered
  // for a window.
  int DoModalSelect(const CDeviceEnum* pEnum, D3DFORMAT displayFormat, DEVICE_RESULT* pAnswer,
                    const DEVICE_RESULT* pCurrent);

  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void DoDataExchange(CDataExchange* pDX) override;

 protected:
  CCTSelectCmb& ChainCombo(int iLevel);
  // Refills every list below the topmost one whose selection moved since
  // the last refill, and remembers every selection.
  void RefillChain();
  void RefillLevel(int iLevel);
  void RefillDisplayModes();
  void Preselect(const DEVICE_RESULT& current);
  // Sizes the dialog to its full or short form by the details button and
  // enables exactly the controls the form shows.
  void ApplyDetailsState();
  void CollectAnswer();

  const CAdapterInfo* SelectedAdapter() const;
  const CDeviceInfo* SelectedDevice() const;
  const CModeInfo* SelectedMode() const;
  const CDepthStencilInfo* SelectedDepth() const;

  CCTAdapterCmb m_AdapterCmb;
  CCTDeviceTypeCmb m_DeviceTypeCmb;
  CCTDisplayModeCmb m_DisplayModeCmb;
  CCTMultiSampleCmb m_MultiSampleCmb;
  CCTDepthStencilCmb m_DepthStencilCmb;
  CCTTextureFormatCmb m_TextureFormatCmb;
  CCTScreenModeCmb m_ScreenModeCmb;
  CCTCheckBox m_DetailsBtn;
  CColorStatic m_DeviceTitle;
  CColorStatic m_ModeTitle;
  CColorStatic m_SamplingTitle;

  const CDeviceEnum* m_pEnum = nullptr;
  D3DFORMAT m_DisplayFormat = D3DFMT_UNKNOWN;
  const DEVICE_RESULT* m_pCurrent = nullptr;
  DEVICE_RESULT m_Current;
  DEVICE_RESULT m_Answer;
  // Copies of the device's modes of the display format, shown for a window.
  CModeList m_WindowedModes;
  // The list the display-mode items index: the device's or the copies.
  const CModeList* m_pShownModes = nullptr;
  int m_iLastSel[CHAIN_LENGTH];
};
