/*
 * Releases an owned COM interface before another takes its place; Attach's answer therefore
 * concerns the old interface, not the new.
 */
#include "DXObject.h"

int CDXInterface::ReleaseInterface() {
  HRESULT hr = 0;
  if (m_bOwned && m_pInterface) hr = HRESULT(m_pInterface->Release());
  m_bOwned = 0;
  m_pInterface = nullptr;
  return KeepResult(hr);
}

int CDXInterface::Attach(IUnknown* object, int owned) {
  const int released = ReleaseInterface();
  m_pInterface = object;
  m_bOwned = owned;
  return released;
}
