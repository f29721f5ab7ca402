/*
 * Turns drags and button clicks into three camera states and hands out matrices built from them. A
 * pane report enters OnPaneChanged, which has UpdateCamera change the cameras under the lock and
 * then calls the host back with the lock released; the host can fetch the new matrix through
 * GetMatrix from inside that call. Button clicks come in through OnCommand and end in the same
 * callback. Layout setters store their value before calling UpdateLayout, which reads it back from
 * the members.
 */
#include "ViewControllerDlg.h"

#include <algorithm>
#include <cstring>

#include "CheckBox.h"
#include "FrameHelpers.h"
#include "RotavelIds.h"
#include "WndHelpers.h"

CViewControllerDlg::CViewControllerDlg() : CDialog(IDD_VIEWCONTROLLER) {
  for (CONTROLLER_CAMERA& camera : m_Camera) ResetControllerCamera(camera);
}

CViewControllerDlg::~CViewControllerDlg() {}

// Runs during dialog initialisation inside CDialog::Create, so the controls have their windows by
// the time Create attaches the panes and measures the buttons.
void CViewControllerDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_BT_PERSPECTIVE, m_btPerspective);
  DDX_Control(pDX, IDC_BT_FRONT, m_btFront);
  DDX_Control(pDX, IDC_BT_LEFT, m_btLeft);
  DDX_Control(pDX, IDC_BT_TOP, m_btTop);
  DDX_Control(pDX, IDC_BT_RESET, m_btReset);
  DDX_Control(pDX, IDC_CON_DISTANCE, m_paneDistance);
  DDX_Control(pDX, IDC_CON_ROTATION, m_paneRotation);
  DDX_Control(pDX, IDC_CON_PAN, m_panePan);
}

BOOL CViewControllerDlg::Create(CWnd* pHost) {
  if (!CDialog::Create(IDD_VIEWCONTROLLER, pHost) || m_hWnd == NULL) return FALSE;
  m_paneDistance.Attach(this);
  m_paneRotation.Attach(this);
  m_panePan.Attach(this);
  // Size 0 takes each button's own client size. The result becomes the upper limit for later
  // pictures and must be recorded before UpdateLayout, which refits pictures only when it is above
  // 0.
  LoadButtonPictures(0);
  m_iMadePictureSize = m_iButtonPictureSize;
  UpdateLayout();
  ShowWindow(SW_SHOW);
  return TRUE;
}

// Each picture is stretched once to the button's size at creation (its
// template size); later layouts resize the buttons, not their pictures,
// unless a button becomes smaller than its picture: the picture is then
// drawn again at the button's size, scaled by averaging, so that a small
// strip shows whole pictures rather than cut ones.
void CViewControllerDlg::LoadButtonPictures(int iSize) {
  const struct {
    CPresetButton* pButton;
    int iPicture;
  } pictures[] = {{&m_btReset, IDR_PXB_RESET},
                  {&m_btPerspective, IDR_PXB_PERSPECTIVE},
                  {&m_btTop, IDR_PXB_TOP},
                  {&m_btFront, IDR_PXB_FRONT},
                  {&m_btLeft, IDR_PXB_LEFT}};
  for (const auto& entry : pictures) {
    // Every pass loads the picture anew, so shrinking and growing the strip never rescales an
    // already scaled picture.
    CDIBSurface picture, scaled;
    if (entry.pButton->m_hWnd == NULL || !LoadControllerPicture(picture, entry.iPicture)) continue;
    CRect client;
    entry.pButton->GetClientRect(&client);
    const CIntPoint size = iSize > 0 ? CIntPoint(iSize, iSize) : CIntPoint(client.Width(), client.Height());
    if (ScaleControllerPicture(picture, scaled, size)) entry.pButton->SetImage(scaled, 0, CIntPoint(-1, -1), -1, -1);
    else entry.pButton->SetImage(picture, 1, CIntPoint(-1, -1), -1, -1);
    // Recorded even when scaling failed, so UpdateLayout does not try the same size again at every
    // resize.
    m_iButtonPictureSize = size.x;
  }
}

