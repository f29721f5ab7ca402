// Characters for the export plug-in tests, described as plain values and
// turned into the host's export records with the model's initialisers, the
// way the export command builds them.
#pragma once

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ExportRecords.h"

namespace plugintest {

// Bound to at most two joints. The defaults attach the vertex fully to joint 0, and the weights
// are passed on as given, without being scaled to a sum of 1.
struct FxVertex {
  float x, y, z;
  int joint0 = 0;
  float weight0 = 1.0f;
  int joint1 = 0;
  float weight1 = 0.0f;
};

struct FxFace {
  std::vector<int> vertices;  // 2 to 4 corners
  std::vector<int> uvs;       // empty: the same indices as the vertices
  int material = 0;
};

// Texture coordinates have a list of their own, whose length may differ from that of the vertices.
struct FxMesh {
  std::string name;
  std::vector<FxVertex> vertices;
  std::vector<std::pair<float, float>> uvs;
  std::vector<FxFace> faces;
};

// Only the frame has to be given. The rest defaults to zero position, rotation 0, 0, 0, 1 and unit
// scale.
struct FxKey {
  int frame;
  float pos[3] = {0.0f, 0.0f, 0.0f};
  float rot[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  float scale[3] = {1.0f, 1.0f, 1.0f};
};

// Nothing derives `offset` from `pos`, or `children` from the parents, so a test must set them to
// agree with each other.
struct FxJoint {
  FxJoint(int iId, int iParent, std::string strName) : id(iId), parent(iParent), name(std::move(strName)) {}

  int id;
  int parent;
  std::string name;
  float pos[3] = {0.0f, 0.0f, 0.0f};     // origin
  float offset[3] = {0.0f, 0.0f, 0.0f};  // origin minus the parent's
  std::vector<int> children;
  // A motion without keys here still gets an entry in the records, with an empty key frame array.
  // Only missingMotions removes the entry itself.
  std::map<int, std::vector<FxKey>> keys;  // by motion id
  // Motion ids the joint has no per-motion entry for (damaged records).
  std::set<int> missingMotions;
};

struct FxMaterial {
  std::string name;
  float diffuse[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  std::string texture;  // empty: no texture
  // Independent of `texture`, so a test can make the flag and the name disagree.
  bool textureFlag = false;
  float specular[3] = {0.0f, 0.0f, 0.0f};
  float emissive[3] = {0.0f, 0.0f, 0.0f};
  float power = 0.0f;
};

struct FxMotion {
  int id;
  std::string name;
};

struct FxCharacter {
  std::vector<FxMaterial> materials;
  std::vector<FxMesh> meshes;
  std::vector<FxJoint> joints;
  std::vector<FxMotion> motions;
  int meshJoint = -1;  // placement of the merged mesh
};

// The records of a character, released with the host's release function.
class CExportRecords {
 public:
  explicit CExportRecords(const FxCharacter& c) {
    // Has to run first: it sets up the arrays and the merged mesh that the following calls size
    // and fill.
    InitExportData(&m_data);
    InitExportMaterialArray(m_data.m_pdtMaterialArray, static_cast<int>(c.materials.size()));
    for (size_t i = 0; i < c.materials.size(); ++i) FillMaterial(Element<EXPORT_MATERIAL>(m_data.m_pdtMaterialArray, i), c.materials[i]);
    InitExportMeshArray(m_data.m_pdtMeshArray, static_cast<int>(c.meshes.size()));
    for (size_t i = 0; i < c.meshes.size(); ++i) FillMesh(Element<EXPORT_MESH>(m_data.m_pdtMeshArray, i), c.meshes[i]);
    // The merged mesh goes through the same filling as the single ones, so its ids and joint count
    // are worked out afresh for the whole character.
    FillMesh(*m_data.m_pdtLMesh, Merged(c.meshes));
    m_data.m_pdtLMesh->m_iParentJoint = c.meshJoint;
    InitExportMotionArray(m_data.m_pdtMotionArray, static_cast<int>(c.motions.size()));
    for (size_t i = 0; i < c.motions.size(); ++i) {
      EXPORT_MOTION& motion = Element<EXPORT_MOTION>(m_data.m_pdtMotionArray, i);
      motion.m_iMotionId = c.motions[i].id;
      SetExportText(motion.m_szName, sizeof(motion.m_szName), c.motions[i].name.c_str());
    }
    InitExportJointArray(m_data.m_pdtJointArray, static_cast<int>(c.joints.size()));
    // The joints also take the motion list, because each joint carries an entry per motion.
    for (size_t i = 0; i < c.joints.size(); ++i) FillJoint(Element<EXPORT_JOINT>(m_data.m_pdtJointArray, i), c.joints[i], c.motions);
  }
  ~CExportRecords() { FreeExportData(&m_data); }
  // A copy would share the arrays and release them a second time.
  CExportRecords(const CExportRecords&) = delete;
  CExportRecords& operator=(const CExportRecords&) = delete;

