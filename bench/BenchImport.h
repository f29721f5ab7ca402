// A Metasequoia file read and turned into meshes the way the import command
// does it: the materials, the object headers for the object list, then every
// object; each face corner becomes a vertex of its own (so a 50,000-position
// file gives about 200,000 vertex records), bound wholly to the root, with
// its own texture coordinate. The drawing benchmarks use it so that their
// sizes are those of a character a user imports.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BenchCharacter.h"
#include "ListWalk.h"
#include "MeshContainer.h"
#include "MqoReader.h"

#include <sys/resource.h>

namespace bench_import {

constexpr float kImportScale = 0.02f;  // the import's default

// The process's page faults so far (fresh pages taken and mapped).
inline long PageFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt + usage.ru_majflt;
}

// The machine's load, one-minute average: other work on it stretches wall
// times, so figures are written down with it.
inline double LoadAverage() {
  double load = 0;
  std::ifstream("/proc/loadavg") >> load;
  return load;
}

struct ReadObject {
  MQO_OBJECT header;
  CArrayBuffer<CVector3> positions;
  CArrayBuffer<MQO_FACE> faces;
};

inline std::vector<std::unique_ptr<ReadObject>> ReadAsTheImportDoes(const std::string& path) {
  CMQOFile file;
  file.OpenRead(path.c_str());
  CArrayBuffer<MQO_MATERIAL> materials;
  if (file.GetMaterialCount() > 0) file.ReadMaterial(materials);
  const int count = file.GetObjectCount();
  for (int i = 0; i < count; ++i) {
    MQO_OBJECT header;
    file.ReadObject(header, nullptr, nullptr, i);
  }
  std::vector<std::unique_ptr<ReadObject>> objects;
  for (int i = 0; i < count; ++i) {
    auto object = std::make_unique<ReadObject>();
    if (file.ReadObject(object->header, &object->positions, &object->faces, i) == 1) objects.push_back(std::move(object));
  }
  return objects;
}

inline CMEMesh* MeshFromObject(const ReadObject& object, int meshId, float scale = kImportScale) {
  CMEMesh* pMesh = new CMEMesh;
  pMesh->SetMeshId(meshId);
  pMesh->m_txMeshName = object.header.m_szName;
  const int iFaces = object.faces.GetSize();
  int iCorners = 0;
  for (int k = 0; k < iFaces; ++k) iCorners += static_cast<int>(object.faces[k].m_dwVertexNum);
  pMesh->m_aFaces.SetSize(iFaces);
  pMesh->m_aVertices.SetSize(iCorners);
  pMesh->m_aTexUVs.SetSize(iCorners);
  pMesh->GetMaterials().SetSize(1);
  pMesh->GetMaterials().SetAt(0, new CMEMaterial);
  int n = 0;
  for (int k = 0; k < iFaces; ++k) {
    const MQO_FACE& in = object.faces[k];
    ME_FACE& face = pMesh->m_aFaces[k];
    face.ID = static_cast<WORD>(k);
    face.m_byVertex = static_cast<BYTE>(in.m_dwVertexNum);
    for (int j = 0; j < face.m_byVertex; ++j, ++n) {
      face.UVR[j] = n;
      face.UTX[j] = n;
      const CVector3& p = object.positions[in.V[j]];
      ME_VERTEX& v = pMesh->m_aVertices[n];
      v.ID = n;
      v.POS[0] = p.x * scale;
      v.POS[1] = p.y * scale;
      v.POS[2] = p.z * scale;
      v.MID = meshId;
      v.WEI[0] = 1.0f;
      v.MVI = -1;
      pMesh->m_aTexUVs[n].UV[0] = in.UV[j][0];
      pMesh->m_aTexUVs[n].UV[1] = in.UV[j][1];
    }
  }
  return pMesh;
}

