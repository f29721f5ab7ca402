#pragma once

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <type_traits>

#include "ArrayBuffer.h"
#include "ObjectBase.h"
#include "wintypes.h"

// Node of a pooled list. The element comes first, so a pointer to a node is a
// pointer to its element. A node is either in one list (pPrev/pNext set) or on
// its pool's free chain (pFreePrev/pFreeNext set), and from its allocation to
// its release always on the pool's chain of all nodes.
template <class T>
struct QZNODE {
  T data;
  QZNODE* pPrev;
  QZNODE* pNext;
  QZNODE* pAllPrev;
  QZNODE* pAllNext;
  QZNODE* pFreePrev;
  QZNODE* pFreeNext;
};

// A list position is a node of the list; null is no position.
template <class T>
using QZPOSITION = QZNODE<T>*;

template <class T>
inline void CopyListPosition(QZPOSITION<T>& rOut, QZPOSITION<T> pIn) {
  rOut = pIn;
}

template <class T>
inline BOOL IsListPositionValid(QZPOSITION<T> pos) {
  return pos != nullptr ? 1 : 0;
}

// The lock shared by every node pool and every object pool. The motion
// preview's player thread takes and returns pooled nodes and objects while the
// user-interface thread keeps running; it is recursive because list
// operations nest (a list destructor returns objects to an object pool, whose
// own lists return nodes). The mutex is never destroyed, so lists of static
// duration may still be torn down after it would have been.
std::recursive_mutex& GetQZPoolMutex();

// Scoped hold of the pool lock, for code that composes pool steps itself
// (TakeNode, InitElement, InsertNode) or must keep a run of pool operations
// together.
class CQZPoolLock {
 public:
  CQZPoolLock() { GetQZPoolMutex().lock(); }
  ~CQZPoolLock() { GetQZPoolMutex().unlock(); }
  CQZPoolLock(const CQZPoolLock&) = delete;
  CQZPoolLock& operator=(const CQZPoolLock&) = delete;
};

// The element types whose pools the first list of a run fills with 5000 free
// nodes: the character buffers of the readers and the 32-bit id lists.
template <class T>
inline constexpr bool kQZListWarmed = std::is_same_v<T, char> || std::is_same_v<T, DWORD>;

inline constexpr int kQZWarmUpNodes = 5000;

// Pool of list nodes of one element type, shared by every list of that type.
// Nodes go back to the free chain on removal and are handed out again last in,
// first out; the memory is released only when the last live list of the type
// dies (FreeAll). Destroying the pool object frees nothing: it is never
// destroyed at all, so lists of static duration can outlive any order of
// static destruction.
template <class T>
class CQZNodePool : public CObjectBase {
 public:
  typedef QZNODE<T> NODE;

  static CQZNodePool& GetPool() {
    alignas(CQZNodePool) static unsigned char storage[sizeof(CQZNodePool)];
    static CQZNodePool* pPool = new (storage) CQZNodePool;
    return *pPool;
  }

  // A node for insertion: the most recently freed one, else a new zeroed node
  // linked at the front of the chain of all nodes.
  NODE* TakeNode() {
    CQZPoolLock lock;
    return TakeNodeLocked();
  }

  // Puts a node that left its list at the front of the free chain.
  void GiveBack(NODE* pNode) {
    CQZPoolLock lock;
    GiveBackLocked(pNode);
  }

  // Frees one node outright (list links already cleared).
  void FreeNode(NODE* pNode) {
    CQZPoolLock lock;
    FreeNodeLocked(pNode);
  }

  // The same three steps for callers that already hold the pool lock (the
  // list operations, which keep it over a whole run of nodes).
  NODE* TakeNodeLocked() {
    if (m_iFreeCount > 0) {
      NODE* pNode = m_FreeHead.pFreeNext;
      UnlinkFree(pNode);
      --m_iFreeCount;
      return pNode;
    }
    NODE* pNode = static_cast<NODE*>(std::calloc(1, sizeof(NODE)));
    if (pNode == nullptr) throw std::bad_alloc();
    LinkNode(pNode, &m_AllHead, m_AllHead.pAllNext);
    ++m_iTotalCount;
    return pNode;
  }

  void GiveBackLocked(NODE* pNode) {
    pNode->pPrev = nullptr;
    pNode->pNext = nullptr;
    NODE* pFirst = m_FreeHead.pFreeNext;
    pNode->pFreePrev = &m_FreeHead;
    pNode->pFreeNext = pFirst;
    pFirst->pFreePrev = pNode;
    m_FreeHead.pFreeNext = pNode;
    ++m_iFreeCount;
  }

