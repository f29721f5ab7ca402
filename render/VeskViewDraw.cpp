// The view's drawing: meshes, the origin, bone frames, the 2D vertex marks
// and the depth pass that lets the marks respect occlusion. Everything is
// queued into the device of the view's type inside a frame its caller began.
#include <cmath>

#include "ComMode.h"
#include "ListWalk.h"
#include "MainFrame.h"
#include "MeshContainer.h"
#include "VeskDoc.h"
#include "VeskView.h"

namespace {

// Colours of the 4-pixel vertex marks, as the vertex mark shape draws them:
// selected, bound to the selected joint, locked, plain.
constexpr DWORD kMarkSelect = 0xFF00FF00;
constexpr DWORD kMarkSelected = 0xFF8080FF;
constexpr DWORD kMarkLocked = 0xFFFF0000;
constexpr DWORD kMarkVertex = 0xFF000000;
constexpr DWORD kWireColor = 0xFFCCCCCC;
constexpr DWORD kDepthBackground = 0xFF000000;
// Depth coding: 25.5 steps per unit, so 10 units fill the byte.
constexpr float kDepthSteps = 25.5f;
constexpr float kDepthRange = 10.0f;

// The bone frame shape is the same for every view; it lives for the run.
CBoneFrameVertex& SharedBoneFrame() {
  static CBoneFrameVertex* pShape = new CBoneFrameVertex;
  return *pShape;
}

BYTE TruncChannel(float value) {
  const float scaled = value * 255.0f;
  if (!(scaled > 0.0f)) return 0;
  return scaled >= 255.0f ? 255 : static_cast<BYTE>(scaled);
}

DWORD PackDiffuse(const float* rgba) {
  return DWORD(TruncChannel(rgba[3])) << 24 | DWORD(TruncChannel(rgba[0])) << 16 |
         DWORD(TruncChannel(rgba[1])) << 8 | DWORD(TruncChannel(rgba[2]));
}

BYTE DrawFuncOfCorners(int corners) {
  switch (corners) {
    case 2: return DEVPT_LINE;
    case 3: return DEVPT_TRI;
    case 4: return DEVPT_FACE;
    default: return DEVPT_NUM;
  }
}

// The face's corners all name vertices of the mesh (and texture
// coordinates, for a textured face): a face read from a damaged file is
// skipped, never read outside the arrays.
BOOL FaceCornersValid(const CMEMesh& mesh, const ME_FACE& face, BOOL bTextured) {
  for (int k = 0; k < face.m_byVertex; ++k) {
    if (face.UVR[k] < 0 || face.UVR[k] >= mesh.m_aVertices.GetSize()) return 0;
    if (bTextured && (face.UTX[k] < 0 || face.UTX[k] >= mesh.m_aTexUVs.GetSize())) return 0;
  }
  return 1;
}

DWORD DepthColor(float distance) {
  if (distance > kDepthRange) return kDepthBackground | 255;
  const int blue = static_cast<int>(distance * kDepthSteps);
  return kDepthBackground | static_cast<DWORD>(blue > 255 ? 255 : blue);
}

void PutMark(DT_DEVVERTEX6* out, const CIntPoint& p, DWORD color) {
  const float x = static_cast<float>(p.x), y = static_cast<float>(p.y);
  out[0] = DT_DEVVERTEX6{x - 2, y - 2, color};
  out[1] = DT_DEVVERTEX6{x + 2, y - 2, color};
  out[2] = DT_DEVVERTEX6{x + 2, y + 2, color};
  out[3] = DT_DEVVERTEX6{x - 2, y + 2, color};
}

DWORD MarkColor(const ME_VERTEX& v, int selJointId) {
  if (v.Select) return kMarkSelect;
  if (v.JIT[0] == selJointId) return kMarkSelected;
  if (v.Lock == 1) return kMarkLocked;
  return kMarkVertex;
}

}  // namespace

void CVeskView::InitBoneFrame() { CMainFrame::AddRunState("CVeskView::InitBoneFrame"); }
void CVeskView::ExitBoneFrame() { CMainFrame::AddRunState("CVeskView::ExitBoneFrame"); }

