/*
 * Serves millisecond ticks and a high-resolution counter from one monotonic clock, so changes to
 * the wall clock do not move them, and adds a millisecond sleep.
 */
#include <time.h>

#include <chrono>
#include <thread>

#include "winbase.h"

namespace {

uint64_t MonotonicNanoseconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
}

}  // namespace

// Truncation to 32 bits gives Windows' wrap-around after about 49.7 days;
// callers compare times by unsigned subtraction.
DWORD timeGetTime() { return static_cast<DWORD>(MonotonicNanoseconds() / 1000000u); }

DWORD GetTickCount() { return timeGetTime(); }

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
  if (!count) return FALSE;
  count->QuadPart = static_cast<LONGLONG>(MonotonicNanoseconds());
  return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  if (!frequency) return FALSE;
  // Must match the counter's unit of nanoseconds: a difference of 2500000 counts divided by this
  // gives 0.0025 seconds.
  frequency->QuadPart = 1000000000;
  return TRUE;
}

void Sleep(DWORD milliseconds) {
  if (milliseconds == 0)
    std::this_thread::yield();
  else
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
