// The performance counter in milliseconds, for benchmarks that time several
// pieces of work inside one measured run and keep the best of each.
#pragma once

#include "winbase.h"

template <class Work>
double MillisecondsOf(Work&& work) {
  static const double msPerTick = [] {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return 1000.0 / static_cast<double>(frequency.QuadPart);
  }();
  LARGE_INTEGER t0, t1;
  QueryPerformanceCounter(&t0);
  work();
  QueryPerformanceCounter(&t1);
  return static_cast<double>(t1.QuadPart - t0.QuadPart) * msPerTick;
}
