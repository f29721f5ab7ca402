// The process's resident memory, for benchmarks that weigh what a step
// takes: the kernel's figures, and its high-water mark started again.
#pragma once

#include <malloc.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace bench_memory {

// A field of /proc/self/status ("VmRSS", "VmHWM") in megabytes.
inline double StatusMegabytes(const char* pszField) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string field = std::string(pszField) + ":";
  while (std::getline(status, line))
    if (line.compare(0, field.size(), field) == 0) return std::atof(line.c_str() + field.size()) / 1024.0;
  return 0.0;
}

// The high-water mark starts again from what is resident now; memory the
// heap keeps free is given back first, so that what is resident is what is
// in use.
inline void ResetPeakMemory() {
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
}

}  // namespace bench_memory
