/*
 * Builds the floating tool window that picks the edit mode and the edit command, plus the small
 * option child shown only for the BIND command of joint editing. Clicks arrive in OnCommand and
 * are written to the document's hub. UpdateDocData reads the hub back and sets labels, checks and
 * visibility, so the buttons hold no state of their own. Create has to come first: the m_bIsCreate
 * flags keep updates and button handlers away from controls that do not exist yet. The active
 * document may be null, in which case the panel hides.
 */
#include "WNDModePanel.h"

#include "CheckBox.h"
#include "ColorStatic.h"
#include "IntGeometry.h"
#include "PaneDoc.h"
#include "PaneWindows.h"
#include "WndHelpers.h"
#include "panes_ids.h"

namespace {

// Push-like check boxes stay pressed while checked, which is how the current mode and command are
// shown. WS_VISIBLE is absent because PlaceControl shows each button once it has its position.
constexpr DWORD kModeButtonStyle = WS_CHILD | BS_AUTOCHECKBOX | BS_PUSHLIKE | WS_TABSTOP;

struct COMMAND_LABEL {
  const char* pszText;
  int bEnable;
};

// The four command buttons per mode; commands 2 and 3 exist only in joint editing.
const COMMAND_LABEL kJointLabels[4] = {
    {"ジョイント選択", 1}, {"ジョイント設置", 1}, {"頂点割付", 1}, {"詳細設定", 1}};
const COMMAND_LABEL kMotionLabels[4] = {{"ジョイント選択", 1}, {"ジョイント姿勢", 1}, {"---", 0}, {"---", 0}};

// The panel's font: the GUI font, else 8-point "MS Sans Serif" sent to the
// window itself. 0 when neither exists.
int CreatePanelFont(CMyFont& rFont, CWnd& rWnd) {
  if (rFont.CreateStockFont(DEFAULT_GUI_FONT)) return 1;
  if (!rFont.CreatePointFont(80, "MS Sans Serif", nullptr)) return 0;
  rWnd.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(rFont.GetHandle()), 0);
  return 1;
}

void SendFont(CWnd& rWnd, CMyFont& rFont) {
  rWnd.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(rFont.GetHandle()), 0);
}

}  // namespace

// --- CWNDModePanel_Option_Joint_BindVertex ------------------------------------

CWNDModePanel_Option_Joint_BindVertex::CWNDModePanel_Option_Joint_BindVertex() : m_pDoc(nullptr), m_bIsCreate(0) {}

CWNDModePanel_Option_Joint_BindVertex::~CWNDModePanel_Option_Joint_BindVertex() {}

// The window is created hidden and UpdateDocData decides when it shows. Returns 0 only if the
// window itself fails; without a font it returns 1 with m_bIsCreate still 0 and no check box, so
// UpdateDocData must test the flag before touching the box.
BOOL CWNDModePanel_Option_Joint_BindVertex::Create(CWnd* pParent, const RECT& rect) {
  AddRunState("CWNDModePanel_Option_Joint_BindVertex::Create");
  CFrameRectTable table;
  table.LoadFRDResource(IDR_FRD_MODEPANEL_BIND, VeskCurrentModule());
  if (!CreateEx(0, PaneWindowClass(FALSE), "", WS_CHILD, rect, pParent, 0)) return 0;
  if (!CreatePanelFont(m_Font, *this)) return 1;

  // Record 1 is in the resource's design coordinates and is mapped to the size this window was
  // given. The target frame is rebased to the origin because rect is in parent coordinates: (10,
  // 200, 210, 260) becomes (0, 0, 200, 60).
  const CIntPoint design = table.GetSize();
  FRAME_RECT record;
  table.GetRect(record, 1);
  CIntRect mapped;
  MapRectBetweenFrames(mapped, CIntRect(0, 0, rect.right - rect.left, rect.bottom - rect.top),
                       CIntRect(record.x, record.y, record.x + record.cx, record.y + record.cy),
                       CIntRect(0, 0, design.x, design.y));
  m_chAllMeshHide.Create("非表示のメッシュの頂点も選択", WS_CHILD | BS_AUTOCHECKBOX,
                         CRect(mapped.left, mapped.top, mapped.right, mapped.bottom), this, IDC_CH_ALLMESHHIDE);
  SendFont(m_chAllMeshHide, m_Font);
  m_chAllMeshHide.ShowWindow(SW_SHOW);
  m_bIsCreate = 1;
  return 1;
}

void CWNDModePanel_Option_Joint_BindVertex::SetActiveDoc(CVeskDoc* pDoc) {
  AddRunState("CWNDModePanel_Option_Joint_BindVertex::SetActiveDoc");
  m_pDoc = pDoc;
  UpdateDocData(PANE_UPD_SELECT, nullptr);
}

