#include "WeightPlugin.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "DumpContext.h"
#include "DumpLine.h"
#include "GdiWrappers.h"
#include "IdAllocation.h"
#include "ListWalk.h"
#include "TokenStream.h"
#include "winbase.h"

namespace {
// Asks the library for its information block, zeroed and sized as the
// interface requires.
void QueryInfo(const CMEDLLWeight& plugin, WEIGHT_DLL_INFO& info) {
  std::memset(&info, 0, sizeof(info));
  info.dwSize = sizeof(WEIGHT_DLL_INFO);
  plugin.GetWeightInfo(&info);
}

// File name without its folder and without its last extension.
CTextString FileTitle(const char* pszPath) {
  CTextString txPath(pszPath);
  CTextString txTitle;
  txPath.GetFileTitle(txTitle);
  return txTitle;
}

bool EqualsIgnoringAsciiCase(const CTextString& a, const CTextString& b) {
  CTextString upperA(a);
  CTextString upperB(b);
  upperA.MakeUpper();
  upperB.MakeUpper();
  return upperA.Compare(upperB) == 0;
}

const char* TrueFalse(bool b) { return b ? "TRUE" : "FALSE"; }

// An exported address as the entry point type it is looked up as.
template <class Proc>
Proc EntryPoint(HMODULE hModule, const char* pszName) {
  return reinterpret_cast<Proc>(reinterpret_cast<void*>(GetProcAddress(hModule, pszName)));
}
}  // namespace

// ---------------------------------------------------------------------------
// CMEDLLWeight

CMEDLLWeight::CMEDLLWeight() : m_iGID(0) { std::memset(&m_dllWeight, 0, sizeof(m_dllWeight)); }

CMEDLLWeight::~CMEDLLWeight() { UnloadWeightDll(); }

int CMEDLLWeight::LoadWeightDll(const char* pszPath) {
  UnloadWeightDll();
  HMODULE hModule = LoadLibraryA(pszPath);
  if (hModule == NULL) {
    // A damaged library is skipped without a word to the user; the run-state
    // report says why.
    if (GetLastError() == ERROR_BAD_EXE_FORMAT)
      TraceRunState((std::string("CMEDLLWeight::LoadWeightDll: not a loadable library: ") + pszPath).c_str());
    std::memset(&m_dllWeight, 0, sizeof(m_dllWeight));
    return 0;
  }
  m_dllWeight.LDL = hModule;
  m_dllWeight.INF = EntryPoint<LPDLL_WEIGHTINFO>(hModule, DLL_WEIGHTINFO_NAME);
  m_dllWeight.CWI = EntryPoint<LPDLL_CALCWEIGHT>(hModule, DLL_CALCWEIGHT_NAME);
  m_dllWeight.SET = 1;
  // Only libraries written for this interface are run: anything else in the
  // folder is let go before it is asked for curves.
  WEIGHT_DLL_INFO info;
  QueryInfo(*this, info);
  if (m_dllWeight.INF == NULL || info.dwVersion != static_cast<DWORD>(kPluginInterfaceVersion)) {
    UnloadWeightDll();
    std::memset(&m_dllWeight, 0, sizeof(m_dllWeight));
    return 0;
  }
  m_txFileName = pszPath;
  return 1;
}

void CMEDLLWeight::UnloadWeightDll() {
  if (m_dllWeight.SET != 1) return;
  FreeLibrary(m_dllWeight.LDL);
  m_dllWeight.SET = 0;
}

int CMEDLLWeight::GetWeightInfo(WEIGHT_DLL_INFO* pInfo) const {
  if (m_dllWeight.INF == NULL || m_dllWeight.SET != 1) return 0;
  return m_dllWeight.INF(pInfo);
}

int CMEDLLWeight::GetWeightTypeNum() const {
  if (m_dllWeight.INF == NULL || m_dllWeight.SET != 1) return 0;
  WEIGHT_DLL_INFO info;
  QueryInfo(*this, info);
  const int iCount = static_cast<int>(info.dwTypeNum);
  return std::clamp(iCount, 0, kMaxCurvesPerPlugin);
}

float CMEDLLWeight::CalcWeight(int iType, float t) const {
  if (m_dllWeight.CWI == NULL || m_dllWeight.SET != 1) return -1.0f;
  return m_dllWeight.CWI(iType, t);
}

void CMEDLLWeight::CopyFrom(const CMEDLLWeight& other) {
  if (&other == this) return;
  LoadWeightDll(other.m_txFileName.GetPtr());
  // Even when the library cannot be loaded again the entry names it, so that
  // saving still records the plug-in the keys were made with.
  m_txFileName = other.m_txFileName;
  m_iGID = other.m_iGID;
}

void CMEDLLWeight::GetKeyFileName(CTextString& rOut, int iMaxLength) const {
  if (m_txFileName.GetLength() <= iMaxLength) {
    rOut = m_txFileName;
    return;
  }
  m_txFileName.GetFileName(rOut);
  if (rOut.GetLength() <= iMaxLength) return;
  // Cut between two characters: a name ending in half a character would
  // make the document that stores it refuse to open.
  const int iFieldSize = iMaxLength + 1;
  std::vector<char> field(static_cast<size_t>(iFieldSize));
  MECopyName(field.data(), iFieldSize, rOut.GetPtr(), rOut.GetLength());
  rOut = field.data();
}

