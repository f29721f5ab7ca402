/*
 * Edits a private copy of the render options and changes that copy only when OK is pressed. Radio
 * clicks arrive through OnCommand and are held in m_byRendDevice and m_byDrawVertexMode, while the
 * check boxes and the light bar are read from the controls in OnOK. After a cancel, GetOptionData
 * therefore still returns the options the dialog was opened with.
 */
#include "DGRenderOption.h"

#include "RenderIds.h"
#include "RunState.h"

namespace {

// The light bar: a horizontal child with a dialog frame.
constexpr DWORD kLightBarStyle = 0x40400000;

}  // namespace

CDGRenderOption::CDGRenderOption(const DT_RENDEROPTION& option, CWnd* pParent)
    : CDialog(IDD_RENDEROPTION, pParent),
      m_dtOption(option),
      m_bDrawMesh(option.m_bDrawMesh),
      m_bDrawJoint(option.m_bDrawJoint),
      m_bDrawWireFrame(option.m_bDrawWireFrame),
      m_byRendDevice(option.m_byRendDevice),
      m_byDrawVertexMode(option.m_byDrawVertexMode) {}

void CDGRenderOption::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_STATIC_RENDDEVICE, m_stRendDevice);
  DDX_Control(pDX, IDC_STATIC_LIGHT, m_stLight);
  DDX_Control(pDX, IDC_STATIC_OPTION, m_stOption);
  DDX_Control(pDX, IDC_STATIC_VERTEXOPTION, m_stVertexOption);
  DDX_Control(pDX, IDC_RADIO_RENDDEV_DX, m_btRendDevDX);
  DDX_Control(pDX, IDC_RADIO_RENDDEV_GL, m_btRendDevGL);
  DDX_Control(pDX, IDC_RADIO_RENDVER_ALL, m_btRendVerAll);
  DDX_Control(pDX, IDC_RADIO_RENDVER_SHOW, m_btRendVerShow);
  DDX_Control(pDX, IDC_RADIO_RENDVER_NONE, m_btRendVerNone);
  // CDialog::OnInitDialog runs this exchange to load the boxes, so the constructor must already
  // have set the three members.
  DDX_Check(pDX, IDC_CHECK_DRAWMESH, m_bDrawMesh);
  DDX_Check(pDX, IDC_CHECK_DRAWJOINT, m_bDrawJoint);
  DDX_Check(pDX, IDC_CHECK_DRAWWIREFRAME, m_bDrawWireFrame);
}

BOOL CDGRenderOption::OnInitDialog() {
  AddRunState("CDGRenderOption::OnInitDialog");
  CDialog::OnInitDialog();

  // An id of 0 names no clicked button, so the whole group is set from the stored device. This has
  // to follow CDialog::OnInitDialog, which attaches the buttons.
  UpdateDeviceButton(0);
  // Disabling a button does not change the choice: a device that is current but disabled stays
  // selected and is handed back by OnOK.
  m_btRendDevDX.EnableWindow(m_dtOption.m_bEnableDevice[DEVICE_DEVTYPE_DX] ? TRUE : FALSE);
  m_btRendDevGL.EnableWindow(m_dtOption.m_bEnableDevice[DEVICE_DEVTYPE_GL] ? TRUE : FALSE);

  UpdateVerDrawButton(0);
  const BOOL bVertexMode = m_dtOption.m_bEnableVertexMode ? TRUE : FALSE;
  m_btRendVerAll.EnableWindow(bVertexMode);
  m_btRendVerShow.EnableWindow(bVertexMode);
  m_btRendVerNone.EnableWindow(bVertexMode);

  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_CHECK_DRAWMESH), m_dtOption.m_bEnableDrawMesh ? TRUE : FALSE);
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_CHECK_DRAWJOINT), m_dtOption.m_bEnableDrawJoint ? TRUE : FALSE);
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_CHECK_DRAWWIREFRAME), m_dtOption.m_bEnableWireFrame ? TRUE : FALSE);

  // The frame control only marks the place of the bar. If it is missing, the rectangle stays empty
  // and the bar is still created.
  RECT frame{0, 0, 0, 0};
  if (HWND hFrame = ::GetDlgItem(m_hWnd, IDC_FRAME_LIGHTDIFFUSE)) {
    ::GetWindowRect(hFrame, &frame);
    // GetWindowRect gives screen coordinates, but a child window is placed in its parent's client
    // coordinates.
    ScreenToClient(&frame);
  }
  m_barLight.Create(frame, this, 0, kLightBarStyle);
  m_barLight.ShowWindow(SW_SHOW);
  // Range and value are plain fields written after the window is shown, so Redraw must come after
  // the last of them.
  m_barLight.m_fMin = 0.0f;
  m_barLight.m_fMax = 1.0f;
  m_barLight.m_fValue = m_dtOption.m_fLightDiffuse;
  m_barLight.Redraw();
  return 1;
}

