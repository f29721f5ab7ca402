// A static text in its own text and background colours (caption colours by
// default): the coloured headers and labels of the panels.
#pragma once

#include "afxcmn.h"

class CColorStatic : public CStatic {
 public:
  CColorStatic();
  ~CColorStatic() override {}

  using CStatic::Create;
  // CStatic::Create, then shown.
  BOOL Create(const char* pszText, DWORD dwStyle, const RECT& rect, CWnd* pParent, UINT uId);

  // bInvalidate 1 repaints the whole window (with erase); else the colours
  // show at the next paint.
  void SetColors(COLORREF crText, COLORREF crBack, BOOL bInvalidate);
  void SetTextColor(COLORREF crText, BOOL bInvalidate);
  void SetBkColor(COLORREF crBack, BOOL bInvalidate);
  COLORREF GetTextColor() const { return m_crText; }
  COLORREF GetBkColor() const { return m_crBack; }
  HBRUSH GetBrush() const { return static_cast<HBRUSH>(m_Brush.GetSafeHandle()); }

  // The reflected colour request: the DC gets the colours, the parent the
  // brush, so the static paints in them.
  HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

 protected:
  void Repaint(BOOL bInvalidate);

  COLORREF m_crBack;
  COLORREF m_crText;
  CBrush m_Brush;
};
