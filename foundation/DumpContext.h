// The sink of every Dump: indented text lines, one tab per nesting level.
#pragma once

#include "BoundedCounter.h"
#include "StdFile.h"

class CQZListDWORD;
class CTextString;

// Callers open it with mode "wt", so each "\n" is stored as CRLF, and destroy
// or close it when the dump is done. A dump whose file could not be opened
// runs to its end and writes nothing.
class CMEDumpContext : public CStdFile {
 public:
  // Deepest indentation; further levels are written at this depth.
  static constexpr int kMaxIndent = 100;

  CMEDumpContext() : m_Indent(kMaxIndent, 0, 0) {}
  ~CMEDumpContext() override {}

  // The indentation's tabs, then the text exactly as given (callers end it
  // with "\n"); returns all bytes written, tabs included.
  virtual int WriteLine(const CTextString& text);
  // One level deeper / shallower, held within 0..kMaxIndent.
  void Indent() { m_Indent.Inc(); }
  void Unindent() { m_Indent.Dec(); }
  int GetIndent() const { return m_Indent.GetValue(); }

 private:
  CBoundedCounter m_Indent;
};

// Writes an empty line, "CQZListDWORD:" with the count, and one line per
// element as a signed decimal one level deeper.
void DumpDWORDList(CMEDumpContext& dc, const CQZListDWORD& list);