// Shows the window only for the pair joint mode and BIND command. The check box is refreshed from
// the hub only when visible, so it is current each time it appears.
int CWNDModePanel_Option_Joint_BindVertex::UpdateDocData(BYTE, void* pSender) {
  AddRunState("CWNDModePanel_Option_Joint_BindVertex::UpdateDocData");
  if (pSender == this) return 0;
  int iMode, iCommand;
  PaneGetCommand(m_pDoc, iMode, iCommand);
  const int bVisible = iMode == PANE_MODE_JOINT && iCommand == PANE_CMD_BIND;
  if (bVisible && m_bIsCreate)
    SetButtonCheck(&m_chAllMeshHide, PaneHub(m_pDoc)->GetEditJointData()->BD_IsEnableSelVertexAllMeshHide());
  return WndSetShow(m_hWnd, bVisible);
}

void CWNDModePanel_Option_Joint_BindVertex::OnBtVertexSelAll_MeshHide() {
  AddRunState("CWNDModePanel_Option_Joint_BindVertex::OnBtVertexSelAll_MeshHide");
  if (!m_pDoc) return;
  PaneHub(m_pDoc)->GetEditJointData()->BD_SetStateSelVertexAllMeshHide(IsButtonChecked(&m_chAllMeshHide));
  // The check box is named as sender, not this window, so the sender test in UpdateDocData does
  // not skip the panel.
  PaneNotify(m_pDoc, &m_chAllMeshHide, PANE_UPD_SELECT);
}

void CWNDModePanel_Option_Joint_BindVertex::OnPaint() {
  // The empty BeginPaint/EndPaint pair validates the update region; without it Windows would keep
  // sending WM_PAINT.
  PAINTSTRUCT paint;
  BeginPaint(&paint);
  EndPaint(&paint);
}

BOOL CWNDModePanel_Option_Joint_BindVertex::OnCommand(WPARAM wParam, LPARAM lParam) {
  // An auto check box has already toggled itself when BN_CLICKED arrives, so the handler reads the
  // new state.
  if (LOWORD(wParam) == IDC_CH_ALLMESHHIDE && HIWORD(wParam) == BN_CLICKED) {
    OnBtVertexSelAll_MeshHide();
    return TRUE;
  }
  return CWnd::OnCommand(wParam, lParam);
}

// --- CWNDModePanel -----------------------------------------------------------

CWNDModePanel::CWNDModePanel() : m_pLabel{}, m_pDoc(nullptr), m_bIsCreate(0) {
  // The labels are allocated here and owned by the panel until its destructor; Create only gives
  // them their windows.
  for (CColorStatic*& pLabel : m_pLabel) pLabel = new CColorStatic;
}

CWNDModePanel::~CWNDModePanel() {
  for (CColorStatic* pLabel : m_pLabel) delete pLabel;
}

// Moves a control to the record with the given index, unscaled, and shows it. The controls are
// created with empty rectangles, so this must run for each of them.
void CWNDModePanel::PlaceControl(CWnd& rWnd, const CFrameRectTable& rTable, int index) {
  FRAME_RECT record;
  rTable.GetRect(record, index);
  rWnd.MoveWindow(record.x, record.y, record.cx, record.cy);
  rWnd.ShowWindow(SW_SHOWNORMAL);
  SendFont(rWnd, m_Font);
}

BOOL CWNDModePanel::Create(CWnd* pParent) {
  AddRunState("CWNDModePanel::Create");
  CFrameRectTable table;
  table.LoadFRDResource(IDR_FRD_MODEPANEL, VeskCurrentModule());
  const CIntPoint frame = table.GetSize();
  if (!CreateEx(WS_EX_TOOLWINDOW, PaneWindowClass(FALSE), "モードパネル", WS_OVERLAPPED, 0, 0, frame.x, frame.y,
                pParent ? pParent->GetSafeHwnd() : NULL, NULL))
    return 0;
  // The table gives the wanted client size, so the dialog borders and small caption are added
  // around it. With 3-pixel borders and a 20-pixel caption, a 200 x 300 frame becomes 206 x 326.
  SetWindowPos(nullptr, 0, 0, frame.x + 2 * GetSystemMetrics(SM_CXDLGFRAME),
               frame.y + GetSystemMetrics(SM_CYSMCAPTION) + 2 * GetSystemMetrics(SM_CYDLGFRAME),
               SWP_NOZORDER | SWP_NOACTIVATE);
  if (!CreatePanelFont(m_Font, *this)) return 1;

  const char* const pszModes[2] = {"ジョイント", "モーション"};
  for (int i = 0; i < 2; ++i)
    m_btMode[i].Create(pszModes[i], kModeButtonStyle, CRect(0, 0, 0, 0), this, IDC_BT_MODE_JOINT + i);
  const char* const pszLabels[3] = {"モード", "コマンド", "オプション"};
  for (int i = 0; i < 3; ++i) {
    m_pLabel[i]->Create(pszLabels[i], WS_CHILD | SS_CENTER | SS_CENTERIMAGE | SS_SUNKEN, CRect(0, 0, 0, 0), this,
                        0xFFFF);
    m_pLabel[i]->ModifyStyleEx(0, WS_EX_CLIENTEDGE);
  }
  // Record indexes are grouped: 0 to 2 labels, 10 and 11 mode buttons, 20 to 23 command buttons,
  // 30 the option area. The control IDs are also consecutive from their first one, and OnCommand
  // depends on that.
  for (int i = 0; i < 3; ++i) PlaceControl(*m_pLabel[i], table, i);
  for (int i = 0; i < 2; ++i) PlaceControl(m_btMode[i], table, 10 + i);
  for (int i = 0; i < 4; ++i) {
    m_btCommand[i].Create("", kModeButtonStyle, CRect(0, 0, 0, 0), this, IDC_BT_COM_0 + i);
    PlaceControl(m_btCommand[i], table, 20 + i);
  }
  Mode_Joint_Create(table);
  m_bIsCreate = 1;
  return 1;
}

