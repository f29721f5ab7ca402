#include "ValueEdit.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "vesk_text.h"

namespace {

constexpr UINT kKeyEnter = 13;
constexpr UINT kKeyEscape = 27;

// The replacement of a rejected number: the nearer bound when clamping (the
// minimum for text that is no number), else the last value.
template <class T>
T Replacement(const CCTNumberEdit<T>& edit, BOOL bNumber, float fValue) {
  if (!edit.m_bClamp) return edit.m_Last;
  return (bNumber && fValue > static_cast<float>(edit.m_Max)) ? edit.m_Max : edit.m_Min;
}

}  // namespace

// --- CCTValueEdit ----------------------------------------------------------

void CCTValueEdit::SetNotify(CWnd* pOwner, UINT uMessage, DWORD dwParam) {
  m_pOwner = pOwner;
  m_uNotifyMessage = uMessage;
  m_dwNotifyParam = dwParam;
}

void CCTValueEdit::ReadText(CTextString& rText) const {
  const int iLength = GetWindowTextLength();
  rText.Reserve(iLength + 2);
  rText.GetPtr()[0] = '\0';
  GetWindowText(rText.GetPtr(), iLength + 1);
}

void CCTValueEdit::OnSetFocus(CWnd* pOldWnd) {
  CEdit::OnSetFocus(pOldWnd);
  m_bFocus = 1;
}

// Leaving the field reports through the notify queue: the focus is moving
// and the owner should not run its handler in the middle of that.
void CCTValueEdit::OnKillFocus(CWnd* pNewWnd) {
  m_bFocus = 0;
  Commit(1);
  if (IsChanged() == 1 && m_pOwner) m_pOwner->SendNotifyMessage(m_uNotifyMessage, m_dwNotifyParam, 0);
  // What was typed is the document's now (its own undo takes it back).
  EmptyUndoBuffer();
  CEdit::OnKillFocus(pNewWnd);
}

void CCTValueEdit::OnKeyUp(UINT nChar, UINT nRepeat, UINT nFlags) {
  CEdit::OnKeyUp(nChar, nRepeat, nFlags);
  if (nChar != kKeyEnter) return;
  Commit(1);
  if (IsChanged() == 1 && m_pOwner) m_pOwner->SendMessage(m_uNotifyMessage, m_dwNotifyParam, 0);
  EmptyUndoBuffer();
}

// --- CCTTextEdit -----------------------------------------------------------

void CCTTextEdit::SetMaxLength(int iMax) {
  m_iMaxLength = iMax;
  Commit(0);
}

int CCTTextEdit::CutLength(const char* pszText) const {
  const int iLength = static_cast<int>(std::strlen(pszText));
  if (m_iMaxLength <= 0 || iLength <= m_iMaxLength) return iLength;
  int iCut = 0;
  while (iCut < m_iMaxLength) {
    const int iStep = vesk::text::IsCp932LeadByte(static_cast<unsigned char>(pszText[iCut])) && pszText[iCut + 1] ? 2 : 1;
    if (iCut + iStep > m_iMaxLength) break;
    iCut += iStep;
  }
  return iCut;
}

void CCTTextEdit::Commit(BOOL bOnlyIfModified) {
  if (bOnlyIfModified && !GetModify()) return;
  CTextString text;
  ReadText(text);
  const int iCut = CutLength(text);
  if (iCut < text.GetLength()) SetWindowTextRaw(CTextString(text.GetPtr(), iCut));
}

BOOL CCTTextEdit::IsChanged() {
  CTextString text;
  ReadText(text);
  const BOOL bChanged = text.Compare(m_LastText);
  m_LastText = text;
  return bChanged;
}

void CCTTextEdit::SetText(const char* pszText) {
  if (pszText == nullptr) pszText = "";
  CTextString shown;
  ReadText(shown);
  if (shown == pszText) return;
  SetWindowTextRaw(CTextString(pszText, CutLength(pszText)));
  // What the program shows is the new reference, not a change to report.
  IsChanged();
}

