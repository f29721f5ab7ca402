#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

#include "LargeBlock.h"
#include "RecordBlocks.h"
#include "ObjectBase.h"
#include "wintypes.h"

// Counted heap array: exactly m_iCount elements in one zeroed block, no spare
// capacity. Elements are plain records and are moved as raw bytes; no element
// constructor or copy operator ever runs. Callers size an array once to what
// they are about to fill and then write by index.
template <class T>
class CArrayBuffer : public CObjectBase {
 public:
  CArrayBuffer() : m_iCount(0), m_pData(nullptr) {}
  ~CArrayBuffer() override { ReleaseAll(); }

  CArrayBuffer(const CArrayBuffer&) = delete;

  // Only the 32-bit integer arrays may be copied whole (id tables).
  CArrayBuffer& operator=(const CArrayBuffer& other) {
    static_assert(std::is_integral_v<T> && sizeof(T) == 4,
                  "only 32-bit integer arrays are copied whole");
    if (this == &other) return *this;
    if (other.m_iCount > 0) {
      SetSize(other.m_iCount);
      std::memcpy(m_pData, other.m_pData, static_cast<size_t>(m_iCount) * sizeof(T));
    } else {
      RemoveAll();
    }
    return *this;
  }

  // n == count clears in place, n == 0 releases every element and the block,
  // any other n reallocates and keeps min(n, count) elements. A negative or
  // unrepresentable n leaves the array as it was.
  virtual void SetSize(int n);
  // SetSize for an array whose parts different threads are about to fill:
  // a new block's pages are left to the writers, each bringing in those of
  // its own part with PrefaultRange, so that the kernel's work on fresh
  // memory goes on in all of them at once.
  void SetSizeForParts(int n) { Resize(n, false); }
  // Brings in the pages of elements first to last - 1 before they are
  // written (see PrefaultBlock).
  void PrefaultRange(int first, int last) {
    if (first < 0 || last > m_iCount || first >= last || !IsPrefaultBlock(static_cast<size_t>(m_iCount) * sizeof(T)))
      return;
    PrefaultBlock(m_pData + first, static_cast<size_t>(last - first) * sizeof(T));
  }
  // Releases whatever element i refers to; plain records hold nothing.
  virtual void DeleteAt(int /*index*/) {}

  int RemoveAll() {
    ReleaseAll();
    return 0;
  }

  int GetSize() const { return m_iCount; }
  T* GetData() { return m_pData; }
  const T* GetData() const { return m_pData; }
  T& operator[](int index) { return m_pData[index]; }
  const T& operator[](int index) const { return m_pData[index]; }
  void SetAt(int index, const T* pValue) { std::memcpy(&m_pData[index], pValue, sizeof(T)); }

  int m_iCount;
  T* m_pData;

 protected:
  // Arrays whose elements own something (owning pointer arrays, arrays that
  // hand objects back to a pool) answer 1, so that the elements a resize
  // drops or wipes are released instead of leaked. Plain record arrays drop
  // them silently, as callers of those expect.
  virtual BOOL IsReleasingDropped() const { return 0; }

  // DeleteAt for every element in index order, then the block is freed. Each
  // level of derivation that overrides DeleteAt calls this from its own
  // destructor, so that its DeleteAt is the one that runs.
  void ReleaseAll() {
    if (m_iCount == 0) return;
    for (int i = 0; i < m_iCount; ++i) DeleteAt(i);
    GiveRecordBlock(m_pData, static_cast<size_t>(m_iCount) * sizeof(T));
    m_pData = nullptr;
    m_iCount = 0;
  }

 private:
  // Blocks come from the record blocks (RecordBlocks.h): large ones take
  // their pages in large units, and a block given up is kept for the next
  // array of its size on any thread. A block goes back with the size it was
  // asked with, which m_iCount keeps (anything that swaps m_pData swaps
  // m_iCount with it). An array is sized to what its caller is about to
  // fill, so a new block's pages are brought in at once unless the writers
  // bring in their own.
  static T* AllocateZeroed(size_t count, bool bPrefault) {
    void* p = count > SIZE_MAX / sizeof(T) ? nullptr : TakeRecordBlock(count * sizeof(T), bPrefault);
    if (p == nullptr) throw std::bad_alloc();
    return static_cast<T*>(p);
  }

  void Resize(int n, bool bPrefault);
};

template <class T>
void CArrayBuffer<T>::SetSize(int n) {
  Resize(n, true);
}

template <class T>
void CArrayBuffer<T>::Resize(int n, bool bPrefault) {
  if (n < 0 || static_cast<size_t>(n) > SIZE_MAX / sizeof(T)) return;
  if (n == 0) {
    ReleaseAll();
    return;
  }
  const BOOL bRelease = IsReleasingDropped();
  if (n == m_iCount) {
    if (bRelease) {
      for (int i = 0; i < m_iCount; ++i) DeleteAt(i);
    }
    std::memset(static_cast<void*>(m_pData), 0, static_cast<size_t>(m_iCount) * sizeof(T));
    return;
  }
  if (bRelease) {
    for (int i = n; i < m_iCount; ++i) DeleteAt(i);
  }
  T* pNew = AllocateZeroed(static_cast<size_t>(n), bPrefault);
  if (m_iCount > 0) {
    const int iKeep = n < m_iCount ? n : m_iCount;
    std::memcpy(static_cast<void*>(pNew), m_pData, static_cast<size_t>(iKeep) * sizeof(T));
  }
  GiveRecordBlock(m_pData, static_cast<size_t>(m_iCount) * sizeof(T));
  m_pData = pNew;
  m_iCount = n;
}

// Array of object pointers that may own its objects (owning flag nonzero):
// releasing an element then deletes the object through its virtual
// destructor. Derived arrays override DeleteAt to hand objects back to a pool
// instead; their destructors must call RemoveAll themselves.
template <class X>
class CPtrArrayBuffer : public CArrayBuffer<X*> {
 public:
  explicit CPtrArrayBuffer(BOOL bOwning) : m_bOwning(bOwning) {}
  ~CPtrArrayBuffer() override { this->ReleaseAll(); }

  X* GetAt(int index) const { return this->m_pData[index]; }
  // Grows the array by one and stores the pointer last; returns its index.
  int Add(X* pObject) {
    const int index = this->m_iCount;
    this->SetSize(index + 1);
    if (this->m_iCount != index + 1) return -1;
    this->m_pData[index] = pObject;
    return index;
  }
  // The object that was stored there is not deleted.
  void SetAt(int index, X* pObject) { this->m_pData[index] = pObject; }

  void DeleteAt(int index) override {
    if (m_bOwning == 0) return;
    X*& pObject = this->m_pData[index];
    if (pObject != nullptr) {
      delete pObject;
      pObject = nullptr;
    }
  }

  BOOL m_bOwning;

 protected:
  BOOL IsReleasingDropped() const override { return m_bOwning != 0; }
};