int CWNDModePanel::SetActiveDoc(CVeskDoc* pDoc) {
  AddRunState("CWNDModePanel::SetActiveDoc");
  m_pDoc = pDoc;
  // Needs m_pDoc already set, since it passes that member on to the option window, null included.
  Mode_Joint_SetActiveDoc();
  return UpdateDocData(PANE_UPD_SELECT, nullptr);
}

int CWNDModePanel::UpdateDocData(BYTE byKind, void* pSender) {
  AddRunState("CWNDModePanel::UpdateDocData");
  if (pSender == this) return 0;
  if (m_pDoc && m_bIsCreate) {
    const int iMode = PaneHub(m_pDoc)->GetComMode();
    // Relabelled on every notification: the mode may have changed anywhere.
    if (iMode == PANE_MODE_JOINT) Mode_Joint_Init();
    if (iMode == PANE_MODE_MOTION) Mode_Motion_Init();
    // Called in both modes, because the option window must also learn that joint mode was left in
    // order to hide.
    Mode_Joint_UpdateDocData(byKind, pSender);
    Mode_Motion_UpdateDocData(byKind, pSender);
    for (int i = 0; i < 2; ++i) {
      // The button index doubles as the mode value. A button that is itself the sender is left as
      // it is.
      if (&m_btMode[i] != pSender) SetButtonCheck(&m_btMode[i], iMode == i);
    }
  }
  return WndSetShow(m_hWnd, m_pDoc != nullptr);
}

BOOL CWNDModePanel::DestroyWindow() {
  AddRunState("CWNDModePanel::DestroyWindow");
  return CWnd::DestroyWindow();
}

void CWNDModePanel::Mode_Joint_Init() {
  AddRunState("CWNDModePanel::Mode_Joint_Init");
  for (int i = 0; i < 4; ++i) {
    WndSetText(kJointLabels[i].pszText, m_btCommand[i].GetSafeHwnd());
    WndSetEnable(m_btCommand[i].GetSafeHwnd(), kJointLabels[i].bEnable);
  }
}

void CWNDModePanel::Mode_Motion_Init() {
  AddRunState("CWNDModePanel::Mode_Motion_Init");
  for (int i = 0; i < 4; ++i) {
    WndSetText(kMotionLabels[i].pszText, m_btCommand[i].GetSafeHwnd());
    WndSetEnable(m_btCommand[i].GetSafeHwnd(), kMotionLabels[i].bEnable);
  }
}

void CWNDModePanel::Mode_Joint_Create(const CFrameRectTable& rTable) {
  AddRunState("CWNDModePanel::Mode_Joint_Create");
  FRAME_RECT option;
  rTable.GetRect(option, 30);
  m_wndOptionBind.Create(this, CRect(option.x, option.y, option.x + option.cx, option.y + option.cy));
}

void CWNDModePanel::Mode_Joint_SetActiveDoc() {
  AddRunState("CWNDModePanel::Mode_Joint_SetActiveDoc");
  m_wndOptionBind.SetActiveDoc(m_pDoc);
}

void CWNDModePanel::CheckCommandButtons(int iCommand) {
  for (int i = 0; i < 4; ++i) SetButtonCheck(&m_btCommand[i], iCommand == i);
}

void CWNDModePanel::Mode_Joint_UpdateDocData(BYTE byKind, void* pSender) {
  AddRunState("CWNDModePanel::Mode_Joint_UpdateDocData");
  CComMode* pHub = PaneHub(m_pDoc);
  // The command check is set only in joint mode; Mode_Motion_UpdateDocData does the same for its
  // mode, so just one of the two sets the four shared buttons.
  if (pHub && pHub->GetComMode() == PANE_MODE_JOINT) CheckCommandButtons(pHub->GetEditJointData()->GetEditCommand());
  m_wndOptionBind.UpdateDocData(byKind, pSender);
}

