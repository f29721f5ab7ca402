#include "XExporter.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "ExportKeyMatrix.h"
#include "ExportRecordRead.h"
#include "Math3D.h"

namespace {

const char kRootFrameName[] = "SCENL_ROOT";
const int kMatrixKeyType = 4;

// Key times are the program's frame numbers; the preview plays 75 of them a
// second, and so must every reader of the file (without the rate each
// reader guesses its own).
const int kAnimTicksPerSecond = 75;

std::string Int(int iValue) { return std::to_string(iValue); }

// A parent that is not a joint of the table (or the joint itself) makes the
// joint the top of a hierarchy of its own.
bool HasKnownParent(const EXPORT_DATA& data, const EXPORT_JOINT& joint) {
  return joint.m_iParentId != joint.m_iId && FindExportJoint(data, joint.m_iParentId) != nullptr;
}

}  // namespace

CXFileExporter::CXFileExporter(const EXPORT_DATA& data, CXTextWriter::Sink sink)
    : m_data(data), m_writer(std::move(sink)) {}

bool CXFileExporter::Write() {
  NameObjects();
  WriteRootFrame();
  WriteAnimationSets();
  return m_writer.Finish();
}

// Every name is taken once, the root's first, so that a joint, material or
// motion can never take "SCENL_ROOT" or another object's name.
void CXFileExporter::NameObjects() {
  m_names.Take(kRootFrameName, true);
  const EXPORT_JOINT* pJoints = ElementsOf<EXPORT_JOINT>(m_data.m_pdtJointArray);
  for (int i = 0; i < CountOf(m_data.m_pdtJointArray); ++i) {
    if (m_jointNames.count(pJoints[i].m_iId) == 0)
      m_jointNames[pJoints[i].m_iId] = m_names.Take(pJoints[i].m_szName, true, "ジョイント");
  }
  if (m_data.m_pdtLMesh != nullptr) m_meshName = m_names.Take(m_data.m_pdtLMesh->m_szName, false, "メッシュ");
  const EXPORT_MATERIAL* pMaterials = ElementsOf<EXPORT_MATERIAL>(m_data.m_pdtMaterialArray);
  for (int i = 0; i < CountOf(m_data.m_pdtMaterialArray); ++i)
    m_materialNames[i] = m_names.Take(pMaterials[i].m_szName, false, "マテリアル");
  const EXPORT_MOTION* pMotions = ElementsOf<EXPORT_MOTION>(m_data.m_pdtMotionArray);
  for (int i = 0; i < CountOf(m_data.m_pdtMotionArray); ++i)
    m_motionNames[i] = m_names.Take(pMotions[i].m_szName, false, "モーション");
}

const EXPORT_JOINT* CXFileExporter::FindJoint(int iId) const { return FindExportJoint(m_data, iId); }

int CXFileExporter::MeshPlacement() const {
  const int iJoint = m_data.m_pdtLMesh != nullptr ? m_data.m_pdtLMesh->m_iParentJoint : -1;
  return FindJoint(iJoint) != nullptr ? iJoint : -1;
}

void CXFileExporter::WriteFrameTransform(const float* pMatrix) {
  m_writer.BeginObject("FrameTransformMatrix", "");
  m_writer.Line(CXTextWriter::Matrix(pMatrix));
  m_writer.EndObject();
}

void CXFileExporter::WriteRootFrame() {
  m_writer.BeginObject("Frame", kRootFrameName);
  CMatrix4 identity;
  WriteFrameTransform(CMatrix4::Identity(identity).m);
  if (const EXPORT_JOINT* pRoot = FindJoint(0)) WriteJointFrame(*pRoot);
  // Joints the tree from the root does not reach (only damaged records have
  // them) still get their frames, so that their animations find them: first
  // the tops of hierarchies of their own, then whatever a cycle kept away.
  const EXPORT_JOINT* pJoints = ElementsOf<EXPORT_JOINT>(m_data.m_pdtJointArray);
  for (int i = 0; i < CountOf(m_data.m_pdtJointArray); ++i) {
    if (!HasKnownParent(m_data, pJoints[i])) WriteJointFrame(pJoints[i]);
  }
  for (int i = 0; i < CountOf(m_data.m_pdtJointArray); ++i) WriteJointFrame(pJoints[i]);
  if (MeshPlacement() == -1) WriteMesh();
  m_writer.EndObject();
}

