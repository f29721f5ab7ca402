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
  explicit CXFileExporter(const EXPORT_DATA& data);

  // The whole text of the file.
  std::string BuildText();
  // The object names of the file, taken by BuildText.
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
  static void CollectSkinWeights(const EXPORT_MESH& mesh, int iJointId, std::vector<int>& rVertices,
                                 std::vector<float>& rWeights);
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
