#include "ViewGeometry.h"

#include <cstring>
#include <memory>
#include <vector>

#include "DeviceBase.h"
#include "Mesh.h"
#include "ScreenProjection.h"
#include "VertexServerMesh.h"

namespace {

// Colours of the 4-pixel vertex marks, as the vertex mark shape draws them:
// selected, bound to the selected joint, locked, plain.
constexpr DWORD kMarkSelect = 0xFF00FF00;
constexpr DWORD kMarkSelected = 0xFF8080FF;
constexpr DWORD kMarkLocked = 0xFFFF0000;
constexpr DWORD kMarkVertex = 0xFF000000;
constexpr DWORD kDepthBackground = 0xFF000000;
// Depth coding: 25.5 steps per unit, so 10 units fill the byte.
constexpr float kDepthSteps = 25.5f;
constexpr float kDepthRange = 10.0f;

BYTE TruncChannel(float value) {
  const float scaled = value * 255.0f;
  if (!(scaled > 0.0f)) return 0;
  return scaled >= 255.0f ? 255 : static_cast<BYTE>(scaled);
}


BYTE DrawFuncOfCorners(int corners) {
  switch (corners) {
    case 2: return DEVPT_LINE;
    case 3: return DEVPT_TRI;
    case 4: return DEVPT_FACE;
    default: return DEVPT_NUM;
  }
}


}  // namespace

DWORD DepthColor(float distance) {
  if (distance > kDepthRange) return kDepthBackground | 255;
  const int blue = static_cast<int>(distance * kDepthSteps);
  return kDepthBackground | static_cast<DWORD>(blue > 255 ? 255 : blue);
}

DWORD VertexMarkColor(const ME_VERTEX& v, int selJointId) {
  if (v.Select) return kMarkSelect;
  if (v.JIT[0] == selJointId) return kMarkSelected;
  if (v.Lock == 1) return kMarkLocked;
  return kMarkVertex;
}

DWORD PackDiffuse(const float* rgba) {
  return DWORD(TruncChannel(rgba[3])) << 24 | DWORD(TruncChannel(rgba[0])) << 16 |
         DWORD(TruncChannel(rgba[1])) << 8 | DWORD(TruncChannel(rgba[2]));
}

BOOL FaceCornersValid(const CMEMesh& mesh, const ME_FACE& face, BOOL bTextured) {
  for (int k = 0; k < face.m_byVertex; ++k) {
    if (face.UVR[k] < 0 || face.UVR[k] >= mesh.m_aVertices.GetSize()) return 0;
    if (bTextured && (face.UTX[k] < 0 || face.UTX[k] >= mesh.m_aTexUVs.GetSize())) return 0;
  }
  return 1;
}

void CPrimitiveRun::Flush() {
  if (m_iCount > 0) m_Device.AddDrawVertices(m_byVerType, m_byDrawFunc, m_Bytes, m_iCount, m_pMaterial);
  m_iCount = 0;
  m_iUsed = 0;
}

