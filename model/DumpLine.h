// Builds one line of a model dump: tags and values, every value followed by
// one blank, integers in decimal without padding, floats with five decimals.
#pragma once

#include "TextString.h"

class CMEDumpContext;

class CMEDumpLine {
 public:
  CMEDumpLine() : m_txLine("") {}
  explicit CMEDumpLine(const char* pszStart) : m_txLine(pszStart) {}

  CMEDumpLine& Text(const char* psz);
  CMEDumpLine& Int(int iValue);
  CMEDumpLine& Float(float fValue);
  CMEDumpLine& Ints(const int* pValues, int n);
  CMEDumpLine& Floats(const float* pValues, int n);
  // tag, then the value(s)
  CMEDumpLine& Tag(const char* pszTag, int iValue) { return Text(pszTag).Int(iValue); }
  CMEDumpLine& Tag(const char* pszTag, const int* pValues, int n) { return Text(pszTag).Ints(pValues, n); }
  CMEDumpLine& Tag(const char* pszTag, const float* pValues, int n) { return Text(pszTag).Floats(pValues, n); }
  CMEDumpLine& TagFloat(const char* pszTag, float fValue) { return Text(pszTag).Float(fValue); }
  // tag, the text and a blank
  CMEDumpLine& TagText(const char* pszTag, const char* pszValue) { return Text(pszTag).Text(pszValue).Text(" "); }

  // Writes the line as built (the caller adds "\n" where the line ends).
  void Write(CMEDumpContext& dc);
  // Appends "\n", then writes.
  void WriteLine(CMEDumpContext& dc);

  const CTextString& GetText() const { return m_txLine; }

 private:
  CTextString m_txLine;
};

// Writes a whole text line (the text and "\n") at the current indentation.
void DumpText(CMEDumpContext& dc, const char* pszText);
// An empty line, then "<name>:<count>", as every array and list dump opens.
void DumpListHeader(CMEDumpContext& dc, const char* pszName, int iCount);
