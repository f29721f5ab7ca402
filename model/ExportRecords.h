// The export records: the whole character as one tree of plain records that
// the program builds, hands to an export plug-in's Dll_FileExport and frees
// again. Every record and array header begins with its size in bytes. Records
// without pointers keep their Windows layout to the byte; records that hold
// pointers keep their field order with natural 64-bit alignment, and their
// size fields carry the real sizeof (program and plug-ins are built together).
// The program owns everything; a plug-in only reads.
#pragma once

#include <cstddef>
#include <vector>

#include "PluginInterfaces.h"
#include "wintypes.h"

struct EXPORT_ARRAY;
struct EXPORT_MESH;
struct EXPORT_VERTEXARRAY;
struct EXPORT_TEXUVARRAY;

// Header of every list of records; the elements stand back to back, each of
// its record's size.
struct EXPORT_ARRAY {
  int m_iSize;
  int m_iNum;
  void* m_pData;
  BYTE m_byReserved[20];
};

// The root.
struct EXPORT_DATA {
  int m_iSize;
  EXPORT_ARRAY* m_pdtMeshArray;      // EXPORT_MESH, one per visible mesh
  EXPORT_ARRAY* m_pdtJointArray;     // EXPORT_JOINT, ascending joint id
  EXPORT_ARRAY* m_pdtMotionArray;    // EXPORT_MOTION, one per exported motion
  EXPORT_ARRAY* m_pdtMaterialArray;  // EXPORT_MATERIAL, the distinct materials
  EXPORT_MESH* m_pdtLMesh;           // all visible meshes merged into one
};

struct EXPORT_MESH {
  int m_iSize;
  char m_szName[256];  // empty in the merged mesh
  EXPORT_ARRAY* m_pdtFaceArray;  // EXPORT_FACE
  EXPORT_VERTEXARRAY* m_pdtVertexArray;
  EXPORT_TEXUVARRAY* m_pdtTexUVArray;
  char m_szFileName[512];   // imported from; empty in the merged mesh
  int m_iMaxVertexJoint;    // influences per vertex: 2
  int m_iMaxFaceJoint;      // influences per face: 4
  int m_iUseJointNum;       // distinct joints with a weight above 0
  int m_iParentJoint;       // joint the mesh is placed under, -1 for the scene root
  BYTE m_byReserved[24];
};

struct EXPORT_VERTEX {
  int m_iSize;
  int m_iId;  // in the merged mesh: the index in the merged array
  float m_fPos[3];
  float m_fReserved[3];
  int* m_piJointId;   // m_iJointNum joint ids
  float* m_pfWeight;  // their weights, same order
  BYTE m_byReserved[20];
};

struct EXPORT_VERTEXARRAY {
  int m_iSize;
  int m_iNum;
  int m_iJointNum;  // influences per vertex (2)
  EXPORT_VERTEX* m_pdtVertex;
  BYTE m_byReserved[20];
};

struct EXPORT_TEXUVARRAY {
  int m_iSize;
  int m_iNum;
  float* m_pfUV;  // m_iNum pairs (u, v)
};

struct EXPORT_FACE {
  int m_iSize;
  int m_iId;
  int m_iVertexNum;  // 3 or 4
  int m_iVertex[4];  // indices into the mesh's vertices; 0 beyond the corner count
  int m_iTexUV[4];   // indices into the mesh's texture coordinates
  int m_iNormal;     // the face's normal-shown flag
  float m_fNormal[3];
  int m_iMaterial;  // index into EXPORT_DATA's materials
  BYTE m_byReserved[20];
};

struct EXPORT_JOINT {
  int m_iSize;
  int m_iId;  // 0 is the root
  int m_iParentId;
  int m_iUserId;
  float m_fPos[3];     // origin
  float m_fOffset[3];  // origin minus the parent's origin; zero for the root
  char m_szName[256];
  EXPORT_ARRAY* m_pdtChildArray;   // int child ids
  EXPORT_ARRAY* m_pdtMotionArray;  // EXPORT_JOINTMOTION, in the motion table's order
  BYTE m_byReserved[20];
};

