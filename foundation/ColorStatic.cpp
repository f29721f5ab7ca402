/*
 * Answers the colour request that MFC reflects from the parent to the control. The setters store
 * colours and rebuild the brush, and OnChildNotify hands them over through CtlColor. A change
 * therefore shows only when the control next paints.
 */
#include "ColorStatic.h"

CColorStatic::CColorStatic()
    : m_crBack(GetSysColor(COLOR_ACTIVECAPTION)), m_crText(GetSysColor(COLOR_CAPTIONTEXT)) {
  m_Brush.CreateSolidBrush(m_crBack);
}

BOOL CColorStatic::Create(const char* pszText, DWORD dwStyle, const RECT& rect, CWnd* pParent, UINT uId) {
  if (!CStatic::Create(pszText, dwStyle, rect, pParent, uId)) return 0;
  ShowWindow(SW_SHOW);
  return 1;
}

void CColorStatic::Repaint(BOOL bInvalidate) {
  if (bInvalidate == 1 && m_hWnd != NULL) Invalidate(TRUE);
}

void CColorStatic::SetColors(COLORREF crText, COLORREF crBack, BOOL bInvalidate) {
  m_crText = crText;
  // The 0 holds back SetBkColor's own repaint, so changing both colours invalidates at most once.
  SetBkColor(crBack, 0);
  Repaint(bInvalidate);
}

void CColorStatic::SetTextColor(COLORREF crText, BOOL bInvalidate) {
  m_crText = crText;
  Repaint(bInvalidate);
}

void CColorStatic::SetBkColor(COLORREF crBack, BOOL bInvalidate) {
  m_crBack = crBack;
  // The old brush goes first because CreateSolidBrush attaches a new handle and needs an empty
  // CBrush.
  m_Brush.DeleteObject();
  m_Brush.CreateSolidBrush(crBack);
  Repaint(bInvalidate);
}

HBRUSH CColorStatic::CtlColor(CDC* pDC, UINT) {
  pDC->SetBkColor(m_crBack);
  pDC->SetTextColor(m_crText);
  return GetBrush();
}

BOOL CColorStatic::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message < WM_CTLCOLORMSGBOX || message > WM_CTLCOLORSTATIC)
    return CStatic::OnChildNotify(message, wParam, lParam, pResult);
  *pResult = reinterpret_cast<LRESULT>(CtlColor(CDC::FromHandle(reinterpret_cast<HDC>(wParam)), message - WM_CTLCOLORMSGBOX));
  return TRUE;
}