  // The records stay owned by this object, so the pointer must not outlive it.
  EXPORT_DATA* Data() { return &m_data; }

  // All meshes joined into one, as the host merges them.
  static FxMesh Merged(const std::vector<FxMesh>& meshes) {
    FxMesh merged;
    for (const FxMesh& mesh : meshes) {
      // Both bases are taken before this mesh is appended. After a first mesh of 4 vertices, a
      // face 0, 1, 2 of the second becomes 4, 5, 6.
      const int base = static_cast<int>(merged.vertices.size());
      const int uvBase = static_cast<int>(merged.uvs.size());
      merged.vertices.insert(merged.vertices.end(), mesh.vertices.begin(), mesh.vertices.end());
      merged.uvs.insert(merged.uvs.end(), mesh.uvs.begin(), mesh.uvs.end());
      // Taken by value, so shifting the indices leaves the source mesh unchanged.
      for (FxFace face : mesh.faces) {
        // The implied indices must be written out before the shift, because vertices and
        // coordinates have different bases. With 4 vertices and 2 coordinates before it, index 0
        // becomes vertex 4 but coordinate 2.
        if (face.uvs.empty()) face.uvs = face.vertices;
        for (int& v : face.vertices) v += base;
        for (int& t : face.uvs) t += uvBase;
        merged.faces.push_back(face);
      }
    }
    return merged;
  }

 private:
  template <class T>
  static T& Element(EXPORT_ARRAY* pArray, size_t i) {
    // T must be the type the array was initialised for, and the index must lie within its size;
    // neither is checked here.
    return GetExportElements<T>(pArray)[i];
  }

  static void FillMaterial(EXPORT_MATERIAL& m, const FxMaterial& fx) {
    SetExportText(m.m_szName, sizeof(m.m_szName), fx.name.c_str());
    m.m_byTexture = fx.textureFlag ? 1 : 0;
    SetExportText(m.m_szTexture, sizeof(m.m_szTexture), fx.texture.c_str());
    std::copy(fx.diffuse, fx.diffuse + 4, m.m_fDiffuse);
    std::copy(fx.specular, fx.specular + 3, m.m_fSpecular);
    std::copy(fx.emissive, fx.emissive + 3, m.m_fEmissive);
    m.m_fPower = fx.power;
  }

