// A pooled list of object pointers that owns its objects through their
// program-wide object pool: every node it lets go hands its object back to
// the pool (which resets it) before the node returns to the node pool.
#pragma once

#include "ListWalk.h"
#include "QZList.h"

template <class X, class Pool>
class CMEPooledPtrList : public CQZList<X*> {
 public:
  typedef typename CQZList<X*>::POSITION POSITION;

  // The pool is made before the first list that uses it, so it outlives it.
  CMEPooledPtrList() { Pool::GetPool(); }
  ~CMEPooledPtrList() override { this->RemoveAll(); }

  void RemoveNodes(POSITION& pos, int n) override {
    Pool& pool = Pool::GetPool();
    POSITION walk = pos;
    for (int i = 0; i < n && walk != nullptr; ++i) {
      X* pObject = this->GetAt(walk);
      this->GetAt(walk) = nullptr;
      pool.Release(pObject);
      walk = NextPosition(*this, walk);
    }
    CQZList<X*>::RemoveNodes(pos, n);
  }
};
