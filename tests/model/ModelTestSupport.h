// Small builders and paths shared by the model tests.
#pragma once

#include <string>
#include <vector>

#include "JointContainer.h"
#include "ListWalk.h"
#include "Mesh.h"
#include "winbase.h"

namespace modeltest {

// The folder of the running test program: the program's folder, with the
// "Weight" folder and the test libraries beside it.
inline std::string ProgramFolder() {
  char szPath[4096] = {};
  GetModuleFileNameA(NULL, szPath, sizeof(szPath));
  std::string path(szPath);
  return path.substr(0, path.find_last_of('/'));
}

inline std::string RealCurvePlugin() { return ProgramFolder() + "/Weight/Exw_Ovandir.so"; }
inline std::string FakeCurvePlugin(const char* pszVariant) {
  return ProgramFolder() + "/testlibs/model/FakeCurve" + pszVariant + ".so";
}

inline ME_VERTEX Vertex(int id, float x, float y, float z) {
  ME_VERTEX v = {};
  v.ID = id;
  v.POS[0] = x;
  v.POS[1] = y;
  v.POS[2] = z;
  v.MVI = -1;
  v.WEI[0] = 1.0f;
  return v;
}

// A mesh of loose vertices (no faces) at the given points.
inline CMEMesh* PointMesh(int meshId, std::initializer_list<CVector3> points) {
  CMEMesh* pMesh = new CMEMesh;
  pMesh->m_aVertices.SetSize(static_cast<int>(points.size()));
  int i = 0;
  for (const CVector3& p : points) {
    pMesh->m_aVertices[i] = Vertex(i, p.x, p.y, p.z);
    ++i;
  }
  pMesh->SetMeshId(meshId);
  return pMesh;
}

// Adds a key at the frame with the given position, rotation and scale.
inline ME_KEYFRAME* Key(CMEKeyFrameList& keys, int frame, float px, float py = 0.0f, float pz = 0.0f) {
  ME_KEYFRAME* pKey = keys.AddKeyFrame(frame);
  pKey->POS[0] = px;
  pKey->POS[1] = py;
  pKey->POS[2] = pz;
  return pKey;
}

// The joint's child ids in list order.
inline std::vector<int> Children(const CMEJoint& joint) {
  std::vector<int> ids;
  ForEachElement(const_cast<CQZListDWORD&>(joint.GetChildIds()), [&](DWORD id) { ids.push_back(static_cast<int>(id)); });
  return ids;
}

}  // namespace modeltest
