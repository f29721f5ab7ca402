// Roots of the Direct3D wrappers: each keeps the result code of the last
// Direct3D call made through it and answers 1 (success) or 0; none throws
// and none tells the user anything.
#pragma once

#include "ObjectBase.h"
#include "d3d8.h"

class CDXObject : public CObjectBase {
 public:
  CDXObject() {}
  ~CDXObject() override {}

  HRESULT GetLastResult() const { return m_hrLast; }

 protected:
  // Keeps the result and turns it into 1 or 0.
  int KeepResult(HRESULT hr) {
    m_hrLast = hr;
    return SUCCEEDED(hr) ? 1 : 0;
  }

  HRESULT m_hrLast = 0;
};

// A wrapper around one COM interface that it may own.
class CDXInterface : public CDXObject {
 public:
  CDXInterface() {}
  ~CDXInterface() override { CDXInterface::ReleaseInterface(); }

  // Lets the interface go and clears both fields.
  virtual void Clear() { ReleaseInterface(); }
  // Releases the interface when owned (its remaining count is kept as the
  // last result), then forgets it; 1 unless that result is a failure.
  virtual int ReleaseInterface();
  virtual int OnAttach() { return 1; }

  // Lets the previous interface go, then keeps the new one; OnAttach is the
  // caller's to run. Returns the release's result.
  int Attach(IUnknown* object, int owned);
  IUnknown* GetInterface() const { return m_pInterface; }
  int IsOwned() const { return m_bOwned; }

 protected:
  int m_bOwned = 0;
  IUnknown* m_pInterface = nullptr;
};