void CVeskView::InitOriginAxisVertex() {
  CMainFrame::AddRunState("CVeskView::InitOriginAxisVertex");
  if (!m_pOriginAxis) m_pOriginAxis = new COriginAxisVertex;
}

void CVeskView::ExitOriginAxisVertex() {
  CMainFrame::AddRunState("CVeskView::ExitOriginAxisVertex");
  delete m_pOriginAxis;
  m_pOriginAxis = nullptr;
}

void CVeskView::DrawOriginAxisVertex() {
  CMainFrame::AddRunState("CVeskView::DrawOriginAxisVertex");
  if (CDeviceBase* pDevice = GetDevice(); pDevice && m_pOriginAxis)
    pDevice->AddDrawVertex(DEVPT_LINE, *m_pOriginAxis, nullptr);
}

void CVeskView::DrawMesh(CMEMesh* pMesh) {
  CMainFrame::AddRunState("CVeskView::DrawMesh");
  CDeviceBase* pDevice = GetDevice();
  if (!pDevice || !pMesh) return;
  CMEMaterialArray& materials = pMesh->GetMaterials();
  const int faces = pMesh->m_aFaces.GetSize();
  if (IsDrawMesh()) {
    for (int f = 0; f < faces; ++f) {
      const ME_FACE& face = pMesh->m_aFaces[f];
      const BYTE drawFunc = DrawFuncOfCorners(face.m_byVertex);
      if (drawFunc == DEVPT_NUM || face.MAT < 0 || face.MAT >= materials.GetSize()) continue;
      CMEMaterial* pMaterial = materials.GetAt(face.MAT);
      if (!pMaterial) continue;
      const ME_MATERIAL& material = pMaterial->m_mtMaterial;
      const BOOL bTextured = material.m_byTexture == 1;
      if (!FaceCornersValid(*pMesh, face, bTextured)) continue;
      const DWORD color = PackDiffuse(material.DEF);
      if (bTextured) {
        DT_DEVVERTEX1 corners[4];
        for (int k = 0; k < face.m_byVertex; ++k) {
          const ME_VERTEX& v = pMesh->m_aVertices[face.UVR[k]];
          const ME_TEXUV& uv = pMesh->m_aTexUVs[face.UTX[k]];
          corners[k] = DT_DEVVERTEX1{v.PW[0], v.PW[1], v.PW[2], v.NORW[0], v.NORW[1], v.NORW[2], color, 0,
                                     uv.UV[0], uv.UV[1]};
        }
        pDevice->AddDrawVertex(DEVVERTYPE_1, drawFunc, corners, pMaterial);
      } else {
        DT_DEVVERTEX0 corners[4];
        for (int k = 0; k < face.m_byVertex; ++k) {
          const ME_VERTEX& v = pMesh->m_aVertices[face.UVR[k]];
          corners[k] = DT_DEVVERTEX0{v.PW[0], v.PW[1], v.PW[2], v.NORW[0], v.NORW[1], v.NORW[2], color, 0};
        }
        pDevice->AddDrawVertex(DEVVERTYPE_0, drawFunc, corners, nullptr);
      }
    }
  }
  if (IsDrawWireFrame()) {
    for (int f = 0; f < faces; ++f) {
      const ME_FACE& face = pMesh->m_aFaces[f];
      if (face.m_byVertex != 3 && face.m_byVertex != 4) continue;
      if (!FaceCornersValid(*pMesh, face, 0)) continue;
      DT_DEVVERTEX2 corners[4];
      for (int k = 0; k < face.m_byVertex; ++k) {
        const ME_VERTEX& v = pMesh->m_aVertices[face.UVR[k]];
        corners[k] = DT_DEVVERTEX2{v.PW[0], v.PW[1], v.PW[2], kWireColor};
      }
      pDevice->AddDrawVertex(DEVVERTYPE_2, face.m_byVertex == 3 ? DEVPT_TRILINE : DEVPT_FACELINE, corners, nullptr);
    }
  }
}

