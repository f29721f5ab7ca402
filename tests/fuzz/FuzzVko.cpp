// The document reader, in the order the document loads a file, followed by
// the joint container's check; every mesh read must name only what it holds.
// The same file is then read as the open reads it, its meshes on the model's
// workers, under the same rule.
#include <cstdlib>
#include <memory>

#include "FuzzInput.h"
#include "JointContainer.h"
#include "Mesh.h"
#include "MeshContainer.h"
#include "ObjectFile.h"
#include "VkoMeshBlocks.h"

namespace {

void CheckFaces(const CMEMesh& mesh) {
  for (int f = 0; f < mesh.m_aFaces.GetSize(); ++f) {
    const ME_FACE& face = mesh.m_aFaces[f];
    for (int k = 0; k < face.m_byVertex; ++k)
      if (face.UVR[k] >= mesh.m_aVertices.GetSize() || face.UTX[k] >= mesh.m_aTexUVs.GetSize()) std::abort();
  }
}

void ReadOnWorkers(const char* pszPath) {
  CMEVKOFile file;
  if (!file.OpenRead(pszPath)) return;
  CMEJointContainer joints;
  CMEVKOMeshBlocks blocks;
  blocks.Read(
      pszPath, file,
      [&] {
        file.ReadMotionData(joints.GetMotionDataList());
        file.ReadJoint(joints.GetJointList());
        file.ReadJointMotion(joints.GetJointList());
      },
      [&](int, std::unique_ptr<CMEMesh> mesh) { CheckFaces(*mesh); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* pszPath = fuzz::WriteInput(data, size);
  ReadOnWorkers(pszPath);
  CMEVKOFile file;
  if (!file.OpenRead(pszPath)) return 0;
  CMEJointContainer joints;
  CMEMeshContainer meshes;
  file.ReadMotionData(joints.GetMotionDataList());
  file.ReadJoint(joints.GetJointList());
  file.ReadJointMotion(joints.GetJointList());
  const int count = file.GetMeshCount();
  for (int i = 0; i < count; ++i) {
    CTextString name;
    file.ReadMeshName(name, i);
    auto mesh = std::make_unique<CMEMesh>();
    if (!file.ReadMesh(*mesh, i, i)) continue;
    CheckFaces(*mesh);
    meshes.AddMesh(mesh.release());
  }
  joints.ValidateJointTree(&meshes.GetMeshList());
  return 0;
}
