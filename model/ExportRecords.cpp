/*
 * Builds and tears down the tree of export records, picks the frames a motion is sampled at, and
 * copies texts into fixed-size name fields. Initialisers zero a record, stamp its size and hang
 * empty headers below it; the caller then sizes those lists with the array initialisers. Releases
 * walk the same tree from the leaves up, so contents go before the header that leads to them.
 * Generic array helpers do this work for the lists behind an EXPORT_ARRAY, while vertices and
 * texture coordinates have allocation code of their own. A locked set, shared by all threads,
 * remembers which vertices own their influence blocks.
 */
#include "ExportRecords.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_set>

#include "TokenStream.h"

namespace {

// A zeroed block of n elements of the record; null for n 0 or when memory
// ran out.
template <class T>
T* AllocateRecords(int n) {
  // Turns away a negative count before the cast to size_t would make it huge.
  if (n <= 0) return nullptr;
  return static_cast<T*>(std::calloc(static_cast<size_t>(n), sizeof(T)));
}

// Overwrites the whole record without freeing anything, so a record that is already built must be
// released before it is initialised again.
template <class T>
void ZeroRecord(T* pRecord) {
  std::memset(static_cast<void*>(pRecord), 0, sizeof(T));
  pRecord->m_iSize = static_cast<int>(sizeof(T));
}

// Sizes a header to n elements of T, each built by its initialiser.
template <class T, class INIT>
int InitRecordArray(EXPORT_ARRAY* pArray, int n, INIT init) {
  // The header becomes a valid empty list before anything can fail, so the caller can release it
  // after either return value.
  pArray->m_iSize = static_cast<int>(sizeof(EXPORT_ARRAY));
  pArray->m_iNum = 0;
  pArray->m_pData = nullptr;
  if (n <= 0) return 1;
  T* pElements = AllocateRecords<T>(n);
  if (pElements == nullptr) return 0;
  // The block is attached before its elements are initialised: if one of them fails,
  // FreeRecordArray still reaches all n of them and the allocations they did get.
  pArray->m_pData = pElements;
  pArray->m_iNum = n;
  int iResult = 1;
  // The loop goes on after a failure, so every element has its size stamped even when the result
  // is 0.
  for (int i = 0; i < n; ++i)
    if (!init(&pElements[i])) iResult = 0;
  return iResult;
}

// Releases each element's own allocations, then the block.
template <class T, class FREE>
void FreeRecordArray(EXPORT_ARRAY* pArray, FREE free) {
  // Accepts a null header, which a parent holds when its own initialiser ran out of memory.
  // Clearing pointer and count at the end makes a second release do nothing.
  if (pArray == nullptr) return;
  T* pElements = static_cast<T*>(pArray->m_pData);
  if (pElements != nullptr)
    for (int i = 0; i < pArray->m_iNum; ++i) free(&pElements[i]);
  std::free(pArray->m_pData);
  pArray->m_pData = nullptr;
  pArray->m_iNum = 0;
}

// For elements that own no memory: the per-element step is empty and only the block is freed.
template <class T>
void FreePlainArray(EXPORT_ARRAY* pArray) {
  FreeRecordArray<T>(pArray, [](T*) {});
}

// A zeroed header already counts as an empty list for the release functions; its size field stays
// 0 until an array initialiser fills it in.
EXPORT_ARRAY* NewZeroedHeader() { return static_cast<EXPORT_ARRAY*>(std::calloc(1, sizeof(EXPORT_ARRAY))); }

}  // namespace

// For length 10, step 4 and keys 3, 8 and 12 the grid gives 0, 4, 8, the end adds 10, and the keys
// add 3 and 8 while 12 is dropped; the result is 0, 3, 4, 8, 10. A length of 0 or less gives the
// single frame 0.
std::vector<int> MakeExportSampleFrames(int iLength, int iStep, std::vector<int> keyFrames) {
  // The grid only approximates the curves between keys; a pose the user
  // keyed reaches the file as keyed. The last frame ends the animation: a
  // sample past it would hold the last pose on, and the file would last
  // longer than the motion.
  const long long llLength = iLength > 0 ? iLength : 0;
  // A step of 0 or less would never reach the end, so it becomes 1. The 64-bit type keeps the last
  // addition of the grid loop from overflowing when the length is near INT_MAX.
  const long long llStep = iStep > 0 ? iStep : 1;
  std::vector<int> frames;
  // Room for the grid rounded up, every key and the final frame: length 10 at step 4 gives (10 +
  // 3) / 4 = 3 grid frames.
  frames.reserve(static_cast<size_t>((llLength + llStep - 1) / llStep) + keyFrames.size() + 1);
  for (long long f = 0; f < llLength; f += llStep) frames.push_back(static_cast<int>(f));
  frames.push_back(static_cast<int>(llLength));
  for (int iFrame : keyFrames)
    if (iFrame >= 0 && iFrame <= llLength) frames.push_back(iFrame);
  // std::unique only removes neighbours that are equal, so the sort must come first.
  std::sort(frames.begin(), frames.end());
  frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
  return frames;
}

