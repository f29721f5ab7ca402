/*
 * Keeps posed copies of the document's meshes and turns one copy at a time into device vertices.
 * Sync brings the copies in line with the mesh list, Skin poses them, and DrawPreviewMesh then
 * draws a copy together with its source, which supplies materials and texture coordinates. Drawing
 * first tries to queue the whole mesh by index; if that is declined, it goes face by face and
 * counts the faces it must skip.
 */
#include "PreviewMesh.h"
#include <vector>


#include "DeviceBase.h"
#include "ListWalk.h"
#include "Pose.h"
#include "RunState.h"
#include "VertexServerMesh.h"
#include "ViewGeometry.h"

// --- posed copies ------------------------------------------------------------

BOOL CPreviewSkinArray::Matches(const CMEMeshList& meshes) const {
  // Equal sizes are checked first, so the running index is valid in both arrays during the walk.
  // Meshes are then compared by address, vertex count and face count.
  if (meshes.GetSize() != m_aSources.GetSize()) return FALSE;
  int index = 0;
  BOOL bSame = TRUE;
  ForEachElement(const_cast<CMEMeshList&>(meshes), [&](CMEMesh* pMesh) {
    const CMEMesh* pSource = m_aSources.GetAt(index);
    const CMEMesh* pPosed = m_aPosed.GetAt(index);
    if (pMesh != pSource || pMesh->m_aVertices.GetSize() != pPosed->m_aVertices.GetSize() ||
        pMesh->m_aFaces.GetSize() != pPosed->m_aFaces.GetSize()) {
      bSame = FALSE;
    }
    ++index;
  });
  return bSame;
}

// Both arrays are emptied and refilled together, so one index names a source and its copy.
// m_aSources only points at the document's meshes, while m_aPosed holds the copies made here. The
// copy calls are skipped for empty meshes, whose data pointer may be null.
void CPreviewSkinArray::Sync(const CMEMeshList& meshes) {
  if (Matches(meshes)) return;
  AddRunState("CPreviewSkinArray::Sync");
  m_aSources.RemoveAll();
  m_aPosed.RemoveAll();
  ForEachElement(const_cast<CMEMeshList&>(meshes), [&](CMEMesh* pMesh) {
    CMEMesh* pPosed = new CMEMesh;
    const int iVertices = pMesh->m_aVertices.GetSize();
    const int iFaces = pMesh->m_aFaces.GetSize();
    pPosed->m_aVertices.SetSize(iVertices);
    pPosed->m_aFaces.SetSize(iFaces);
    if (iVertices > 0) std::memcpy(pPosed->m_aVertices.GetData(), pMesh->m_aVertices.GetData(), sizeof(ME_VERTEX) * iVertices);
    if (iFaces > 0) std::memcpy(pPosed->m_aFaces.GetData(), pMesh->m_aFaces.GetData(), sizeof(ME_FACE) * iFaces);
    pPosed->m_iMeshId = pMesh->m_iMeshId;
    m_aSources.Add(pMesh);
    m_aPosed.Add(pPosed);
  });
}

// Works on the copies as they stand and does not look at the mesh list, so Sync has to run first
// after the list changes.
void CPreviewSkinArray::Skin(const CMEJointAbsoluteArray& pose, const CMEJointArray& joints) {
  for (int i = 0; i < m_aPosed.GetSize(); ++i) SkinMesh(pose, *m_aPosed.GetAt(i), joints);
}

// --- drawing -----------------------------------------------------------------

BYTE PreviewColorChannel(float value) {
  const float scaled = value * 0.8f * 255.0f;
  // Also a NaN ends up at 0: only values in range pass the first test.
  if (!(scaled >= 0.0f)) return 0;
  if (scaled >= 255.0f) return 255;
  return static_cast<BYTE>(static_cast<int>(scaled));
}

DWORD PreviewColor(const float* rgba) {
  return static_cast<DWORD>(PreviewColorChannel(rgba[3])) << 24 | static_cast<DWORD>(PreviewColorChannel(rgba[0])) << 16 |
         static_cast<DWORD>(PreviewColorChannel(rgba[1])) << 8 | PreviewColorChannel(rgba[2]);
}

namespace {

// What the faces of one material need, worked out once per mesh and frame.
struct PREVIEW_MATERIAL {
  CMEMaterial* pMaterial;
  DWORD dwDiffuse;
  DWORD dwAmbient;
  BOOL bTextured;
};

// A face whose material index names no material of its mesh: untextured, in
// the colour of a white material.
constexpr PREVIEW_MATERIAL kNoMaterial = {nullptr, 0xFFCCCCCC, 0xFFCCCCCC, FALSE};

class CPreviewMaterialTable : public CArrayBuffer<PREVIEW_MATERIAL> {
 public:
  ~CPreviewMaterialTable() override {}

  void Fill(const CMEMaterialArray& materials) {
    SetSize(materials.GetSize());
    for (int i = 0; i < materials.GetSize(); ++i) {
      CMEMaterial* pMaterial = materials.GetAt(i);
      PREVIEW_MATERIAL& entry = (*this)[i];
      entry.pMaterial = pMaterial;
      // An empty slot still gets an entry, so the faces' material indices keep their meaning.
      if (pMaterial == nullptr) {
        entry = kNoMaterial;
        continue;
      }
      entry.dwDiffuse = PreviewColor(pMaterial->m_mtMaterial.DEF);
      entry.dwAmbient = PreviewColor(pMaterial->m_mtMaterial.AMB);
      entry.bTextured = pMaterial->m_mtMaterial.m_byTexture == 1;
    }
  }

