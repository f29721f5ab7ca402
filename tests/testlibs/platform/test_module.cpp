// A library the platform tests load at run time. Its state shows whether
// the library stayed loaded between two loads.
#define VESK_TEST_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
int g_calls = 0;
}

VESK_TEST_EXPORT int Dll_Answer() { return 42; }

// Counts calls since the library was loaded.
VESK_TEST_EXPORT int Dll_CountCalls() { return ++g_calls; }
