// Labels that rewrite their text only when it really changes (no flicker,
// no needless messages): integer statics and list cells.
#pragma once

#include <cstdio>

#include "TextString.h"
#include "afxcmn.h"

// The format level: a value type and the text it is shown with.
template <class T>
class CCTValueStaticT : public CStatic {
 public:
  CCTValueStaticT() {}
  ~CCTValueStaticT() override {}

  virtual const char* GetFormat() const = 0;

  void SetValue(T value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, GetFormat(), value);
    SetTextIfChanged(buffer);
  }

  // Usable on any window: SetWindowText only when the bytes differ.
  BOOL SetTextIfChanged(const char* pszText) { return SetTextIfChanged(m_hWnd, pszText); }
  static BOOL SetTextIfChanged(HWND hWnd, const char* pszText);
};

// Integer labels such as frame numbers and ids.
class CCTValueStatic : public CCTValueStaticT<int> {
 public:
  CCTValueStatic() {}
  ~CCTValueStatic() override {}

  const char* GetFormat() const override;
};

// SetItemText only when the cell shows another text: 1 when it was set, 0
// when it was already equal.
BOOL SetListItemTextIfChanged(CListCtrl& rList, int iItem, int iSubItem, const char* pszText);
BOOL SetListItemTextIfChanged(CListCtrl& rList, int iItem, int iSubItem, const CTextString& rText);

// --- implementation of the template ---------------------------------------

// 1 when the text was set.
BOOL WndSetTextIfChanged(HWND hWnd, const char* pszText);

template <class T>
BOOL CCTValueStaticT<T>::SetTextIfChanged(HWND hWnd, const char* pszText) {
  return WndSetTextIfChanged(hWnd, pszText);
}
