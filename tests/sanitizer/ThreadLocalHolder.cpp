// A library with a thread-local slot of its own, loaded at run time, so the
// slot lives in a dynamic thread-local block as a plug-in's or a driver's
// does.

thread_local void* g_pHeld = nullptr;

extern "C" __attribute__((visibility("default"))) void HoldInThreadLocal(void* p) { g_pHeld = p; }
