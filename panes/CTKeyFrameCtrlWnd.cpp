/*
 * Builds the small key-frame editor panes and moves values both ways between their controls and
 * the selected key. Create sets a pane up: CreateFrame makes the window, layout and font, then the
 * pane adds its own controls. UpdateDocData copies the key into the controls and disables the
 * editing ones when there is no key. User input arrives through WindowProc, OnCommand or OnHScroll
 * and ends in a virtual handler, which looks the key up, takes the undo snapshot, writes the value
 * and calls ReportChange. No key pointer is kept between messages; each handler finds the key
 * again from the ids selected in the document.
 */
#include "CTKeyFrameCtrlWnd.h"

#include <string>

#include "DGWeightCatalog.h"
#include "KeysResource.h"
#include "PaneDoc.h"
#include "PaneWindows.h"
#include "WndHelpers.h"

namespace {

// None of these styles has WS_VISIBLE. Controls are created hidden with an empty rectangle, and
// PlaceControl shows them once they have their real position.
constexpr DWORD kTitleStyle = WS_CHILD | SS_CENTER | SS_CENTERIMAGE | SS_SUNKEN;
constexpr DWORD kLabelStyle = WS_CHILD | SS_CENTER | SS_CENTERIMAGE;
constexpr DWORD kFieldStyle = WS_CHILD | WS_TABSTOP | ES_AUTOHSCROLL;
constexpr DWORD kButtonStyle = WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON;
constexpr const char* kResetText = "リセット";

const char* const kAxisLetters[CCTKeyFrameCtrlWndRows::kMaxRows] = {"X", "Y", "Z", "W"};
// Three colours only, so a table with bColorLabels set must not have more than three rows.
const COLORREF kAxisColors[3] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)};

// Layout index of a row's parts: label, field, reset button.
int LabelIndex(int iRow) { return 2 + 3 * iRow; }
int FieldIndex(int iRow) { return 3 + 3 * iRow; }
int ResetIndex(int iRow) { return 4 + 3 * iRow; }

// The field reports to its parent with WM_CHANGERANGE and its own id, which the OnChangeRange
// handlers read back from wParam. The range is symmetric: a limit of 359 allows -359 to 359.
BOOL CreateField(CCTFloatEdit& rEdit, CWnd* pParent, UINT uId, float fLimit) {
  if (!rEdit.Create(kFieldStyle, CRect(0, 0, 0, 0), pParent, uId)) return 0;
  rEdit.ModifyStyleEx(0, WS_EX_CLIENTEDGE);
  rEdit.SetRange(-fLimit, fLimit);
  rEdit.SetNotify(pParent, WM_CHANGERANGE, uId);
  rEdit.SetValue(0.0f, 1);
  return 1;
}

// These accessors return a pointer into the key itself, so the row editor reads and writes
// components in place through one function pointer, whichever vector it edits.
float* KeyPos(ME_KEYFRAME& rKey) { return rKey.POS; }
float* KeyScale(ME_KEYFRAME& rKey) { return rKey.SCA; }
float* KeyQuaternion(ME_KEYFRAME& rKey) { return rKey.QROT; }

// The row editors keep a reference to their table rather than a copy, so these must stay objects
// of static lifetime. The reset values are those of a neutral key: no offset, a scale of 1, and
// the identity quaternion 0, 0, 0, 1.
const KEYCTRL_ROWS kMovRows = {"CCTKeyFrameCtrlWnd_Mov", "移動", IDR_FRD_KEYCTRL_MOV, 3, 1, KeyPos, {0, 0, 0, 0}};
const KEYCTRL_ROWS kScaleRows = {"CCTKeyFrameCtrlWnd_Scale", "スケール", IDR_FRD_KEYCTRL_SCALE, 3, 1, KeyScale,
                                 {1, 1, 1, 0}};
const KEYCTRL_ROWS kRotateRows = {"CCTKeyFrameCtrlWnd_Rotate", "回転", IDR_FRD_KEYCTRL_ROTATE, 4, 0, KeyQuaternion,
                                  {0, 0, 0, 1}};

}  // namespace

// --- CCTKeyFrameCtrlWndBase ----------------------------------------------------------

CCTKeyFrameCtrlWndBase::CCTKeyFrameCtrlWndBase(const char* pszClass, const char* pszTitle, int iLayout)
    : m_pDoc(nullptr), m_pszClass(pszClass), m_pszTitle(pszTitle), m_iLayout(iLayout) {}