  void FreeNodeLocked(NODE* pNode) {
    UnlinkNode(pNode);
    --m_iTotalCount;
    std::free(pNode);
  }

  // Frees every node the pool ever allocated and starts again from empty.
  void FreeAll() {
    CQZPoolLock lock;
    NODE* pNode = m_AllHead.pAllNext;
    for (int i = 0; i < m_iTotalCount && pNode != &m_AllTail; ++i) {
      NODE* pNext = pNode->pAllNext;
      std::free(pNode);
      pNode = pNext;
    }
    ResetChains();
  }

  // Removes a node from the free chain; returns the node that followed it.
  static NODE* UnlinkFree(NODE* pNode) { return UnlinkFromChain<&NODE::pFreePrev, &NODE::pFreeNext>(pNode); }

  // Links a new node at the front of the chain of all nodes.
  static void LinkNode(NODE* pNode, NODE* pAllHead, NODE* pOldFirst) {
    pNode->pAllPrev = pAllHead;
    pNode->pAllNext = pOldFirst;
    pOldFirst->pAllPrev = pNode;
    pAllHead->pAllNext = pNode;
  }

  // Removes a node from the chain of all nodes; returns the node that followed.
  static NODE* UnlinkNode(NODE* pNode) { return UnlinkFromChain<&NODE::pAllPrev, &NODE::pAllNext>(pNode); }

  int GetFreeCount() const { return m_iFreeCount; }
  int GetTotalCount() const { return m_iTotalCount; }
  // The most recently freed node (the next one TakeNode hands out), or null.
  NODE* PeekFree() const { return m_iFreeCount > 0 ? m_FreeHead.pFreeNext : nullptr; }

  // Live lists of the type minus one (-1: none); see CQZListBase.
  int m_iLiveLists;
  // Set once by the first list of a warmed type; never cleared.
  BOOL m_bWarmedUp;

 private:
  // A node carries one pair of links per chain; unlinking is the same for each.
  template <NODE* NODE::*Prev, NODE* NODE::*Next>
  static NODE* UnlinkFromChain(NODE* pNode) {
    NODE* pNext = pNode->*Next;
    (pNode->*Prev)->*Next = pNext;
    pNext->*Prev = pNode->*Prev;
    pNode->*Prev = nullptr;
    pNode->*Next = nullptr;
    return pNext;
  }

  CQZNodePool() : m_iLiveLists(-1), m_bWarmedUp(0) { ResetChains(); }

  void ResetChains() {
    std::memset(static_cast<void*>(&m_FreeHead), 0, sizeof(NODE));
    std::memset(static_cast<void*>(&m_FreeTail), 0, sizeof(NODE));
    std::memset(static_cast<void*>(&m_AllHead), 0, sizeof(NODE));
    std::memset(static_cast<void*>(&m_AllTail), 0, sizeof(NODE));
    m_FreeHead.pFreeNext = &m_FreeTail;
    m_FreeTail.pFreePrev = &m_FreeHead;
    m_AllHead.pAllNext = &m_AllTail;
    m_AllTail.pAllPrev = &m_AllHead;
    m_iFreeCount = 0;
    m_iTotalCount = 0;
  }

  int m_iFreeCount;
  NODE m_FreeHead;
  NODE m_FreeTail;
  int m_iTotalCount;
  NODE m_AllHead;
  NODE m_AllTail;
};

// Doubly linked list between two sentinel nodes; the nodes come from the
// element type's pool. Named lists whose elements own something override
// RemoveNodes and call RemoveAll from their own destructor.
template <class T>
class CQZListBase : public CObjectBase {
 public:
  typedef QZNODE<T> NODE;
  typedef QZPOSITION<T> POSITION;

  CQZListBase();
  ~CQZListBase() override;

  CQZListBase(const CQZListBase&) = delete;
  CQZListBase& operator=(const CQZListBase&) = delete;

  // Removes n nodes from pos on (never past the last element); pos moves to
  // the node after them, or null when none follows.
  virtual void RemoveNodes(POSITION& pos, int n);
  // Prepares the element of a node about to be inserted; bNew is 1 when the
  // node was just allocated, 0 when it came back from the free chain.
  virtual void InitElement(T& /*element*/, BOOL /*bNew*/) {}

  int GetSize() const { return m_iCount; }
  static CQZNodePool<T>& GetNodePool() { return CQZNodePool<T>::GetPool(); }

  // Links pNode between two neighbours (list links only); returns pNode.
  static NODE* InsertNode(NODE* pNode, NODE* pPrev, NODE* pNext) {
    pPrev->pNext = pNode;
    pNode->pPrev = pPrev;
    pNode->pNext = pNext;
    pNext->pPrev = pNode;
    return pNode;
  }