void CWNDModePanel::Mode_Motion_UpdateDocData(BYTE, void*) {
  AddRunState("CWNDModePanel::Mode_Motion_UpdateDocData");
  CComMode* pHub = PaneHub(m_pDoc);
  if (pHub && pHub->GetComMode() == PANE_MODE_MOTION)
    CheckCommandButtons(pHub->GetEditMotionData()->GetEditCommand());
}

void CWNDModePanel::OnBtMode_Joint() {
  AddRunState("CWNDModePanel::OnBtMode_Joint");
  // Only the hub is changed here; labels and checks follow when UpdateDocData is next called.
  if (m_bIsCreate && m_pDoc) PaneHub(m_pDoc)->SetComMode(PANE_MODE_JOINT);
}

void CWNDModePanel::OnBtMode_Motion() {
  AddRunState("CWNDModePanel::OnBtMode_Motion");
  if (m_bIsCreate && m_pDoc) PaneHub(m_pDoc)->SetComMode(PANE_MODE_MOTION);
}

// The four command buttons serve both modes, so each click brings one handler per mode and the
// current mode picks which runs. The mode is read once, so a handler that changed it could not
// cause the second to run as well.
void CWNDModePanel::OnBtCom(PFN_BUTTON pfnJoint, PFN_BUTTON pfnMotion) {
  AddRunState("CWNDModePanel::OnBtCom");
  if (!m_bIsCreate || !m_pDoc) return;
  const int iMode = PaneHub(m_pDoc)->GetComMode();
  if (iMode == PANE_MODE_JOINT) (this->*pfnJoint)();
  if (iMode == PANE_MODE_MOTION) (this->*pfnMotion)();
}

// Needs a document; OnBtCom does not dispatch without one. The final update also repairs the
// checks: clicking the button of the current command makes the auto check box uncheck itself, and
// CheckCommandButtons presses it again.
void CWNDModePanel::Mode_Joint_Bt(int iCommand, LPCSTR pszName) {
  AddRunState(pszName);
  PaneHub(m_pDoc)->GetEditJointData()->SetEditCommand(static_cast<BYTE>(iCommand));
  PaneNotify(m_pDoc, this, PANE_UPD_SELECT);
  // The hub skipped this panel as the sender.
  UpdateDocData(PANE_UPD_SELECT, nullptr);
}

void CWNDModePanel::Mode_Motion_Bt(int iCommand, LPCSTR pszName) {
  AddRunState(pszName);
  PaneHub(m_pDoc)->GetEditMotionData()->SetEditCommand(static_cast<BYTE>(iCommand));
  PaneNotify(m_pDoc, this, PANE_UPD_SELECT);
  UpdateDocData(PANE_UPD_SELECT, nullptr);
}

// Buttons 2 and 3 are disabled by Mode_Motion_Init, so a click is not expected to lead here in
// motion mode.
void CWNDModePanel::Mode_Motion_Bt_2() {
  AddRunState("CWNDModePanel::Mode_Motion_Bt_2");
  CheckError(0, "CWNDModePanel::Mode_Motion_Bt_2", "Null");
}

void CWNDModePanel::Mode_Motion_Bt_3() {
  AddRunState("CWNDModePanel::Mode_Motion_Bt_3");
  CheckError(0, "CWNDModePanel::Mode_Motion_Bt_3", "Null");
}

BOOL CWNDModePanel::OnEraseBkgnd(CDC* pDC) {
  CRect rect;
  GetClientRect(&rect);
  pDC->FillSolidRect(&rect, GetSysColor(COLOR_BTNFACE));
  // Nonzero tells Windows that the background is already erased.
  return 1;
}

void CWNDModePanel::OnDestroy() { CWnd::OnDestroy(); }

BOOL CWNDModePanel::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Notifications other than clicks, and clicks with other IDs, go on to the base class.
  if (HIWORD(wParam) == BN_CLICKED) {
    switch (LOWORD(wParam)) {
      case IDC_BT_MODE_JOINT: OnBtMode_Joint(); return TRUE;
      case IDC_BT_MODE_MOTION: OnBtMode_Motion(); return TRUE;
      case IDC_BT_COM_0: OnBtCom_0(); return TRUE;
      case IDC_BT_COM_1: OnBtCom_1(); return TRUE;
      case IDC_BT_COM_2: OnBtCom_2(); return TRUE;
      case IDC_BT_COM_3: OnBtCom_3(); return TRUE;
      default: break;
    }
  }
  return CWnd::OnCommand(wParam, lParam);
}
