/*
 * Writes dump text line by line: WriteLine puts the current level's tabs before the text, and
 * DumpDWORDList uses it to print a count, then the elements between a matching Indent and
 * Unindent.
 */
#include "DumpContext.h"

#include <array>

#include "QZList.h"
#include "TextString.h"

int CMEDumpContext::WriteLine(const CTextString& text) {
  if (!IsOpen()) return 0;
  static constexpr auto kTabs = [] {
    std::array<char, kMaxIndent> tabs{};
    tabs.fill('\t');
    return tabs;
  }();
  int written = 0;
  const int level = m_Indent.GetValue();
  // The counter stops at kMaxIndent, the length of kTabs, so the write stays inside the array.
  if (level > 0) written += Write(kTabs.data(), level);
  return written + WriteString(text);
}

void DumpDWORDList(CMEDumpContext& dc, const CQZListDWORD& list) {
  dc.WriteLine("\n");
  CTextString number;
  number.FormatInt(list.GetSize(), 0, TSFMT_NOPAD);
  dc.WriteLine(CTextString("CQZListDWORD:") + number + "\n");
  if (list.GetSize() <= 0) return;
  dc.Indent();
  for (QZPOSITION<DWORD> pos = list.GetHeadPosition(); pos != nullptr;) {
    // Ids are dumped signed: 4294967295 shows as -1.
    number.FormatInt(static_cast<int>(CQZListDWORD::GetAt(pos)), 0, TSFMT_NOPAD);
    dc.WriteLine(number + "\n");
    if (!list.GetNext(pos, pos)) break;
  }
  dc.Unindent();
}
