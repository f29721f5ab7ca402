// MFC's synchronisation classes over the kernel's mutexes.
#pragma once

#include "winbase.h"

class VESK_PLATFORM_API CSyncObject {
 public:
  explicit CSyncObject(LPCTSTR name);
  virtual ~CSyncObject();
  CSyncObject(const CSyncObject&) = delete;
  CSyncObject& operator=(const CSyncObject&) = delete;

  // TRUE only when the object was acquired (WAIT_OBJECT_0 or WAIT_ABANDONED,
  // as in MFC).
  virtual BOOL Lock(DWORD timeout = INFINITE);
  virtual BOOL Unlock() = 0;
  operator HANDLE() const { return m_hObject; }

  HANDLE m_hObject = NULL;
};

class VESK_PLATFORM_API CMutex : public CSyncObject {
 public:
  explicit CMutex(BOOL initiallyOwn = FALSE, LPCTSTR name = NULL, LPSECURITY_ATTRIBUTES attributes = NULL);
  ~CMutex() override;
  BOOL Unlock() override;
};

// Holds a CSyncObject for a scope.
class VESK_PLATFORM_API CSingleLock {
 public:
  explicit CSingleLock(CSyncObject* object, BOOL initialLock = FALSE);
  ~CSingleLock();
  CSingleLock(const CSingleLock&) = delete;
  CSingleLock& operator=(const CSingleLock&) = delete;

  BOOL Lock(DWORD timeout = INFINITE);
  BOOL Unlock();
  BOOL IsLocked() const { return m_bAcquired; }

 private:
  CSyncObject* m_pObject;
  BOOL m_bAcquired = FALSE;
};