void CXFileExporter::WriteJointFrame(const EXPORT_JOINT& joint) {
  if (!m_visited.insert(joint.m_iId).second) return;
  m_writer.BeginObject("Frame", m_jointNames[joint.m_iId]);
  CMatrix4 translation;
  WriteFrameTransform(CMatrix4::Translation(translation, joint.m_fOffset[0], joint.m_fOffset[1], joint.m_fOffset[2]).m);
  const int* pChildren = ElementsOf<int>(joint.m_pdtChildArray);
  for (int i = 0; i < CountOf(joint.m_pdtChildArray); ++i) {
    if (const EXPORT_JOINT* pChild = FindJoint(pChildren[i])) WriteJointFrame(*pChild);
  }
  if (MeshPlacement() == joint.m_iId) WriteMesh();
  m_writer.EndObject();
}

// A mesh without a face has no surface to show; the usual readers refuse
// such a mesh, and with it the whole file.
bool CXFileExporter::IsMeshWritable() const {
  return m_data.m_pdtLMesh != nullptr && VertexCountOf(*m_data.m_pdtLMesh) > 0 && FaceCountOf(*m_data.m_pdtLMesh) > 0;
}

void CXFileExporter::WriteMesh() {
  if (m_bMeshWritten || !IsMeshWritable()) return;
  m_bMeshWritten = true;
  const EXPORT_MESH& mesh = *m_data.m_pdtLMesh;
  m_writer.BeginObject("Mesh", m_meshName);

  const int iVertices = VertexCountOf(mesh);
  m_writer.Line(Int(iVertices) + ";");
  for (int i = 0; i < iVertices; ++i) {
    m_writer.Line(CXTextWriter::Floats(mesh.m_pdtVertexArray->m_pdtVertex[i].m_fPos, 3, ";") +
                  (i + 1 < iVertices ? ";," : ";;"));
  }

  const int iFaces = FaceCountOf(mesh);
  m_writer.Line(Int(iFaces) + ";");
  const EXPORT_FACE* pFaces = ElementsOf<EXPORT_FACE>(mesh.m_pdtFaceArray);
  int iWritten = 0;
  for (int i = 0; i < CountOf(mesh.m_pdtFaceArray); ++i) {
    const int iCorners = CornersOf(pFaces[i]);
    if (iCorners == 0) continue;
    std::string line = Int(iCorners) + ";";
    for (int j = 0; j < iCorners; ++j) line.append(j > 0 ? "," : "").append(Int(pFaces[i].m_iVertex[j]));
    m_writer.Line(line + (++iWritten < iFaces ? ";," : ";;"));
  }

  WriteTextureCoords(mesh);
  WriteMaterialList(mesh);
  WriteSkin(mesh);
  m_writer.EndObject();
}

// Written only when every vertex has its coordinates, as the format needs.
void CXFileExporter::WriteTextureCoords(const EXPORT_MESH& mesh) {
  const int iCount = UVCountOf(mesh);
  if (iCount == 0 || iCount != VertexCountOf(mesh)) return;
  m_writer.BeginObject("MeshTextureCoords", "");
  m_writer.Line(Int(iCount) + ";");
  for (int i = 0; i < iCount; ++i)
    m_writer.Line(CXTextWriter::Floats(&mesh.m_pdtTexUVArray->m_pfUV[2 * i], 2, ";") + (i + 1 < iCount ? ";," : ";;"));
  m_writer.EndObject();
}

void CXFileExporter::WriteMaterialList(const EXPORT_MESH& mesh) {
  const int iMaterials = CountOf(m_data.m_pdtMaterialArray);
  if (iMaterials == 0) return;
  m_writer.BeginObject("MeshMaterialList", "");
  m_writer.Line(Int(iMaterials) + ";");
  const int iFaces = FaceCountOf(mesh);
  m_writer.Line(Int(iFaces) + ";");
  const EXPORT_FACE* pFaces = ElementsOf<EXPORT_FACE>(mesh.m_pdtFaceArray);
  int iWritten = 0;
  for (int i = 0; i < CountOf(mesh.m_pdtFaceArray); ++i) {
    if (CornersOf(pFaces[i]) == 0) continue;
    m_writer.Line(Int(pFaces[i].m_iMaterial) + (++iWritten < iFaces ? "," : ";"));
  }
  const EXPORT_MATERIAL* pMaterials = ElementsOf<EXPORT_MATERIAL>(m_data.m_pdtMaterialArray);
  for (int i = 0; i < iMaterials; ++i) WriteMaterial(pMaterials[i], m_materialNames[i]);
  m_writer.EndObject();
}

