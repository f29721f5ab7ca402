#include "crtio.h"

#include <string>

FILE* CrtFileOpen(const char* path, const char* mode) {
  if (!path || !mode) return nullptr;
  std::string m;
  for (const char* p = mode; *p; ++p)
    if (*p != 't') m += *p;
  return std::fopen(path, m.c_str());
}