void QueueMeshFaces(CDeviceBase& device, CMEMesh& mesh) {
  CMEMaterialArray& materials = mesh.GetMaterials();
  const int faces = mesh.m_aFaces.GetSize();
  CPrimitiveRun run(device);
  for (int f = 0; f < faces; ++f) {
    const ME_FACE& face = mesh.m_aFaces[f];
    const BYTE drawFunc = DrawFuncOfCorners(face.m_byVertex);
    if (drawFunc == DEVPT_NUM || face.MAT < 0 || face.MAT >= materials.GetSize()) continue;
    CMEMaterial* pMaterial = materials.GetAt(face.MAT);
    if (!pMaterial) continue;
    const ME_MATERIAL& material = pMaterial->m_mtMaterial;
    const BOOL bTextured = material.m_byTexture == 1;
    // A line carries no texture coordinates (the Line server takes no
    // textured records): a textured face of two corners is not drawn, as
    // the motion preview leaves it out, rather than failing a check in
    // every view at every redraw.
    if (bTextured && drawFunc == DEVPT_LINE) continue;
    if (!FaceCornersValid(mesh, face, bTextured)) continue;
    const DWORD color = PackDiffuse(material.DEF);
    if (bTextured) {
      DT_DEVVERTEX1* corners = run.Next<DT_DEVVERTEX1>(DEVVERTYPE_1, drawFunc, pMaterial);
      for (int k = 0; k < face.m_byVertex; ++k) {
        const ME_VERTEX& v = mesh.m_aVertices[face.UVR[k]];
        const ME_TEXUV& uv = mesh.m_aTexUVs[face.UTX[k]];
        corners[k] = DT_DEVVERTEX1{v.PW[0], v.PW[1], v.PW[2], v.NORW[0], v.NORW[1], v.NORW[2], color, 0,
                                   uv.UV[0], uv.UV[1]};
      }
    } else {
      DT_DEVVERTEX0* corners = run.Next<DT_DEVVERTEX0>(DEVVERTYPE_0, drawFunc, nullptr);
      for (int k = 0; k < face.m_byVertex; ++k) {
        const ME_VERTEX& v = mesh.m_aVertices[face.UVR[k]];
        corners[k] = DT_DEVVERTEX0{v.PW[0], v.PW[1], v.PW[2], v.NORW[0], v.NORW[1], v.NORW[2], color, 0};
      }
    }
  }
}

void QueueMeshWireFrame(CDeviceBase& device, CMEMesh& mesh) {
  const int faces = mesh.m_aFaces.GetSize();
  CPrimitiveRun run(device);
  for (int f = 0; f < faces; ++f) {
    const ME_FACE& face = mesh.m_aFaces[f];
    if (face.m_byVertex != 3 && face.m_byVertex != 4) continue;
    if (!FaceCornersValid(mesh, face, 0)) continue;
    DT_DEVVERTEX2* corners =
        run.Next<DT_DEVVERTEX2>(DEVVERTYPE_2, face.m_byVertex == 3 ? DEVPT_TRILINE : DEVPT_FACELINE, nullptr);
    for (int k = 0; k < face.m_byVertex; ++k) {
      const ME_VERTEX& v = mesh.m_aVertices[face.UVR[k]];
      corners[k] = DT_DEVVERTEX2{v.PW[0], v.PW[1], v.PW[2], kWireColor};
    }
  }
}

void QueueDepthFaces(CDeviceBase& device, CMEMesh& mesh, const CVector3& eye) {
  CPrimitiveRun run(device);
  for (int f = 0; f < mesh.m_aFaces.GetSize(); ++f) {
    const ME_FACE& face = mesh.m_aFaces[f];
    const BYTE drawFunc = DrawFuncOfCorners(face.m_byVertex);
    if (drawFunc == DEVPT_NUM || !FaceCornersValid(mesh, face, 0)) continue;
    DT_DEVVERTEX2* corners = run.Next<DT_DEVVERTEX2>(DEVVERTYPE_2, drawFunc, nullptr);
    for (int k = 0; k < face.m_byVertex; ++k) {
      const ME_VERTEX& v = mesh.m_aVertices[face.UVR[k]];
      const CVector3 p{v.PW[0], v.PW[1], v.PW[2]};
      corners[k] = DT_DEVVERTEX2{p.x, p.y, p.z, DepthColor(CVector3::Distance(eye, p))};
    }
  }
}