CCTKeyFrameCtrlWndBase::~CCTKeyFrameCtrlWndBase() {}

// The class name is the one the concrete pane passed to its constructor, so shared methods still
// trace under that pane, for example "CCTKeyFrameCtrlWnd_Mov::Create".
void CCTKeyFrameCtrlWndBase::Trace(const char* pszMethod) const {
  AddRunState((std::string(m_pszClass) + "::" + pszMethod).c_str());
}

int CCTKeyFrameCtrlWndBase::UpdateDocData(BYTE, void*) { return 0; }

BOOL CCTKeyFrameCtrlWndBase::Create(CWnd*, const CRect&) { return 0; }

void CCTKeyFrameCtrlWndBase::SetActiveDoc(CVeskDoc* pDoc) {
  Trace("SetActiveDoc");
  m_pDoc = pDoc;
}

// The layout must be loaded and the font created before the first PlaceControl, which uses both.
// The window itself stays hidden, since its style has no WS_VISIBLE; showing it is left to the
// owner.
BOOL CCTKeyFrameCtrlWndBase::CreateFrame(CWnd* pParent, const CRect& rect) {
  m_Layout.LoadFRDResource(m_iLayout, VeskCurrentModule());
  // A control parent: Tab reaches its fields from the page around it.
  if (!CreateEx(WS_EX_CONTROLPARENT, PaneWindowClass(FALSE), "", WS_CHILD | WS_CLIPCHILDREN, rect, pParent, 0))
    return 0;
  m_Font.Create();
  SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_Font.GetHandle()), 0);
  m_stTitle.CStatic::Create(m_pszTitle, kTitleStyle, CRect(0, 0, 0, 0), this, kKeyCtrlTitleId);
  PlaceControl(m_stTitle, kKeyCtrlTitleIndex);
  m_stFrame.Create("", WS_CHILD | SS_GRAYFRAME, CRect(0, 0, 0, 0), this, kKeyCtrlFrameId);
  m_stFrame.ModifyStyleEx(0, WS_EX_CLIENTEDGE);
  PlaceControl(m_stFrame, kKeyCtrlFrameIndex);
  return 1;
}

// Scales from the design size to the client size at the moment of the call. With a design width of
// 128 and a client width of 200 the factor is 1.5625: an x of 10 becomes 15 and a width of 30
// becomes 46, so edges that meet in the design can end up a pixel apart. A design size of zero
// gives a factor of 0 and collapses the control instead of dividing by zero.
void CCTKeyFrameCtrlWndBase::PlaceControl(CWnd& rCtrl, int iIndex) {
  CRect client;
  GetClientRect(&client);
  const CIntPoint design = m_Layout.GetSize();
  const float sx = design.x ? static_cast<float>(client.Width()) / static_cast<float>(design.x) : 0.0f;
  const float sy = design.y ? static_cast<float>(client.Height()) / static_cast<float>(design.y) : 0.0f;
  FRAME_RECT record;
  m_Layout.GetRect(record, iIndex);
  // Position and size are scaled apart, each truncated toward zero.
  rCtrl.MoveWindow(static_cast<int>(record.x * sx), static_cast<int>(record.y * sy), static_cast<int>(record.cx * sx),
                   static_cast<int>(record.cy * sy));
  rCtrl.ShowWindow(SW_SHOWNORMAL);
  rCtrl.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_Font.GetHandle()), 0);
}

// The test of pJoints comes before the ids are read, because m_pDoc may be null until SetActiveDoc
// has been called.
ME_KEYFRAME* CCTKeyFrameCtrlWndBase::SelectedKey() const {
  CMEJointContainer* pJoints = PaneJoints(m_pDoc);
  if (!pJoints) return nullptr;
  return pJoints->GetKeyFrame(m_pDoc->m_iSelJointId, m_pDoc->m_iSelMotionFrame, m_pDoc->m_iSelKeyFrameId);
}

ME_KEYFRAME* CCTKeyFrameCtrlWndBase::StockSelectedKey() {
  if (!SelectedKey()) return nullptr;
  m_pDoc->StockKeyFrame(m_pDoc->m_iSelJointId, m_pDoc->m_iSelMotionFrame, m_pDoc->m_iSelKeyFrameId);
  // Looked up again: the key is edited where the model holds it now.
  return SelectedKey();
}

