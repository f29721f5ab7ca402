// Mutexes and threads with Windows' rules.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "afxmt.h"
#include "winbase.h"

namespace fs = std::filesystem;

namespace {

// Runs `body(arg)` on a thread started by _beginthreadex and returns the
// thread's exit code once it has ended.
struct Probe {
  // Borrowed from the caller, who keeps ownership; the thread never closes it.
  HANDLE mutex;
  DWORD timeout;
};

// Makes one wait and passes its result out as the thread's exit code. A mutex it obtained is
// released before the thread ends; otherwise the mutex would be abandoned and the next waiter
// would get WAIT_ABANDONED instead of WAIT_OBJECT_0.
unsigned __stdcall WaitOnce(void* raw) {
  auto* probe = static_cast<Probe*>(raw);
  DWORD result = WaitForSingleObject(probe->mutex, probe->timeout);
  if (result == WAIT_OBJECT_0 || result == WAIT_ABANDONED) ReleaseMutex(probe->mutex);
  return result;
}

// A mutex is recursive for its owner, so only a wait from a second thread can show whether it is
// held. The probe lives on this stack frame, which is why the thread must be joined before
// returning. With an INFINITE timeout the calling thread must not own the mutex, or both threads
// wait for ever.
DWORD WaitFromOtherThread(HANDLE mutex, DWORD timeout) {
  Probe probe{mutex, timeout};
  HANDLE thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, WaitOnce, &probe, 0, nullptr));
  EXPECT_NE(thread, nullptr);
  EXPECT_EQ(WaitForSingleObject(thread, INFINITE), static_cast<DWORD>(WAIT_OBJECT_0));
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(thread, &code));
  CloseHandle(thread);
  return code;
}

