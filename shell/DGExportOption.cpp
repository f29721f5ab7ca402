/*
 * Edits the sampling density and the frame scale through a slider and two edits, and stores all
 * four options on OK. The constructor copies the two numbers from the static record into members;
 * a control that changes updates its member, and UpdateCtrles passes the value on to the other
 * controls. The two check boxes have no member: they are filled from the record and read back in
 * OnOK. Cancelling therefore leaves the record as it was.
 */
#include "DGExportOption.h"

#include "FileIds.h"
#include "RunState.h"

namespace {

// In field order: faces not flipped, 50 key samples per 100 frames, frame scale 1, mirroring on.
constexpr DT_EXPORTOPTION kInitialOption = {0, 50, 1.0f, 1};

DT_EXPORTOPTION& Stored() {
  static DT_EXPORTOPTION stored = kInitialOption;
  return stored;
}

int IsChecked(HWND dialog, int id) { return ::SendMessageA(::GetDlgItem(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED; }

}  // namespace

// The reference is to the live record, so a caller that keeps it sees the values of a later OK.
const DT_EXPORTOPTION& CDGExportOption::GetStoredOption() { return Stored(); }

void CDGExportOption::ResetStoredOption() { Stored() = kInitialOption; }

CDGExportOption::CDGExportOption(CWnd* parent)
    : CDialog(IDD_EXPORTOPTION, parent), m_iDensity(Stored().m_iDensity), m_fFrameScale(Stored().m_fFrameScale) {}

void CDGExportOption::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_EXPORT_STATIC_KEYFRAME, m_stKeyFrame);
  DDX_Control(dx, IDC_EXPORT_STATIC_OPTION, m_stOption);
  DDX_Control(dx, IDC_EXPORT_EDIT_FRAMESCALE, m_edFrameScale);
  DDX_Control(dx, IDC_EXPORT_EDIT_DENSITY, m_edDensity);
  DDX_Control(dx, IDC_EXPORT_SLIDER_DENSITY, m_slDensity);
}

BOOL CDGExportOption::OnInitDialog() {
  AddRunState("CDGExportOption::OnInitDialog");
  // The base call attaches the member controls through DoDataExchange, so their ranges and
  // notifications are set after it.
  CDialog::OnInitDialog();
  m_slDensity.SetRange(1, 100, TRUE);
  m_edDensity.SetRange(1, 100);
  m_edDensity.m_bClamp = 1;
  m_edFrameScale.SetRange(1.0f, 100.0f);
  m_edFrameScale.m_bClamp = 1;
  m_edDensity.SetNotify(this, WM_CHANGERANGE, IDC_EXPORT_EDIT_DENSITY);
  m_edFrameScale.SetNotify(this, WM_CHANGERANGE, IDC_EXPORT_EDIT_FRAMESCALE);
  ::SendMessageA(::GetDlgItem(m_hWnd, IDC_EXPORT_CHECK_FACEFLIP), BM_SETCHECK, Stored().m_bFaceFlip ? BST_CHECKED : 0, 0);
  ::SendMessageA(::GetDlgItem(m_hWnd, IDC_EXPORT_CHECK_MIRROR), BM_SETCHECK, Stored().m_bMirror ? BST_CHECKED : 0, 0);
  UpdateCtrles(0);
  return TRUE;
}

void CDGExportOption::UpdateCtrles(int sender) {
  AddRunState("CDGExportOption::UpdateCtrles");
  // Skipping the sender keeps text that is being typed from being rewritten; a sender of 0 stands
  // for none and fills all three.
  if (sender != IDC_EXPORT_SLIDER_DENSITY) m_slDensity.SetPos(m_iDensity);
  if (sender != IDC_EXPORT_EDIT_DENSITY) m_edDensity.SetValue(m_iDensity, TRUE);
  if (sender != IDC_EXPORT_EDIT_FRAMESCALE) m_edFrameScale.SetValue(m_fFrameScale, TRUE);
}

LRESULT CDGExportOption::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CHANGERANGE) {
    OnChangeRange(static_cast<int>(wParam));
    return 0;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}

void CDGExportOption::OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
  CDialog::OnHScroll(code, pos, bar);
  AddRunState("CDGExportOption::OnHScroll");
  // The position comes from the slider itself, since pos carries it only while the thumb is
  // dragged.
  m_iDensity = m_slDensity.GetPos();
  UpdateCtrles(IDC_EXPORT_SLIDER_DENSITY);
}

void CDGExportOption::OnChangeRange(int id) {
  AddRunState("CDGExportOption::OnChangeRange");
  if (id == IDC_EXPORT_EDIT_DENSITY) m_iDensity = m_edDensity.GetValue();
  if (id == IDC_EXPORT_EDIT_FRAMESCALE) m_fFrameScale = m_edFrameScale.GetValue();
  UpdateCtrles(id);
}

void CDGExportOption::OnOK() {
  AddRunState("CDGExportOption::OnOK");
  // A value typed but not yet committed counts, held to its range.
  m_edDensity.Commit(FALSE);
  m_edFrameScale.Commit(FALSE);
  m_iDensity = m_edDensity.GetValue();
  m_fFrameScale = m_edFrameScale.GetValue();
  if (m_iDensity < 1) m_iDensity = 1;
  if (m_iDensity > 100) m_iDensity = 100;
  // The negated test also catches NaN, which fails every ordered comparison, and turns it into 1.
  if (!(m_fFrameScale >= 1.0f)) m_fFrameScale = 1.0f;
  if (m_fFrameScale > 100.0f) m_fFrameScale = 100.0f;
  Stored().m_iDensity = m_iDensity;
  Stored().m_fFrameScale = m_fFrameScale;
  Stored().m_bFaceFlip = IsChecked(m_hWnd, IDC_EXPORT_CHECK_FACEFLIP);
  Stored().m_bMirror = IsChecked(m_hWnd, IDC_EXPORT_CHECK_MIRROR);
  CDialog::OnOK();
}