  static void FillMesh(EXPORT_MESH& m, const FxMesh& fx) {
    SetExportText(m.m_szName, sizeof(m.m_szName), fx.name.c_str());
    // Two joint slots per vertex, matching FxVertex. Both are written for each vertex, even if the
    // second has weight 0.
    InitExportVertexArray(m.m_pdtVertexArray, static_cast<int>(fx.vertices.size()), 2);
    std::set<int> used;
    for (size_t i = 0; i < fx.vertices.size(); ++i) {
      EXPORT_VERTEX& v = m.m_pdtVertexArray->m_pdtVertex[i];
      const FxVertex& f = fx.vertices[i];
      v.m_iId = static_cast<int>(i);
      v.m_fPos[0] = f.x, v.m_fPos[1] = f.y, v.m_fPos[2] = f.z;
      v.m_piJointId[0] = f.joint0, v.m_pfWeight[0] = f.weight0;
      v.m_piJointId[1] = f.joint1, v.m_pfWeight[1] = f.weight1;
      // A joint counts only where its weight is above zero, and once however many vertices use it.
      // Vertices on joint 0 alone and on joints 0 and 1 together give a count of 2.
      if (f.weight0 > 0.0f) used.insert(f.joint0);
      if (f.weight1 > 0.0f) used.insert(f.joint1);
    }
    InitExportTexUVArray(m.m_pdtTexUVArray, static_cast<int>(fx.uvs.size()));
    for (size_t i = 0; i < fx.uvs.size(); ++i) {
      // Coordinates lie flat in pairs: number 3 is stored at 6 and 7.
      m.m_pdtTexUVArray->m_pfUV[2 * i] = fx.uvs[i].first;
      m.m_pdtTexUVArray->m_pfUV[2 * i + 1] = fx.uvs[i].second;
    }
    InitExportFaceArray(m.m_pdtFaceArray, static_cast<int>(fx.faces.size()));
    for (size_t i = 0; i < fx.faces.size(); ++i) {
      EXPORT_FACE& face = Element<EXPORT_FACE>(m.m_pdtFaceArray, i);
      const FxFace& f = fx.faces[i];
      face.m_iId = static_cast<int>(i);
      face.m_iVertexNum = static_cast<int>(f.vertices.size());
      // Copies at most four corners, the most an FxFace is meant to have.
      for (size_t j = 0; j < f.vertices.size() && j < 4; ++j) {
        face.m_iVertex[j] = f.vertices[j];
        // A face without coordinates of its own reuses its vertex numbers, by the same rule as in
        // Merged.
        face.m_iTexUV[j] = f.uvs.empty() ? f.vertices[j] : f.uvs[j];
      }
      face.m_iMaterial = f.material;
    }
    // Must agree with the slots per vertex given to InitExportVertexArray above.
    m.m_iMaxVertexJoint = 2;
    m.m_iMaxFaceJoint = 4;
    m.m_iUseJointNum = static_cast<int>(used.size());
  }

  static void FillJoint(EXPORT_JOINT& j, const FxJoint& fx, const std::vector<FxMotion>& motions) {
    j.m_iId = fx.id;
    j.m_iParentId = fx.parent;
    std::copy(fx.pos, fx.pos + 3, j.m_fPos);
    std::copy(fx.offset, fx.offset + 3, j.m_fOffset);
    SetExportText(j.m_szName, sizeof(j.m_szName), fx.name.c_str());
    InitExportIntArray(j.m_pdtChildArray, static_cast<int>(fx.children.size()));
    std::copy(fx.children.begin(), fx.children.end(), GetExportElements<int>(j.m_pdtChildArray));
    // Motions the joint lacks are dropped before the array is sized, so it has no gaps. With
    // motions 1, 2, 3 and 2 missing, the entries hold ids 1 and 3 at positions 0 and 1; an entry's
    // position therefore need not match the motion list.
    std::vector<FxMotion> present;
    for (const FxMotion& motion : motions) {
      if (fx.missingMotions.count(motion.id) == 0) present.push_back(motion);
    }
    InitExportJointMotionArray(j.m_pdtMotionArray, static_cast<int>(present.size()));
    for (size_t i = 0; i < present.size(); ++i) {
      EXPORT_JOINTMOTION& jm = Element<EXPORT_JOINTMOTION>(j.m_pdtMotionArray, i);
      jm.m_iMotionId = present[i].id;
      auto found = fx.keys.find(present[i].id);
      // A motion with no keys listed yields an empty list, so its array is still initialised, with
      // size 0.
      const std::vector<FxKey> keys = found != fx.keys.end() ? found->second : std::vector<FxKey>();
      InitExportKeyFrameArray(jm.m_pdtKeyFrameArray, static_cast<int>(keys.size()));
      for (size_t k = 0; k < keys.size(); ++k) {
        EXPORT_KEYFRAME& key = Element<EXPORT_KEYFRAME>(jm.m_pdtKeyFrameArray, k);
        key.m_iFrame = keys[k].frame;
        std::copy(keys[k].pos, keys[k].pos + 3, key.m_fPos);
        std::copy(keys[k].rot, keys[k].rot + 4, key.m_fRot);
        std::copy(keys[k].scale, keys[k].scale + 3, key.m_fScale);
      }
    }
  }

  // Zeroed before the constructor body hands it to InitExportData.
  EXPORT_DATA m_data{};
};

}  // namespace plugintest
