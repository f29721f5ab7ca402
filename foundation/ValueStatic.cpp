#include "ValueStatic.h"

#include <cstring>

namespace {

// The shared format of the integer labels.
const char kIntFormat[] = "%d";

// The window text into rText.
void ReadWindowText(HWND hWnd, CTextString& rText) {
  const int iLength = ::GetWindowTextLengthA(hWnd);
  rText.Reserve(iLength + 2);
  rText.GetPtr()[0] = '\0';
  ::GetWindowTextA(hWnd, rText.GetPtr(), iLength + 1);
}

}  // namespace

const char* CCTValueStatic::GetFormat() const { return kIntFormat; }

BOOL WndSetTextIfChanged(HWND hWnd, const char* pszText) {
  if (pszText == nullptr) pszText = "";
  CTextString shown;
  ReadWindowText(hWnd, shown);
  if (std::strcmp(shown.GetPtr(), pszText) == 0) return 0;
  ::SetWindowTextA(hWnd, pszText);
  return 1;
}

BOOL SetListItemTextIfChanged(CListCtrl& rList, int iItem, int iSubItem, const char* pszText) {
  if (pszText == nullptr) pszText = "";
  // Room for the new text and one more character (two bytes at most), so a
  // longer cell never reads back equal to it.
  const int iSize = static_cast<int>(std::strlen(pszText)) + 3;
  CTextString shown;
  shown.Reserve(iSize);
  shown.GetPtr()[0] = '\0';
  rList.GetItemText(iItem, iSubItem, shown.GetPtr(), iSize);
  if (std::strcmp(shown.GetPtr(), pszText) == 0) return 0;
  rList.SetItemText(iItem, iSubItem, pszText);
  return 1;
}

BOOL SetListItemTextIfChanged(CListCtrl& rList, int iItem, int iSubItem, const CTextString& rText) {
  return SetListItemTextIfChanged(rList, iItem, iSubItem, rText.GetPtr());
}
