/*
 * Keeps the registry of live controllers and takes each one down in a fixed order: its window
 * first, then the object. A handle is only an address compared with the registered pointers, so a
 * stale one is refused without being dereferenced. Find takes no lock itself; its caller must hold
 * the registry lock.
 */
#include "ViewControllerApp.h"

namespace {
// Loading the library constructs it; unloading destroys it.
CViewControllerApp theApp;
}  // namespace

CViewControllerApp& GetViewControllerApp() { return theApp; }

void CViewControllerList::RemoveNodes(POSITION& pos, int n) {
  POSITION walk = pos;
  // The controllers are deleted while the nodes still hold their pointers; the base class drops
  // the nodes afterwards. The walk ends early if fewer than n nodes follow pos.
  for (int i = 0; i < n && walk != nullptr; ++i) {
    delete GetAt(walk);
    GetAt(walk) = nullptr;
    if (!GetNext(walk, walk)) walk = nullptr;
  }
  CQZList<CViewControllerDlg*>::RemoveNodes(pos, n);
}

CViewControllerApp::CViewControllerApp() : CWinApp("Rotavel"), m_pControllers(new CViewControllerList) {}

CViewControllerApp::~CViewControllerApp() {
  // Has to come before the list is deleted, because it walks the list. Windows destroyed by an
  // earlier call are skipped.
  ExitInstance();
  std::lock_guard<std::recursive_mutex> lock(m_RegistryLock);
  delete m_pControllers;
  m_pControllers = nullptr;
}

int CViewControllerApp::ExitInstance() {
  {
    std::lock_guard<std::recursive_mutex> lock(m_RegistryLock);
    for (auto pos = m_pControllers->GetHeadPosition(); pos != nullptr;) {
      CViewControllerDlg* pController = CViewControllerList::GetAt(pos);
      if (pController != nullptr && pController->m_hWnd != NULL && ::IsWindow(pController->m_hWnd))
        pController->DestroyWindow();
      if (!m_pControllers->GetNext(pos, pos)) pos = nullptr;
    }
  }
  return CWinApp::ExitInstance();
}

CViewControllerList::POSITION CViewControllerApp::FindPosition(const void* hController) const {
  if (hController == nullptr || m_pControllers == nullptr) return nullptr;
  for (auto pos = m_pControllers->GetHeadPosition(); pos != nullptr;) {
    if (CViewControllerList::GetAt(pos) == hController) return pos;
    if (!m_pControllers->GetNext(pos, pos)) pos = nullptr;
  }
  return nullptr;
}

CViewControllerDlg* CViewControllerApp::Find(const void* hController) const {
  auto pos = FindPosition(hController);
  return pos != nullptr ? CViewControllerList::GetAt(pos) : nullptr;
}

void CViewControllerApp::Register(CViewControllerDlg* pController) {
  std::lock_guard<std::recursive_mutex> lock(m_RegistryLock);
  m_pControllers->AddTail(pController);
}

void CViewControllerApp::CleanUp(const void* hController) {
  std::lock_guard<std::recursive_mutex> lock(m_RegistryLock);
  auto pos = FindPosition(hController);
  // A second clean-up of the same handle finds no entry and ends here.
  if (pos == nullptr) return;
  CViewControllerDlg* pController = CViewControllerList::GetAt(pos);
  if (pController->m_hWnd != NULL && ::IsWindow(pController->m_hWnd)) pController->DestroyWindow();
  m_pControllers->RemoveNodes(pos, 1);
}
