#pragma once

#include <new>

#include "ObjectBase.h"
#include "QZList.h"
#include "wintypes.h"

// Program-wide pool of objects that are expensive to make (strings with their
// storage, joints, motion frames, curve plug-ins, indexed vertices). Objects
// are made once, lent to lists and snapshots, reset when they come back and
// lent again; the pool only grows and deletes every object it ever made when
// it is destroyed at exit.
//
// A model type gets its pool by deriving, naming its reset step:
//   class CMEJointPool : public CObjectPool<CMEJoint> {
//    protected:
//     void ResetObject(CMEJoint* pJoint) override { pJoint->Reset(); }
//   };
// Take, Release and Reserve share the node pools' lock, so the motion
// preview's player thread may take and return objects too.
template <class X>
class CObjectPool : public CObjectBase {
 public:
  CObjectPool() {}
  ~CObjectPool() override {
    CQZPoolLock lock;
    typename CQZList<X*>::POSITION pos = m_lstAll.GetHeadPosition();
    while (pos != nullptr) {
      delete pos->data;
      pos->data = nullptr;
      if (!m_lstAll.GetNext(pos, pos)) break;
    }
  }

  CObjectPool(const CObjectPool&) = delete;
  CObjectPool& operator=(const CObjectPool&) = delete;

  // Makes n new objects, each recorded in the all list and then the free list.
  void Reserve(int n) {
    CQZPoolLock lock;
    for (int i = 0; i < n; ++i) {
      X* pObject = CreateObject();
      m_lstAll.AddTail(pObject);
      m_lstFree.AddTail(pObject);
    }
  }

  // The first free object, or a new one recorded in the all list only.
  X* Take() {
    CQZPoolLock lock;
    if (m_lstFree.GetSize() > 0) {
      typename CQZList<X*>::POSITION pos = m_lstFree.GetHeadPosition();
      X* pObject = pos->data;
      m_lstFree.RemoveNodes(pos, 1);
      return pObject;
    }
    X* pObject = CreateObject();
    m_lstAll.AddTail(pObject);
    return pObject;
  }

  // Resets an object that its holder let go and puts it at the end of the
  // free list. The reset runs before the lock is taken: the object belongs to
  // the caller until it is on the list.
  // Holders release from their destructors, also while the exception of a
  // memory that ran out unwinds: an object the free list finds no node for
  // stays on the all list alone (freed with the pool, never handed out
  // again) rather than end the program.
  void Release(X* pObject) {
    if (pObject == nullptr) return;
    try {
      ResetObject(pObject);
      CQZPoolLock lock;
      m_lstFree.AddTail(pObject);
    } catch (const std::bad_alloc&) {
    }
  }

  int GetFreeCount() const { return m_lstFree.GetSize(); }
  int GetAllCount() const { return m_lstAll.GetSize(); }
  const CQZList<X*>& GetFreeList() const { return m_lstFree; }
  const CQZList<X*>& GetAllList() const { return m_lstAll; }

 protected:
  virtual X* CreateObject() { return new X; }
  // The type's reset step (emptying, resetting, unloading).
  virtual void ResetObject(X* /*pObject*/) {}

  CQZList<X*> m_lstFree;
  CQZList<X*> m_lstAll;
};