// One mark per position of a mesh: a vertex that is not the first of its
// mesh at its position (MVI set) shares the first one's mark, as it shares
// its place, its projection and, through the position groups, its state.
// The marks of a mesh are queued in one batch by their centres, each drawn
// as the 4-pixel square a 4-corner face around it would make.
std::shared_ptr<std::vector<DT_DEVVERTEX6>> PlaceVertexMarks(const CMEMesh& mesh, const VIEW_PROJECTION& placement,
                                                             int selJointId, const CZBuffer* pZBuffer) {
  CVector3 eye, zAxis;
  CMatrix4::GetTranslation(eye, placement.camera);
  CMatrix4::GetZAxis(zAxis, placement.camera);
  const CIntPoint size = placement.target;
  const CIntPoint depthSize = pZBuffer ? pZBuffer->GetZBuffSize() : CIntPoint(0, 0);
  CMatrix4 viewProjection;
  CMatrix4::Multiply(viewProjection, placement.view, placement.projection);
  const std::shared_ptr<std::vector<DT_DEVVERTEX6>> centres = FreeBuffer<DT_DEVVERTEX6>(size_t(mesh.m_aVertices.GetSize()));
  auto place = [&](const CVector3& p, DWORD dwColor) {
    if (!pZBuffer) {
      CVector3 d;
      if (CVector3::Dot(CVector3::Subtract(d, p, eye), zAxis) < 0.0f) return;
    }
    CIntPoint s;
    if (!ProjectToScreen(s, p, size, viewProjection)) return;
    if (s.x < 0 || s.y < 0 || s.x > size.x - 1 || s.y > size.y - 1) return;
    if (pZBuffer) {
      const CIntPoint z(s.x * depthSize.x / size.x, s.y * depthSize.y / size.y);
      const float distance = CVector3::Distance(eye, p);
      if (pZBuffer->GetDepthVal(z) < static_cast<int>(distance * kDepthSteps)) return;
    }
    centres->push_back(DT_DEVVERTEX6{float(s.x), float(s.y), dwColor});
  };
  // The views of a redraw read the marks' sources gathered once for all of
  // them; a view drawn alone reads the records.
  int shared = 0;
  if (const std::shared_ptr<const MARK_SOURCE> sources = SharedMarkSources(mesh, selJointId, shared)) {
    const MARK_SOURCE* pSource = sources.get();
    for (int i = 0; i < shared; ++i) place(CVector3{pSource[i].x, pSource[i].y, pSource[i].z}, pSource[i].dwColor);
  } else {
    const int count = mesh.m_aVertices.GetSize();
    for (int i = 0; i < count; ++i) {
      const ME_VERTEX& v = mesh.m_aVertices[i];
      if (v.MVI >= 0) continue;
      place(CVector3{v.PW[0], v.PW[1], v.PW[2]}, VertexMarkColor(v, selJointId));
    }
  }
  return centres;
}

int QueueVertexMarks(CDeviceBase& device, CMEMesh& mesh, const VIEW_PROJECTION& placement, int selJointId,
                     const CZBuffer* pZBuffer) {
  const std::shared_ptr<std::vector<DT_DEVVERTEX6>> centres = PlaceVertexMarks(mesh, placement, selJointId, pZBuffer);
  const int used = static_cast<int>(centres->size());
  if (used > 0) device.AddSquareMarks(centres->data(), used, centres);
  return used;
}

void PlaceMarksAhead(VERTEX_MARKS_AHEAD& ahead) {
  // Opened however the placing ends: the view waits for it, and places
  // itself what is missing.
  struct Opener {
    std::latch& latch;
    ~Opener() { latch.count_down(); }
  } opener{ahead.placed};
  ahead.centres.assign(ahead.meshes.size(), nullptr);
  for (size_t m = 0; m < ahead.meshes.size(); ++m)
    ahead.centres[m] = PlaceVertexMarks(*ahead.meshes[m], ahead.placement, ahead.selJointId, nullptr);
}

bool SamePlacement(const VIEW_PROJECTION& a, const VIEW_PROJECTION& b) {
  return std::memcmp(&a.camera, &b.camera, sizeof a.camera) == 0 &&
         std::memcmp(&a.projection, &b.projection, sizeof a.projection) == 0 &&
         std::memcmp(&a.view, &b.view, sizeof a.view) == 0 && a.target.x == b.target.x && a.target.y == b.target.y;
}
