// Named and unnamed mutexes with Windows' rules: recursive for the owning
// thread, released only by it, abandoned when it ends while holding them.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "files_logfolder.h"
#include "files_path.h"
#include "kernel_mutex.h"
#include "kernel_objects.h"
#include "winbase.h"

namespace vesk::kernel {
namespace {

using Clock = std::chrono::steady_clock;

// Mutexes that must also hold against other running copies of the program,
// with the lock file (in the report folder) that stands for them. The
// run-state report is written by every copy into the same report folder, so
// its lock file sits next to the report; without that folder nothing is
// written and the lock stays within the process.
struct CrossProcessName {
  const char* name;
  const char* lockFile;
};
constexpr CrossProcessName kCrossProcessNames[] = {{"CMainFrame", "/CMainFrame.lock"}};

const char* CrossProcessLockFile(const std::string& name) {
  for (const auto& entry : kCrossProcessNames)
    if (name == entry.name) return entry.lockFile;
  return nullptr;
}

// An advisory lock on a file, held while the process owns the mutex.
class ProcessLock {
 public:
  explicit ProcessLock(std::string path) : m_path(std::move(path)) {}

  // False only when another process holds the lock past the deadline.
  bool Acquire(bool infinite, Clock::time_point deadline) {
    m_fd = open(m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (m_fd < 0) return true;
    if (infinite) {
      while (flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
      }
      return true;
    }
    // flock has no time-out of its own.
    while (flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
      if (Clock::now() >= deadline) {
        Release();
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  void Release() {
    if (m_fd < 0) return;
    flock(m_fd, LOCK_UN);
    close(m_fd);
    m_fd = -1;
  }

 private:
  std::string m_path;
  int m_fd = -1;
};

class Mutex;

// The mutexes the current thread owns, so that they can be abandoned when
// it ends.
struct OwnedMutexes {
  std::vector<std::shared_ptr<Mutex>> list;
  ~OwnedMutexes();
};
thread_local OwnedMutexes t_owned;

class Mutex : public KernelObject, public std::enable_shared_from_this<Mutex> {
 public:
  Mutex(std::string name, const char* lockFile) : m_name(std::move(name)) {
    if (lockFile) m_processLock = std::make_unique<ProcessLock>(files::LogFolder(files::ProgramFolder()) + lockFile);
  }

  const std::string& Name() const { return m_name; }

  DWORD Wait(DWORD milliseconds) override {
    const bool infinite = milliseconds == INFINITE;
    const auto deadline = Clock::now() + std::chrono::milliseconds(infinite ? 0 : milliseconds);
    const auto self = std::this_thread::get_id();
    std::unique_lock lock(m_lock);
    if (m_count > 0 && m_owner == self) {
      ++m_count;
      return WAIT_OBJECT_0;
    }
    auto isFree = [this] { return m_count == 0; };
    if (infinite)
      m_freed.wait(lock, isFree);
    else if (!m_freed.wait_until(lock, deadline, isFree))
      return WAIT_TIMEOUT;
    m_owner = self;
    m_count = 1;
    // Other threads of this process now wait on m_freed while this one
    // waits, if need be, for the other processes.
    lock.unlock();
    if (m_processLock && !m_processLock->Acquire(infinite, deadline)) {
      lock.lock();
      FreeLocked();
      return WAIT_TIMEOUT;
    }
    lock.lock();
    t_owned.list.push_back(shared_from_this());
    if (m_abandoned) {
      m_abandoned = false;
      return WAIT_ABANDONED;
    }
    return WAIT_OBJECT_0;
  }

  bool Release() {
    std::unique_lock lock(m_lock);
    if (m_count == 0 || m_owner != std::this_thread::get_id()) return false;
    if (--m_count == 0) {
      ForgetOwnership();
      FreeLocked();
    }
    return true;
  }

  // Called on the owning thread as it ends.
  void Abandon() {
    std::unique_lock lock(m_lock);
    if (m_count == 0 || m_owner != std::this_thread::get_id()) return;
    m_count = 0;
    m_abandoned = true;
    FreeLocked();
  }

 private:
  void FreeLocked() {
    m_count = 0;
    m_owner = {};
    if (m_processLock) m_processLock->Release();
    m_freed.notify_one();
  }

  void ForgetOwnership() {
    auto& list = t_owned.list;
    auto it = std::find_if(list.begin(), list.end(), [this](const auto& m) { return m.get() == this; });
    if (it != list.end()) list.erase(it);
  }

  std::string m_name;
  std::mutex m_lock;
  std::condition_variable m_freed;
  std::thread::id m_owner;
  unsigned m_count = 0;
  bool m_abandoned = false;
  std::unique_ptr<ProcessLock> m_processLock;
};

OwnedMutexes::~OwnedMutexes() {
  auto owned = std::move(list);
  for (auto& mutex : owned) mutex->Abandon();
}

// Names of the live named mutexes; an entry goes when its last handle goes.
struct NameTable {
  std::mutex lock;
  std::map<std::string, std::weak_ptr<Mutex>> byName;
};

NameTable& Names() {
  static NameTable* names = new NameTable;
  return *names;
}

std::shared_ptr<Mutex> OpenOrCreate(LPCSTR name, bool& existed) {
  existed = false;
  if (!name) return std::make_shared<Mutex>(std::string(), nullptr);
  NameTable& names = Names();
  std::lock_guard guard(names.lock);
  auto& slot = names.byName[name];
  if (auto mutex = slot.lock()) {
    existed = true;
    return mutex;
  }
  // The entry goes with the last handle, unless a new mutex of the same
  // name has taken it over in between.
  std::string key(name);
  std::shared_ptr<Mutex> mutex(new Mutex(key, CrossProcessLockFile(key)), [](Mutex* m) {
    NameTable& table = Names();
    {
      std::lock_guard g(table.lock);
      auto it = table.byName.find(m->Name());
      if (it != table.byName.end() && it->second.expired()) table.byName.erase(it);
    }
    delete m;
  });
  slot = mutex;
  return mutex;
}

}  // namespace

void AbandonOwnedMutexes() {
  auto owned = std::move(t_owned.list);
  t_owned.list.clear();
  for (auto& mutex : owned) mutex->Abandon();
}

}  // namespace vesk::kernel

using namespace vesk::kernel;

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCSTR name) {
  bool existed = false;
  auto mutex = OpenOrCreate(name, existed);
  if (initialOwner && !existed) mutex->Wait(INFINITE);
  HANDLE handle = NewHandle(mutex);
  SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

BOOL ReleaseMutex(HANDLE handle) {
  auto mutex = LookupHandleAs<Mutex>(handle);
  if (!mutex) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!mutex->Release()) {
    SetLastError(ERROR_NOT_OWNER);
    return FALSE;
  }
  return TRUE;
}
