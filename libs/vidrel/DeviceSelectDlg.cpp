/*
 * Runs the selection dialog and turns the user's choice into a DEVICE_RESULT. DoModalSelect stores
 * its inputs in members, OnInitDialog fills and preselects the lists from them, and OnOK collects
 * the answer that DoModalSelect writes out once DoModal returns. While the dialog is open, a list
 * change goes through RefillChain, which compares the selections with m_iLastSel and refills the
 * levels below the first that moved. The helpers at the end turn list indices back into entries of
 * the enumeration, so the lists and the data they were filled from must stay in step.
 */
#include "DeviceSelectDlg.h"

#include <cstring>

#include "DeviceRecords.h"
#include "resource.h"

namespace {

// The dialog's two window sizes, taken from its first opening and kept while
// the library is loaded.
struct DetailForms {
  BOOL bKnown = FALSE;
  SIZE full{0, 0};
  SIZE brief{0, 0};
};
DetailForms g_Forms;

// Edges that merely touch count as overlapping; both rectangles must be in the same coordinates.
BOOL Overlaps(const RECT& a, const RECT& b) {
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

}  // namespace

CDeviceSelectDlg::CDeviceSelectDlg(CWnd* pParent) : CDialog(IDD_DEVICESELECT, pParent) {
  std::memset(&m_Current, 0, sizeof(m_Current));
  std::memset(&m_Answer, 0, sizeof(m_Answer));
  // 0xFFFF differs from any real index here and from the -1 of an empty list, so the first
  // RefillChain sees a change at the top and fills the levels below.
  for (int& iSel : m_iLastSel) iSel = 0xFFFF;
}

int CDeviceSelectDlg::DoModalSelect(const CDeviceEnum* pEnum, D3DFORMAT displayFormat, DEVICE_RESULT* pAnswer,
                                    const DEVICE_RESULT* pCurrent) {
  if (!pEnum || !pAnswer) return 0;
  m_pEnum = pEnum;
  m_DisplayFormat = displayFormat;
  m_pCurrent = nullptr;
  if (pCurrent) {
    // A private copy, zero-filled past the caller's size, so that Preselect can read every field.
    ReadDeviceResult(*pCurrent, m_Current);
    m_pCurrent = &m_Current;
  }
  if (DoModal() != IDOK) return 0;
  WriteDeviceResult(m_Answer, *pAnswer);
  return 1;
}

void CDeviceSelectDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_ADAPTER_COMBO, m_AdapterCmb);
  DDX_Control(pDX, IDC_DEVICETYPE_COMBO, m_DeviceTypeCmb);
  DDX_Control(pDX, IDC_SCREENMODE_COMBO, m_ScreenModeCmb);
  DDX_Control(pDX, IDC_DISPLAYMODE_COMBO, m_DisplayModeCmb);
  DDX_Control(pDX, IDC_DEPTHSTENCIL_COMBO, m_DepthStencilCmb);
  DDX_Control(pDX, IDC_TEXTURE_COMBO, m_TextureFormatCmb);
  DDX_Control(pDX, IDC_MULTISAMPLE_COMBO, m_MultiSampleCmb);
  DDX_Control(pDX, IDC_DETAILS_CHECK, m_DetailsBtn);
  DDX_Control(pDX, IDC_DEVICE_TITLE, m_DeviceTitle);
  DDX_Control(pDX, IDC_MODE_TITLE, m_ModeTitle);
  DDX_Control(pDX, IDC_SAMPLING_TITLE, m_SamplingTitle);
}

BOOL CDeviceSelectDlg::OnInitDialog() {
  // The base call runs DoDataExchange, which attaches the list members to their controls; they
  // cannot be filled before it.
  CDialog::OnInitDialog();
  // Screen modes and adapters are filled here, before RefillChain, because RefillLevel leaves
  // those two levels alone.
  m_ScreenModeCmb.Fill();
  ApplyDetailsState();
  if (m_pEnum) m_AdapterCmb.Fill(m_pEnum->GetAdapters());
  RefillChain();
  if (m_pCurrent) Preselect(*m_pCurrent);
  return TRUE;
}