void CVeskView::DrawVisibleMeshes() {
  CVeskDoc* pDoc = GetDocument();
  ForEachElement(pDoc->GetMeshContainer()->GetMeshList(), [&](CMEMesh* pMesh) {
    if (pMesh->m_iVisible == 1) DrawMesh(pMesh);
  });
  if (CDeviceBase* pDevice = GetDevice()) pDevice->Draw();
}

void CVeskView::DrawBoneFrame(const CVector3& from, const CVector3& to) {
  CMainFrame::AddRunState("CVeskView::DrawBoneFrame");
  CDeviceBase* pDevice = GetDevice();
  if (!pDevice) return;
  CVector3 direction, angles;
  CVector3::Subtract(direction, to, from);
  CMatrix4 m, r, t;
  CMatrix4::Scaling(m, 1.0f, 1.0f, CVector3::Distance(from, to));
  CVector3::DirectionToAngles(angles, direction);
  CMatrix4::RotationYawPitchRoll(r, angles);
  CMatrix4::Multiply(m, m, r);
  CMatrix4::TranslationV(t, from);
  CMatrix4::Multiply(m, m, t);
  CBoneFrameVertex& bone = SharedBoneFrame();
  bone.Calc(m);
  pDevice->AddDrawVertex(DEVPT_LINE, bone, nullptr);
}

void CVeskView::DrawMeshVertex_All() {
  CMainFrame::AddRunState("CVeskView::DrawMeshVertex_All");
  ForEachElement(GetDocument()->GetMeshContainer()->GetMeshList(), [&](CMEMesh* pMesh) {
    if (pMesh->m_iVisible == 1) DrawMeshVertex_AllSub(pMesh);
  });
}

// One mark per position of a mesh: a vertex that is not the first of its
// mesh at its position (MVI set) shares the first one's mark, as it shares
// its place, its projection and, through the position groups, its state.
// The marks of a mesh are queued as one array, a 4-corner square each.
void CVeskView::DrawMeshVertex_AllSub(CMEMesh* pMesh) {
  CMainFrame::AddRunState("CVeskView::DrawMeshVertex_AllSub");
  CDeviceBase* pDevice = GetDevice();
  if (!pDevice) return;
  CMatrix4 camera, projection, view;
  GetCameraMatrices(camera, projection, view);
  CVector3 eye, zAxis;
  CMatrix4::GetTranslation(eye, camera);
  CMatrix4::GetZAxis(zAxis, camera);
  const int selJointId = GetDocument()->m_iSelJointId;
  const int count = pMesh->m_aVertices.GetSize();
  CMark2DVertex marks;
  marks.SetSize(count * 4);
  int used = 0;
  for (int i = 0; i < count; ++i) {
    ME_VERTEX& v = pMesh->m_aVertices[i];
    if (v.MVI >= 0) continue;
    const CVector3 p{v.PW[0], v.PW[1], v.PW[2]};
    CVector3 d;
    if (CVector3::Dot(CVector3::Subtract(d, p, eye), zAxis) < 0.0f) continue;
    CIntPoint s;
    WorldToScreen(s, p, m_sizeTarget, projection, view);
    if (s.x < 0 || s.y < 0 || s.x > m_sizeTarget.x - 1 || s.y > m_sizeTarget.y - 1) continue;
    PutMark(&marks[used * 4], s, MarkColor(v, selJointId));
    ++used;
  }
  if (used == 0) return;
  // SetSize to the same count clears the array: shrink only when needed.
  if (used * 4 != marks.GetSize()) marks.SetSize(used * 4);
  pDevice->AddDrawVertex(DEVPT_FACE2D, marks, nullptr);
}

void CVeskView::DrawMeshVertex_HideVertex(const CZBuffer& zbuffer) {
  CMainFrame::AddRunState("CVeskView::DrawMeshVertex_HideVertex");
  ForEachElement(GetDocument()->GetMeshContainer()->GetMeshList(), [&](CMEMesh* pMesh) {
    if (pMesh->m_iVisible == 1) DrawMeshVertex_HideVertexSub(pMesh, zbuffer);
  });
}

