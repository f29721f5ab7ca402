// Small characters for the format tests, built through the model's own
// operations: joints, motions with key frames, and meshes.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Joint.h"
#include "JointContainer.h"
#include "KeyFrame.h"
#include "Mesh.h"
#include "Motion.h"
#include "ObjectFile.h"

namespace formats_test {

struct Document {
  Document() { joints.Init(); }
  CMEJointContainer joints;
  std::vector<std::unique_ptr<CMEMesh>> meshes;
};

inline void SetVertex(ME_VERTEX& v, float x, float y, float z) {
  v.POS[0] = x;
  v.POS[1] = y;
  v.POS[2] = z;
  v.WEI[0] = 1.0f;
}

inline CMEMaterial* NewMaterial(const char* name, float diffuse, float ambient, float power, const char* texture) {
  CMEMaterial* p = new CMEMaterial;
  ME_MATERIAL& m = p->m_mtMaterial;
  std::strcpy(m.MNM, name);
  for (int k = 0; k < 3; ++k) {
    m.DEF[k] = diffuse;
    m.AMB[k] = ambient;
  }
  m.DEF[3] = m.AMB[3] = m.SPE[3] = m.EMI[3] = 1.0f;
  m.POW = power;
  if (texture != nullptr) {
    m.m_byTexture = 1;
    std::strcpy(m.TNM, texture);
  }
  return p;
}

// One triangle with its corners' own texture coordinates and one material.
inline std::unique_ptr<CMEMesh> NewTriangle(const char* name) {
  auto mesh = std::make_unique<CMEMesh>();
  mesh->m_txMeshName = name;
  mesh->m_aVertices.SetSize(3);
  SetVertex(mesh->m_aVertices[0], 0, 0, 0);
  SetVertex(mesh->m_aVertices[1], 1, 0, 0);
  SetVertex(mesh->m_aVertices[2], 0, 1, 0);
  mesh->m_aTexUVs.SetSize(3);
  mesh->m_aTexUVs[1].UV[0] = 1.0f;
  mesh->m_aTexUVs[2].UV[1] = 1.0f;
  mesh->m_aFaces.SetSize(1);
  ME_FACE& f = mesh->m_aFaces[0];
  f.m_byVertex = 3;
  for (int k = 0; k < 3; ++k) f.UVR[k] = f.UTX[k] = k;
  mesh->GetMaterials().SetSize(1);
  mesh->GetMaterials().SetAt(0, NewMaterial(name, 0.8f, 0.6f, 5.0f, nullptr));
  mesh->SetMeshId(0);
  return mesh;
}

// The worked example of the document format: the root, one triangle and one
// motion in which the root has a key at frame 0.
inline void BuildTriangleDocument(Document& doc) {
  doc.joints.AddMotion(0);
  doc.joints.GetKeyFrameList(0, 0)->AddKeyFrame(0);
  doc.meshes.push_back(NewTriangle("tri"));
}

// A character that uses every field the files hold: names with blanks and
// double-byte characters whose second bytes are braces and backslashes,
// both joint types, every rotation type, repeated and curved keys, a hidden
// mesh, a quad and a textured material.
inline void BuildRichDocument(Document& doc) {
  CMEJointContainer& jc = doc.joints;
  jc.AddMotion(0);
  jc.AddMotion(2);
  std::strcpy(jc.GetMotionData(0)->NAME, "walk");
  std::strcpy(jc.GetMotionData(2)->NAME, "走る run");
  jc.GetMotionData(2)->EXPORT = 0;

  jc.AddJoint(0, 1);
  jc.AddJoint(1, 2);
  jc.AddJoint(0, 3);
  CMEJoint* j1 = jc.GetJoint(1);
  j1->SetName("ボマソ 本 x");
  j1->JTP = JTYPE_SKIN;
  j1->SRG = 2.5f;
  j1->RTP = ROTTYPE_AXISZ;
  j1->UID = 7;
  CQuaternion::Set(j1->ODIR, 0.0f, 0.5f, 0.0f, 0.866025f);
  CVector3::Set(j1->OPOS, 0.0f, 10.0f, -1.5f);
  CMEJoint* j2 = jc.GetJoint(2);
  j2->SetName("a b");
  j2->BRG = 1.25f;
  j2->RTP = ROTTYPE_AXISY;
  jc.GetJoint(3)->RTP = ROTTYPE_AXISX;

  CMEKeyFrameList* keys = jc.GetKeyFrameList(1, 0);
  ME_KEYFRAME* k0 = keys->AddKeyFrame(0);
  k0->POS[1] = 2.0f;
  ME_KEYFRAME* k10 = keys->AddKeyFrame(10);
  k10->ROT = 45.0f;
  k10->WTYPE = 2;
  std::strcpy(k10->FNM, "C:\\Vesk\\Weight\\Exw_Ovandir.dll");
  keys->SetRepeat(1);
  jc.GetKeyFrameList(2, 2)->AddKeyFrame(30)->SCA[2] = 0.5f;

  auto quad = std::make_unique<CMEMesh>();
  quad->m_txMeshName = "四角 quad";
  quad->m_aVertices.SetSize(4);
  for (int i = 0; i < 4; ++i) SetVertex(quad->m_aVertices[i], static_cast<float>(i & 1), static_cast<float>(i >> 1), 0.25f);
  quad->m_aVertices[1].JIT[0] = 1;
  quad->m_aVertices[1].JIT[1] = 2;
  quad->m_aVertices[1].WEI[0] = 0.75f;
  quad->m_aVertices[1].WEI[1] = 0.25f;
  quad->m_aVertices[2].Lock = 1;
  quad->m_aTexUVs.SetSize(4);
  quad->m_aFaces.SetSize(1);
  quad->m_aFaces[0].m_byVertex = 4;
  for (int k = 0; k < 4; ++k) quad->m_aFaces[0].UVR[k] = quad->m_aFaces[0].UTX[k] = 3 - k;
  quad->m_aFaces[0].MAT = 1;
  quad->GetMaterials().SetSize(2);
  quad->GetMaterials().SetAt(0, NewMaterial("plain", 0.5f, 0.25f, 1.0f, nullptr));
  quad->GetMaterials().SetAt(1, NewMaterial("木目", 1.0f, 0.125f, 0.5f, "tex\\木目.bmp"));
  doc.meshes.push_back(std::move(quad));

  auto hidden = NewTriangle("hidden");
  hidden->m_iVisible = 0;
  doc.meshes.push_back(std::move(hidden));
}

// Writes the document file in the document's order: header, joints, meshes,
// motions, key frames.
inline void WriteDocumentFile(Document& doc, const std::string& path) {
  CMEVKOFile file;
  file.Open(path.c_str(), "wb");
  file.WriteHeader();
  file.WriteJoint(doc.joints.GetJointList());
  for (auto& mesh : doc.meshes) file.WriteMesh(*mesh);
  file.WriteMotionData(doc.joints.GetMotionDataList());
  file.WriteJointMotion(doc.joints.GetJointList());
}

}  // namespace formats_test
