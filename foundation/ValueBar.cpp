/*
 * Shows a float as a bar filled in proportion to its place between a minimum and a maximum, and
 * turns a mouse drag into new values. The mouse handlers hand client points to SetValueFromPoint,
 * which stores the value, then repaints, refreshes the label and messages the parent, in that
 * order. m_bDragging ties the handlers together: a press sets it, moves count only while it is
 * set, and a release clears it.
 */
#include "ValueBar.h"

#include <cstdio>

namespace {

// Redraw on resize in both directions, double clicks, saved bits under it.
constexpr UINT kBarClassStyle = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_SAVEBITS;
const char kBarClassName[] = "VOQValueCtrlBar";

// The static initialiser registers the class on the first call and keeps the outcome, so a failed
// registration yields nullptr on later calls too and Create returns 0.
const char* BarClass() {
  static const bool registered = [] {
    WNDCLASSA wc{};
    wc.style = kBarClassStyle;
    wc.lpfnWndProc = DefWindowProcA;
    wc.hCursor = LoadCursorA(NULL, IDC_ARROW);
    wc.lpszClassName = kBarClassName;
    return RegisterClassA(&wc) != 0;
  }();
  return registered ? kBarClassName : nullptr;
}

}  // namespace

CVOQValueCtrlBarBase::~CVOQValueCtrlBarBase() {
  if (m_hWnd != NULL) DestroyWindow();
}

BOOL CVOQValueCtrlBarBase::Create(const RECT& rect, CWnd* pParent, int bVertical, DWORD dwStyle) {
  m_bVertical = bVertical;
  const char* pszClass = BarClass();
  if (pszClass == nullptr) return 0;
  if (!CreateEx(0, pszClass, "", dwStyle, 0, 0, 50, 50, pParent ? pParent->GetSafeHwnd() : NULL, NULL)) return 0;
  SetWindowPos(NULL, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
               SWP_NOOWNERZORDER | SWP_NOACTIVATE);
  ShowWindow(SW_SHOW);
  return 1;
}

int CVOQValueCtrlBarBase::BarLength() const {
  CRect client;
  GetClientRect(&client);
  return m_bVertical ? client.Height() : client.Width();
}

BOOL CVOQValueCtrlBarBase::Draw(CDC* pDC) {
  CRect client;
  GetClientRect(&client);
  const int iWidth = client.Width(), iHeight = client.Height();
  const int iOldMode = pDC->SetBkMode(TRANSPARENT);
  const float fRange = m_fMax - m_fMin;
  const float fShare = m_fValue - m_fMin;
  int iFill = 0;
  // With a range of 0 to 10, a value of 2.5 and a height of 200 this gives 50, so the vertical bar
  // fills y 150 to 200. An empty range skips the division and leaves the bar unfilled.
  if (fRange != 0.0f) iFill = static_cast<int>(fShare * static_cast<float>(m_bVertical ? iHeight : iWidth) / fRange);
  const COLORREF crFill = GetSysColor(COLOR_ACTIVECAPTION);
  const COLORREF crFace = GetSysColor(COLOR_BTNFACE);
  if (iFill <= 0) {
    pDC->FillSolidRect(0, 0, iWidth, iHeight, crFace);
  } else if (m_bVertical) {
    pDC->FillSolidRect(0, iHeight - iFill, iWidth, iFill, crFill);
    pDC->FillSolidRect(0, 0, iWidth, iHeight - iFill, crFace);
  } else {
    pDC->FillSolidRect(0, 0, iFill, iHeight, crFill);
    pDC->FillSolidRect(iFill, 0, iWidth - iFill, iHeight, crFace);
  }
  pDC->SetBkMode(iOldMode);
  return 1;
}

// The fills stand in a path bracket, where GDI records them instead of
// painting; the invalidation brings the new picture with the next paint,
// so the bar follows the mouse.
void CVOQValueCtrlBarBase::Redraw() {
  if (m_hWnd == NULL) return;
  CDC* pDC = GetDC();
  if (pDC == nullptr) return;
  pDC->BeginPath();
  Draw(pDC);
  pDC->EndPath();
  ReleaseDC(pDC);
  Invalidate(TRUE);
}

// Nothing is drawn here directly: after an erasing invalidation BeginPaint sends WM_ERASEBKGND,
// and OnEraseBkgnd calls Draw.
void CVOQValueCtrlBarBase::OnPaint() {
  PAINTSTRUCT paint;
  BeginPaint(&paint);
  EndPaint(&paint);
}

void CVOQValueCtrlBarBase::SetValueFromPoint(CPoint point, LPARAM lRelease) {
  const int iSize = BarLength();
  int iOffset = m_bVertical ? iSize - point.y : point.x;
  // The mouse capture also delivers points outside the client area, so the offset is held between
  // 0 and the bar length.
  if (iOffset < 0) iOffset = 0;
  if (iOffset > iSize) iOffset = iSize;
  float fValue = m_fMin;
  if (iSize != 0) {
    fValue = (m_fMax - m_fMin) * static_cast<float>(iOffset) / static_cast<float>(iSize) + m_fMin;
    if (fValue < m_fMin) fValue = m_fMin;
    if (fValue > m_fMax) fValue = m_fMax;
  }
  // A point that maps to the current value stops here, without repaint, label text or message.
  if (fValue == m_fValue) return;
  m_fValue = fValue;
  Redraw();
  if (m_pLabel != nullptr) ShowValueText(m_pLabel);
  if (m_bNotify) {
    if (CWnd* pParent = GetParent()) pParent->SendMessage(m_uNotifyMessage, m_dwNotifyParam, lRelease);
  }
}

void CVOQValueCtrlBarBase::OnLButtonDown(UINT nFlags, CPoint point) {
  if (GetCapture() == this) ReleaseCapture();
  SetCapture();
  m_bDragging = 1;
  SetValueFromPoint(point, 0);
  CWnd::OnLButtonDown(nFlags, point);
}

void CVOQValueCtrlBarBase::OnMouseMove(UINT nFlags, CPoint point) {
  if (m_bDragging) SetValueFromPoint(point, 0);
  CWnd::OnMouseMove(nFlags, point);
}

void CVOQValueCtrlBarBase::OnLButtonUp(UINT nFlags, CPoint point) {
  if (m_bDragging) {
    // The capture and the flag go first, so the parent's handler, which runs inside SendMessage,
    // finds the drag already ended.
    ReleaseCapture();
    m_bDragging = 0;
    SetValueFromPoint(point, 1);
  }
  CWnd::OnLButtonUp(nFlags, point);
}

IMPLEMENT_DYNAMIC(CVOQValueCtrlBarFLOAT, CWnd)

void CVOQValueCtrlBarFLOAT::ShowValueText(CWnd* pLabel) {
  char buffer[64];
  // The longest finite float takes 47 characters here: a sign, 39 digits, the point and 6
  // decimals.
  std::snprintf(buffer, sizeof buffer, "%f", static_cast<double>(m_fValue));
  pLabel->SetWindowText(buffer);
}