struct EXPORT_JOINTMOTION {
  int m_iSize;
  int m_iMotionId;
  EXPORT_ARRAY* m_pdtKeyFrameArray;  // EXPORT_KEYFRAME, ascending frame
  BYTE m_byReserved[20];
};

// One sampled pose of one joint.
struct EXPORT_KEYFRAME {
  int m_iSize;
  int m_iFrame;
  float m_fPos[3];
  float m_fRot[4];  // quaternion x, y, z, w
  float m_fScale[3];
  BYTE m_byReserved[20];
};

struct EXPORT_MOTION {
  int m_iSize;
  int m_iMotionId;
  char m_szName[256];
  BYTE m_byReserved[20];
};

struct EXPORT_MATERIAL {
  int m_iSize;
  int m_iReserved;
  BYTE m_byTexture;  // 1 when the material has a texture
  char m_szTexture[256];
  char m_szName[256];
  BYTE m_byReserved1[3];
  float m_fDiffuse[4];
  float m_fAmbient[4];
  float m_fSpecular[4];
  float m_fEmissive[4];
  float m_fPower;
  BYTE m_byReserved[20];
};

// The pointer-free records cross the library boundary in their Windows form.
static_assert(sizeof(EXPORT_FACE) == 84 && offsetof(EXPORT_FACE, m_iVertex) == 12 &&
                  offsetof(EXPORT_FACE, m_iTexUV) == 28 && offsetof(EXPORT_FACE, m_iNormal) == 44 &&
                  offsetof(EXPORT_FACE, m_fNormal) == 48 && offsetof(EXPORT_FACE, m_iMaterial) == 60,
              "EXPORT_FACE layout");
static_assert(sizeof(EXPORT_KEYFRAME) == 68 && offsetof(EXPORT_KEYFRAME, m_fPos) == 8 &&
                  offsetof(EXPORT_KEYFRAME, m_fRot) == 20 && offsetof(EXPORT_KEYFRAME, m_fScale) == 36,
              "EXPORT_KEYFRAME layout");
static_assert(sizeof(EXPORT_MOTION) == 284 && offsetof(EXPORT_MOTION, m_szName) == 8 &&
                  offsetof(EXPORT_MOTION, m_byReserved) == 264,
              "EXPORT_MOTION layout");
static_assert(sizeof(EXPORT_MATERIAL) == 612 && offsetof(EXPORT_MATERIAL, m_byTexture) == 8 &&
                  offsetof(EXPORT_MATERIAL, m_szTexture) == 9 && offsetof(EXPORT_MATERIAL, m_szName) == 265 &&
                  offsetof(EXPORT_MATERIAL, m_fDiffuse) == 524 && offsetof(EXPORT_MATERIAL, m_fAmbient) == 540 &&
                  offsetof(EXPORT_MATERIAL, m_fSpecular) == 556 && offsetof(EXPORT_MATERIAL, m_fEmissive) == 572 &&
                  offsetof(EXPORT_MATERIAL, m_fPower) == 588,
              "EXPORT_MATERIAL layout");
// The records with pointers keep their field order: each field after the
// first pointer lies at its Windows offset plus what the wider pointers add.
static_assert(offsetof(EXPORT_MESH, m_pdtFaceArray) == 264 && offsetof(EXPORT_MESH, m_szFileName) == 288 &&
                  offsetof(EXPORT_MESH, m_iParentJoint) == 812,
              "EXPORT_MESH field order");
static_assert(offsetof(EXPORT_JOINT, m_szName) == 40 && offsetof(EXPORT_JOINT, m_pdtChildArray) == 296 &&
                  offsetof(EXPORT_JOINT, m_pdtMotionArray) == 304,
              "EXPORT_JOINT field order");
static_assert(offsetof(EXPORT_VERTEX, m_fPos) == 8 && offsetof(EXPORT_VERTEX, m_piJointId) == 32,
              "EXPORT_VERTEX field order");
// On 64 bits these are the sizes their size fields carry.
static_assert(sizeof(void*) != 8 ||
                  (sizeof(EXPORT_DATA) == 48 && sizeof(EXPORT_ARRAY) == 40 && sizeof(EXPORT_MESH) == 840 &&
                   sizeof(EXPORT_VERTEXARRAY) == 48 && sizeof(EXPORT_VERTEX) == 72 && sizeof(EXPORT_TEXUVARRAY) == 16 &&
                   sizeof(EXPORT_JOINT) == 336 && sizeof(EXPORT_JOINTMOTION) == 40),
              "64-bit sizes of the export records that hold pointers");