void SetExportText(char* pszField, int iFieldSize, const char* pszText) {
  // A name cut inside a two-byte character would reach the exported file
  // as half a character.
  const char* pszFrom = pszText != nullptr ? pszText : "";
  MECopyName(pszField, iFieldSize, pszFrom, static_cast<int>(std::strlen(pszFrom)));
}

int InitExportData(EXPORT_DATA* pData) {
  ZeroRecord(pData);
  pData->m_pdtMeshArray = NewZeroedHeader();
  pData->m_pdtJointArray = NewZeroedHeader();
  pData->m_pdtMotionArray = NewZeroedHeader();
  pData->m_pdtMaterialArray = NewZeroedHeader();
  pData->m_pdtLMesh = static_cast<EXPORT_MESH*>(std::calloc(1, sizeof(EXPORT_MESH)));
  // A partly built root is left as it is: the pointers that failed are null, and FreeExportData
  // copes with those as well as with a merged mesh that is still all zero.
  if (pData->m_pdtMeshArray == nullptr || pData->m_pdtJointArray == nullptr || pData->m_pdtMotionArray == nullptr ||
      pData->m_pdtMaterialArray == nullptr || pData->m_pdtLMesh == nullptr)
    return 0;
  return InitExportMesh(pData->m_pdtLMesh);
}

// All three allocations are tried before the result is judged; on 0 the ones that succeeded stay
// attached for FreeExportMesh to free.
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

namespace {

// The influence blocks that InitExportVertex allocated for vertices of their
// own, by their joint-id block: only these does FreeExportVertex release.
// The vertices of an array point into the array's block, which its release
// frees whole; releasing one of them alone must not free from its middle.
std::mutex g_ownInfluencesLock;
// Built on the first call. Callers hold g_ownInfluencesLock for as long as they use the set.
std::unordered_set<const void*>& OwnInfluences() {
  static std::unordered_set<const void*> blocks;
  return blocks;
}

}  // namespace

int InitExportVertex(EXPORT_VERTEX* pVertex, int iJointNum) {
  ZeroRecord(pVertex);
  // A vertex without influences is a success with both pointers null, and it is not entered in the
  // set.
  if (iJointNum <= 0) return 1;
  int* pJointIds = AllocateRecords<int>(iJointNum);
  float* pWeights = AllocateRecords<float>(iJointNum);
  // Either allocation may have succeeded alone; freeing the null one does nothing, so both cases
  // share this path.
  if (pJointIds == nullptr || pWeights == nullptr) {
    std::free(pJointIds);
    std::free(pWeights);
    return 0;
  }
  {
    const std::lock_guard<std::mutex> lock(g_ownInfluencesLock);
    OwnInfluences().insert(pJointIds);
  }
  pVertex->m_piJointId = pJointIds;
  pVertex->m_pfWeight = pWeights;
  return 1;
}

