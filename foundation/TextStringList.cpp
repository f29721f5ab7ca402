#include "TextStringList.h"

#include <cstring>

CTextStringPool& GetTextStringPool() {
  static CTextStringPool pool;
  return pool;
}

namespace {
// The pool exists before the program's entry point, as every pool does, and
// so outlives every string list of static duration.
const bool gbTextStringPoolBuilt = (GetTextStringPool(), true);
}  // namespace

void ReserveTextStringPool(int n) {
  GetTextStringPool().Reserve(n);
}

CTextStringList::CTextStringList() {
  // Built first, destroyed last: a list of static duration still finds the
  // pool when it gives its strings back at exit.
  GetTextStringPool();
}

CTextStringList::~CTextStringList() {
  RemoveAll();
}

void CTextStringList::RemoveNodes(POSITION& pos, int n) {
  CTextStringPool& pool = GetTextStringPool();
  NODE* pNode = pos;
  for (int i = 0; i < n && pNode != nullptr && pNode != &m_Tail && pNode != &m_Head; ++i) {
    pool.Release(pNode->data);
    pNode = pNode->pNext;
  }
  CQZList<CTextString*>::RemoveNodes(pos, n);
}

CTextStringList::POSITION CTextStringList::AddTail(const CTextString& text) {
  CTextString* pString = GetTextStringPool().Take();
  POSITION pos = CQZList<CTextString*>::AddTail(pString);
  *pString = text;
  return pos;
}

CTextStringList::POSITION CTextStringList::AddTail(const char* psz) {
  // Copied straight into the pooled string: a temporary would allocate.
  CTextString* pString = GetTextStringPool().Take();
  POSITION pos = CQZList<CTextString*>::AddTail(pString);
  *pString = psz;
  return pos;
}

void CTextStringList::Join(CArrayBuffer<BYTE>& rArray, BOOL bSeparate) const {
  if (m_iCount == 0) return;
  const int iSeparator = bSeparate == 1 ? 1 : 0;
  int iSize = 0;
  for (const NODE* pNode = m_Head.pNext; pNode != &m_Tail; pNode = pNode->pNext) {
    iSize += pNode->data->GetLength() + iSeparator;
  }
  if (iSeparator == 0) ++iSize;
  rArray.SetSize(iSize);
  std::memset(rArray.m_pData, 0, static_cast<size_t>(iSize));
  BYTE* pOut = rArray.m_pData;
  for (const NODE* pNode = m_Head.pNext; pNode != &m_Tail; pNode = pNode->pNext) {
    const int iLength = pNode->data->GetLength();
    std::memcpy(pOut, pNode->data->GetPtr(), static_cast<size_t>(iLength));
    pOut += iLength + iSeparator;
  }
}
