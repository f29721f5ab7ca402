// The library's application object: one per loaded copy of the library. It
// owns the registry of live controllers, through which every entry point
// finds the controller behind a handle.
#pragma once

#include <mutex>

#include "QZList.h"
#include "ViewControllerDlg.h"
#include "afx_app.h"

// The registry: removing an entry deletes its controller.
class CViewControllerList : public CQZList<CViewControllerDlg*> {
 public:
  CViewControllerList() {}
  ~CViewControllerList() override { RemoveAll(); }
  void RemoveNodes(POSITION& pos, int n) override;
};

class CViewControllerApp : public CWinApp {
 public:
  CViewControllerApp();
  ~CViewControllerApp() override;

  // Destroys the window of every controller still registered, in registry
  // order; the controllers themselves go with the registry.
  int ExitInstance() override;

  // The lock every lookup and every change of the registry holds. A reader
  // on another thread keeps it while it uses the controller it found, so
  // the controller cannot be deleted under it.
  std::recursive_mutex& GetRegistryLock() { return m_RegistryLock; }
  // The live controller behind the handle, or null (registry lock held).
  CViewControllerDlg* Find(const void* hController) const;
  void Register(CViewControllerDlg* pController);
  // Destroys the controller's window and deletes it; nothing for a handle
  // that is not registered.
  void CleanUp(const void* hController);

 private:
  CViewControllerList::POSITION FindPosition(const void* hController) const;

  CViewControllerList* m_pControllers;
  std::recursive_mutex m_RegistryLock;
};

CViewControllerApp& GetViewControllerApp();