ME_KEYFRAME* CCTKeyFrameCtrlWndBase::StockKeyForReset() {
  // A reset button is only enabled with a key, so a missing key here is a
  // fault worth reporting rather than a quiet no-op.
  const BOOL bHasKey = SelectedKey() != nullptr;
  // The condition is passed in as the first argument, so the call is made with or without a key.
  // The ids are there for the report, with -1 standing in when there is no document.
  CheckErrorParam(bHasKey, "pdtKeyFrame", m_pDoc ? m_pDoc->m_iSelJointId : -1,
                              m_pDoc ? m_pDoc->m_iSelMotionFrame : -1, m_pDoc ? m_pDoc->m_iSelKeyFrameId : -1);
  return bHasKey ? StockSelectedKey() : nullptr;
}

// The pose is recomputed before the hub is told, so that listeners reading it see the result of
// the edit. Callers must hold a key they have just found, which also guarantees that m_pDoc is not
// null.
void CCTKeyFrameCtrlWndBase::ReportChange(void* pSender, BYTE byKind) {
  m_pDoc->DoUpdateKeyFrame();
  PaneNotify(m_pDoc, pSender, byKind);
}

// Returning 1 tells Windows the background is done, so the class brush is not painted over it.
BOOL CCTKeyFrameCtrlWndBase::OnEraseBkgnd(CDC* pDC) {
  CRect rect;
  GetClientRect(&rect);
  pDC->FillSolidRect(&rect, GetSysColor(COLOR_BTNFACE));
  return 1;
}

// Id 2035 is both the second reset button and the angle slider. They do not collide: the angle
// pane has only the first reset button, and a slider reports through WM_HSCROLL, not WM_COMMAND.
// Other notifications, such as those of the edit fields, go on to CWnd.
BOOL CCTKeyFrameCtrlWndBase::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT uId = LOWORD(wParam);
  if (HIWORD(wParam) == BN_CLICKED) {
    switch (uId) {
      case kKeyCtrlResetFirstId + 0: OnBtRes_0(); return TRUE;
      case kKeyCtrlResetFirstId + 1: OnBtRes_1(); return TRUE;
      case kKeyCtrlResetFirstId + 2: OnBtRes_2(); return TRUE;
      case kKeyCtrlResetFirstId + 3: OnBtRes_3(); return TRUE;
      case kKeyCtrlCatalogId: OnShowCatalog(); return TRUE;
      default: break;
    }
  }
  return CWnd::OnCommand(wParam, lParam);
}

// The four handlers pass the button's layout index, not its row: 4, 7, 10 or 13. The virtual
// ResetKeyFrame of the pane turns it back into a component.
void CCTKeyFrameCtrlWndBase::OnBtRes_0() {
  Trace("OnBtRes_0");
  ResetKeyFrame(ResetIndex(0));
}

void CCTKeyFrameCtrlWndBase::OnBtRes_1() {
  Trace("OnBtRes_1");
  ResetKeyFrame(ResetIndex(1));
}

void CCTKeyFrameCtrlWndBase::OnBtRes_2() {
  Trace("OnBtRes_2");
  ResetKeyFrame(ResetIndex(2));
}

void CCTKeyFrameCtrlWndBase::OnBtRes_3() {
  Trace("OnBtRes_3");
  ResetKeyFrame(ResetIndex(3));
}

LRESULT CCTKeyFrameCtrlWndBase::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CHANGERANGE) return OnChangeRange(wParam, lParam);
  return CWnd::WindowProc(message, wParam, lParam);
}

LRESULT CCTKeyFrameCtrlWndBase::OnChangeRange(WPARAM, LPARAM) { return 0; }

// Reached only in a pane that does not override it; such a pane has nothing to reset, so any index
// is reported as an error.
void CCTKeyFrameCtrlWndBase::ResetKeyFrame(int iIndex) {
  Trace("ResetKeyFrame");
  CheckErrorParam(0, "POS_BT_:dwIndex", iIndex, -1, -1);
}

// --- position, scale and quaternion ------------------------------------------------------

CCTKeyFrameCtrlWndRows::CCTKeyFrameCtrlWndRows(const KEYCTRL_ROWS& rDesc)
    : CCTKeyFrameCtrlWndBase(rDesc.pszClass, rDesc.pszTitle, rDesc.iLayout), m_rDesc(rDesc) {}

CCTKeyFrameCtrlWndRows::~CCTKeyFrameCtrlWndRows() {}

// Only the pane's own rows are searched: id 12 is row 3 in the quaternion pane but gives -1 in the
// position and scale panes.
int CCTKeyFrameCtrlWndRows::RowOfField(UINT uId) const {
  for (int i = 0; i < m_rDesc.iRows; ++i)
    if (FieldId(i) == uId) return i;
  return -1;
}

