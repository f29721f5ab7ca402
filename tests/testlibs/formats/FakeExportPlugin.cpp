// An export plug-in for the host tests. Its export writes what it read from
// the records into the target file, one value per line, so that a test can
// see that the tree reached the plug-in whole.
#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "ExportRecords.h"
#include "PluginInterfaces.h"

#ifndef DLL_EXPORT
#define DLL_EXPORT extern "C" __attribute__((visibility("default")))
#endif

#if defined(FAKE_EXPORT_GOOD) || defined(FAKE_EXPORT_NO_EXPORT)
static const int kInterface = kPluginInterfaceVersion;
#elif defined(FAKE_EXPORT_OLD_INTERFACE)
static const int kInterface = 99;
#else
static const int kInterface = kPluginInterfaceVersion;
#endif

#ifdef FAKE_EXPORT_CAPTURE
// The test's function sees the tree while the host still owns it.
typedef void (*FAKE_EXPORT_CAPTURE_FN)(const EXPORT_DATA* pData, const char* pszPath, void* pContext);
static FAKE_EXPORT_CAPTURE_FN s_pfnCapture = nullptr;
static void* s_pCaptureContext = nullptr;

DLL_EXPORT void Fake_SetExportCapture(FAKE_EXPORT_CAPTURE_FN pfn, void* pContext) {
  s_pfnCapture = pfn;
  s_pCaptureContext = pContext;
}
#endif

DLL_EXPORT BYTE Dll_FileExportInfo(EXPORT_DLL_INFO* pInfo) {
  pInfo->iVersion = kInterface;
#if defined(FAKE_EXPORT_CAPTURE)
  // A '|' in the description must not break the host's filter list.
  std::strcpy(pInfo->szDescription, "Capture|test file");
  std::strcpy(pInfo->szExtension, "CAP");
  std::strcpy(pInfo->szAuthor, "Vesk tests");
  std::strcpy(pInfo->szVersion, "1.00");
#elif defined(FAKE_EXPORT_NAMED)
  // Each copy's extension is the text of the file beside it, its own name
  // with ".ext" added.
  Dl_info self;
  std::string extension;
  if (dladdr(reinterpret_cast<void*>(&Dll_FileExportInfo), &self) != 0 && self.dli_fname != nullptr)
    std::getline(std::ifstream(std::string(self.dli_fname) + ".ext"), extension);
  std::strcpy(pInfo->szDescription, "Named");
  std::strncpy(pInfo->szExtension, extension.c_str(), sizeof(pInfo->szExtension) - 1);
  std::strcpy(pInfo->szAuthor, "Vesk tests");
  std::strcpy(pInfo->szVersion, "1.00");
#elif defined(FAKE_EXPORT_UNTERMINATED)
  std::memset(pInfo->szDescription, 'D', sizeof(pInfo->szDescription));
  std::memset(pInfo->szExtension, 'E', sizeof(pInfo->szExtension));
  std::memset(pInfo->szAuthor, 'A', sizeof(pInfo->szAuthor));
  std::memset(pInfo->szVersion, 'V', sizeof(pInfo->szVersion));
#else
  std::strcpy(pInfo->szDescription, "Test file");
  std::strcpy(pInfo->szExtension, "TST");
  std::strcpy(pInfo->szAuthor, "Vesk tests");
  std::strcpy(pInfo->szVersion, "1.00");
#endif
  return 1;
}

#if defined(FAKE_EXPORT_RECOUNT)
// Writes into the tree it should only read: every count grows, one header is
// replaced by one of its own, two headers are swapped and the merged mesh is
// taken away. A host that freed by what the tree says now would free memory
// it never allocated, twice, or not at all.
static EXPORT_ARRAY s_foreign;

static void Recount(EXPORT_ARRAY* pArray) {
  if (pArray != nullptr) pArray->m_iNum += 1000;
}