BOOL CDeviceSelectDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT uId = LOWORD(wParam);
  const UINT uCode = HIWORD(wParam);
  if (uCode == CBN_SELCHANGE) {
    for (int iLevel = 0; iLevel < CHAIN_LENGTH; ++iLevel)
      if (ChainCombo(iLevel).GetDlgCtrlID() == int(uId)) {
        RefillChain();
        return TRUE;
      }
  }
  if (uCode == BN_CLICKED && uId == IDC_DETAILS_CHECK) {
    ApplyDetailsState();
    return TRUE;
  }
  if (uCode == BN_CLICKED && uId == IDC_TEST_BUTTON) return TRUE;  // the test button has no action
  return CDialog::OnCommand(wParam, lParam);
}

void CDeviceSelectDlg::OnOK() {
  CollectAnswer();
  CDialog::OnOK();
}

CCTSelectCmb& CDeviceSelectDlg::ChainCombo(int iLevel) {
  switch (iLevel) {
    case CHAIN_ADAPTER: return m_AdapterCmb;
    case CHAIN_DEVICETYPE: return m_DeviceTypeCmb;
    case CHAIN_SCREENMODE: return m_ScreenModeCmb;
    case CHAIN_DISPLAYMODE: return m_DisplayModeCmb;
    case CHAIN_DEPTHSTENCIL: return m_DepthStencilCmb;
    case CHAIN_TEXTURE: return m_TextureFormatCmb;
    default: return m_MultiSampleCmb;
  }
}

void CDeviceSelectDlg::RefillChain() {
  BOOL bChanged = FALSE;
  for (int iLevel = 0; iLevel < CHAIN_LENGTH; ++iLevel) {
    // Refilled before its selection is read, since a refill can move it. bChanged stays set from
    // there down, because an unchanged index may now name a different entry. When the user picks
    // another device type, level 1 sets it and levels 2 to 6 go through RefillLevel.
    if (bChanged) RefillLevel(iLevel);
    const int iSel = ChainCombo(iLevel).GetCurSel();
    if (iSel != m_iLastSel[iLevel]) bChanged = TRUE;
    m_iLastSel[iLevel] = iSel;
  }
}

void CDeviceSelectDlg::RefillLevel(int iLevel) {
  const BOOL bWindowed = m_ScreenModeCmb.IsWindowed();
  switch (iLevel) {
    case CHAIN_DEVICETYPE: m_DeviceTypeCmb.Refill(SelectedAdapter()); break;
    case CHAIN_DISPLAYMODE: RefillDisplayModes(); break;
    case CHAIN_DEPTHSTENCIL: m_DepthStencilCmb.Refill(SelectedMode()); break;
    case CHAIN_TEXTURE: m_TextureFormatCmb.Refill(SelectedDepth(), bWindowed); break;
    case CHAIN_MULTISAMPLE: m_MultiSampleCmb.Refill(SelectedDepth(), bWindowed); break;
    default: break;  // the adapters are listed once, the screen modes are fixed
  }
}

void CDeviceSelectDlg::RefillDisplayModes() {
  const CDeviceInfo* pDevice = SelectedDevice();
  if (!pDevice) {
    m_pShownModes = nullptr;
  } else if (m_ScreenModeCmb.IsWindowed()) {
    // A window shares the desktop: only modes of its format can serve.
    pDevice->GetModesOfFormat(m_DisplayFormat, m_WindowedModes);
    m_pShownModes = &m_WindowedModes;
  } else {
    m_pShownModes = &pDevice->m_Modes;
  }
  // SelectedMode indexes m_pShownModes with this list's selection, so pointer and items must
  // change together; a null pointer empties the list.
  m_DisplayModeCmb.Refill(m_pShownModes);
}

// Top down, each level refilled from the one chosen above it before it is
// chosen itself, so that the mode and depth chosen belong to the adapter
// and device chosen.
void CDeviceSelectDlg::Preselect(const DEVICE_RESULT& current) {
  const int iAdapters = m_AdapterCmb.GetCount();
  // The comparison is unsigned: with two adapters, any value from 2 up falls back to the first.
  if (iAdapters > 0) m_AdapterCmb.SetCurSel(current.dwAdapter < DWORD(iAdapters) ? int(current.dwAdapter) : 0);
  RefillChain();
  m_DeviceTypeCmb.SelectByData(current.dwDeviceType);
  RefillChain();
  // The record has 1 for windowed, while the list's data for it is 0.
  m_ScreenModeCmb.SelectByData(current.dwWindowed == 1 ? 0 : 1);
  RefillChain();
  m_DisplayModeCmb.SelectMode(current.dwWidth, current.dwHeight, current.dwBackBufferFormat);
  RefillChain();
  m_DepthStencilCmb.SelectByData(current.dwDepthFormat);
  RefillChain();
  // No refill is needed between these two, since both lists depend on the depth entry and the
  // screen mode. If the texture moved, the last RefillChain refills the multisample list, which
  // keeps the value just selected.
  m_TextureFormatCmb.SelectByData(current.dwTextureFormat);
  m_MultiSampleCmb.SelectByData(current.dwMultiSample);
  RefillChain();
}

