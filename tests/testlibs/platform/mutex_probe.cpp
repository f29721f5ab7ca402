// Run by the kernel tests as a second copy of a program: tries to take the
// named mutex within the given milliseconds and exits with the wait result
// (0 acquired, 2 timed out, 1 anything else).
#include <cstdlib>

#include "winbase.h"

int main(int argc, char** argv) {
  if (argc != 3) return 1;
  HANDLE mutex = CreateMutexA(NULL, FALSE, argv[1]);
  DWORD result = WaitForSingleObject(mutex, static_cast<DWORD>(std::strtoul(argv[2], nullptr, 10)));
  if (result == WAIT_OBJECT_0) ReleaseMutex(mutex);
  CloseHandle(mutex);
  return result == WAIT_OBJECT_0 ? 0 : result == WAIT_TIMEOUT ? 2 : 1;
}
