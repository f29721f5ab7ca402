// The meshes of the model, view and preview benchmarks: quads over a grid of
// points, every corner its own vertex (as the Metasequoia import makes them).
#pragma once

#include <cstring>

#include "Mesh.h"

namespace bench_grid {

inline CMEMesh* QuadGridMesh(int meshId, int rows, int columns, float y0, float spacing) {
  CMEMesh* pMesh = new CMEMesh;
  const int iQuads = rows * columns;
  pMesh->m_aVertices.SetSize(iQuads * 4);
  pMesh->m_aFaces.SetSize(iQuads);
  const int corners[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  for (int q = 0; q < iQuads; ++q) {
    const int r = q / columns;
    const int c = q % columns;
    ME_FACE& face = pMesh->m_aFaces[q];
    face.ID = static_cast<WORD>(q);
    face.m_byVertex = 4;
    for (int k = 0; k < 4; ++k) {
      const int i = q * 4 + k;
      ME_VERTEX& v = pMesh->m_aVertices[i];
      v.ID = i;
      v.POS[0] = (c + corners[k][1]) * spacing;
      v.POS[1] = y0 + (r + corners[k][0]) * spacing;
      v.POS[2] = (c % 7) * 0.01f;
      v.MVI = -1;
      v.WEI[0] = 1.0f;
      face.UVR[k] = i;
    }
  }
  pMesh->SetMeshId(meshId);
  return pMesh;
}

// One material of the given colour (diffuse; ambient too when asked), so the
// drawing benchmarks light their faces as the editor does.
inline CMEMesh* WithColorMaterial(CMEMesh* pMesh, const float (&rgba)[4], bool bAmbient) {
  auto* pMaterial = new CMEMaterial;
  std::memcpy(pMaterial->m_mtMaterial.DEF, rgba, sizeof rgba);
  if (bAmbient) std::memcpy(pMaterial->m_mtMaterial.AMB, rgba, sizeof rgba);
  pMesh->GetMaterials().Add(pMaterial);
  return pMesh;
}

}  // namespace bench_grid