void CDeviceSelectDlg::ApplyDetailsState() {
  // Measured before the first resize, while the window still has its full size. With a window from
  // 100 to 600 and the divider at 380, the full height is 500 and the brief height 280.
  if (!g_Forms.bKnown) {
    RECT window, divider;
    GetWindowRect(&window);
    ::GetWindowRect(::GetDlgItem(m_hWnd, IDC_DETAILS_DIVIDER), &divider);
    g_Forms.full = SIZE{window.right - window.left, window.bottom - window.top};
    g_Forms.brief = SIZE{window.right - window.left, divider.top - window.top};
    g_Forms.bKnown = TRUE;
  }
  const SIZE& size = m_DetailsBtn.IsCheck() ? g_Forms.full : g_Forms.brief;
  SetWindowPos(NULL, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // What the window no longer shows cannot be reached by the keyboard either.
  RECT window;
  // Read again after the resize, in screen coordinates like the child rectangles below.
  GetWindowRect(&window);
  for (HWND hChild = ::GetWindow(m_hWnd, GW_CHILD); hChild; hChild = ::GetWindow(hChild, GW_HWNDNEXT)) {
    RECT child;
    ::GetWindowRect(hChild, &child);
    ::EnableWindow(hChild, Overlaps(child, window));
  }
}

void CDeviceSelectDlg::CollectAnswer() {
  std::memset(&m_Answer, 0, sizeof(m_Answer));
  m_Answer.dwAdapter = DWORD(m_AdapterCmb.GetSelectedData());
  m_Answer.dwDeviceType = DWORD(m_DeviceTypeCmb.GetSelectedData());
  // Without a selected mode the size, formats and behaviour stay 0.
  if (const DISPLAY_MODE_ENTRY* pEntry = m_DisplayModeCmb.GetSelectedEntry()) {
    m_Answer.dwWidth = pEntry->dwWidth;
    m_Answer.dwHeight = pEntry->dwHeight;
    m_Answer.dwDisplayFormat = m_Answer.dwBackBufferFormat = pEntry->dwFormat;
    m_Answer.dwBehavior = pEntry->dwBehavior;
  }
  m_Answer.dwDepthFormat = DWORD(m_DepthStencilCmb.GetSelectedData());
  m_Answer.dwTextureFormat = DWORD(m_TextureFormatCmb.GetSelectedData());
  m_Answer.dwMultiSample = DWORD(m_MultiSampleCmb.GetSelectedData());
  m_Answer.dwWindowed = m_ScreenModeCmb.GetSelectedData() == 0 ? 1 : 0;
}

const CAdapterInfo* CDeviceSelectDlg::SelectedAdapter() const {
  return m_pEnum ? m_AdapterCmb.GetSelectedAdapter(m_pEnum->GetAdapters()) : nullptr;
}

const CDeviceInfo* CDeviceSelectDlg::SelectedDevice() const {
  return m_DeviceTypeCmb.GetSelectedDevice(SelectedAdapter());
}

// Starts from the list on show rather than from SelectedDevice, because windowed items index the
// filtered copies.
const CModeInfo* CDeviceSelectDlg::SelectedMode() const {
  const int index = m_DisplayModeCmb.GetCurSel();
  return m_pShownModes && index >= 0 && index < m_pShownModes->GetSize() ? m_pShownModes->GetAt(index) : nullptr;
}

// Null passes down: with no mode there is no depth entry, and a refill then leaves the texture and
// multisample lists empty.
const CDepthStencilInfo* CDeviceSelectDlg::SelectedDepth() const {
  return m_DepthStencilCmb.GetSelectedDepth(SelectedMode());
}
