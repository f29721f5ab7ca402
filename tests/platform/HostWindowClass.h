// The plain window class the platform tests make their host windows of: the
// default window procedure, the button face colour, registered once a name.
#pragma once

#include <set>
#include <string>

#include "windows.h"

inline void RegisterPlainHostClass(const char* className) {
  static std::set<std::string> registered;
  if (!registered.insert(className).second) return;
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  wc.lpszClassName = className;
  RegisterClassA(&wc);
}
