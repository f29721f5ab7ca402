// Threads of the C runtime (_beginthreadex) as waitable kernel objects.
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "kernel_mutex.h"
#include "kernel_objects.h"
#include "winbase.h"

namespace vesk::kernel {
namespace {

std::atomic<DWORD> g_nextThreadId{1};

// Zero means no id has been given yet; the counter starts at 1.
thread_local DWORD t_threadId = 0;

class Thread : public KernelObject {
 public:
  explicit Thread(DWORD id) : m_id(id) {}

  DWORD Id() const { return m_id; }

  DWORD Wait(DWORD milliseconds) override {
    std::unique_lock lock(m_lock);
    auto ended = [this] { return m_ended; };
    // INFINITE needs its own branch, since as a plain number of milliseconds it would time out
    // after about 49.7 days.
    if (milliseconds == INFINITE)
      m_endedSignal.wait(lock, ended);
    else if (!m_endedSignal.wait_for(lock, std::chrono::milliseconds(milliseconds), ended))
      return WAIT_TIMEOUT;
    return WAIT_OBJECT_0;
  }

  DWORD ExitCode() {
    std::lock_guard lock(m_lock);
    // A code stored by SetExitCode stays hidden until MarkEnded, so a thread that is still
    // unwinding reports STILL_ACTIVE.
    return m_ended ? m_exitCode : STILL_ACTIVE;
  }

  void SetExitCode(DWORD code) {
    std::lock_guard lock(m_lock);
    m_exitCode = code;
  }

  void MarkEnded() {
    std::lock_guard lock(m_lock);
    m_ended = true;
    m_endedSignal.notify_all();
  }

 private:
  DWORD m_id;
  std::mutex m_lock;
  std::condition_variable m_endedSignal;
  bool m_ended = false;
  DWORD m_exitCode = 0;
};

// Stays null on threads that did not start through Trampoline, which _endthreadex checks for.
thread_local Thread* t_thread = nullptr;

struct StartRecord {
  std::shared_ptr<Thread> thread;
  unsigned(__stdcall* start)(void*);
  void* argument;
};

// Signals the thread's end on every way out, _endthreadex's unwinding
// included, after the mutexes it held have been abandoned.
struct EndGuard {
  Thread& thread;
  ~EndGuard() {
    // Comes first so that whoever wakes from waiting on this thread finds its mutexes already
    // freed.
    AbandonOwnedMutexes();
    thread.MarkEnded();
  }
};

void* Trampoline(void* raw) {
  std::unique_ptr<StartRecord> record(static_cast<StartRecord*>(raw));
  // This reference keeps the object alive while the thread runs, even if every handle is closed.
  // It is declared before the guard, so it is destroyed after the guard has used it.
  std::shared_ptr<Thread> thread = std::move(record->thread);
  t_thread = thread.get();
  t_threadId = thread->Id();
  EndGuard guard{*thread};
  thread->SetExitCode(record->start(record->argument));
  return nullptr;
}

}  // namespace
}  // namespace vesk::kernel

using namespace vesk::kernel;

DWORD GetCurrentThreadId() {
  // Threads not started here get their id on first request, from the same counter as the others.
  if (t_threadId == 0) t_threadId = g_nextThreadId++;
  return t_threadId;
}

uintptr_t _beginthreadex(void*, unsigned stackSize, unsigned(__stdcall* start)(void*), void* argument,
                         unsigned initFlag, unsigned* threadId) {
  if (!start || (initFlag & CREATE_SUSPENDED)) {
    errno = EINVAL;
    return 0;
  }
  auto thread = std::make_shared<Thread>(g_nextThreadId++);
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  if (stackSize > 0) pthread_attr_setstacksize(&attributes, stackSize);
  // On success Trampoline owns and deletes the record; it is deleted below only when no thread was
  // created.
  auto* record = new StartRecord{thread, start, argument};
  pthread_t id;
  int error = pthread_create(&id, &attributes, Trampoline, record);
  pthread_attr_destroy(&attributes);
  if (error != 0) {
    delete record;
    errno = error;
    return 0;
  }
  if (threadId) *threadId = thread->Id();
  // The thread may already have ended here; its ended flag persists, so a later wait returns at
  // once.
  return reinterpret_cast<uintptr_t>(NewHandle(thread));
}

void _endthreadex(unsigned exitCode) {
  // The code must be stored before pthread_exit, which does not return and whose unwinding marks
  // the thread ended.
  if (t_thread) t_thread->SetExitCode(exitCode);
  pthread_exit(nullptr);
}

BOOL GetExitCodeThread(HANDLE handle, LPDWORD exitCode) {
  auto thread = LookupHandleAs<Thread>(handle);
  if (!thread || !exitCode) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  *exitCode = thread->ExitCode();
  return TRUE;
}
