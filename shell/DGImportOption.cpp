/*
 * Works on a copy of the remembered import choices and writes them back on OK. The constructor
 * fills the members from the static record, UpdateCtrles shows them, and OnOK reads the controls
 * into the members and then into the record. The members are not touched before OK, so after a
 * cancel the vertex factors are still those the dialog opened with.
 */
#include "DGImportOption.h"

#include "FileIds.h"
#include "RunState.h"

namespace {

// The lower bound keeps the scale above zero; a negative factor comes from the flip boxes, so a
// scale of 0.02 with X flipped gives -0.02 for X.
constexpr float kScaleMin = 0.001f;
constexpr float kScaleMax = 100.0f;

struct StoredImportOptions {
  float scale = 0.02f;
  int flipX = 0;
  int flipY = 0;
  int flipZ = 0;
  int faceFlip = 0;
};

StoredImportOptions& Stored() {
  static StoredImportOptions stored;
  return stored;
}

int IsChecked(HWND dialog, int id) { return ::SendMessageA(::GetDlgItem(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED; }

void SetChecked(HWND dialog, int id, int on) {
  ::SendMessageA(::GetDlgItem(dialog, id), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

}  // namespace

void CDGInportOption_MQO::ResetStoredValues() { Stored() = StoredImportOptions(); }

CDGInportOption_MQO::CDGInportOption_MQO(CWnd* parent)
    : CDialog(IDD_INPORTOPTION_MQO, parent),
      m_fScale(Stored().scale),
      m_bFlipX(Stored().flipX),
      m_bFlipY(Stored().flipY),
      m_bFlipZ(Stored().flipZ),
      m_bFaceFlip(Stored().faceFlip) {}

void CDGInportOption_MQO::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_INPORT_STATIC_FLIP, m_stFlip);
  DDX_Control(dx, IDC_INPORT_EDIT_SCALE, m_edScale);
}

BOOL CDGInportOption_MQO::OnInitDialog() {
  AddRunState("CDGInportOption_MQO::OnInitDialog");
  CDialog::OnInitDialog();
  m_edScale.SetRange(kScaleMin, kScaleMax);
  m_edScale.m_bClamp = 1;
  UpdateCtrles();
  return TRUE;
}

void CDGInportOption_MQO::UpdateCtrles() {
  AddRunState("CDGInportOption_MQO::UpdateCtrles");
  SetChecked(m_hWnd, IDC_INPORT_CHECK_FLIPX, m_bFlipX);
  SetChecked(m_hWnd, IDC_INPORT_CHECK_FLIPY, m_bFlipY);
  SetChecked(m_hWnd, IDC_INPORT_CHECK_FLIPZ, m_bFlipZ);
  SetChecked(m_hWnd, IDC_INPORT_CHECK_FACEFLIP, m_bFaceFlip);
  m_edScale.SetValue(m_fScale, TRUE);
}

void CDGInportOption_MQO::OnOK() {
  AddRunState("CDGInportOption_MQO::OnOK");
  m_edScale.Commit(FALSE);
  m_fScale = m_edScale.GetValue();
  if (!(m_fScale >= kScaleMin)) m_fScale = kScaleMin;  // NaN too
  if (m_fScale > kScaleMax) m_fScale = kScaleMax;
  m_bFlipX = IsChecked(m_hWnd, IDC_INPORT_CHECK_FLIPX);
  m_bFlipY = IsChecked(m_hWnd, IDC_INPORT_CHECK_FLIPY);
  m_bFlipZ = IsChecked(m_hWnd, IDC_INPORT_CHECK_FLIPZ);
  m_bFaceFlip = IsChecked(m_hWnd, IDC_INPORT_CHECK_FACEFLIP);
  // The braces follow the field order of StoredImportOptions. The scale is stored after the range
  // checks, so the next dialog opens with a value the edit accepts.
  Stored() = {m_fScale, m_bFlipX, m_bFlipY, m_bFlipZ, m_bFaceFlip};
  CDialog::OnOK();
}
