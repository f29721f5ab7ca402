#include "ExportRecords.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// A zeroed block of n elements of the record; null for n 0 or when memory
// ran out.
template <class T>
T* AllocateRecords(int n) {
  if (n <= 0) return nullptr;
  return static_cast<T*>(std::calloc(static_cast<size_t>(n), sizeof(T)));
}

template <class T>
void ZeroRecord(T* pRecord) {
  std::memset(static_cast<void*>(pRecord), 0, sizeof(T));
  pRecord->m_iSize = static_cast<int>(sizeof(T));
}

// Sizes a header to n elements of T, each built by its initialiser.
template <class T, class INIT>
int InitRecordArray(EXPORT_ARRAY* pArray, int n, INIT init) {
  pArray->m_iSize = static_cast<int>(sizeof(EXPORT_ARRAY));
  pArray->m_iNum = 0;
  pArray->m_pData = nullptr;
  if (n <= 0) return 1;
  T* pElements = AllocateRecords<T>(n);
  if (pElements == nullptr) return 0;
  pArray->m_pData = pElements;
  pArray->m_iNum = n;
  int iResult = 1;
  for (int i = 0; i < n; ++i)
    if (!init(&pElements[i])) iResult = 0;
  return iResult;
}

// Releases each element's own allocations, then the block.
template <class T, class FREE>
void FreeRecordArray(EXPORT_ARRAY* pArray, FREE free) {
  if (pArray == nullptr) return;
  T* pElements = static_cast<T*>(pArray->m_pData);
  if (pElements != nullptr)
    for (int i = 0; i < pArray->m_iNum; ++i) free(&pElements[i]);
  std::free(pArray->m_pData);
  pArray->m_pData = nullptr;
  pArray->m_iNum = 0;
}

template <class T>
void FreePlainArray(EXPORT_ARRAY* pArray) {
  FreeRecordArray<T>(pArray, [](T*) {});
}

EXPORT_ARRAY* NewZeroedHeader() { return static_cast<EXPORT_ARRAY*>(std::calloc(1, sizeof(EXPORT_ARRAY))); }

}  // namespace

void SetExportText(char* pszField, int iFieldSize, const char* pszText) {
  if (iFieldSize <= 0) return;
  size_t n = pszText != nullptr ? std::strlen(pszText) : 0;
  if (n > static_cast<size_t>(iFieldSize - 1)) n = static_cast<size_t>(iFieldSize - 1);
  if (n > 0) std::memcpy(pszField, pszText, n);
  pszField[n] = 0;
}

int InitExportData(EXPORT_DATA* pData) {
  ZeroRecord(pData);
  pData->m_pdtMeshArray = NewZeroedHeader();
  pData->m_pdtJointArray = NewZeroedHeader();
  pData->m_pdtMotionArray = NewZeroedHeader();
  pData->m_pdtMaterialArray = NewZeroedHeader();
  pData->m_pdtLMesh = static_cast<EXPORT_MESH*>(std::calloc(1, sizeof(EXPORT_MESH)));
  if (pData->m_pdtMeshArray == nullptr || pData->m_pdtJointArray == nullptr || pData->m_pdtMotionArray == nullptr ||
      pData->m_pdtMaterialArray == nullptr || pData->m_pdtLMesh == nullptr)
    return 0;
  return InitExportMesh(pData->m_pdtLMesh);
}

int InitExportMesh(EXPORT_MESH* pMesh) {
  ZeroRecord(pMesh);
  pMesh->m_pdtFaceArray = NewZeroedHeader();
  pMesh->m_pdtVertexArray = static_cast<EXPORT_VERTEXARRAY*>(std::calloc(1, sizeof(EXPORT_VERTEXARRAY)));
  pMesh->m_pdtTexUVArray = static_cast<EXPORT_TEXUVARRAY*>(std::calloc(1, sizeof(EXPORT_TEXUVARRAY)));
  return pMesh->m_pdtFaceArray != nullptr && pMesh->m_pdtVertexArray != nullptr && pMesh->m_pdtTexUVArray != nullptr;
}

int InitExportMeshArray(EXPORT_ARRAY* pArray, int n) {
  return InitRecordArray<EXPORT_MESH>(pArray, n, InitExportMesh);
}

int InitExportVertex(EXPORT_VERTEX* pVertex, int iJointNum) {
  ZeroRecord(pVertex);
  if (iJointNum <= 0) return 1;
  pVertex->m_piJointId = AllocateRecords<int>(iJointNum);
  pVertex->m_pfWeight = AllocateRecords<float>(iJointNum);
  return pVertex->m_piJointId != nullptr && pVertex->m_pfWeight != nullptr;
}

