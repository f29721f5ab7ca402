// The run-state trace's entry points: every operation of every floor reports
// its name here and makes its checks here, without knowing who keeps the
// trace (see RunStateTrace.h). While no trace is installed (before the main
// frame is made, after it is gone, a test without one) tracing does nothing
// and checks pass.
#pragma once

#include "wintypes.h"

void AddRunState(LPCSTR name);
int CheckError(int condition, LPCSTR mess1, LPCSTR mess2);
int CheckErrorParam(int condition, LPCSTR mess, int param1, int param2, int param3);
int OutputRunState(LPCSTR reason);