BOOL CCTKeyFrameCtrlWndRows::Create(CWnd* pParent, const CRect& rect) {
  Trace("Create");
  if (!CreateFrame(pParent, rect)) return 0;
  for (int i = 0; i < m_rDesc.iRows; ++i) {
    if (m_rDesc.bColorLabels) {
      m_stColor[i].CStatic::Create(kAxisLetters[i], kTitleStyle, CRect(0, 0, 0, 0), this, kKeyCtrlTitleId);
      m_stColor[i].SetColors(GetSysColor(COLOR_WINDOWTEXT), kAxisColors[i], 1);
    } else {
      m_stPlain[i].Create(kAxisLetters[i], kLabelStyle, CRect(0, 0, 0, 0), this, 2 + 3 * i);
    }
    PlaceControl(Label(i), LabelIndex(i));
    CreateField(m_edValue[i], this, FieldId(i), kFieldLimit);
    PlaceControl(m_edValue[i], FieldIndex(i));
    m_btReset[i].Create(kResetText, kButtonStyle, CRect(0, 0, 0, 0), this, kKeyCtrlResetFirstId + i);
    PlaceControl(m_btReset[i], ResetIndex(i));
  }
  return 1;
}

void CCTKeyFrameCtrlWndRows::EnableControls(int bEnable) {
  WndSetEnable(m_stTitle.GetSafeHwnd(), bEnable);
  WndSetEnable(m_stFrame.GetSafeHwnd(), bEnable);
  for (int i = 0; i < m_rDesc.iRows; ++i) {
    WndSetEnable(Label(i).GetSafeHwnd(), bEnable);
    WndSetEnable(m_edValue[i].GetSafeHwnd(), bEnable);
    WndSetEnable(m_btReset[i].GetSafeHwnd(), bEnable);
  }
}

// Does nothing before the window exists. The field that sent the change is skipped, so its text is
// not rewritten while the user types. A reset names its button as sender, so that refresh does
// reach the field.
int CCTKeyFrameCtrlWndRows::UpdateDocData(BYTE, void* pSender) {
  Trace("UpdateDocData");
  if (!m_hWnd) return 0;
  ME_KEYFRAME* pKey = SelectedKey();
  const float* pValues = pKey ? m_rDesc.pfnValues(*pKey) : nullptr;
  for (int i = 0; i < m_rDesc.iRows; ++i) {
    if (&m_edValue[i] != pSender) m_edValue[i].SetValue(pValues ? pValues[i] : 0.0f, 0);
  }
  EnableControls(pKey != nullptr);
  return 0;
}

// The new value is read from the field, not from the message; wParam only says which field
// changed. An unknown id or a missing key returns before any snapshot is taken.
LRESULT CCTKeyFrameCtrlWndRows::OnChangeRange(WPARAM wParam, LPARAM) {
  Trace("OnChangeRange");
  const int iRow = RowOfField(static_cast<UINT>(wParam));
  if (iRow < 0) return 0;
  ME_KEYFRAME* pKey = StockSelectedKey();
  if (!pKey) return 0;
  // Stored as typed: a quaternion is not normalised here.
  m_rDesc.pfnValues(*pKey)[iRow] = m_edValue[iRow].GetValue();
  ReportChange(&m_edValue[iRow], PANE_UPD_EDIT);
  return 0;
}

// Finds the row whose button has this layout index; in the scale pane 7 is row 1, so Y goes back
// to 1. Only that component changes, so resetting one part of a quaternion leaves the other three
// as they were.
void CCTKeyFrameCtrlWndRows::ResetKeyFrame(int iIndex) {
  Trace("ResetKeyFrame");
  int iRow = -1;
  for (int i = 0; i < m_rDesc.iRows; ++i)
    if (ResetIndex(i) == iIndex) iRow = i;
  if (iRow < 0) {
    CheckErrorParam(0, "POS_BT_:dwIndex", iIndex, -1, -1);
    return;
  }
  ME_KEYFRAME* pKey = StockKeyForReset();
  if (!pKey) return;
  m_rDesc.pfnValues(*pKey)[iRow] = m_rDesc.fReset[iRow];
  ReportChange(&m_btReset[iRow], PANE_UPD_EDIT);
}