void CDGRenderOption::OnOK() {
  AddRunState("CDGRenderOption::OnOK");
  // The boxes are read from their windows because m_bDrawMesh and its neighbours still hold the
  // opening values here; the base OnOK exchanges them later.
  m_dtOption.m_bDrawJoint = IsButtonChecked(GetDlgItem(IDC_CHECK_DRAWJOINT));
  m_dtOption.m_bDrawMesh = IsButtonChecked(GetDlgItem(IDC_CHECK_DRAWMESH));
  m_dtOption.m_bDrawWireFrame = IsButtonChecked(GetDlgItem(IDC_CHECK_DRAWWIREFRAME));
  m_dtOption.m_byRendDevice = m_byRendDevice;
  m_dtOption.m_byDrawVertexMode = m_byDrawVertexMode;
  m_dtOption.m_fLightDiffuse = m_barLight.m_fValue;
  // Comes last because it ends the dialog, and the caller may fetch the options once that has
  // happened.
  CDialog::OnOK();
}

BOOL CDGRenderOption::OnCommand(WPARAM wParam, LPARAM lParam) {
  // BN_CLICKED is 0, the same high word a menu command has, so it is the control id that decides.
  // Unlisted ids, such as OK and Cancel, go on to the base class.
  if (HIWORD(wParam) == BN_CLICKED) {
    switch (LOWORD(wParam)) {
      case IDC_RADIO_RENDDEV_DX: OnRendDev_DX(); return TRUE;
      case IDC_RADIO_RENDDEV_GL: OnRendDev_GL(); return TRUE;
      case IDC_RADIO_RENDVER_ALL: OnRendVer_All(); return TRUE;
      case IDC_RADIO_RENDVER_SHOW: OnRendVer_Show(); return TRUE;
      case IDC_RADIO_RENDVER_NONE: OnRendVer_None(); return TRUE;
      default: break;
    }
  }
  return CDialog::OnCommand(wParam, lParam);
}

void CDGRenderOption::OnRendDev_DX() {
  AddRunState("CDGRenderOption::OnRendDev_DX");
  // Stored before the update, which reads this member to set the other button.
  m_byRendDevice = DEVICE_DEVTYPE_DX;
  UpdateDeviceButton(IDC_RADIO_RENDDEV_DX);
}

void CDGRenderOption::OnRendDev_GL() {
  AddRunState("CDGRenderOption::OnRendDev_GL");
  m_byRendDevice = DEVICE_DEVTYPE_GL;
  UpdateDeviceButton(IDC_RADIO_RENDDEV_GL);
}

void CDGRenderOption::OnRendVer_All() {
  AddRunState("CDGRenderOption::OnRendVer_All");
  m_byDrawVertexMode = DRAWVERMODE_ALL;
  UpdateVerDrawButton(IDC_RADIO_RENDVER_ALL);
}

void CDGRenderOption::OnRendVer_Show() {
  AddRunState("CDGRenderOption::OnRendVer_Show");
  m_byDrawVertexMode = DRAWVERMODE_SHOW;
  UpdateVerDrawButton(IDC_RADIO_RENDVER_SHOW);
}

void CDGRenderOption::OnRendVer_None() {
  AddRunState("CDGRenderOption::OnRendVer_None");
  m_byDrawVertexMode = DRAWVERMODE_NONE;
  UpdateVerDrawButton(IDC_RADIO_RENDVER_NONE);
}

// The clicked button is skipped and relies on marking itself; the other is set from
// m_byRendDevice. After a click on DX only GL is touched, and it gets 0.
void CDGRenderOption::UpdateDeviceButton(int clickedId) {
  AddRunState("CDGRenderOption::UpdateDeviceButton");
  if (clickedId != IDC_RADIO_RENDDEV_DX) m_btRendDevDX.SetCheck(m_byRendDevice == DEVICE_DEVTYPE_DX ? 1 : 0);
  if (clickedId != IDC_RADIO_RENDDEV_GL) m_btRendDevGL.SetCheck(m_byRendDevice == DEVICE_DEVTYPE_GL ? 1 : 0);
}

// Works like UpdateDeviceButton for three buttons: a click on Show stores DRAWVERMODE_SHOW first,
// then All and None get 0.
void CDGRenderOption::UpdateVerDrawButton(int clickedId) {
  AddRunState("CDGRenderOption::UpdateVerDrawButton");
  if (clickedId != IDC_RADIO_RENDVER_ALL) m_btRendVerAll.SetCheck(m_byDrawVertexMode == DRAWVERMODE_ALL ? 1 : 0);
  if (clickedId != IDC_RADIO_RENDVER_SHOW) m_btRendVerShow.SetCheck(m_byDrawVertexMode == DRAWVERMODE_SHOW ? 1 : 0);
  if (clickedId != IDC_RADIO_RENDVER_NONE) m_btRendVerNone.SetCheck(m_byDrawVertexMode == DRAWVERMODE_NONE ? 1 : 0);
}