 protected:
  NODE m_Head;
  NODE m_Tail;
  int m_iCount;
};

template <class T>
class CQZList : public CQZListBase<T> {
 public:
  typedef QZNODE<T> NODE;
  typedef QZPOSITION<T> POSITION;

  CQZList() {
    if constexpr (kQZListWarmed<T>) WarmUpPool();
  }
  ~CQZList() override {}

  // Zero bytes for scalars and records; pointer lists null only a new node's
  // element, a reused node keeps the pointer it held.
  void InitElement(T& element, BOOL bNew) override {
    if constexpr (std::is_pointer_v<T>) {
      if (bNew) element = nullptr;
    } else {
      std::memset(static_cast<void*>(&element), 0, sizeof(T));
    }
  }
  virtual void CopyElement(T& dest, const T& src) { CopyValue(dest, src); }

  void SetSize(int n);
  void RemoveAll() {
    if (this->m_iCount == 0) return;
    POSITION pos = this->m_Head.pNext;
    this->RemoveNodes(pos, this->m_iCount);
  }
  void DeleteAllNodes();

  POSITION GetHeadPosition() const { return this->m_iCount > 0 ? this->m_Head.pNext : nullptr; }
  POSITION GetTailPosition() const { return this->m_iCount > 0 ? this->m_Tail.pPrev : nullptr; }
  BOOL FindIndex(POSITION& rOut, int index) const;
  BOOL FindIndexFromTail(POSITION& rOut, int n) const;
  BOOL GetNext(POSITION& rOut, POSITION pos) const;
  static T& GetAt(POSITION pos) { return pos->data; }

  POSITION AddTail(const T& value) { return InsertValue(this->m_Tail.pPrev, &this->m_Tail, value); }
  POSITION AddHead(const T& value) { return InsertValue(&this->m_Head, this->m_Head.pNext, value); }
  POSITION InsertBefore(POSITION pos, const T& value);
  POSITION InsertAfter(POSITION pos, const T& value) { return InsertValue(pos, pos->pNext, value); }

  // Copies the elements in list order into an array of the same element size
  // (the byte form of a character list, point arrays). bExact 1 sizes the
  // array to the count, 0 only grows it when it is smaller.
  template <class E>
  void CopyToArray(CArrayBuffer<E>& array, BOOL bExact = 1) const;

  // Fills a warmed type's pool once per run (see kQZListWarmed); a no-op for
  // other types and after the first call.
  static void WarmUpPool();

 protected:
  // Steps 1-4 of an insertion: a node from the pool, initialised through the
  // virtual InitElement and linked between the neighbours.
  NODE* InsertNewNode(NODE* pPrev, NODE* pNext);
  POSITION InsertValue(NODE* pPrev, NODE* pNext, const T& value) {
    NODE* pNode = InsertNewNode(pPrev, pNext);
    CopyValue(pNode->data, value);
    return pNode;
  }
  static void CopyValue(T& dest, const T& src) {
    if constexpr (std::is_trivially_copyable_v<T>) {
      std::memcpy(static_cast<void*>(&dest), static_cast<const void*>(&src), sizeof(T));
    } else {
      dest = src;
    }
  }
};

// The list of 32-bit values (joint child ids, id lists of undo and commands).
class CQZListDWORD : public CQZList<DWORD> {
 public:
  CQZListDWORD() {}
  ~CQZListDWORD() override {}
};

template <class T>
CQZListBase<T>::CQZListBase() : m_iCount(0) {
  std::memset(static_cast<void*>(&m_Head), 0, sizeof(NODE));
  std::memset(static_cast<void*>(&m_Tail), 0, sizeof(NODE));
  m_Head.pNext = &m_Tail;
  m_Tail.pPrev = &m_Head;
  CQZPoolLock lock;
  ++GetNodePool().m_iLiveLists;
}

// Runs with this level's RemoveNodes; a derived list has already released what
// its elements own. The last live list of the type releases the whole pool.
template <class T>
CQZListBase<T>::~CQZListBase() {
  CQZPoolLock lock;
  if (m_iCount != 0) {
    POSITION pos = m_Head.pNext;
    CQZListBase<T>::RemoveNodes(pos, m_iCount);
  }
  CQZNodePool<T>& pool = GetNodePool();
  if (pool.m_iLiveLists == 0) pool.FreeAll();
  --pool.m_iLiveLists;
}