void CVeskView::DrawMeshVertex_HideVertexSub(CMEMesh* pMesh, const CZBuffer& zbuffer) {
  CMainFrame::AddRunState("CVeskView::DrawMeshVertex_HideVertexSub");
  CDeviceBase* pDevice = GetDevice();
  if (!pDevice) return;
  CMatrix4 camera, projection, view;
  GetCameraMatrices(camera, projection, view);
  CVector3 eye;
  CMatrix4::GetTranslation(eye, camera);
  const CIntPoint depthSize = zbuffer.GetZBuffSize();
  const int selJointId = GetDocument()->m_iSelJointId;
  const int count = pMesh->m_aVertices.GetSize();
  CMark2DVertex marks;
  marks.SetSize(count * 4);
  int used = 0;
  for (int i = 0; i < count; ++i) {
    ME_VERTEX& v = pMesh->m_aVertices[i];
    if (v.MVI >= 0) continue;
    const CVector3 p{v.PW[0], v.PW[1], v.PW[2]};
    CIntPoint s;
    WorldToScreen(s, p, m_sizeTarget, projection, view);
    if (s.x < 0 || s.y < 0 || s.x > m_sizeTarget.x - 1 || s.y > m_sizeTarget.y - 1) continue;
    const CIntPoint z(s.x * depthSize.x / m_sizeTarget.x, s.y * depthSize.y / m_sizeTarget.y);
    const float distance = CVector3::Distance(eye, p);
    if (zbuffer.GetDepthVal(z) < static_cast<int>(distance * kDepthSteps)) continue;
    PutMark(&marks[used * 4], s, MarkColor(v, selJointId));
    ++used;
  }
  if (used == 0) return;
  // SetSize to the same count clears the array: shrink only when needed.
  if (used * 4 != marks.GetSize()) marks.SetSize(used * 4);
  pDevice->AddDrawVertex(DEVPT_FACE2D, marks, nullptr);
}

void CVeskView::GetZBuffer(CZBuffer& zbuffer) {
  CMainFrame::AddRunState("CVeskView::GetZBuffer");
  CDeviceBase* pDevice = GetDevice();
  if (!m_bIsInitialized || !pDevice) return;
  Camera_Work();
  pDevice->SetCameraState(&m_Camera);
  pDevice->m_byRendMode = RENDTYPE_ZBUFF;
  if (!pDevice->BeginScene_ZBuff()) return;
  pDevice->SetTargetDevice(pDevice);
  pDevice->StartDraw();
  pDevice->ClearRenderTarget(kDepthBackground);
  pDevice->ClearZBuffer(1.0f);
  pDevice->ClearStencil(0);
  CMatrix4 camera;
  m_Camera.GetCameraMatrix(GetRendDevice(), camera);
  CVector3 eye;
  CMatrix4::GetTranslation(eye, camera);
  // Hidden-by-option meshes still occlude: only the visible flag counts.
  ForEachElement(GetDocument()->GetMeshContainer()->GetMeshList(), [&](CMEMesh* pMesh) {
    if (!pMesh->m_iVisible) return;
    for (int f = 0; f < pMesh->m_aFaces.GetSize(); ++f) {
      const ME_FACE& face = pMesh->m_aFaces[f];
      const BYTE drawFunc = DrawFuncOfCorners(face.m_byVertex);
      if (drawFunc == DEVPT_NUM || !FaceCornersValid(*pMesh, face, 0)) continue;
      DT_DEVVERTEX2 corners[4];
      for (int k = 0; k < face.m_byVertex; ++k) {
        const ME_VERTEX& v = pMesh->m_aVertices[face.UVR[k]];
        const CVector3 p{v.PW[0], v.PW[1], v.PW[2]};
        corners[k] = DT_DEVVERTEX2{p.x, p.y, p.z, DepthColor(CVector3::Distance(eye, p))};
      }
      pDevice->AddDrawVertex(DEVVERTYPE_2, drawFunc, corners, nullptr);
    }
  });
  pDevice->EndDraw();
  pDevice->EndScene();
  pDevice->ZBuff_GetZBuffer(&zbuffer);
}