static void RecountMesh(EXPORT_MESH& mesh) {
  Recount(mesh.m_pdtFaceArray);
  if (mesh.m_pdtVertexArray != nullptr) {
    for (int i = 0; i < mesh.m_pdtVertexArray->m_iNum; ++i) mesh.m_pdtVertexArray->m_pdtVertex[i].m_piJointId += 7;
    mesh.m_pdtVertexArray->m_iNum += 1000;
    mesh.m_pdtVertexArray->m_pdtVertex = nullptr;
  }
  if (mesh.m_pdtTexUVArray != nullptr) mesh.m_pdtTexUVArray->m_iNum += 1000;
}

DLL_EXPORT BYTE Dll_FileExport(EXPORT_DATA* pData, const char* /*pszPath*/, HWND /*hOwner*/) {
  EXPORT_ARRAY* meshes = pData->m_pdtMeshArray;
  for (int i = 0; i < meshes->m_iNum; ++i) RecountMesh(GetExportElements<EXPORT_MESH>(meshes)[i]);
  Recount(meshes);
  EXPORT_ARRAY* joints = pData->m_pdtJointArray;
  for (int i = 0; i < joints->m_iNum; ++i) {
    EXPORT_JOINT& joint = GetExportElements<EXPORT_JOINT>(joints)[i];
    for (int k = 0; k < joint.m_pdtMotionArray->m_iNum; ++k) {
      EXPORT_JOINTMOTION& motion = GetExportElements<EXPORT_JOINTMOTION>(joint.m_pdtMotionArray)[k];
      Recount(motion.m_pdtKeyFrameArray);
      motion.m_pdtKeyFrameArray->m_pData = nullptr;
      motion.m_pdtKeyFrameArray = &s_foreign;
    }
    Recount(joint.m_pdtMotionArray);
    joint.m_pdtChildArray = &s_foreign;
    joint.m_pdtMotionArray = &s_foreign;
  }
  Recount(joints);
  Recount(pData->m_pdtMaterialArray);
  EXPORT_ARRAY* motions = pData->m_pdtMotionArray;
  pData->m_pdtMotionArray = pData->m_pdtMaterialArray;
  pData->m_pdtMaterialArray = motions;
  RecountMesh(*pData->m_pdtLMesh);
  pData->m_pdtLMesh = nullptr;
  return 1;
}
#elif defined(FAKE_EXPORT_CAPTURE)
DLL_EXPORT BYTE Dll_FileExport(EXPORT_DATA* pData, const char* pszPath, HWND /*hOwner*/) {
  if (s_pfnCapture != nullptr) s_pfnCapture(pData, pszPath, s_pCaptureContext);
  return 1;
}
#elif !defined(FAKE_EXPORT_NO_EXPORT)
DLL_EXPORT BYTE Dll_FileExport(EXPORT_DATA* pData, const char* pszPath, HWND /*hOwner*/) {
  if (pData == nullptr) return 0;
  FILE* out = std::fopen(pszPath, "wb");
  if (out == nullptr) return 0;
  std::fprintf(out, "size %d\n", pData->m_iSize);
  const EXPORT_ARRAY* meshes = pData->m_pdtMeshArray;
  std::fprintf(out, "meshes %d %d\n", meshes->m_iSize, meshes->m_iNum);
  for (int i = 0; i < meshes->m_iNum; ++i) {
    const EXPORT_MESH& mesh = GetExportElements<EXPORT_MESH>(meshes)[i];
    std::fprintf(out, "mesh %s vertices %d joints %d faces %d\n", mesh.m_szName, mesh.m_pdtVertexArray->m_iNum,
                 mesh.m_pdtVertexArray->m_iJointNum, mesh.m_pdtFaceArray->m_iNum);
  }
  const EXPORT_ARRAY* joints = pData->m_pdtJointArray;
  for (int i = 0; i < joints->m_iNum; ++i) {
    const EXPORT_JOINT& joint = GetExportElements<EXPORT_JOINT>(joints)[i];
    std::fprintf(out, "joint %d %s children %d motions %d\n", joint.m_iId, joint.m_szName,
                 joint.m_pdtChildArray->m_iNum, joint.m_pdtMotionArray->m_iNum);
  }
  std::fprintf(out, "merged %d\n", pData->m_pdtLMesh->m_iSize);
  std::fclose(out);
  return 1;
}
#endif
