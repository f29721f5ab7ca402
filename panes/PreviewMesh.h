// What the motion preview draws of the character: its own posed copies of
// the document's meshes (so that playing never touches the document's
// posed positions and normals), and the queueing of one posed mesh on a
// render device.
#pragma once

#include "ArrayBuffer.h"
#include "Mesh.h"
#include "ObjectBase.h"
#include "RenderTypes.h"

class CDeviceBase;
class CMEJointAbsoluteArray;
class CMEJointArray;

// One posed copy per document mesh, in list order. A copy holds the mesh's
// vertices (rest positions and joint bindings) and faces; the skinning
// writes the posed positions and normals into the copy. Materials and
// texture coordinates are read from the document's mesh.
class CPreviewSkinArray : public CObjectBase {
 public:
  CPreviewSkinArray() : m_aSources(FALSE), m_aPosed(TRUE) {}
  ~CPreviewSkinArray() override {}

  // Makes the copies again when the list no longer matches them (other
  // meshes, or other vertex or face counts); otherwise keeps them.
  void Sync(const CMEMeshList& meshes);
  // Skins every copy with the pose.
  void Skin(const CMEJointAbsoluteArray& pose, const CMEJointArray& joints);

  int GetSize() const { return m_aPosed.GetSize(); }
  const CMEMesh& GetSource(int index) const { return *m_aSources.GetAt(index); }
  const CMEMesh& GetPosed(int index) const { return *m_aPosed.GetAt(index); }

 private:
  BOOL Matches(const CMEMeshList& meshes) const;

  CPtrArrayBuffer<CMEMesh> m_aSources;
  CPtrArrayBuffer<CMEMesh> m_aPosed;
};

// The faces the preview could not draw in one pass.
struct PREVIEW_SKIPPED_FACES {
  int iCount = 0;
  // Corner count of the first one.
  int iFirstCorners = 0;
};

// Queues every face of the posed copy: a 2-corner face as a line, 3 as a
// triangle, 4 as a face; corners carry the posed position and normal and the
// material's diffuse colour (ambient in the next word) times 0.8; textured
// faces also carry their texture coordinates and go with their material,
// the others without one. Faces with another corner count, textured lines
// and faces whose corners name no vertex are skipped and counted.
void DrawPreviewMesh(CDeviceBase& device, const CMEMesh& source, const CMEMesh& posed,
                     PREVIEW_SKIPPED_FACES& skipped);

// A material colour channel times 0.8 as a byte: the integer part of
// value x 0.8 x 255, held to 0..255.
BYTE PreviewColorChannel(float value);
// Four channels r, g, b, a as 0xAARRGGBB, each through PreviewColorChannel.
DWORD PreviewColor(const float* rgba);
