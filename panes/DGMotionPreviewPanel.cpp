/*
 * Keeps the frame of a motion in the slider's position: a Work step moves the slider on while
 * playing, then copies its position to the frame time and the number shown. Create comes first,
 * because it measures the controls as the dialog template laid them out and ResizeControl places
 * them from those measures. m_bIsCreate guards stepping, stopping and layout, from the end of the
 * measuring until the strip closes or is destroyed.
 */
#include "DGMotionPreviewPanel.h"

#include "FrameHelpers.h"
#include "PreviewIds.h"
#include "RunState.h"
#include "WndHelpers.h"

CDGMotionPreview_Panel::CDGMotionPreview_Panel()
    : CDialog(IDD_MOTIONPREVIEW_PANEL), m_bIsCreate(0), m_iFrameTime(0) {}

CDGMotionPreview_Panel::~CDGMotionPreview_Panel() {}

void CDGMotionPreview_Panel::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_PREVIEW_SLIDER, m_ctSlider);
  DDX_Control(pDX, IDC_PREVIEW_PLAY, m_btPlay);
  DDX_Control(pDX, IDC_PREVIEW_STOP, m_btStop);
  DDX_Control(pDX, IDC_PREVIEW_FRAMENUM, m_stFrame);
}

BOOL CDGMotionPreview_Panel::OnInitDialog() {
  AddRunState("CDGMotionPreview_Panel::OnInitDialog");
  CDialog::OnInitDialog();
  return TRUE;
}

BOOL CDGMotionPreview_Panel::Create(CWnd* pParent, int iMotionLength) {
  AddRunState("CDGMotionPreview_Panel::Create");
  // The base OnInitDialog runs DoDataExchange during this call, so the slider and number are
  // attached to their windows before they are used below.
  if (!CDialog::Create(IDD_MOTIONPREVIEW_PANEL, pParent)) return FALSE;
  // A motion without keys has the length -1: the range 0 to -1 holds only
  // frame 0, so it stays there.
  m_ctSlider.SetRange(0, iMotionLength, TRUE);
  m_ctSlider.SetPos(0);
  m_stFrame.SetValue(0);

  CIntRect rect;
  // Measured while m_bIsCreate is still 0: a WM_SIZE during creation then moves nothing, and the
  // template's own layout is what gets stored.
  WndGetWindowSize(m_sizePanel, m_hWnd);
  if (WndGetRectInParent(rect, ::GetDlgItem(m_hWnd, IDC_PREVIEW_LEFTPART))) m_sizeLeftPart = rect.GetSize();
  if (WndGetRectInParent(rect, ::GetDlgItem(m_hWnd, IDC_PREVIEW_RIGHTPART))) m_sizeRightPart = rect.GetSize();
  WndGetRectInParent(m_rcFrameNumber, m_stFrame.m_hWnd);
  WndGetRectInParent(m_rcSlider, m_ctSlider.m_hWnd);
  m_bIsCreate = 1;
  ShowWindow(SW_SHOW);
  return TRUE;
}

void CDGMotionPreview_Panel::Work() {
  AddRunState("CDGMotionPreview_Panel::Work");
  if (!m_bIsCreate) return;
  if (GetPreviewPlayState() == 1) {
    const int pos = m_ctSlider.GetPos();
    // With a last frame of 20, 19 goes to 20 and 20 goes to 0.
    m_ctSlider.SetPos(pos < m_ctSlider.GetRangeMax() ? pos + 1 : 0);
  }
  // Read back from the slider even when not playing, so a position the user dragged to becomes the
  // frame time too.
  m_iFrameTime = m_ctSlider.GetPos();
  m_stFrame.SetValue(m_iFrameTime);
}

void CDGMotionPreview_Panel::OnBtStop() {
  AddRunState("CDGMotionPreview_Panel::OnBtStop");
  if (!m_bIsCreate) return;
  m_btPlay.SetStatePlay(0);
  // The frame time and the number follow at the next Work, which reads this position.
  m_ctSlider.SetPos(0);
}

BOOL CDGMotionPreview_Panel::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == IDC_PREVIEW_STOP && HIWORD(wParam) == BN_CLICKED) {
    OnBtStop();
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

void CDGMotionPreview_Panel::OnSize(UINT type, int cx, int cy) {
  AddRunState("CDGMotionPreview_Panel::OnSize");
  CDialog::OnSize(type, cx, cy);
  ResizeControl();
}

// The number keeps its size at the right edge; the slider keeps its height
// and fills the room between the buttons' part and the number.
void CDGMotionPreview_Panel::ResizeControl() {
  AddRunState("CDGMotionPreview_Panel::ResizeControl");
  if (!m_bIsCreate) return;
  CIntPoint client;
  WndGetClientSize(client, m_hWnd);
  CIntRect number(client.x - m_sizeRightPart.x, 0, 0, 0);
  number.right = number.left + m_rcFrameNumber.Width();
  number.bottom = m_rcFrameNumber.Height();
  m_stFrame.MoveWindow(number.left, number.top, number.Width(), number.Height());
  // With a left part of 80 and a right part of 60, a client width of 400 puts the number at 340
  // and makes the slider 260 wide; at 100 the number starts at 40 and the slider's width stops at
  // 0 instead of going negative.
  const int sliderRight = number.left > m_sizeLeftPart.x ? number.left : m_sizeLeftPart.x;
  m_ctSlider.MoveWindow(m_sizeLeftPart.x, m_rcSlider.top, sliderRight - m_sizeLeftPart.x, m_rcSlider.Height());
}

void CDGMotionPreview_Panel::OnClose() {
  AddRunState("CDGMotionPreview_Panel::OnClose");
  m_bIsCreate = 0;
  CDialog::OnClose();
}

void CDGMotionPreview_Panel::OnDestroy() {
  AddRunState("CDGMotionPreview_Panel::OnDestroy");
  // A step that still comes (a frame message already queued) finds no
  // slider to move.
  m_bIsCreate = 0;
  CDialog::OnDestroy();
}

BOOL CDGMotionPreview_Panel::PreTranslateMessage(MSG* pMsg) {
  // FALSE lets the message go on to normal dispatch without the dialog's own key handling.
  if (!FilterDialogKeys(this, pMsg)) return FALSE;
  return CDialog::PreTranslateMessage(pMsg);
}
