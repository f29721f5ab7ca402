#include "FileView.h"

#include <atomic>
#include <csignal>
#include <cstdint>
#include <mutex>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The views the fault handler knows, read by it without a lock: a slot is
// taken by storing its view's base, and given back by storing 0.
constexpr int kViewSlots = 64;
struct MEVIEWSLOT {
  std::atomic<uintptr_t> base{0};
  std::atomic<uintptr_t> size{0};  // whole pages
  std::atomic<bool> bCut{false};
};
MEVIEWSLOT g_aSlots[kViewSlots];
struct sigaction g_before;

// A fault inside a view: the file was cut short under it. The pages from the
// faulting one to the view's end become zero pages (mmap is a plain system
// call, safe here), and the faulting read goes on over them. A fault
// anywhere else goes to the handler there was before, or ends the program as
// it would have.
void OnBusFault(int iSignal, siginfo_t* pInfo, void* pContext) {
  const uintptr_t uAddr = reinterpret_cast<uintptr_t>(pInfo->si_addr);
  for (MEVIEWSLOT& slot : g_aSlots) {
    const uintptr_t uBase = slot.base.load(std::memory_order_acquire);
    const uintptr_t uSize = slot.size.load(std::memory_order_acquire);
    if (uBase == 0 || uAddr < uBase || uAddr - uBase >= uSize) continue;
    const uintptr_t uPage = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t uFrom = uAddr & ~(uPage - 1);
    void* pZero = mmap(reinterpret_cast<void*>(uFrom), uBase + uSize - uFrom, PROT_READ,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
    if (pZero == MAP_FAILED) break;
    slot.bCut.store(true, std::memory_order_release);
    return;
  }
  if ((g_before.sa_flags & SA_SIGINFO) != 0 && g_before.sa_sigaction != nullptr) {
    g_before.sa_sigaction(iSignal, pInfo, pContext);
    return;
  }
  if (g_before.sa_handler != SIG_DFL && g_before.sa_handler != SIG_IGN && g_before.sa_handler != nullptr) {
    g_before.sa_handler(iSignal);
    return;
  }
  // The default action: the fault repeats once this returns and ends the
  // program, as it would have without views.
  signal(SIGBUS, SIG_DFL);
}

void InstallFaultHandler() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction action = {};
    action.sa_sigaction = OnBusFault;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    sigaction(SIGBUS, &action, &g_before);
  });
}

int TakeSlot(uintptr_t uBase, uintptr_t uSize) {
  for (int i = 0; i < kViewSlots; ++i) {
    uintptr_t uFree = 0;
    if (g_aSlots[i].base.compare_exchange_strong(uFree, uBase, std::memory_order_acq_rel)) {
      g_aSlots[i].bCut.store(false, std::memory_order_relaxed);
      g_aSlots[i].size.store(uSize, std::memory_order_release);
      return i;
    }
  }
  return -1;
}

}  // namespace

int CFileView::Map(FILE* pStream) {
  Unmap();
  if (pStream == nullptr) return 0;
  const int fd = fileno(pStream);
  struct stat info;
  if (fd < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0) return 0;
  const long long llPage = sysconf(_SC_PAGESIZE);
  const long long llSize = info.st_size;
  const long long llMapped = (llSize + llPage - 1) / llPage * llPage;
  InstallFaultHandler();
  void* pMap = mmap(nullptr, static_cast<size_t>(llSize), PROT_READ, MAP_PRIVATE, fd, 0);
  if (pMap == MAP_FAILED) return 0;
  m_bCut = false;
  // Without a place in the handler's table a cut file could not be survived:
  // such a file is read through the stream.
  const int iSlot = TakeSlot(reinterpret_cast<uintptr_t>(pMap), static_cast<uintptr_t>(llMapped));
  if (iSlot < 0) {
    munmap(pMap, static_cast<size_t>(llSize));
    return 0;
  }
  // Every reader goes through its part of the file once, front to back: the
  // system may read ahead further and drop the pages behind sooner.
  madvise(pMap, static_cast<size_t>(llSize), MADV_SEQUENTIAL);
  m_pData = static_cast<const BYTE*>(pMap);
  m_llSize = llSize;
  m_llMapped = llMapped;
  m_iSlot = iSlot;
  return 1;
}

void CFileView::Unmap() {
  if (m_pData == nullptr) return;
  munmap(const_cast<BYTE*>(m_pData), static_cast<size_t>(m_llMapped));
  m_bCut = WasCut();
  g_aSlots[m_iSlot].size.store(0, std::memory_order_release);
  g_aSlots[m_iSlot].base.store(0, std::memory_order_release);
  m_pData = nullptr;
  m_llSize = m_llMapped = 0;
  m_iSlot = -1;
}

bool CFileView::WasCut() const {
  return m_bCut || (m_iSlot >= 0 && g_aSlots[m_iSlot].bCut.load(std::memory_order_acquire));
}