  // The reference points into the table or at the constant, so it holds only until the next Fill.
  const PREVIEW_MATERIAL& Get(int index) const {
    return index >= 0 && index < GetSize() ? (*this)[index] : kNoMaterial;
  }
};

// The default stands for 4 corners: DrawPreviewMesh has rejected counts below 2 and above 4 by
// then.
BYTE DrawFuncOfCorners(int iCorners) {
  switch (iCorners) {
    case 2: return DEVPT_LINE;
    case 3: return DEVPT_TRI;
    default: return DEVPT_FACE;
  }
}

// Reads iCorners entries of the face's fixed array, so the count must be checked before the call.
BOOL CornersExist(const ME_FACE& face, int iCorners, int iVertices) {
  for (int k = 0; k < iCorners; ++k) {
    if (face.UVR[k] < 0 || face.UVR[k] >= iVertices) return FALSE;
  }
  return TRUE;
}

// The fields the lit records share: posed position and normal, diffuse
// colour, ambient colour in the word after it.
template <class VERTEX>
void FillCorner(VERTEX& c, const ME_VERTEX& v, const PREVIEW_MATERIAL& material) {
  c.x = v.PW[0];
  c.y = v.PW[1];
  c.z = v.PW[2];
  c.nx = v.NORW[0];
  c.ny = v.NORW[1];
  c.nz = v.NORW[2];
  c.color = material.dwDiffuse;
  c.reserved = material.dwAmbient;
}

// The count is tested before it is raised, so only the first skipped face leaves its corner count.
void Skip(PREVIEW_SKIPPED_FACES& skipped, int iCorners) {
  if (skipped.iCount++ == 0) skipped.iFirstCorners = iCorners;
}

}  // namespace

void DrawPreviewMesh(CDeviceBase& device, const CMEMesh& source, const CMEMesh& posed,
                     PREVIEW_SKIPPED_FACES& skipped) {
  CPreviewMaterialTable materials;
  materials.Fill(source.GetMaterials());
  // By index when every face can be drawn untextured (VertexServerMesh.h).
  std::vector<MESH_FACE_COLOURS> colours;
  // Runs one past the last material: with 3 materials there are 4 entries, and index 3 holds the
  // colours for faces without a valid material. The count passed on below is still 3.
  for (int i = 0; i <= materials.GetSize(); ++i) {
    const PREVIEW_MATERIAL& m = i < materials.GetSize() ? materials[i] : kNoMaterial;
    colours.push_back(MESH_FACE_COLOURS{m.dwDiffuse, m.dwAmbient, m.bTextured});
  }
  // A true result means the whole mesh is queued, so the loop below must not draw it again.
  if (QueueMeshFacesIndexedIn(posed, colours.data(), materials.GetSize())) return;
  const ME_VERTEX* pVertices = posed.m_aVertices.GetData();
  const int iVertices = posed.m_aVertices.GetSize();
  const ME_TEXUV* pTexUVs = source.m_aTexUVs.GetData();
  const int iTexUVs = source.m_aTexUVs.GetSize();

  CPrimitiveRun run(device);
  for (int f = 0; f < posed.m_aFaces.GetSize(); ++f) {
    const ME_FACE& face = posed.m_aFaces[f];
    const int iCorners = face.m_byVertex;
    const PREVIEW_MATERIAL& material = materials.Get(face.MAT);
    // A line cannot carry texture coordinates; corners outside the mesh
    // come only from a damaged file.
    if (iCorners < 2 || iCorners > 4 || (iCorners == 2 && material.bTextured) ||
        !CornersExist(face, iCorners, iVertices)) {
      Skip(skipped, iCorners);
      continue;
    }
    // Untextured faces are queued with a null material; their colours already travel in the corner
    // records.
    if (!material.bTextured) {
      DT_DEVVERTEX0* plain = run.Next<DT_DEVVERTEX0>(DEVVERTYPE_0, DrawFuncOfCorners(iCorners), nullptr);
      for (int k = 0; k < iCorners; ++k) FillCorner(plain[k], pVertices[face.UVR[k]], material);
      continue;
    }
    DT_DEVVERTEX1* textured = run.Next<DT_DEVVERTEX1>(DEVVERTYPE_1, DrawFuncOfCorners(iCorners), material.pMaterial);
    for (int k = 0; k < iCorners; ++k) {
      DT_DEVVERTEX1& c = textured[k];
      FillCorner(c, pVertices[face.UVR[k]], material);
      const int uv = face.UTX[k];
      // A bad texture index does not drop the face: that corner takes coordinates 0, 0.
      const bool bKnown = uv >= 0 && uv < iTexUVs;
      c.u = bKnown ? pTexUVs[uv].UV[0] : 0.0f;
      c.v = bKnown ? pTexUVs[uv].UV[1] : 0.0f;
    }
  }
}
