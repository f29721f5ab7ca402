#include "ExportHost.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "GdiWrappers.h"
#include "windows.h"

namespace {

void TerminateField(char* pszField, size_t iFieldSize) { pszField[iFieldSize - 1] = 0; }

// Every count and pointer through which the release functions find what the
// host allocated, taken before a plug-in sees the tree and put back after
// it returns. A plug-in only reads the records; one that writes into them
// anyway (a count raised, a header replaced) must not make the host free
// what it never allocated, free a block twice or lose one.
class CExportTreeLedger {
 public:
  explicit CExportTreeLedger(EXPORT_DATA* pData) {
    if (pData == nullptr) return;
    KeepPointer(pData->m_pdtMeshArray);
    KeepPointer(pData->m_pdtJointArray);
    KeepPointer(pData->m_pdtMotionArray);
    KeepPointer(pData->m_pdtMaterialArray);
    KeepPointer(pData->m_pdtLMesh);
    if (KeepArray(pData->m_pdtMeshArray))
      for (int i = 0; i < pData->m_pdtMeshArray->m_iNum; ++i)
        KeepMesh(GetExportElements<EXPORT_MESH>(pData->m_pdtMeshArray)[i]);
    if (KeepArray(pData->m_pdtJointArray))
      for (int i = 0; i < pData->m_pdtJointArray->m_iNum; ++i)
        KeepJoint(GetExportElements<EXPORT_JOINT>(pData->m_pdtJointArray)[i]);
    KeepArray(pData->m_pdtMotionArray);
    KeepArray(pData->m_pdtMaterialArray);
    if (pData->m_pdtLMesh != nullptr) KeepMesh(*pData->m_pdtLMesh);
  }

  void Restore() const {
    for (const auto& [pCount, iCount] : m_counts) *pCount = iCount;
    for (const auto& [pField, pValue] : m_pointers) std::memcpy(pField, &pValue, sizeof(pValue));
  }

 private:
  template <class T>
  void KeepPointer(T*& pField) {
    m_pointers.emplace_back(static_cast<void*>(&pField), static_cast<void*>(pField));
  }
  // The header's count and element block; whether there are elements.
  bool KeepArray(EXPORT_ARRAY* pArray) {
    if (pArray == nullptr) return false;
    m_counts.emplace_back(&pArray->m_iNum, pArray->m_iNum);
    KeepPointer(pArray->m_pData);
    return pArray->m_pData != nullptr;
  }

  void KeepMesh(EXPORT_MESH& mesh) {
    KeepPointer(mesh.m_pdtFaceArray);
    KeepPointer(mesh.m_pdtVertexArray);
    KeepPointer(mesh.m_pdtTexUVArray);
    KeepArray(mesh.m_pdtFaceArray);
    if (EXPORT_VERTEXARRAY* pVertices = mesh.m_pdtVertexArray) {
      // The vertices and their influences stand in one block; freeing reads
      // nothing the vertices hold.
      m_counts.emplace_back(&pVertices->m_iNum, pVertices->m_iNum);
      KeepPointer(pVertices->m_pdtVertex);
    }
    if (EXPORT_TEXUVARRAY* pTexUV = mesh.m_pdtTexUVArray) {
      m_counts.emplace_back(&pTexUV->m_iNum, pTexUV->m_iNum);
      KeepPointer(pTexUV->m_pfUV);
    }
  }

  void KeepJoint(EXPORT_JOINT& joint) {
    KeepPointer(joint.m_pdtChildArray);
    KeepPointer(joint.m_pdtMotionArray);
    KeepArray(joint.m_pdtChildArray);
    if (!KeepArray(joint.m_pdtMotionArray)) return;
    for (int i = 0; i < joint.m_pdtMotionArray->m_iNum; ++i) {
      EXPORT_JOINTMOTION& motion = GetExportElements<EXPORT_JOINTMOTION>(joint.m_pdtMotionArray)[i];
      KeepPointer(motion.m_pdtKeyFrameArray);
      KeepArray(motion.m_pdtKeyFrameArray);
    }
  }

  std::vector<std::pair<int*, int>> m_counts;
  std::vector<std::pair<void*, void*>> m_pointers;  // the field's place, its value
};

}  // namespace

CMEExportDll::CMEExportDll()
    : m_hModule(nullptr), m_pfnFileExport(nullptr), m_pfnFileExportInfo(nullptr), m_bLoaded(0) {}

CMEExportDll::~CMEExportDll() { FreeExportDll(); }

int CMEExportDll::LoadExportDll(const char* pszPath) {
  FreeExportDll();
  HMODULE hModule = LoadLibraryA(pszPath);
  if (hModule == nullptr) {
    // A damaged library is skipped without a word to the user; the run-state
    // report says why.
    if (GetLastError() == ERROR_BAD_EXE_FORMAT)
      TraceRunState((std::string("CMEExportDll::LoadExportDll: not a loadable library: ") + pszPath).c_str());
    return 0;
  }
  LPDLL_FILEEXPORT pfnExport = reinterpret_cast<LPDLL_FILEEXPORT>(
      reinterpret_cast<void*>(GetProcAddress(hModule, DLL_FILEEXPORT_NAME)));
  LPDLL_FILEEXPORTINFO pfnInfo = reinterpret_cast<LPDLL_FILEEXPORTINFO>(
      reinterpret_cast<void*>(GetProcAddress(hModule, DLL_FILEEXPORTINFO_NAME)));
  if (pfnExport == nullptr || pfnInfo == nullptr) {
    FreeLibrary(hModule);
    return 0;
  }
  m_hModule = hModule;
  m_pfnFileExport = pfnExport;
  m_pfnFileExportInfo = pfnInfo;
  m_bLoaded = 1;
  return 1;
}

int CMEExportDll::FileExportInfo(EXPORT_DLL_INFO* pInfo) {
  if (m_pfnFileExportInfo == nullptr) return 0;
  const BYTE byResult = m_pfnFileExportInfo(pInfo);
  // The program shows and compares these texts; a plug-in that left one
  // unterminated must not make the program read past its field.
  TerminateField(pInfo->szDescription, sizeof(pInfo->szDescription));
  TerminateField(pInfo->szExtension, sizeof(pInfo->szExtension));
  TerminateField(pInfo->szAuthor, sizeof(pInfo->szAuthor));
  TerminateField(pInfo->szVersion, sizeof(pInfo->szVersion));
  if (byResult == 0) return 0;
  if (pInfo->iVersion != kPluginInterfaceVersion) return 0;
  return byResult;
}

int CMEExportDll::FileExport(EXPORT_DATA* pData, const char* pszPath, HWND hOwner) {
  if (m_pfnFileExport == nullptr) return 0;
  const CExportTreeLedger ledger(pData);
  const int iResult = m_pfnFileExport(pData, pszPath, hOwner);
  ledger.Restore();
  return iResult;
}

int CMEExportDll::FreeExportDll() {
  if (!m_bLoaded) return 0;
  const BOOL bResult = FreeLibrary(m_hModule);
  m_hModule = nullptr;
  m_pfnFileExport = nullptr;
  m_pfnFileExportInfo = nullptr;
  m_bLoaded = 0;
  return bResult;
}
