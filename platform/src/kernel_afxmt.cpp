/*
 * Wraps a mutex handle in a lock object and pairs it with a scoped guard, whose destructor
 * releases the lock if it is still held.
 */
#include "afxmt.h"

CSyncObject::CSyncObject(LPCTSTR) {}

CSyncObject::~CSyncObject() {
  if (m_hObject) CloseHandle(m_hObject);
}

BOOL CSyncObject::Lock(DWORD timeout) {
  DWORD result = WaitForSingleObject(m_hObject, timeout);
  // An abandoned wait also makes the caller the owner, so it counts as success.
  return result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
}

CMutex::CMutex(BOOL initiallyOwn, LPCTSTR name, LPSECURITY_ATTRIBUTES attributes) : CSyncObject(name) {
  m_hObject = CreateMutexA(attributes, initiallyOwn, name);
}

CMutex::~CMutex() = default;

BOOL CMutex::Unlock() { return ReleaseMutex(m_hObject); }

CSingleLock::CSingleLock(CSyncObject* object, BOOL initialLock) : m_pObject(object) {
  if (initialLock) Lock();
}

CSingleLock::~CSingleLock() { Unlock(); }

BOOL CSingleLock::Lock(DWORD timeout) {
  if (!m_pObject || m_bAcquired) return m_bAcquired;
  m_bAcquired = m_pObject->Lock(timeout);
  return m_bAcquired;
}

BOOL CSingleLock::Unlock() {
  // A failed release leaves the flag set, so the guard still counts as holding.
  if (m_pObject && m_bAcquired) m_bAcquired = !m_pObject->Unlock();
  return !m_bAcquired;
}
