/*
 * Collects text and formatted numbers in one string and hands it to the dump context. The
 * appending calls return the line itself, so that a whole line can be chained and ended with Write
 * or WriteLine.
 */
#include "DumpLine.h"

#include "DumpContext.h"

CMEDumpLine& CMEDumpLine::Text(const char* psz) {
  m_txLine.Append(psz);
  return *this;
}

CMEDumpLine& CMEDumpLine::Int(int iValue) {
  CTextString txNumber;
  txNumber.FormatInt(iValue, 10, TSFMT_NOPAD);
  m_txLine.Append(txNumber);
  m_txLine.Append(" ");
  return *this;
}

CMEDumpLine& CMEDumpLine::Float(float fValue) {
  CTextString txNumber;
  txNumber.FormatFloat(fValue, 10, 5, TSFMT_NOPAD);
  m_txLine.Append(txNumber);
  m_txLine.Append(" ");
  return *this;
}

CMEDumpLine& CMEDumpLine::Ints(const int* pValues, int n) {
  for (int i = 0; i < n; ++i) Int(pValues[i]);
  return *this;
}

CMEDumpLine& CMEDumpLine::Floats(const float* pValues, int n) {
  for (int i = 0; i < n; ++i) Float(pValues[i]);
  return *this;
}

void CMEDumpLine::Write(CMEDumpContext& dc) { dc.WriteLine(m_txLine); }

void CMEDumpLine::WriteLine(CMEDumpContext& dc) {
  m_txLine.Append("\n");
  dc.WriteLine(m_txLine);
}

void DumpText(CMEDumpContext& dc, const char* pszText) { CMEDumpLine(pszText).WriteLine(dc); }

void DumpListHeader(CMEDumpContext& dc, const char* pszName, int iCount) {
  DumpText(dc, "");
  CTextString txCount;
  txCount.FormatInt(iCount, 10, TSFMT_NOPAD);
  // The count goes in as text because Int would add a blank after it: a name "Faces" with 12 gives
  // "Faces:12" and the line end.
  CMEDumpLine(pszName).Text(":").Text(txCount).WriteLine(dc);
}