// The whole import into a container (which links same-position vertices and
// indexes them, as it does for the command).
inline void Import(const std::string& path, CMEMeshContainer& container, float scale = kImportScale) {
  for (const auto& object : ReadAsTheImportDoes(path)) container.AddMesh(MeshFromObject(*object, container.GetNewMeshId(), scale));
}

// The drawing benchmarks' character: iPositions positions in iParts tubes,
// written as .mqo once per process and imported.
inline const std::string& CharacterFile(int iPositions, int iParts, const char* name) {
  static const std::string path = bench_character::WriteBenchFile(
      name, bench_character::MqoText(bench_character::MakeCharacter(iPositions, iParts)));
  return path;
}

// The box around every vertex of the meshes.
struct Bounds {
  CVector3 min{1e30f, 1e30f, 1e30f}, max{-1e30f, -1e30f, -1e30f};
  CVector3 Centre() const { return {(min.x + max.x) / 2, (min.y + max.y) / 2, (min.z + max.z) / 2}; }
  float Height() const { return max.y - min.y; }
  float Radius() const {
    const float dx = max.x - min.x, dy = max.y - min.y, dz = max.z - min.z;
    return 0.5f * std::sqrt(dx * dx + dy * dy + dz * dz);
  }
};

// Vertex records, faces and meshes of a container, printed by the benchmarks.
struct Sizes {
  int vertices = 0, faces = 0, meshes = 0;
};

inline Bounds BoundsOf(CMEMeshContainer& meshes) {
  Bounds b;
  ForEachElement(meshes.GetMeshList(), [&](CMEMesh* pMesh) {
    for (int i = 0; i < pMesh->m_aVertices.GetSize(); ++i) {
      const float* p = pMesh->m_aVertices[i].POS;
      b.min = {std::min(b.min.x, p[0]), std::min(b.min.y, p[1]), std::min(b.min.z, p[2])};
      b.max = {std::max(b.max.x, p[0]), std::max(b.max.y, p[1]), std::max(b.max.z, p[2])};
    }
  });
  return b;
}

inline Sizes SizesOf(CMEMeshContainer& meshes) {
  Sizes s;
  ForEachElement(meshes.GetMeshList(), [&](CMEMesh* pMesh) {
    s.vertices += pMesh->m_aVertices.GetSize();
    s.faces += pMesh->m_aFaces.GetSize();
    ++s.meshes;
  });
  return s;
}

// The joint standing at height fraction t of the character's column.
inline CVector3 ColumnJoint(const Bounds& b, float t) {
  const CVector3 c = b.Centre();
  return {c.x, b.min.y + t * b.Height(), c.z};
}

// Each vertex bound to one of the joints 1..iJoints-1 by its height, so that
// a pose moves every one of them.
inline void BindByHeight(CMEMeshContainer& meshes, int iJoints, const Bounds& b) {
  ForEachElement(meshes.GetMeshList(), [&](CMEMesh* pMesh) {
    for (int i = 0; i < pMesh->m_aVertices.GetSize(); ++i) {
      ME_VERTEX& v = pMesh->m_aVertices[i];
      const float t = b.Height() > 0 ? (v.POS[1] - b.min.y) / b.Height() : 0.0f;
      v.JIT[0] = 1 + std::min(iJoints - 2, static_cast<int>(t * (iJoints - 1)));
    }
  });
}

// The meshes' one material given a colour (diffuse; ambient too when asked),
// so that the faces are lit as the editor lights them.
inline void ColourMaterials(CMEMeshContainer& meshes, const float (&rgba)[4], bool bAmbient) {
  ForEachElement(meshes.GetMeshList(), [&](CMEMesh* pMesh) {
    CMEMaterial* pMaterial = pMesh->GetMaterials()[0];
    std::memcpy(pMaterial->m_mtMaterial.DEF, rgba, sizeof rgba);
    if (bAmbient) std::memcpy(pMaterial->m_mtMaterial.AMB, rgba, sizeof rgba);
  });
}

}  // namespace bench_import