void CViewControllerDlg::UpdateLayout() {
  if (m_hWnd == NULL) return;
  int size, margin;
  BYTE preset;
  {
    // The values are copied as one matching set and the lock is released before the first window
    // call.
    CControllerLock lock(m_Lock);
    size = m_iPaneSize;
    margin = m_iLeftMargin;
    preset = m_byViewMode;
  }
  // Right to left; the two empty slots and hidden buttons keep their room.
  CWnd* const slots[] = {&m_btReset, &m_panePan,        &m_paneRotation, &m_paneDistance, nullptr,
                         nullptr,    &m_btPerspective, &m_btTop,        &m_btFront,      &m_btLeft};
  CIntPoint host;
  WndGetClientSize(host, ::GetParent(m_hWnd));
  // A host narrower than the margin leaves no strip at all.
  const int width = std::max(0, host.x - margin);
  SetWindowPos(NULL, margin, 0, width, size, SWP_NOZORDER | SWP_NOACTIVATE);
  // Positions are relative to the strip. With a host 800 wide, margin 100 and size 30, the strip
  // is 700 wide: reset lands at 670, perspective at 490 after the empty slots at 550 and 520, and
  // left at 400. The ten slots need 300 pixels; in a narrower strip the leftmost controls get a
  // negative x.
  int x = width;
  for (CWnd* control : slots) {
    x -= size;
    if (control != nullptr && control->m_hWnd != NULL)
      control->SetWindowPos(NULL, x, 0, size, size, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (m_iMadePictureSize > 0 && m_btReset.m_hWnd != NULL) {
    CRect client;
    m_btReset.GetClientRect(&client);
    // Reset stands for all five buttons, which share one size, and must be measured after the loop
    // has resized it. A picture made at 40 is redrawn at 30 for a client width of 30, and at 40
    // again, not more, for a width of 60. An unchanged fit redraws nothing.
    const int iFit = std::max(1, std::min<int>(client.Width(), m_iMadePictureSize));
    if (iFit != m_iButtonPictureSize) LoadButtonPictures(iFit);
  }
  if (preset == VIEWPRESET_PERSPECTIVE) {
    WndSetShow(m_paneRotation.m_hWnd, 1);
  } else if (preset <= VIEWPRESET_LEFT) {
    WndSetShow(m_paneRotation.m_hWnd, 0);
  }
}

void CViewControllerDlg::HandleHostMessage(UINT uMsg, WPARAM, LPARAM) {
  if (uMsg == WM_SIZE) UpdateLayout();
}

void CViewControllerDlg::SetChangeCallback(MATRIX_CONTROLLER_CALLBACK pfnChange, void* pParam, DWORD dwId) {
  // The three values change together, so CallChangeCallback cannot pair a new function with an old
  // parameter.
  CControllerLock lock(m_Lock);
  m_pfnChange = pfnChange;
  m_pChangeParam = pParam;
  m_dwChangeId = dwId;
}

void CViewControllerDlg::SetInitialDistance(float fValue) {
  CControllerLock lock(m_Lock);
  m_paneDistance.SetInitialValue(fValue);
}

void CViewControllerDlg::SetDistanceSpeed(float fSpeed) {
  CControllerLock lock(m_Lock);
  m_paneDistance.SetSpeed(fSpeed);
}

void CViewControllerDlg::SetDistanceMin(float fMinimum) {
  CControllerLock lock(m_Lock);
  m_paneDistance.SetMinimum(fMinimum);
}

void CViewControllerDlg::SetDragScale(float fScale) {
  CControllerLock lock(m_Lock);
  m_fDragScale = fScale;
}

void CViewControllerDlg::SetInitialAngles(float fPitch, float fYaw, float fRoll) {
  CControllerLock lock(m_Lock);
  m_paneRotation.SetInitialAngles(fPitch, fYaw, fRoll);
}

void CViewControllerDlg::SetPivot(const CVector3& pivot) {
  {
    CControllerLock lock(m_Lock);
    for (CONTROLLER_CAMERA& camera : m_Camera) camera.vPivot = pivot;
  }
  CallChangeCallback();
}

void CViewControllerDlg::SetButtonBits(DWORD dwBits) {
  {
    CControllerLock lock(m_Lock);
    // Higher bits are ignored; 0x0A, for example, shows left and perspective and hides top and
    // front.
    m_bShowTop = (dwBits & 0x01) ? 1 : 0;
    m_bShowLeft = (dwBits & 0x02) ? 1 : 0;
    m_bShowFront = (dwBits & 0x04) ? 1 : 0;
    m_bShowPerspective = (dwBits & 0x08) ? 1 : 0;
  }
  WndSetShow(m_btTop.m_hWnd, m_bShowTop);
  WndSetShow(m_btLeft.m_hWnd, m_bShowLeft);
  WndSetShow(m_btFront.m_hWnd, m_bShowFront);
  WndSetShow(m_btPerspective.m_hWnd, m_bShowPerspective);
  // Null matches no pane, so no camera changes and the call only tells the host.
  OnPaneChanged(nullptr);
  UpdateLayout();
}

// Changing the preset moves no camera value; only the matrices built from
// the cameras change. The host hears of it before and after the re-layout.
void CViewControllerDlg::SetViewMode(BYTE byPreset) {
  {
    CControllerLock lock(m_Lock);
    m_byViewMode = byPreset;
  }
  OnPaneChanged(nullptr);
  UpdateLayout();
  CallChangeCallback();
  // A click on the active preset's button unchecked it; it shows checked
  // again here, so the active preset is always the one pressed in.
  CPresetButton* const presets[] = {&m_btPerspective, &m_btTop, &m_btFront, &m_btLeft};
  // The array index is compared with the preset value, so the buttons must stay in the numeric
  // order of the presets.
  for (int i = 0; i < 4; ++i) {
    if (presets[i]->m_hWnd != NULL) SetButtonCheck(presets[i], byPreset == i ? 1 : 0);
  }
}

void CViewControllerDlg::SetLeftMargin(int iPixels) {
  {
    CControllerLock lock(m_Lock);
    m_iLeftMargin = iPixels;
  }
  UpdateLayout();
  CallChangeCallback();
}

void CViewControllerDlg::SetPaneSize(int iPixels) {
  {
    CControllerLock lock(m_Lock);
    m_iPaneSize = iPixels;
  }
  UpdateLayout();
  CallChangeCallback();
}

// Each pane's reset reports, so the cameras take over the initial distance
// and angles one pane at a time; the host hears of each and once more.
void CViewControllerDlg::ResetPos() {
  {
    // Pivots go first, so callbacks set off by the pane resets already see them at zero. The lock
    // is released before those resets because they lead to the host.
    CControllerLock lock(m_Lock);
    for (CONTROLLER_CAMERA& camera : m_Camera) camera.vPivot = CVector3{0.0f, 0.0f, 0.0f};
  }
  m_paneDistance.Reset();
  m_paneRotation.Reset();
  m_panePan.Reset();
  CallChangeCallback();
}

void CViewControllerDlg::OnPaneChanged(CControllerPane* pPane) {
  {
    // One hold of the lock covers the whole loop, so no matrix can be built while some cameras
    // have the new value and others the old.
    CControllerLock lock(m_Lock);
    const BYTE preset = m_byViewMode;
    if (preset <= VIEWPRESET_LEFT) {
      for (int k = 0; k < CONTROLLER_CAMERA_COUNT; ++k) UpdateCamera(k, preset, pPane);
    }
  }
  CallChangeCallback();
}

// Distance and angles are taken over as whole values, the same for each camera. Pan arrives as a
// delta and is applied with the preset and the camera index, so one drag can move the cameras
// differently.
void CViewControllerDlg::UpdateCamera(int iCamera, BYTE byPreset, CControllerPane* pPane) {
  CONTROLLER_CAMERA& camera = m_Camera[iCamera];
  if (pPane == &m_paneDistance) {
    camera.fDistance = m_paneDistance.GetValue();
  } else if (pPane == &m_paneRotation) {
    camera.vAngles = m_paneRotation.GetAngles();
  } else if (pPane == &m_panePan) {
    PanControllerCamera(camera, byPreset, iCamera, m_panePan.GetDelta(), m_fDragScale);
  }
}

// Outside the lock: the host asks for the new matrix from inside the call.
void CViewControllerDlg::CallChangeCallback() {
  MATRIX_CONTROLLER_CALLBACK pfnChange;
  void* pParam;
  DWORD dwId;
  {
    CControllerLock lock(m_Lock);
    pfnChange = m_pfnChange;
    pParam = m_pChangeParam;
    dwId = m_dwChangeId;
  }
  if (pfnChange != nullptr) pfnChange(pParam, dwId, 0);
}

void CViewControllerDlg::GetState(MATRIX_CONTROLLER_STATE& rOut) const {
  // Init has to come before the rest, because the flags below are or-ed into the record.
  rOut.Init();
  CControllerLock lock(m_Lock);
  rOut.SetChangeCallback(m_pChangeParam, m_pfnChange, m_dwChangeId);
  rOut.SetInitDistance(m_paneDistance.GetInitialValue());
  rOut.fDistance = m_paneDistance.GetValue();
  rOut.dwCamFlags |= MCS_CAM_DISTANCE;
  const CVector3& initial = m_paneRotation.GetInitialAngles();
  rOut.SetInitRotation(initial.x, initial.y, initial.z);
  const CVector3& angles = m_paneRotation.GetAngles();
  rOut.vAngles[0] = angles.x;
  rOut.vAngles[1] = angles.y;
  rOut.vAngles[2] = angles.z;
  rOut.dwCamFlags |= MCS_CAM_ANGLES;
  rOut.SetViewMode(m_byViewMode);
  rOut.SetPaneSize(m_iPaneSize);
  rOut.SetLeftMargin(m_iLeftMargin);
  // Uses the bit order SetButtonBits takes, so the value can be handed back there unchanged; top
  // and front shown give 0x05.
  rOut.dwButtonBits = (m_bShowTop ? 0x01u : 0u) | (m_bShowLeft ? 0x02u : 0u) | (m_bShowFront ? 0x04u : 0u) |
                      (m_bShowPerspective ? 0x08u : 0u);
  rOut.dwWndFlags |= MCS_WND_BUTTONS;
}

void CViewControllerDlg::GetMatrix(DWORD dwType, float* pOut) const {
  // The upper bits are dropped, so 0x102 asks for camera 2. pOut needs room for the whole of
  // matrix.m.
  const int type = static_cast<int>(dwType & 0xFF);
  if (type >= CONTROLLER_CAMERA_COUNT || pOut == nullptr) return;
  CMatrix4 matrix;
  GetCameraMatrix(type, matrix);
  std::memcpy(pOut, matrix.m, sizeof(matrix.m));
}

void CViewControllerDlg::GetCameraMatrix(int iType, CMatrix4& rOut) const {
  // iType must already be in range, as GetMatrix ensures before calling. The matrix is computed at
  // each request, so there is no cached copy to renew when a camera or the preset changes.
  CControllerLock lock(m_Lock);
  BuildCameraMatrix(rOut, m_Camera[iType], m_byViewMode, iType);
}

// Enter and Escape neither close the strip nor press a button.
BOOL CViewControllerDlg::PreTranslateMessage(MSG* pMsg) {
  // FALSE sends the message on to normal dispatch, past CDialog's own key handling, which would
  // turn Enter and Escape into button commands.
  if (!FilterDialogKeys(this, pMsg)) return FALSE;
  return CDialog::PreTranslateMessage(pMsg);
}

BOOL CViewControllerDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED) {
    switch (LOWORD(wParam)) {
      case IDC_BT_RESET: ResetPos(); return TRUE;
      case IDC_BT_PERSPECTIVE: SetViewMode(VIEWPRESET_PERSPECTIVE); return TRUE;
      case IDC_BT_TOP: SetViewMode(VIEWPRESET_TOP); return TRUE;
      case IDC_BT_FRONT: SetViewMode(VIEWPRESET_FRONT); return TRUE;
      case IDC_BT_LEFT: SetViewMode(VIEWPRESET_LEFT); return TRUE;
      default: break;
    }
  }
  return CDialog::OnCommand(wParam, lParam);
}