// Initialisers build into storage the caller provides and allocate what hangs
// below; an array initialiser takes the header and a count n (a negative n is
// taken as 0), allocates n elements back to back and initialises each. They
// return 1, or 0 when memory ran out (the header or record then holds nothing
// below it and the tree can still be released).
int InitExportData(EXPORT_DATA* pData);
int InitExportMesh(EXPORT_MESH* pMesh);
int InitExportMeshArray(EXPORT_ARRAY* pArray, int n);
int InitExportVertex(EXPORT_VERTEX* pVertex, int iJointNum);
// An array's vertices and their influences stand in one block, which
// FreeExportVertexArray releases whole; FreeExportVertex on one of its
// vertices only drops that vertex's pointers.
int InitExportVertexArray(EXPORT_VERTEXARRAY* pArray, int n, int iJointNum);
int InitExportTexUVArray(EXPORT_TEXUVARRAY* pArray, int n);
int InitExportFace(EXPORT_FACE* pFace);
int InitExportFaceArray(EXPORT_ARRAY* pArray, int n);
int InitExportMaterial(EXPORT_MATERIAL* pMaterial);
int InitExportMaterialArray(EXPORT_ARRAY* pArray, int n);
int InitExportMotion(EXPORT_MOTION* pMotion);
int InitExportMotionArray(EXPORT_ARRAY* pArray, int n);
int InitExportJoint(EXPORT_JOINT* pJoint);
int InitExportJointArray(EXPORT_ARRAY* pArray, int n);
int InitExportIntArray(EXPORT_ARRAY* pArray, int n);
int InitExportJointMotion(EXPORT_JOINTMOTION* pJointMotion);
int InitExportJointMotionArray(EXPORT_ARRAY* pArray, int n);
int InitExportKeyFrame(EXPORT_KEYFRAME* pKeyFrame);
int InitExportKeyFrameArray(EXPORT_ARRAY* pArray, int n);

// Release functions free what the matching initialiser allocated below the
// record or header, never the record itself; an array is left with count 0
// and no data.
void FreeExportData(EXPORT_DATA* pData);
void FreeExportMesh(EXPORT_MESH* pMesh);
void FreeExportMeshArray(EXPORT_ARRAY* pArray);
void FreeExportVertex(EXPORT_VERTEX* pVertex);
void FreeExportVertexArray(EXPORT_VERTEXARRAY* pArray);
void FreeExportTexUVArray(EXPORT_TEXUVARRAY* pArray);
void FreeExportFaceArray(EXPORT_ARRAY* pArray);
void FreeExportMaterialArray(EXPORT_ARRAY* pArray);
void FreeExportMotionArray(EXPORT_ARRAY* pArray);
void FreeExportJoint(EXPORT_JOINT* pJoint);
void FreeExportJointArray(EXPORT_ARRAY* pArray);
void FreeExportIntArray(EXPORT_ARRAY* pArray);
void FreeExportJointMotion(EXPORT_JOINTMOTION* pJointMotion);
void FreeExportJointMotionArray(EXPORT_ARRAY* pArray);
void FreeExportKeyFrameArray(EXPORT_ARRAY* pArray);

// The frames at which the export samples a motion of length iLength (its
// last key's frame; below 0 for a motion without keys) at the step: the grid
// 0, step, ... below the length, the length itself, and every frame of
// keyFrames (the keys of all joints, in any order) from 0 to the length,
// ascending and each once. Nothing past the length is sampled.
std::vector<int> MakeExportSampleFrames(int iLength, int iStep, std::vector<int> keyFrames);

// Copies a text into a char[n] field: at most n - 1 bytes, always terminated.
void SetExportText(char* pszField, int iFieldSize, const char* pszText);

// Typed access to an array's elements.
template <class T>
inline T* GetExportElements(const EXPORT_ARRAY* pArray) {
  return static_cast<T*>(pArray->m_pData);
}