CCTKeyFrameCtrlWnd_Mov::CCTKeyFrameCtrlWnd_Mov() : CCTKeyFrameCtrlWndRows(kMovRows) {}
CCTKeyFrameCtrlWnd_Scale::CCTKeyFrameCtrlWnd_Scale() : CCTKeyFrameCtrlWndRows(kScaleRows) {}
CCTKeyFrameCtrlWnd_Rotate::CCTKeyFrameCtrlWnd_Rotate() : CCTKeyFrameCtrlWndRows(kRotateRows) {}

// --- the angle about the joint's axis -------------------------------------------------

int CCTKeyFrameCtrlWnd_Axis::s_bIsDrag = 0;

CCTKeyFrameCtrlWnd_Axis::CCTKeyFrameCtrlWnd_Axis()
    : CCTKeyFrameCtrlWndBase("CCTKeyFrameCtrlWnd_Axis", "回転軸", IDR_FRD_KEYCTRL_AXIS) {}

CCTKeyFrameCtrlWnd_Axis::~CCTKeyFrameCtrlWnd_Axis() {}

BOOL CCTKeyFrameCtrlWnd_Axis::Create(CWnd* pParent, const CRect& rect) {
  Trace("Create");
  if (!CreateFrame(pParent, rect)) return 0;
  m_stLabel.Create("回転角度", kLabelStyle, CRect(0, 0, 0, 0), this, kLabelId);
  PlaceControl(m_stLabel, 2);
  CreateField(m_edAngle, this, kFieldId, kFieldLimit);
  PlaceControl(m_edAngle, 3);
  m_btReset.Create(kResetText, kButtonStyle, CRect(0, 0, 0, 0), this, kKeyCtrlResetFirstId);
  PlaceControl(m_btReset, ResetIndex(0));
  m_slAngle.Create(WS_CHILD | WS_TABSTOP | TBS_NOTICKS | TBS_ENABLESELRANGE, CRect(0, 0, 0, 0), this,
                   kKeyCtrlSliderId);
  // Hundredths of a degree, so the slider covers -180 to 180 while the field accepts -359 to 359.
  // For a key at 270 the position asked for is 27000; the thumb stops at 18000, and the key and
  // the field keep 270.
  m_slAngle.SetRange(-kSliderRange, kSliderRange, FALSE);
  PlaceControl(m_slAngle, 5);
  return 1;
}

int CCTKeyFrameCtrlWnd_Axis::UpdateDocData(BYTE, void* pSender) {
  Trace("UpdateDocData");
  if (!m_hWnd || !m_pDoc) return 0;
  const ME_KEYFRAME* pKey = SelectedKey();
  const float fAngle = pKey ? pKey->ROT : 0.0f;
  // The control that sent the change is left alone, so a drag is not pulled back to the whole
  // degree it was stored as. Without a key even the sender is set to 0, so no stale angle stays on
  // show.
  if (&m_slAngle != pSender || !pKey) m_slAngle.SetPos(AngleToSlider(fAngle));
  if (&m_edAngle != pSender || !pKey) m_edAngle.SetValue(fAngle, 0);
  WndSetEnable(m_slAngle.GetSafeHwnd(), pKey != nullptr);
  WndSetEnable(m_edAngle.GetSafeHwnd(), pKey != nullptr);
  return 0;
}

// The field's value is stored as it is, fractions included; only the slider path cuts to whole
// degrees.
LRESULT CCTKeyFrameCtrlWnd_Axis::OnChangeRange(WPARAM wParam, LPARAM) {
  Trace("OnChangeRange");
  if (wParam != kFieldId) return 0;
  ME_KEYFRAME* pKey = StockSelectedKey();
  if (!pKey) return 0;
  pKey->ROT = m_edAngle.GetValue();
  ReportChange(&m_edAngle, PANE_UPD_EDIT);
  return 0;
}

void CCTKeyFrameCtrlWnd_Axis::ResetKeyFrame(int iIndex) {
  Trace("ResetKeyFrame");
  if (iIndex != ResetIndex(0)) {
    CheckErrorParam(0, "POS_BT_:dwIndex", iIndex, -1, -1);
    return;
  }
  ME_KEYFRAME* pKey = StockKeyForReset();
  if (!pKey) return;
  pKey->ROT = 0.0f;
  ReportChange(&m_btReset, PANE_UPD_EDIT);
}

