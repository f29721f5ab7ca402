// Reading the host's export records the same way in both export plug-ins: a
// missing or empty table reads as no elements, and a face is written with at
// most 4 corners and only when it has 3 or more.
#pragma once

#include "ExportRecords.h"

inline int CountOf(const EXPORT_ARRAY* pArray) {
  return pArray != nullptr && pArray->m_pData != nullptr && pArray->m_iNum > 0 ? pArray->m_iNum : 0;
}

template <class T>
inline const T* ElementsOf(const EXPORT_ARRAY* pArray) {
  return CountOf(pArray) > 0 ? GetExportElements<T>(pArray) : nullptr;
}

inline int VertexCountOf(const EXPORT_MESH& mesh) {
  const EXPORT_VERTEXARRAY* pArray = mesh.m_pdtVertexArray;
  return pArray != nullptr && pArray->m_pdtVertex != nullptr && pArray->m_iNum > 0 ? pArray->m_iNum : 0;
}

// Influences each vertex of the mesh carries, of the two the formats keep.
inline int InfluenceCountOf(const EXPORT_MESH& mesh) {
  if (VertexCountOf(mesh) == 0 || mesh.m_pdtVertexArray->m_iJointNum < 0) return 0;
  return mesh.m_pdtVertexArray->m_iJointNum > 2 ? 2 : mesh.m_pdtVertexArray->m_iJointNum;
}

inline int UVCountOf(const EXPORT_MESH& mesh) {
  const EXPORT_TEXUVARRAY* pArray = mesh.m_pdtTexUVArray;
  return pArray != nullptr && pArray->m_pfUV != nullptr && pArray->m_iNum > 0 ? pArray->m_iNum : 0;
}

// Corners a face is written with: at most 4; a face of fewer than 3 is no
// surface and is left out, with its material entry (0).
inline int CornersOf(const EXPORT_FACE& face) {
  const int iCorners = face.m_iVertexNum > 4 ? 4 : face.m_iVertexNum;
  return iCorners >= 3 ? iCorners : 0;
}

inline int FaceCountOf(const EXPORT_MESH& mesh) {
  const EXPORT_FACE* pFaces = ElementsOf<EXPORT_FACE>(mesh.m_pdtFaceArray);
  int iCount = 0;
  for (int i = 0; i < CountOf(mesh.m_pdtFaceArray); ++i) {
    if (CornersOf(pFaces[i]) > 0) ++iCount;
  }
  return iCount;
}

inline const EXPORT_JOINT* FindExportJoint(const EXPORT_DATA& data, int iId) {
  const EXPORT_JOINT* pJoints = ElementsOf<EXPORT_JOINT>(data.m_pdtJointArray);
  for (int i = 0; i < CountOf(data.m_pdtJointArray); ++i) {
    if (pJoints[i].m_iId == iId) return &pJoints[i];
  }
  return nullptr;
}

// The first entry of a joint's per-motion list for the motion, or null.
inline const EXPORT_JOINTMOTION* FindExportJointMotion(int iMotionId, const EXPORT_ARRAY* pJointMotions) {
  const EXPORT_JOINTMOTION* pEntries = ElementsOf<EXPORT_JOINTMOTION>(pJointMotions);
  for (int i = 0; i < CountOf(pJointMotions); ++i) {
    if (pEntries[i].m_iMotionId == iMotionId) return &pEntries[i];
  }
  return nullptr;
}
