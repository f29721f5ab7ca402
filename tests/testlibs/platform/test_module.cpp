// A library the platform tests load at run time. Its state shows whether
// the library stayed loaded between two loads.
#include "winbase.h"

#define VESK_TEST_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
int g_calls = 0;
}

VESK_TEST_EXPORT int Dll_Answer() { return 42; }

// Counts calls since the library was loaded.
VESK_TEST_EXPORT int Dll_CountCalls() { return ++g_calls; }

// The library's own module handle, as its code finds it.
VESK_TEST_EXPORT HMODULE Dll_OwnModule() { return VeskCurrentModule(); }