void CMEDLLWeight::Dump(CMEDumpContext& dc) const {
  DumpText(dc, "CMEDLLWeight");
  CMEDumpLine("CMEDLLWeight: ").Tag("GID:", m_iGID).TagText("FNM:", m_txFileName.GetPtr()).WriteLine(dc);
  CMEDumpLine("ME_DLLWEIGHT: ")
      .Text("SET:").Text(TrueFalse(m_dllWeight.SET == 1)).Text(" ")
      .Text("LDL:").Text(TrueFalse(m_dllWeight.LDL != NULL)).Text(" ")
      .Text("INF:").Text(TrueFalse(m_dllWeight.INF != NULL)).Text(" ")
      .Text("CWI:").Text(TrueFalse(m_dllWeight.CWI != NULL)).Text(" ")
      .WriteLine(dc);
}

// ---------------------------------------------------------------------------
// Pool

CMEDLLWeightPool& CMEDLLWeightPool::GetPool() {
  static CMEDLLWeightPool pool;
  return pool;
}

void ReserveWeightDllPool(int n) { CMEDLLWeightPool::GetPool().Reserve(n); }

// ---------------------------------------------------------------------------
// CMEDLLWeightArray

CMEDLLWeight* CMEDLLWeightArray::GetWeightDll(int iGID) const {
  if (iGID >= 0 && iGID < m_iCount && m_pData[iGID] != nullptr && m_pData[iGID]->GetGID() == iGID) {
    return m_pData[iGID];
  }
  for (int i = 0; i < m_iCount; ++i) {
    if (m_pData[i] != nullptr && m_pData[i]->GetGID() == iGID) return m_pData[i];
  }
  return nullptr;
}

CMEDLLWeight* CMEDLLWeightArray::FindByFileName(const char* pszPath) const {
  for (int i = 0; i < m_iCount; ++i) {
    if (m_pData[i] != nullptr && m_pData[i]->GetFileName() == pszPath) return m_pData[i];
  }
  return nullptr;
}

CMEDLLWeight* CMEDLLWeightArray::FindForKeyFile(const char* pszStored) const {
  if (pszStored == nullptr || pszStored[0] == '\0') return nullptr;
  CMEDLLWeight* pExact = FindByFileName(pszStored);
  if (pExact != nullptr) return pExact;
  const CTextString txTitle = FileTitle(pszStored);
  if (txTitle.GetLength() == 0) return nullptr;
  for (int i = 0; i < m_iCount; ++i) {
    if (m_pData[i] == nullptr) continue;
    if (EqualsIgnoringAsciiCase(FileTitle(m_pData[i]->GetFileName().GetPtr()), txTitle)) return m_pData[i];
  }
  return nullptr;
}

int CMEDLLWeightArray::GetWeightTypeTotal() const {
  int iTotal = 0;
  for (int i = 0; i < m_iCount; ++i) {
    if (m_pData[i] != nullptr) iTotal += m_pData[i]->GetWeightTypeNum();
  }
  return iTotal;
}

// ---------------------------------------------------------------------------
// CMEDLLWeightList

int CMEDLLWeightList::AddWeightDll(const char* pszPath) {
  CMEDLLWeightPool& pool = CMEDLLWeightPool::GetPool();
  CMEDLLWeight* pPlugin = pool.Take();
  if (!pPlugin->LoadWeightDll(pszPath)) {
    pool.Release(pPlugin);
    return 0;
  }
  const int iGID = SmallestUnusedListId(*this, [](const CMEDLLWeight* p) { return p->GetGID(); });
  pPlugin->SetGID(iGID);
  POSITION pos = FindPosition(*this, [&](const CMEDLLWeight* p) { return p->GetGID() > iGID; });
  if (pos != nullptr) {
    InsertBefore(pos, pPlugin);
  } else {
    AddTail(pPlugin);
  }
  return 1;
}

void CMEDLLWeightList::GetArray(CMEDLLWeightArray& array) const {
  array.SetSize(m_iCount);
  int i = 0;
  ForEachElement(const_cast<CMEDLLWeightList&>(*this), [&](CMEDLLWeight* p) { array.SetAt(i++, p); });
}

void CMEDLLWeightList::Copy(const CMEDLLWeightList& other) {
  if (&other == this) return;
  // The new references are taken before the old ones are dropped, so a
  // library that both lists name is never unloaded in between.
  CMEDLLWeightPool& pool = CMEDLLWeightPool::GetPool();
  std::vector<CMEDLLWeight*> copies;
  copies.reserve(static_cast<size_t>(other.GetSize()));
  ForEachElement(const_cast<CMEDLLWeightList&>(other), [&](const CMEDLLWeight* pSource) {
    CMEDLLWeight* pCopy = pool.Take();
    pCopy->CopyFrom(*pSource);
    copies.push_back(pCopy);
  });
  RemoveAll();
  for (CMEDLLWeight* pCopy : copies) AddTail(pCopy);
}

void CMEDLLWeightList::Dump(CMEDumpContext& dc) const {
  DumpListHeader(dc, "CMEDLLWeightList", m_iCount);
  dc.Indent();
  ForEachElement(const_cast<CMEDLLWeightList&>(*this), [&](const CMEDLLWeight* p) { p->Dump(dc); });
  dc.Unindent();
}