// The vertices of an array and their influences (joint ids, then weights,
// each vertex pointing at its own k entries) stand in one block: two
// allocations a vertex cost more than the vertex record itself, and an
// export of millions of vertices held them twice (each mesh and the merged
// one). The release frees the block and reads nothing the vertices hold.
int InitExportVertexArray(EXPORT_VERTEXARRAY* pArray, int n, int iJointNum) {
  pArray->m_iSize = static_cast<int>(sizeof(EXPORT_VERTEXARRAY));
  pArray->m_iNum = 0;
  pArray->m_iJointNum = iJointNum > 0 ? iJointNum : 0;
  pArray->m_pdtVertex = nullptr;
  if (n <= 0) return 1;
  const size_t count = static_cast<size_t>(n);
  const size_t k = static_cast<size_t>(pArray->m_iJointNum);
  // On 64 bits with 2 influences this is 72 + 2 * 8 = 88 bytes a vertex.
  const size_t perVertex = sizeof(EXPORT_VERTEX) + k * (sizeof(int) + sizeof(float));
  // Guards the offsets computed below as well as the allocation: count * perVertex must fit in
  // size_t.
  if (count > SIZE_MAX / perVertex) return 0;
  char* pBlock = static_cast<char*>(std::calloc(count, perVertex));
  if (pBlock == nullptr) return 0;
  EXPORT_VERTEX* pVertices = reinterpret_cast<EXPORT_VERTEX*>(pBlock);
  // The records come first because their pointers need the strictest alignment; ints and floats
  // can follow at any record boundary. With 3 vertices of 2 influences on 64 bits, the records
  // fill bytes 0 to 215, the ids 216 to 239 and the weights 240 to 263.
  int* pJointIds = reinterpret_cast<int*>(pBlock + count * sizeof(EXPORT_VERTEX));
  float* pWeights = reinterpret_cast<float*>(pJointIds + count * k);
  for (size_t i = 0; i < count; ++i) {
    ZeroRecord(&pVertices[i]);
    // Without influences the pointers stay null instead of pointing at the end of the block.
    if (k == 0) continue;
    pVertices[i].m_piJointId = pJointIds + i * k;
    pVertices[i].m_pfWeight = pWeights + i * k;
  }
  pArray->m_pdtVertex = pVertices;
  pArray->m_iNum = n;
  return 1;
}

int InitExportTexUVArray(EXPORT_TEXUVARRAY* pArray, int n) {
  pArray->m_iSize = static_cast<int>(sizeof(EXPORT_TEXUVARRAY));
  pArray->m_iNum = 0;
  pArray->m_pfUV = nullptr;
  if (n <= 0) return 1;
  if (static_cast<size_t>(n) > SIZE_MAX / 2) return 0;
  // Two floats for each of the n pairs, while m_iNum counts pairs and not floats.
  pArray->m_pfUV = static_cast<float*>(std::calloc(static_cast<size_t>(n) * 2, sizeof(float)));
  if (pArray->m_pfUV == nullptr) return 0;
  pArray->m_iNum = n;
  return 1;
}

// Cannot fail; the return value is there to fit the initialiser that InitRecordArray calls.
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
  // An int has no size field for ZeroRecord to stamp, so the zeros from the allocation are the
  // whole initialisation.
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
  // The lists must be emptied before their headers are freed below, because the releases read the
  // block pointer and count from the header.
  FreeExportMotionArray(pData->m_pdtMotionArray);
  FreeExportMeshArray(pData->m_pdtMeshArray);
  FreeExportJointArray(pData->m_pdtJointArray);
  FreeExportMaterialArray(pData->m_pdtMaterialArray);
  // Unlike the list releases, FreeExportMesh reads through its argument at once, so null has to be
  // caught here.
  if (pData->m_pdtLMesh != nullptr) FreeExportMesh(pData->m_pdtLMesh);
  std::free(pData->m_pdtMotionArray);
  std::free(pData->m_pdtMeshArray);
  std::free(pData->m_pdtJointArray);
  std::free(pData->m_pdtMaterialArray);
  std::free(pData->m_pdtLMesh);
  // With the pointers cleared, a second release of the same root finds nothing to free. The root
  // record itself stays with the caller.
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
  bool bOwn = false;
  if (pVertex->m_piJointId != nullptr) {
    const std::lock_guard<std::mutex> lock(g_ownInfluencesLock);
    // The entry leaves the set before the memory is freed. In the other order, another thread
    // could be given the same address and register it, and this erase would then remove that
    // thread's entry.
    bOwn = OwnInfluences().erase(pVertex->m_piJointId) != 0;
  }
  if (bOwn) {
    std::free(pVertex->m_piJointId);
    std::free(pVertex->m_pfWeight);
  }
  pVertex->m_piJointId = nullptr;
  pVertex->m_pfWeight = nullptr;
}

// Does not visit the vertices, so one that was given influences of its own by InitExportVertex
// needs FreeExportVertex first.
void FreeExportVertexArray(EXPORT_VERTEXARRAY* pArray) {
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
  // Goes down two levels: each joint motion frees its key frames before the block of joint motions
  // is freed.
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
