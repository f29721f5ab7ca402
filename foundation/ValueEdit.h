// Edit fields that keep their content valid and tell their owner when the
// user committed a new value (Enter or leaving the field), through a private
// message that carries the number the owner gave the field.
#pragma once

#include "TextString.h"
#include "afxcmn.h"

// The message the panels ask their fields for; the owner handles it in
// OnChangeRange (wParam: the field's number, lParam 0).
constexpr UINT WM_CHANGERANGE = 2024;

class CCTValueEdit : public CEdit {
 public:
  CCTValueEdit() {}
  ~CCTValueEdit() override {}

  // Who hears of committed changes; no owner, no notification.
  void SetNotify(CWnd* pOwner, UINT uMessage, DWORD dwParam);

  // Validates the text; with bOnlyIfModified only after a user edit.
  virtual void Commit(BOOL bOnlyIfModified) { (void)bOnlyIfModified; }
  // 1 when the committed content differs from what was reported last; the
  // current content becomes the reported one.
  virtual BOOL IsChanged() { return 0; }

  // Writes the text; the control then counts as not modified by the user.
  void SetWindowTextRaw(const char* pszText) { SetWindowText(pszText); }
  BOOL HasFocus() const { return m_bFocus; }

  void OnSetFocus(CWnd* pOldWnd) override;
  void OnKillFocus(CWnd* pNewWnd) override;
  void OnKeyUp(UINT nChar, UINT nRepeat, UINT nFlags) override;

 protected:
  // The window text into rText.
  void ReadText(CTextString& rText) const;

  UINT m_uNotifyMessage = 0;
  DWORD m_dwNotifyParam = 0;
  CWnd* m_pOwner = nullptr;
  int m_bFocus = 0;
};

// Free text of at most a maximum length (code page 932 bytes; 0: no limit).
class CCTTextEdit : public CCTValueEdit {
 public:
  CCTTextEdit() {}
  ~CCTTextEdit() override {}

  // Stores the limit and cuts a longer current text at once.
  void SetMaxLength(int iMax);
  int GetMaxLength() const { return m_iMaxLength; }

  void Commit(BOOL bOnlyIfModified) override;
  BOOL IsChanged() override;
  // Shows the text (cut to the limit) when it differs from the shown one;
  // a text set here is not reported as a user change.
  virtual void SetText(const char* pszText);
  virtual void GetText(CTextString& rText);

 protected:
  // Text cut to the limit, never inside a two-byte character.
  int CutLength(const char* pszText) const;

  int m_iMaxLength = 0;
  CTextString m_LastText;
};

// The number level of the integer and float fields.
template <class T>
class CCTNumberEdit : public CCTValueEdit {
 public:
  CCTNumberEdit() {}
  ~CCTNumberEdit() override {}

  virtual void SetValue(T value, BOOL bForce) { (void)value, (void)bForce; }
  virtual T GetValue() { return 0; }

  void SetRange(T minimum, T maximum) {
    m_Min = minimum;
    m_Max = maximum;
  }

  T m_Max = 0;
  T m_Min = 0;
  // The value reported last, and the fallback for rejected input.
  T m_Last = 0;
  // 1: out-of-range input goes to the nearer bound; 0: the last value returns.
  int m_bClamp = 0;
};

class CCTIntEdit : public CCTNumberEdit<int> {
 public:
  CCTIntEdit() {}
  ~CCTIntEdit() override {}

  void Commit(BOOL bOnlyIfModified) override;
  BOOL IsChanged() override;
  void SetValue(int iValue, BOOL bForce) override;
  int GetValue() override;
};

class CCTFloatEdit : public CCTNumberEdit<float> {
 public:
  CCTFloatEdit() {}
  ~CCTFloatEdit() override {}

  void Commit(BOOL bOnlyIfModified) override;
  BOOL IsChanged() override;
  void SetValue(float fValue, BOOL bForce) override;
  float GetValue() override;
};

// The label editor of the mesh and motion lists: it wants Enter and Escape
// even inside dialogs and hands their key-up on to the list that started
// the edit.
class CInPlaceEdit : public CCTTextEdit {
 public:
  CInPlaceEdit() {}
  ~CInPlaceEdit() override {}

  UINT OnGetDlgCode() override;
  void OnKeyUp(UINT nChar, UINT nRepeat, UINT nFlags) override;
};