// The influences of all vertices of an array stand in two blocks (joint
// ids, weights), each vertex pointing at its own k entries: two allocations
// a vertex cost more than the vertex record itself, and an export of
// millions of vertices held them twice (each mesh and the merged one).
int InitExportVertexArray(EXPORT_VERTEXARRAY* pArray, int n, int iJointNum) {
  pArray->m_iSize = static_cast<int>(sizeof(EXPORT_VERTEXARRAY));
  pArray->m_iNum = 0;
  pArray->m_iJointNum = iJointNum > 0 ? iJointNum : 0;
  pArray->m_pdtVertex = nullptr;
  if (n <= 0) return 1;
  EXPORT_VERTEX* pVertices = AllocateRecords<EXPORT_VERTEX>(n);
  if (pVertices == nullptr) return 0;
  pArray->m_pdtVertex = pVertices;
  pArray->m_iNum = n;
  const int k = pArray->m_iJointNum;
  for (int i = 0; i < n; ++i) ZeroRecord(&pVertices[i]);
  if (k == 0) return 1;
  if (n > INT_MAX / k) return 0;
  int* pJointIds = AllocateRecords<int>(n * k);
  float* pWeights = AllocateRecords<float>(n * k);
  if (pJointIds == nullptr || pWeights == nullptr) {
    std::free(pJointIds);
    std::free(pWeights);
    return 0;
  }
  for (int i = 0; i < n; ++i) {
    pVertices[i].m_piJointId = pJointIds + static_cast<size_t>(i) * k;
    pVertices[i].m_pfWeight = pWeights + static_cast<size_t>(i) * k;
  }
  return 1;
}

int InitExportTexUVArray(EXPORT_TEXUVARRAY* pArray, int n) {
  pArray->m_iSize = static_cast<int>(sizeof(EXPORT_TEXUVARRAY));
  pArray->m_iNum = 0;
  pArray->m_pfUV = nullptr;
  if (n <= 0) return 1;
  if (static_cast<size_t>(n) > SIZE_MAX / 2) return 0;
  pArray->m_pfUV = static_cast<float*>(std::calloc(static_cast<size_t>(n) * 2, sizeof(float)));
  if (pArray->m_pfUV == nullptr) return 0;
  pArray->m_iNum = n;
  return 1;
}

int InitExportFace(EXPORT_FACE* pFace) {
  ZeroRecord(pFace);
  return 1;
}

int InitExportFaceArray(EXPORT_ARRAY* pArray, int n) {
  return InitRecordArray<EXPORT_FACE>(pArray, n, InitExportFace);
}

int InitExportMaterial(EXPORT_MATERIAL* pMaterial) {
  ZeroRecord(pMaterial);
  return 1;
}

int InitExportMaterialArray(EXPORT_ARRAY* pArray, int n) {
  return InitRecordArray<EXPORT_MATERIAL>(pArray, n, InitExportMaterial);
}

int InitExportMotion(EXPORT_MOTION* pMotion) {
  ZeroRecord(pMotion);
  return 1;
}

int InitExportMotionArray(EXPORT_ARRAY* pArray, int n) {
  return InitRecordArray<EXPORT_MOTION>(pArray, n, InitExportMotion);
}

int InitExportJoint(EXPORT_JOINT* pJoint) {
  ZeroRecord(pJoint);
  pJoint->m_pdtChildArray = NewZeroedHeader();
  pJoint->m_pdtMotionArray = NewZeroedHeader();
  return pJoint->m_pdtChildArray != nullptr && pJoint->m_pdtMotionArray != nullptr;
}

int InitExportJointArray(EXPORT_ARRAY* pArray, int n) {
  return InitRecordArray<EXPORT_JOINT>(pArray, n, InitExportJoint);
}

int InitExportIntArray(EXPORT_ARRAY* pArray, int n) {
  return InitRecordArray<int>(pArray, n, [](int*) { return 1; });
}

int InitExportJointMotion(EXPORT_JOINTMOTION* pJointMotion) {
  ZeroRecord(pJointMotion);
  pJointMotion->m_pdtKeyFrameArray = NewZeroedHeader();
  return pJointMotion->m_pdtKeyFrameArray != nullptr;
}

int InitExportJointMotionArray(EXPORT_ARRAY* pArray, int n) {
  return InitRecordArray<EXPORT_JOINTMOTION>(pArray, n, InitExportJointMotion);
}

int InitExportKeyFrame(EXPORT_KEYFRAME* pKeyFrame) {
  ZeroRecord(pKeyFrame);
  return 1;
}

int InitExportKeyFrameArray(EXPORT_ARRAY* pArray, int n) {
  return InitRecordArray<EXPORT_KEYFRAME>(pArray, n, InitExportKeyFrame);
}

// ---------------------------------------------------------------------------

