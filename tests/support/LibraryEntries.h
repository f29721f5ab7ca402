// Binding the entries of a library loaded the way the program loads it
// (LoadLibraryA of its Windows name), each looked up by its name.
#pragma once

#include "windows.h"

namespace testsupport {

// Leaves the entry null when the library has no such name.
template <class F>
void BindEntry(F& rEntry, HMODULE hModule, const char* pszName) {
  rEntry = reinterpret_cast<F>(GetProcAddress(hModule, pszName));
}

}  // namespace testsupport