void CXFileExporter::WriteMaterial(const EXPORT_MATERIAL& material, const std::string& name) {
  m_writer.BeginObject("Material", name);
  m_writer.Line(CXTextWriter::Floats(material.m_fDiffuse, 4, ";") + ";;");
  m_writer.Line(CXTextWriter::Float(material.m_fPower) + ";");
  m_writer.Line(CXTextWriter::Floats(material.m_fSpecular, 3, ";") + ";;");
  m_writer.Line(CXTextWriter::Floats(material.m_fEmissive, 3, ";") + ";;");
  if (material.m_byTexture == 1) {
    m_writer.BeginObject("TextureFilename", "");
    m_writer.Line(std::string("\"") + material.m_szTexture + "\";");
    m_writer.EndObject();
  }
  m_writer.EndObject();
}

void CXFileExporter::WriteSkin(const EXPORT_MESH& mesh) {
  if (CountOf(m_data.m_pdtMotionArray) == 0 || mesh.m_iUseJointNum < 2) return;
  m_writer.BeginObject("XSkinMeshHeader", "");
  m_writer.Line(Int(mesh.m_iMaxVertexJoint & 0xFFFF) + ";");
  m_writer.Line(Int(mesh.m_iMaxFaceJoint & 0xFFFF) + ";");
  m_writer.Line(Int(mesh.m_iUseJointNum & 0xFFFF) + ";");
  m_writer.EndObject();

  const EXPORT_JOINT* pJoints = ElementsOf<EXPORT_JOINT>(m_data.m_pdtJointArray);
  const int iJoints = CountOf(m_data.m_pdtJointArray);
  std::vector<int> slots, vertices;
  std::vector<size_t> starts;
  CollectSkinWeights(mesh, pJoints, iJoints, slots, starts, vertices);
  const int iInfluences = InfluenceCountOf(mesh);
  const EXPORT_VERTEX* pVertices = mesh.m_pdtVertexArray->m_pdtVertex;
  for (int j = 0; j < iJoints; ++j) {
    const EXPORT_JOINT& joint = pJoints[j];
    const size_t iBegin = starts[static_cast<size_t>(slots[static_cast<size_t>(j)])];
    const size_t iEnd = starts[static_cast<size_t>(slots[static_cast<size_t>(j)]) + 1];
    if (iBegin == iEnd) continue;
    m_writer.BeginObject("SkinWeights", "");
    m_writer.Line("\"" + m_jointNames[joint.m_iId] + "\";");
    m_writer.Line(Int(static_cast<int>(iEnd - iBegin)) + ";");
    for (size_t i = iBegin; i < iEnd; ++i) m_writer.Line(Int(vertices[i]) + (i + 1 < iEnd ? "," : ";"));
    for (size_t i = iBegin; i < iEnd; ++i)
      m_writer.Line(CXTextWriter::Float(SkinWeightOf(pVertices[vertices[i]], iInfluences, joint.m_iId)) +
                    (i + 1 < iEnd ? "," : ";"));
    CMatrix4 offset;
    m_writer.Line(
        CXTextWriter::Matrix(CMatrix4::Translation(offset, -joint.m_fPos[0], -joint.m_fPos[1], -joint.m_fPos[2]).m));
    m_writer.EndObject();
  }
}

float CXFileExporter::SkinWeightOf(const EXPORT_VERTEX& vertex, int iInfluences, int iJointId) {
  for (int k = 0; k < iInfluences; ++k)
    if (vertex.m_piJointId[k] == iJointId && vertex.m_pfWeight[k] > 0.0f) return vertex.m_pfWeight[k];
  return 0.0f;
}