template <class T>
void CQZListBase<T>::RemoveNodes(POSITION& pos, int n) {
  if (pos == nullptr || n <= 0) return;
  CQZNodePool<T>& pool = GetNodePool();
  CQZPoolLock lock;
  NODE* pNode = pos;
  for (int i = 0; i < n && pNode != &m_Tail && pNode != &m_Head; ++i) {
    NODE* pNext = pNode->pNext;
    pNode->pPrev->pNext = pNext;
    pNext->pPrev = pNode->pPrev;
    pool.GiveBackLocked(pNode);
    --m_iCount;
    pNode = pNext;
  }
  pos = (m_iCount != 0 && pNode != &m_Tail && pNode != &m_Head) ? pNode : nullptr;
}

template <class T>
QZNODE<T>* CQZList<T>::InsertNewNode(NODE* pPrev, NODE* pNext) {
  NODE* pNode;
  BOOL bNew;
  {
    CQZNodePool<T>& pool = this->GetNodePool();
    CQZPoolLock lock;
    bNew = pool.GetFreeCount() <= 0 ? 1 : 0;
    pNode = pool.TakeNodeLocked();
  }
  InitElement(pNode->data, bNew);
  this->InsertNode(pNode, pPrev, pNext);
  ++this->m_iCount;
  return pNode;
}

template <class T>
QZPOSITION<T> CQZList<T>::InsertBefore(POSITION pos, const T& value) {
  if (this->m_iCount == 0) return InsertValue(&this->m_Head, &this->m_Tail, value);
  return InsertValue(pos->pPrev, pos, value);
}

template <class T>
void CQZList<T>::SetSize(int n) {
  if (n < 0 || n == this->m_iCount) return;
  if (n > this->m_iCount) {
    CQZPoolLock lock;
    for (int i = this->m_iCount; i < n; ++i) InsertNewNode(this->m_Tail.pPrev, &this->m_Tail);
    return;
  }
  POSITION pos = this->m_Head.pNext;
  for (int i = 0; i < n; ++i) pos = pos->pNext;
  this->RemoveNodes(pos, this->m_iCount - n);
}

template <class T>
void CQZList<T>::DeleteAllNodes() {
  CQZNodePool<T>& pool = this->GetNodePool();
  CQZPoolLock lock;
  NODE* pNode = this->m_Head.pNext;
  while (pNode != &this->m_Tail) {
    NODE* pNext = pNode->pNext;
    pNode->pPrev = nullptr;
    pNode->pNext = nullptr;
    pool.FreeNodeLocked(pNode);
    pNode = pNext;
  }
  this->m_Head.pNext = &this->m_Tail;
  this->m_Tail.pPrev = &this->m_Head;
  this->m_iCount = 0;
}

template <class T>
BOOL CQZList<T>::FindIndex(POSITION& rOut, int index) const {
  if (index >= this->m_iCount || this->m_iCount == 0) return 0;
  NODE* pNode = this->m_Head.pNext;
  for (int i = 0; i < index; ++i) pNode = pNode->pNext;
  rOut = pNode;
  return 1;
}

template <class T>
BOOL CQZList<T>::FindIndexFromTail(POSITION& rOut, int n) const {
  if (this->m_iCount == 0) return 0;
  const NODE* pNode = this->m_Tail.pPrev;
  for (int i = 0; i < n; ++i) {
    pNode = pNode->pPrev;
    if (pNode == &this->m_Head) return 0;
  }
  rOut = const_cast<NODE*>(pNode);
  return 1;
}

template <class T>
BOOL CQZList<T>::GetNext(POSITION& rOut, POSITION pos) const {
  if (pos->pNext == &this->m_Tail) return 0;
  rOut = pos->pNext;
  return 1;
}

template <class T>
template <class E>
void CQZList<T>::CopyToArray(CArrayBuffer<E>& array, BOOL bExact) const {
  static_assert(sizeof(E) == sizeof(T), "array elements must have the list's element size");
  const int iCount = this->m_iCount;
  if (bExact) {
    array.SetSize(iCount);
  } else if (array.GetSize() < iCount) {
    array.SetSize(iCount);
  }
  if (iCount == 0) return;
  E* pOut = array.GetData();
  for (const NODE* pNode = this->m_Head.pNext; pNode != &this->m_Tail; pNode = pNode->pNext) {
    std::memcpy(static_cast<void*>(pOut++), static_cast<const void*>(&pNode->data), sizeof(T));
  }
}

template <class T>
void CQZList<T>::WarmUpPool() {
  if constexpr (kQZListWarmed<T>) {
    CQZNodePool<T>& pool = CQZNodePool<T>::GetPool();
    CQZPoolLock lock;
    if (pool.m_bWarmedUp) return;
    pool.m_bWarmedUp = 1;
    CQZList<T> temporary;
    temporary.SetSize(kQZWarmUpNodes);
    temporary.RemoveAll();
  }
}