void FreeExportData(EXPORT_DATA* pData) {
  FreeExportMotionArray(pData->m_pdtMotionArray);
  FreeExportMeshArray(pData->m_pdtMeshArray);
  FreeExportJointArray(pData->m_pdtJointArray);
  FreeExportMaterialArray(pData->m_pdtMaterialArray);
  if (pData->m_pdtLMesh != nullptr) FreeExportMesh(pData->m_pdtLMesh);
  std::free(pData->m_pdtMotionArray);
  std::free(pData->m_pdtMeshArray);
  std::free(pData->m_pdtJointArray);
  std::free(pData->m_pdtMaterialArray);
  std::free(pData->m_pdtLMesh);
  pData->m_pdtMotionArray = pData->m_pdtMeshArray = pData->m_pdtJointArray = pData->m_pdtMaterialArray = nullptr;
  pData->m_pdtLMesh = nullptr;
}

void FreeExportMesh(EXPORT_MESH* pMesh) {
  FreeExportFaceArray(pMesh->m_pdtFaceArray);
  if (pMesh->m_pdtVertexArray != nullptr) FreeExportVertexArray(pMesh->m_pdtVertexArray);
  if (pMesh->m_pdtTexUVArray != nullptr) FreeExportTexUVArray(pMesh->m_pdtTexUVArray);
  std::free(pMesh->m_pdtFaceArray);
  std::free(pMesh->m_pdtVertexArray);
  std::free(pMesh->m_pdtTexUVArray);
  pMesh->m_pdtFaceArray = nullptr;
  pMesh->m_pdtVertexArray = nullptr;
  pMesh->m_pdtTexUVArray = nullptr;
}

void FreeExportMeshArray(EXPORT_ARRAY* pArray) { FreeRecordArray<EXPORT_MESH>(pArray, FreeExportMesh); }

void FreeExportVertex(EXPORT_VERTEX* pVertex) {
  std::free(pVertex->m_piJointId);
  std::free(pVertex->m_pfWeight);
  pVertex->m_piJointId = nullptr;
  pVertex->m_pfWeight = nullptr;
}

void FreeExportVertexArray(EXPORT_VERTEXARRAY* pArray) {
  if (pArray->m_pdtVertex != nullptr && pArray->m_iNum > 0) {
    // The first vertex's influences are the heads of the array's blocks.
    std::free(pArray->m_pdtVertex[0].m_piJointId);
    std::free(pArray->m_pdtVertex[0].m_pfWeight);
    for (int i = 0; i < pArray->m_iNum; ++i) {
      pArray->m_pdtVertex[i].m_piJointId = nullptr;
      pArray->m_pdtVertex[i].m_pfWeight = nullptr;
    }
  }
  std::free(pArray->m_pdtVertex);
  pArray->m_pdtVertex = nullptr;
  pArray->m_iNum = 0;
}

void FreeExportTexUVArray(EXPORT_TEXUVARRAY* pArray) {
  std::free(pArray->m_pfUV);
  pArray->m_pfUV = nullptr;
  pArray->m_iNum = 0;
}

void FreeExportFaceArray(EXPORT_ARRAY* pArray) { FreePlainArray<EXPORT_FACE>(pArray); }

void FreeExportMaterialArray(EXPORT_ARRAY* pArray) { FreePlainArray<EXPORT_MATERIAL>(pArray); }

void FreeExportMotionArray(EXPORT_ARRAY* pArray) { FreePlainArray<EXPORT_MOTION>(pArray); }

void FreeExportJoint(EXPORT_JOINT* pJoint) {
  FreeExportJointMotionArray(pJoint->m_pdtMotionArray);
  FreeExportIntArray(pJoint->m_pdtChildArray);
  std::free(pJoint->m_pdtMotionArray);
  std::free(pJoint->m_pdtChildArray);
  pJoint->m_pdtMotionArray = nullptr;
  pJoint->m_pdtChildArray = nullptr;
}

void FreeExportJointArray(EXPORT_ARRAY* pArray) { FreeRecordArray<EXPORT_JOINT>(pArray, FreeExportJoint); }

void FreeExportIntArray(EXPORT_ARRAY* pArray) { FreePlainArray<int>(pArray); }

void FreeExportJointMotion(EXPORT_JOINTMOTION* pJointMotion) {
  FreeExportKeyFrameArray(pJointMotion->m_pdtKeyFrameArray);
  std::free(pJointMotion->m_pdtKeyFrameArray);
  pJointMotion->m_pdtKeyFrameArray = nullptr;
}

void FreeExportJointMotionArray(EXPORT_ARRAY* pArray) {
  FreeRecordArray<EXPORT_JOINTMOTION>(pArray, FreeExportJointMotion);
}

void FreeExportKeyFrameArray(EXPORT_ARRAY* pArray) { FreePlainArray<EXPORT_KEYFRAME>(pArray); }
