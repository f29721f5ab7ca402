// The character as a DirectX .X text file: a frame per joint under the root
// frame "SCENL_ROOT", the merged mesh with its texture coordinates, materials
// and skin weights in the frame that holds it, and one animation set of
// matrix keys per motion at the top level of the file.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "ExportRecords.h"
#include "XNames.h"
#include "XTextWriter.h"

class CXFileExporter {
 public:
  // The text goes to the sink piece by piece as it is made.
  CXFileExporter(const EXPORT_DATA& data, CXTextWriter::Sink sink);

  // The whole text of the file; false when the sink refused a piece.
  bool Write();
  // The object names of the file, taken by Write.
  const CXNameTable& GetNames() const { return m_names; }

 private:
  void NameObjects();
  void WriteRootFrame();
  void WriteJointFrame(const EXPORT_JOINT& joint);
  void WriteFrameTransform(const float* pMatrix);
  bool IsMeshWritable() const;
  void WriteMesh();
  void WriteTextureCoords(const EXPORT_MESH& mesh);
  void WriteMaterialList(const EXPORT_MESH& mesh);
  void WriteMaterial(const EXPORT_MATERIAL& material, const std::string& name);
  void WriteSkin(const EXPORT_MESH& mesh);
  // The vertices each joint of the table weighs, gathered in two passes
  // over the vertices (count, then place): the joint at index j of the
  // table weighs the vertices rVertices[rStarts[s] .. rStarts[s + 1]), in
  // vertex order, where s = rSlots[j].
  static void CollectSkinWeights(const EXPORT_MESH& mesh, const EXPORT_JOINT* pJoints, int iJoints,
                                 std::vector<int>& rSlots, std::vector<size_t>& rStarts, std::vector<int>& rVertices);
  // The weight the vertex gives the joint: its first influence that names
  // the joint with a weight above 0; 0 when none does.
  static float SkinWeightOf(const EXPORT_VERTEX& vertex, int iInfluences, int iJointId);
  void WriteAnimationSets();
  void WriteAnimation(const EXPORT_MOTION& motion, const EXPORT_JOINT& joint);
  void WriteKey(const EXPORT_KEYFRAME& key, const EXPORT_JOINT& joint, bool bLast);

  const EXPORT_JOINT* FindJoint(int iId) const;
  // Where the mesh goes: the id of a joint of the table, or -1 for the root
  // frame (also when the mesh names no joint that is there).
  int MeshPlacement() const;

  const EXPORT_DATA& m_data;
  CXTextWriter m_writer;
  CXNameTable m_names;
  std::map<int, std::string> m_jointNames;  // by joint id
  std::string m_meshName;
  std::map<int, std::string> m_materialNames;  // by material index
  std::map<int, std::string> m_motionNames;    // by motion index
  std::set<int> m_visited;                     // joints whose frame is written
  bool m_bMeshWritten = false;
};