void CXFileExporter::CollectSkinWeights(const EXPORT_MESH& mesh, const EXPORT_JOINT* pJoints, int iJoints,
                                        std::vector<int>& rSlots, std::vector<size_t>& rStarts,
                                        std::vector<int>& rVertices) {
  // One slot per distinct joint id of the table; joints that share an id
  // (only damaged records have them) share its vertices.
  std::unordered_map<int, int> slotOfId;
  rSlots.resize(static_cast<size_t>(iJoints));
  for (int j = 0; j < iJoints; ++j)
    rSlots[static_cast<size_t>(j)] = slotOfId.try_emplace(pJoints[j].m_iId, static_cast<int>(slotOfId.size())).first->second;
  const int iInfluences = InfluenceCountOf(mesh);
  const int iVertices = VertexCountOf(mesh);
  const EXPORT_VERTEX* pVertices = iVertices > 0 ? mesh.m_pdtVertexArray->m_pdtVertex : nullptr;
  // Each vertex counts once for a joint, at its first influence that names
  // the joint with a weight; a weight for a joint the table does not have
  // is written nowhere.
  auto forEachWeight = [&](auto visit) {
    for (int v = 0; v < iVertices; ++v) {
      const EXPORT_VERTEX& vertex = pVertices[v];
      if (vertex.m_piJointId == nullptr || vertex.m_pfWeight == nullptr) continue;
      for (int k = 0; k < iInfluences; ++k) {
        const int iJoint = vertex.m_piJointId[k];
        if (!(vertex.m_pfWeight[k] > 0.0f)) continue;
        bool bEarlier = false;
        for (int e = 0; e < k; ++e) bEarlier = bEarlier || (vertex.m_piJointId[e] == iJoint && vertex.m_pfWeight[e] > 0.0f);
        if (bEarlier) continue;
        const auto it = slotOfId.find(iJoint);
        if (it != slotOfId.end()) visit(v, static_cast<size_t>(it->second));
      }
    }
  };
  std::vector<size_t> counts(slotOfId.size(), 0);
  forEachWeight([&](int, size_t iSlot) { ++counts[iSlot]; });
  rStarts.assign(counts.size() + 1, 0);
  for (size_t j = 0; j < counts.size(); ++j) rStarts[j + 1] = rStarts[j] + counts[j];
  rVertices.resize(rStarts.back());
  std::vector<size_t> next(rStarts.begin(), rStarts.end() - 1);
  forEachWeight([&](int v, size_t iSlot) { rVertices[next[iSlot]++] = v; });
}

// At the top level of the file: nested in a frame, the usual readers of the
// format pass animation sets over.
void CXFileExporter::WriteAnimationSets() {
  const EXPORT_MOTION* pMotions = ElementsOf<EXPORT_MOTION>(m_data.m_pdtMotionArray);
  const EXPORT_JOINT* pJoints = ElementsOf<EXPORT_JOINT>(m_data.m_pdtJointArray);
  if (CountOf(m_data.m_pdtMotionArray) > 0) {
    m_writer.BeginObject("AnimTicksPerSecond", "");
    m_writer.Line(Int(kAnimTicksPerSecond) + ";");
    m_writer.EndObject();
  }
  for (int m = 0; m < CountOf(m_data.m_pdtMotionArray); ++m) {
    m_writer.BeginObject("AnimationSet", m_motionNames[m]);
    for (int j = 0; j < CountOf(m_data.m_pdtJointArray); ++j) WriteAnimation(pMotions[m], pJoints[j]);
    m_writer.EndObject();
  }
}

void CXFileExporter::WriteAnimation(const EXPORT_MOTION& motion, const EXPORT_JOINT& joint) {
  m_writer.BeginObject("Animation", "");
  m_writer.Reference(m_jointNames[joint.m_iId]);
  m_writer.BeginObject("AnimationKey", "");
  m_writer.Line(Int(kMatrixKeyType) + ";");
  const EXPORT_JOINTMOTION* pTrack = FindExportJointMotion(motion.m_iMotionId, joint.m_pdtMotionArray);
  const int iKeys = pTrack != nullptr ? CountOf(pTrack->m_pdtKeyFrameArray) : 0;
  if (iKeys == 0) {
    // A joint without keys in the motion holds its rest pose: the readers
    // refuse an animation without keys.
    EXPORT_KEYFRAME rest = {};
    rest.m_fRot[3] = 1.0f;
    rest.m_fScale[0] = rest.m_fScale[1] = rest.m_fScale[2] = 1.0f;
    m_writer.Line("1;");
    WriteKey(rest, joint, true);
  } else {
    m_writer.Line(Int(iKeys) + ";");
    const EXPORT_KEYFRAME* pKeys = ElementsOf<EXPORT_KEYFRAME>(pTrack->m_pdtKeyFrameArray);
    for (int k = 0; k < iKeys; ++k) WriteKey(pKeys[k], joint, k + 1 == iKeys);
  }
  m_writer.EndObject();
  m_writer.EndObject();
}

void CXFileExporter::WriteKey(const EXPORT_KEYFRAME& key, const EXPORT_JOINT& joint, bool bLast) {
  float matrix[16];
  ExportKeyMatrix(matrix, key, joint);
  m_writer.Line(Int(key.m_iFrame) + ";16;" + CXTextWriter::Matrix(matrix) + (bLast ? ";" : ","));
}
