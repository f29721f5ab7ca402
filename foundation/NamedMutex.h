// The system's lock between threads and processes: a named mutex.
#pragma once

#include "ObjectBase.h"
#include "windows.h"

class CNamedMutex : public CObjectBase {
 public:
  CNamedMutex(BOOL initialOwner, const char* name, LPSECURITY_ATTRIBUTES attributes)
      : m_hMutex(CreateMutexA(attributes, initialOwner, name)) {}
  ~CNamedMutex() override {
    if (m_hMutex) CloseHandle(m_hMutex);
  }
  CNamedMutex(const CNamedMutex&) = delete;
  CNamedMutex& operator=(const CNamedMutex&) = delete;

  // 1 only for WAIT_OBJECT_0; a time-out, an abandoned mutex or a failure
  // give 0.
  int Lock(DWORD timeout) { return WaitForSingleObject(m_hMutex, timeout) == WAIT_OBJECT_0 ? 1 : 0; }
  int Unlock() { return ReleaseMutex(m_hMutex) ? 1 : 0; }
  HANDLE GetHandle() const { return m_hMutex; }

 private:
  HANDLE m_hMutex;
};