void CCTTextEdit::GetText(CTextString& rText) { ReadText(rText); }

// --- CCTIntEdit ------------------------------------------------------------

void CCTIntEdit::Commit(BOOL bOnlyIfModified) {
  if (bOnlyIfModified && !GetModify()) return;
  CTextString text;
  ReadText(text);
  // Text that is no number is rejected like an out-of-range value, as the
  // float field does, rather than being read as 0.
  const BOOL bNumber = text.GetLength() > 0 && text.IsNumber();
  const float fValue = text.ToFloat();
  char buffer[32];
  // A run of digits too long for a float reads as an infinity: refused
  // whatever the range, like any value beyond it.
  if (!bNumber || !std::isfinite(fValue) || fValue > static_cast<float>(m_Max) ||
      fValue < static_cast<float>(m_Min)) {
    std::snprintf(buffer, sizeof buffer, "%d", Replacement(*this, bNumber, fValue));
    SetWindowTextRaw(buffer);
  } else if (text.Find(".") >= 0) {
    std::snprintf(buffer, sizeof buffer, "%d", text.ToInt());
    SetWindowTextRaw(buffer);
  }
}

BOOL CCTIntEdit::IsChanged() {
  const int iValue = GetValue();
  const BOOL bChanged = iValue != m_Last;
  m_Last = iValue;
  return bChanged;
}

void CCTIntEdit::SetValue(int iValue, BOOL bForce) {
  if (!bForce && iValue == GetValue()) return;
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%d", iValue);
  SetWindowTextRaw(buffer);
  // A value the program shows is displayed as it is (the model may hold more
  // than a user may type) and is not the user's change: only typed values
  // are checked against the range.
  IsChanged();
}

int CCTIntEdit::GetValue() {
  CTextString text;
  ReadText(text);
  return text.ToInt();
}

// --- CCTFloatEdit ----------------------------------------------------------

void CCTFloatEdit::Commit(BOOL bOnlyIfModified) {
  if (bOnlyIfModified && !GetModify()) return;
  CTextString text;
  ReadText(text);
  const BOOL bNumber = text.GetLength() > 0 && text.IsNumber();
  const float fValue = text.ToFloat();
  // Digits too many for a float read as an infinity, refused whatever the
  // range: the field never hands on a value that is not finite.
  if (bNumber && std::isfinite(fValue) && fValue <= m_Max && fValue >= m_Min) return;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.5f", static_cast<double>(Replacement(*this, bNumber, fValue)));
  SetWindowTextRaw(buffer);
}

BOOL CCTFloatEdit::IsChanged() {
  const float fValue = GetValue();
  const BOOL bChanged = fValue != m_Last;
  m_Last = fValue;
  return bChanged;
}

void CCTFloatEdit::SetValue(float fValue, BOOL bForce) {
  // An empty field reads as 0, so 0 is written into it all the same.
  if (!bForce && GetWindowTextLength() > 0 && fValue == GetValue()) return;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.5f", static_cast<double>(fValue));
  SetWindowTextRaw(buffer);
  // Shown as it is, like the integer field's value.
  IsChanged();
}

float CCTFloatEdit::GetValue() {
  CTextString text;
  ReadText(text);
  if (text.GetLength() == 0) return m_Last;
  return text.ToFloat();
}

// --- CInPlaceEdit ----------------------------------------------------------

UINT CInPlaceEdit::OnGetDlgCode() { return CCTTextEdit::OnGetDlgCode() | DLGC_WANTALLKEYS; }

void CInPlaceEdit::OnKeyUp(UINT nChar, UINT nRepeat, UINT nFlags) {
  CCTTextEdit::OnKeyUp(nChar, nRepeat, nFlags);
  if (nChar != kKeyEnter && nChar != kKeyEscape) return;
  if (CWnd* pParent = GetParent()) pParent->SendMessage(WM_KEYUP, nChar, static_cast<LPARAM>(nFlags) << 16 | nRepeat);
}
