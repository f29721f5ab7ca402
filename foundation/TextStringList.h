#pragma once

#include "ArrayBuffer.h"
#include "ObjectPool.h"
#include "QZList.h"
#include "TextString.h"
#include "wintypes.h"

// The program's pool of strings: a string that comes back is only emptied, so
// it keeps the largest storage it ever needed.
class CTextStringPool : public CObjectPool<CTextString> {
 protected:
  void ResetObject(CTextString* pString) override { pString->Empty(); }
};

// The module's string pool (each module that links the library has its own).
CTextStringPool& GetTextStringPool();

// Makes n empty strings ready in the string pool; the start-up asks for 300.
void ReserveTextStringPool(int n);

// List of strings borrowed from the string pool: appending takes a pooled
// string, removing gives it back emptied.
class CTextStringList : public CQZList<CTextString*> {
 public:
  CTextStringList();
  ~CTextStringList() override;

  void RemoveNodes(POSITION& pos, int n) override;

  POSITION AddTail(const CTextString& text);
  POSITION AddTail(const char* psz);
  void GetAt(CTextString& rOut, POSITION pos) const { rOut = *pos->data; }
  using CQZList<CTextString*>::GetAt;

  // All texts in list order: with bSeparate 1 each followed by a NUL, with 0
  // run together and ended by one NUL. An empty list leaves the array as it is.
  void Join(CArrayBuffer<BYTE>& rArray, BOOL bSeparate) const;
};