void CCTKeyFrameCtrlWnd_Axis::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  // The layer hands the sending control over as a window object.
  CWnd* pBar = reinterpret_cast<CWnd*>(pScrollBar);
  // Scroll messages that do not come from this pane's slider go to the base class and leave the
  // gesture flag alone.
  if (pBar == nullptr || pBar->GetSafeHwnd() == NULL || ::GetDlgCtrlID(pBar->GetSafeHwnd()) != kKeyCtrlSliderId) {
    CCTKeyFrameCtrlWndBase::OnHScroll(nSBCode, nPos, pScrollBar);
    return;
  }
  Trace("OnHScroll");
  // One gesture takes one undo snapshot before its first step, reports
  // each step as a drag and its end as the committed edit.
  const BYTE byKind = nSBCode == TB_ENDTRACK ? PANE_UPD_EDIT : PANE_UPD_DRAG;
  const int bSnapshotTaken = s_bIsDrag;
  // Cleared at the end of a gesture even if the key has gone, because this happens before the
  // lookup below. Otherwise the next gesture would believe its snapshot was already taken and
  // could not be undone.
  s_bIsDrag = byKind == PANE_UPD_DRAG ? bSnapshotTaken : 0;
  ME_KEYFRAME* pKey = SelectedKey();
  if (!pKey) return;
  const float fAngle = SliderToAngle(m_slAngle.GetPos());
  // An end with no step before it (a key released alone) that still
  // changes the angle takes the gesture's snapshot itself, so that no
  // committed change escapes undo.
  if (!bSnapshotTaken && (byKind == PANE_UPD_DRAG || pKey->ROT != fAngle)) {
    pKey = StockSelectedKey();
    s_bIsDrag = byKind == PANE_UPD_DRAG;
  }
  pKey->ROT = fAngle;
  ReportChange(&m_slAngle, byKind);
}

// --- the curve into the key -------------------------------------------------------------

CCTKeyFrameCtrlWnd_Weight::CCTKeyFrameCtrlWnd_Weight()
    : CCTKeyFrameCtrlWndBase("CCTKeyFrameCtrlWnd_Weight", "補間タイプ", IDR_FRD_KEYCTRL_WEIGHT) {}

CCTKeyFrameCtrlWnd_Weight::~CCTKeyFrameCtrlWnd_Weight() {}

BOOL CCTKeyFrameCtrlWnd_Weight::Create(CWnd* pParent, const CRect& rect) {
  Trace("Create");
  if (!CreateFrame(pParent, rect)) return 0;
  m_View.Create(this, CRect(0, 0, 0, 0));
  PlaceControl(m_View, 2);
  m_btCatalog.Create("カタログ", WS_CHILD | WS_TABSTOP | BS_DEFPUSHBUTTON, CRect(0, 0, 0, 0), this, kKeyCtrlCatalogId);
  PlaceControl(m_btCatalog, 3);
  return 1;
}

// The curve is passed as the key's pair of ids together with the container's list of weight DLLs,
// so a key is needed to draw anything.
int CCTKeyFrameCtrlWnd_Weight::UpdateDocData(BYTE, void*) {
  Trace("UpdateDocData");
  if (!m_hWnd) return 0;
  const ME_KEYFRAME* pKey = SelectedKey();
  // Without a key the view keeps the last curve it drew.
  if (pKey) m_View.SetWeightFuncType(pKey->GWID, pKey->WTYPE, &PaneJoints(m_pDoc)->GetWeightDllList());
  WndSetEnable(m_View.GetSafeHwnd(), pKey != nullptr);
  WndSetEnable(m_btCatalog.GetSafeHwnd(), pKey != nullptr);
  return 0;
}

// Opens the catalogue on the key's present curve. The snapshot waits until the dialog closes with
// IDOK, so cancelling costs no undo step.
void CCTKeyFrameCtrlWnd_Weight::OnShowCatalog() {
  Trace("OnShowCatalog");
  const ME_KEYFRAME* pKey = SelectedKey();
  if (!pKey) return;
  CMEJointContainer* pJoints = PaneJoints(m_pDoc);
  CDGWeightCatalog catalog(pJoints->GetWeightDllList(), this);
  catalog.SetWeightType(pKey->GWID, pKey->WTYPE);
  if (catalog.DoModal() != IDOK) return;
  // The key may have gone while the catalogue was open.
  ME_KEYFRAME* pEdit = StockSelectedKey();
  if (!pEdit) return;
  pEdit->GWID = catalog.m_iSelWeightId;
  pEdit->WTYPE = catalog.m_iSelWeightType;
  ReportChange(this, PANE_UPD_EDIT);
  // A null sender marks this as a refresh from outside; the call redraws this pane's own curve
  // directly, whether or not the hub calls back the pane that sent the change.
  UpdateDocData(PANE_UPD_EDIT, nullptr);
}
