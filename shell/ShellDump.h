// Lines of the shell's diagnostic dumps: "name:" followed by a plain decimal
// value, or TRUE/FALSE for a flag, then the line end.
#pragma once

#include "DumpContext.h"
#include "DumpLine.h"
#include "TextString.h"

inline void DumpValue(CMEDumpContext& dc, const char* name, int value) {
  CTextString number;
  number.FormatInt(value, 10, TSFMT_NOPAD);
  CTextString line(name);
  line.Append(number.GetPtr());
  line.Append("\n");
  dc.WriteLine(line);
}

// TRUE exactly when the flag is 1.
inline void DumpFlag(CMEDumpContext& dc, const char* name, int flag) {
  CTextString line(name);
  line.Append(flag == 1 ? "TRUE\n" : "FALSE\n");
  dc.WriteLine(line);
}