TEST(KernelMutex, IsRecursiveForItsOwnerAndExcludesOtherThreads) {
  HANDLE mutex = CreateMutexA(NULL, FALSE, NULL);
  ASSERT_NE(mutex, nullptr);
  EXPECT_EQ(WaitForSingleObject(mutex, 0), static_cast<DWORD>(WAIT_OBJECT_0));
  // The second wait by the owner raises the hold count to two, so two releases are needed below
  // before another thread gets in.
  EXPECT_EQ(WaitForSingleObject(mutex, INFINITE), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_EQ(WaitFromOtherThread(mutex, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_TRUE(ReleaseMutex(mutex));
  // Still held once.
  EXPECT_EQ(WaitFromOtherThread(mutex, 20), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_EQ(WaitFromOtherThread(mutex, INFINITE), static_cast<DWORD>(WAIT_OBJECT_0));
  // The hold count is back to zero and the helper thread released its own hold, so this thread has
  // nothing left to release.
  EXPECT_FALSE(ReleaseMutex(mutex));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
  EXPECT_TRUE(CloseHandle(mutex));
}

TEST(KernelMutex, OneNameIsOneObjectWhileAHandleLives) {
  HANDLE first = CreateMutexA(NULL, TRUE, "VeskTestMutex");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  // The second creator does not take it, though it asks to.
  HANDLE second = CreateMutexA(NULL, TRUE, "VeskTestMutex");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  HANDLE other = CreateMutexA(NULL, FALSE, "VeskTestMutex2");
  EXPECT_EQ(WaitFromOtherThread(second, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_EQ(WaitFromOtherThread(other, 0), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_TRUE(CloseHandle(first));
  // The object lives on through the second handle, still owned.
  EXPECT_EQ(WaitFromOtherThread(second, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  // Ownership belongs to the thread, not to the handle, so the hold taken through the first handle
  // is released through the second.
  EXPECT_TRUE(ReleaseMutex(second));
  EXPECT_TRUE(CloseHandle(second));
  // With every handle closed the name is free again: a fresh object.
  HANDLE again = CreateMutexA(NULL, FALSE, "VeskTestMutex");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  CloseHandle(again);
  CloseHandle(other);
}

// Ends while still owning the mutex. _endthreadex does not return, so no return statement follows.
unsigned __stdcall TakeAndEnd(void* mutex) {
  WaitForSingleObject(static_cast<HANDLE>(mutex), INFINITE);
  _endthreadex(7);
}

TEST(KernelMutex, AMutexWhoseOwnerEndsIsAbandonedToTheNextWaiter) {
  HANDLE mutex = CreateMutexA(NULL, FALSE, NULL);
  HANDLE thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, TakeAndEnd, mutex, 0, nullptr));
  // Joining first makes sure the owner is gone, so the zero-timeout wait below cannot run too
  // early.
  ASSERT_EQ(WaitForSingleObject(thread, INFINITE), static_cast<DWORD>(WAIT_OBJECT_0));
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, 7u);
  EXPECT_EQ(WaitForSingleObject(mutex, 0), static_cast<DWORD>(WAIT_ABANDONED));
  EXPECT_TRUE(ReleaseMutex(mutex));  // the waiter owns it now
  // Abandonment is reported to one waiter only; after that waiter's release the mutex behaves
  // normally again.
  EXPECT_EQ(WaitForSingleObject(mutex, 0), static_cast<DWORD>(WAIT_OBJECT_0));
  ReleaseMutex(mutex);
  CloseHandle(thread);
  CloseHandle(mutex);
}

unsigned __stdcall WaitForRelease(void* mutex) {
  WaitForSingleObject(static_cast<HANDLE>(mutex), INFINITE);
  ReleaseMutex(static_cast<HANDLE>(mutex));
  return 3;
}

TEST(KernelThread, HandleIsSignalledOnlyWhenTheThreadHasEnded) {
  // Owned from creation, so the new thread stays blocked until the release below. That makes the
  // STILL_ACTIVE and WAIT_TIMEOUT checks independent of scheduling.
  HANDLE mutex = CreateMutexA(NULL, TRUE, NULL);
  unsigned id = 0;
  HANDLE thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, WaitForRelease, mutex, 0, &id));
  ASSERT_NE(thread, nullptr);
  EXPECT_NE(id, GetCurrentThreadId());
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
  EXPECT_EQ(WaitForSingleObject(thread, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  ReleaseMutex(mutex);
  EXPECT_EQ(WaitForSingleObject(thread, INFINITE), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, 3u);
  EXPECT_TRUE(CloseHandle(thread));
  EXPECT_TRUE(CloseHandle(mutex));
}

TEST(KernelHandles, StaleAndForeignHandlesFailWithoutHarm) {
  HANDLE mutex = CreateMutexA(NULL, FALSE, NULL);
  ASSERT_TRUE(CloseHandle(mutex));
  // Covers a handle already closed, a null one and INVALID_HANDLE_VALUE.
  for (HANDLE bad : {mutex, static_cast<HANDLE>(nullptr), INVALID_HANDLE_VALUE}) {
    EXPECT_FALSE(CloseHandle(bad));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(WaitForSingleObject(bad, 0), WAIT_FAILED);
    EXPECT_FALSE(ReleaseMutex(bad));
  }
}

TEST(KernelMfcMutex, LocksAndUnlocksThroughTheKernelObject) {
  CMutex mutex(FALSE, "VeskTestMfcMutex");
  {
    // TRUE takes the lock in the constructor; the destructor gives it up at the closing brace,
    // which the wait after the block relies on.
    CSingleLock lock(&mutex, TRUE);
    EXPECT_TRUE(lock.IsLocked());
    // A second CMutex of the same name refers to the same kernel object, so a wait through it
    // meets the lock held through the first.
    CMutex sameName(FALSE, "VeskTestMfcMutex");
    EXPECT_EQ(WaitFromOtherThread(sameName, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  }
  EXPECT_EQ(WaitFromOtherThread(mutex, 0), static_cast<DWORD>(WAIT_OBJECT_0));
}

TEST(KernelClock, MillisecondClockAgreesWithThePerformanceCounter) {
  LARGE_INTEGER frequency, start, now;
  ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
  QueryPerformanceCounter(&start);
  DWORD before = timeGetTime();
  // Spins for at least 5 ms by the performance counter. Both sides are multiplied out to avoid a
  // rounding division: at 10,000,000 counts a second the loop ends once 50,000 counts have passed.
  do QueryPerformanceCounter(&now);
  while ((now.QuadPart - start.QuadPart) * 1000 < 5 * frequency.QuadPart);
  DWORD after = timeGetTime();
  // Unsigned differences, as callers compute them across the wrap.
  EXPECT_GE(static_cast<DWORD>(after - before), 4u);
  // The lower bound is 4, not 5, because the clock counts whole milliseconds and is first read
  // after the counter: readings at 1.0 and 5.9 ms give 5 - 1 = 4. The wide upper bound leaves room
  // for a busy machine.
  EXPECT_LT(static_cast<DWORD>(after - before), 1000u);
}

// The run-state report's mutex holds against a second running program that
// reports into the same folder (the probe inherits this process's own report
// folder); other names stay within the process.
class CrossProcessMutex : public ::testing::Test {
 protected:
  // Finds the folder of the running test program, where the probe program is expected too. A
  // failed assertion here keeps the test body from running.
  void SetUp() override {
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(NULL, path, sizeof path);
    m_folder = fs::path(std::string(path, length)).parent_path();
    const char* reports = std::getenv("VESK_LOG_FOLDER");
    ASSERT_TRUE(reports && fs::is_directory(reports)) << "the test programs' entry point gives each its own";
  }

  // Exit code of the probe program: 0 acquired, 2 timed out.
  int Probe(const char* name, DWORD timeout) const {
    std::string command = (m_folder / "vesk_mutex_probe").string() + " " + name + " " + std::to_string(timeout);
    int status = std::system(command.c_str());
    // std::system gives a wait status with the exit code in bits 8 to 15: a status of 512 yields
    // 2.
    return (status >> 8) & 0xFF;
  }

  fs::path m_folder;
};

TEST_F(CrossProcessMutex, CMainFrameHoldsAgainstAnotherProcess) {
  HANDLE mutex = CreateMutexA(NULL, FALSE, "CMainFrame");
  ASSERT_EQ(WaitForSingleObject(mutex, INFINITE), static_cast<DWORD>(WAIT_OBJECT_0));
  // The lock sits beside this process's own reports.
  EXPECT_TRUE(fs::exists(fs::path(std::getenv("VESK_LOG_FOLDER")) / "CMainFrame.lock"));
  EXPECT_EQ(Probe("CMainFrame", 0), 2);
  EXPECT_EQ(Probe("CMainFrame", 30), 2);
  // Recursion inside this process keeps the other process out until the
  // last release.
  WaitForSingleObject(mutex, INFINITE);
  // Undoes only the second of two waits, so the count drops from two to one and the probe must
  // still time out.
  ReleaseMutex(mutex);
  EXPECT_EQ(Probe("CMainFrame", 0), 2);
  ReleaseMutex(mutex);
  EXPECT_EQ(Probe("CMainFrame", 0), 0);
  CloseHandle(mutex);
}

// The mutex is held from creation, yet the probe acquires one of the same name at once, in
// contrast to CMainFrame above.
TEST_F(CrossProcessMutex, OtherNamesStayWithinTheProcess) {
  HANDLE mutex = CreateMutexA(NULL, TRUE, "CDGMotionPreview");
  EXPECT_EQ(Probe("CDGMotionPreview", 0), 0);
  ReleaseMutex(mutex);
  CloseHandle(mutex);
}

}  // namespace
