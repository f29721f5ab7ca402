// Joint editing, BIND and VEF: choosing vertices with a rubber band (all of
// them, or only those the meshes do not hide) so that the BIND panel can bind
// them, and showing the selected joint's effect range. The right button
// picks joints in both, as in MOVE.
#include "ComMode.h"
#include "GeoTests.h"
#include "JointContainer.h"
#include "ListWalk.h"
#include "MarkShapeArray.h"
#include "MeshContainer.h"
#include "RunState.h"
#include "VeskDoc.h"
#include "VeskView.h"

namespace {

constexpr DWORD kBoneRangeColor = 0xFFC8C800;
constexpr DWORD kSkinRangeColor = 0xFF00C8C8;
constexpr float kDepthSteps = 25.5f;

void ClearVertexMarks(CMEMeshList& meshes) {
  ForEachElement(meshes, [](CMEMesh* pMesh) {
    for (int i = 0; i < pMesh->m_aVertices.GetSize(); ++i) {
      pMesh->m_aVertices[i].Select = 0;
      pMesh->m_aVertices[i].IsSelect = 0;
    }
  });
}

// The tables the candidate walk looks groups and meshes up in, made once
// per press.
struct BandTables {
  CMEIndexedVertexArray groups;
  CMEMeshArray meshes;
  int bAllMeshHide = 0;
};

// Marks v as a candidate with every vertex that shares its position: of any
// visible mesh, and of hidden meshes too when the panel option says so.
// Partners are found by their ids; a group or mesh that is not there is a
// miss.
void MarkCandidate(ME_VERTEX& v, const BandTables& tables) {
  v.IsSelect = 1;
  if (v.MII < 0 || v.MII >= tables.groups.GetSize()) return;
  CMEIndexedVertex* pGroup = tables.groups.GetAt(v.MII);
  if (!pGroup || pGroup->GetCount() <= 1) return;
  ForEachElement(pGroup->GetEntries(), [&](const ME_VERTEXID& id) {
    CMEMesh* pMesh = tables.meshes.GetMesh(id.MID);
    if (!pMesh || !(tables.bAllMeshHide || pMesh->m_iVisible)) return;
    ME_VERTEX* pPartner = pMesh->m_aVertices.FindVertex(id.VID);
    if (!pPartner) return;
    pPartner->IsSelect = 1;
    pPartner->V2D[0] = v.V2D[0];
    pPartner->V2D[1] = v.V2D[1];
  });
}

// What a band press starts with: the lookup tables and no marks left from
// the last band. 0 when there is no mesh to band.
int StartBand(CVeskDoc* pDoc, BandTables& tables) {
  CMEMeshContainer* pMeshes = pDoc->GetMeshContainer();
  pMeshes->MakeIndexedVertexTable(tables.groups, 1);
  pMeshes->GetMeshList().MakeIdTable(tables.meshes);
  tables.bAllMeshHide = pDoc->GetComMode()->GetEditJointData()->BD_IsEnableSelVertexAllMeshHide();
  ClearVertexMarks(pMeshes->GetMeshList());
  return pMeshes->GetMeshList().GetSize() > 0 ? 1 : 0;
}

// Calls visit(vertex, world point, target point) for every vertex of a
// visible mesh that is not yet marked, is the first at its position and lies
// in front of the eye; vertices behind the eye are never projected.
template <class Visit>
void ForEachBandVertex(CMEMeshList& meshes, const CMatrix4& camera, const CMatrix4& projection,
                       const CMatrix4& view, const CIntPoint& sizeTarget, Visit visit) {
  CVector3 eye, zAxis;
  CMatrix4::GetTranslation(eye, camera);
  CMatrix4::GetZAxis(zAxis, camera);
  CPlane eyePlane;
  CPlane::Set(eyePlane, eye, zAxis);
  ForEachElement(meshes, [&](CMEMesh* pMesh) {
    if (!pMesh->m_iVisible) return;
    for (int i = 0; i < pMesh->m_aVertices.GetSize(); ++i) {
      ME_VERTEX& v = pMesh->m_aVertices[i];
      if (v.IsSelect == 1 || v.MVI >= 0) continue;
      const CVector3 p{v.PW[0], v.PW[1], v.PW[2]};
      if (CPlane::ClassifyPoint(p, eyePlane) == -1) continue;
      CIntPoint s;
      WorldToScreen(s, p, sizeTarget, projection, view);
      visit(v, p, s);
    }
  });
}

}  // namespace

void CVeskView::COM_JOINT_BD_Init() {
  AddRunState("CVeskView::COM_JOINT_BD_Init");
  m_bBD_IsRect = 0;
}

void CVeskView::COM_JOINT_BD_LButtonDown(const CIntPoint& point, const CIntPoint& client) {
  AddRunState("CVeskView::COM_JOINT_BD_LButtonDown");
  switch (DrawVertexMode()) {
    case DRAWVERMODE_ALL: COM_JOINT_BD_LButtonDown_All(point, client); break;
    case DRAWVERMODE_SHOW: COM_JOINT_BD_LButtonDown_Show(point, client); break;
    default: break;
  }
}

void CVeskView::COM_JOINT_BD_LButtonDown_All(const CIntPoint& point, const CIntPoint& client) {
  (void)point;
  AddRunState("CVeskView::COM_JOINT_BD_LButtonDown_All");
  BandTables tables;
  if (!StartBand(GetDocument(), tables)) return;
  m_bBD_IsRect = 1;
  CursorHide(client);
  const CIntRect target(0, 0, m_sizeTarget.x - 1, m_sizeTarget.y - 1);
  CMatrix4 camera, projection, view;
  GetCameraMatrices(camera, projection, view);
  ForEachBandVertex(GetDocument()->GetMeshContainer()->GetMeshList(), camera, projection, view, m_sizeTarget,
                    [&](ME_VERTEX& v, const CVector3&, const CIntPoint& s) {
                      v.V2D[0] = s.x;
                      v.V2D[1] = s.y;
                      if (PointInRect(s, target)) MarkCandidate(v, tables);
                    });
  UpdateDocData(nullptr, UPDDOC_DRAG);
}

void CVeskView::COM_JOINT_BD_LButtonDown_Show(const CIntPoint& point, const CIntPoint& client) {
  (void)point;
  AddRunState("CVeskView::COM_JOINT_BD_LButtonDown_Show");
  BandTables tables;
  if (!StartBand(GetDocument(), tables)) return;
  m_bBD_IsRect = 1;
  CursorHide(client);
  const CIntRect target(0, 0, m_sizeTarget.x - 1, m_sizeTarget.y - 1);
  CZBuffer zbuffer;
  GetZBuffer(zbuffer);
  // No raster (reported once by the depth pass): every vertex on the target
  // is a candidate rather than a check per vertex.
  const BOOL bDepthTest = !IsZBufferEmpty(zbuffer);
  const CIntPoint depthSize = zbuffer.GetZBuffSize();
  const float sx = static_cast<float>(depthSize.x) / m_sizeTarget.x;
  const float sy = static_cast<float>(depthSize.y) / m_sizeTarget.y;
  CMatrix4 camera, projection, view;
  GetCameraMatrices(camera, projection, view);
  CVector3 eye;
  CMatrix4::GetTranslation(eye, camera);
  ForEachBandVertex(GetDocument()->GetMeshContainer()->GetMeshList(), camera, projection, view, m_sizeTarget,
                    [&](ME_VERTEX& v, const CVector3& p, const CIntPoint& s) {
                      if (!PointInRect(s, target)) return;
                      v.V2D[0] = s.x;
                      v.V2D[1] = s.y;
                      if (!bDepthTest) {
                        MarkCandidate(v, tables);
                        return;
                      }
                      const int depth =
                          zbuffer.GetDepthVal(CIntPoint(static_cast<int>(s.x * sx), static_cast<int>(s.y * sy)));
                      if (depth >= static_cast<int>(CVector3::Distance(eye, p) * kDepthSteps)) MarkCandidate(v, tables);
                    });
  UpdateDocData(nullptr, UPDDOC_DRAG);
}

void CVeskView::COM_JOINT_BD_MouseMove(const CIntPoint& point, const CIntPoint& client) {
  (void)client;
  AddRunState("CVeskView::COM_JOINT_BD_MouseMove");
  if (!m_bBD_IsRect) return;
  const CIntRect band = CIntRect::FromCorners(m_ptDragStart, point);
  ForEachElement(GetDocument()->GetMeshContainer()->GetMeshList(), [&](CMEMesh* pMesh) {
    for (int i = 0; i < pMesh->m_aVertices.GetSize(); ++i) {
      ME_VERTEX& v = pMesh->m_aVertices[i];
      v.Select = (v.IsSelect != 0 && band.Contains(v.V2D[0], v.V2D[1])) ? 1 : 0;
    }
  });
  UpdateDocData(nullptr, UPDDOC_DRAG);
}

void CVeskView::COM_JOINT_BD_LButtonUp(const CIntPoint& point, const CIntPoint& client) {
  (void)point, (void)client;
  AddRunState("CVeskView::COM_JOINT_BD_LButtonUp");
  if (!m_bBD_IsRect) return;
  m_bBD_IsRect = 0;
  CursorShow(0);
  NotifyAndRedraw(UPDDOC_EDIT);
}

void CVeskView::COM_JOINT_BD_RButtonUp(const CIntPoint& point, const CIntPoint& client) {
  (void)client;
  AddRunState("CVeskView::COM_JOINT_BD_RButtonUp");
  COM_JOINT_PickAndSelect(point);
}

void CVeskView::COM_JOINT_BD_Draw() {
  AddRunState("CVeskView::COM_JOINT_BD_Draw");
  DrawVisibleMeshes();
  CDeviceBase* pDevice = GetDevice();
  pDevice->ClearZBuffer(1.0f);
  if (IsDrawJoint()) COM_JOINT_BD_DrawJoint();
  if (m_bBD_IsRect) {
    CVertexSelRect band;
    band.Calc(CIntRect::FromCorners(m_ptDragStart, m_ptDragNow));
    pDevice->AddDrawVertex(DEVPT_LINE2D, band, nullptr);
  }
}

// --- VEF ---

void CVeskView::COM_JOINT_VF_Init() { AddRunState("CVeskView::COM_JOINT_VF_Init"); }

void CVeskView::COM_JOINT_VF_LButtonDown(const CIntPoint&, const CIntPoint&) {
  AddRunState("CVeskView::COM_JOINT_VF_LButtonDown");
}

void CVeskView::COM_JOINT_VF_MouseMove(const CIntPoint&, const CIntPoint&) {
  AddRunState("CVeskView::COM_JOINT_VF_MouseMove");
}

void CVeskView::COM_JOINT_VF_LButtonUp(const CIntPoint&, const CIntPoint&) {
  AddRunState("CVeskView::COM_JOINT_VF_LButtonUp");
}

void CVeskView::COM_JOINT_VF_RButtonUp(const CIntPoint& point, const CIntPoint& client) {
  (void)client;
  AddRunState("CVeskView::COM_JOINT_VF_RButtonUp");
  COM_JOINT_PickAndSelect(point);
}

void CVeskView::COM_JOINT_VF_Draw() {
  AddRunState("CVeskView::COM_JOINT_VF_Draw");
  DrawVisibleMeshes();
  if (IsDrawJoint()) {
    GetDevice()->ClearZBuffer(1.0f);
    COM_JOINT_VF_DrawJoint();
  }
  COM_JOINT_VF_DrawJointEffect();
}

void CVeskView::COM_JOINT_VF_DrawJointEffect() {
  AddRunState("CVeskView::COM_JOINT_VF_DrawJointEffect");
  CVeskDoc* pDoc = GetDocument();
  CMEJoint* pJoint = pDoc->GetJointContainer()->GetJoint(pDoc->m_iSelJointId);
  CDeviceBase* pDevice = GetDevice();
  if (!pJoint || !pDevice) return;
  CMark3DVertex sphere;
  if (pJoint->JTP == JTYPE_BONE) {
    COM_JOINT_VF_CreateBoneJointVertex(sphere, pJoint->OPOS, pJoint->BRG);
  } else if (pJoint->JTP == JTYPE_SKIN) {
    COM_JOINT_VF_CreateSkinJointVertex(sphere, pJoint->OPOS, pJoint->SRG);
  } else {
    return;
  }
  pDevice->AddDrawVertex(DEVPT_LINE, sphere, nullptr);
}

namespace {

void MakeRangeSphere(CMark3DVertex& array, const CVector3& centre, float radius, DWORD color) {
  CMarkShapeArray points;
  points.MakeWireSphere(32, radius);
  array.SetSize(points.GetSize());
  for (int i = 0; i < points.GetSize(); ++i) {
    array[i] = DT_DEVVERTEX2{points[i].x + centre.x, points[i].y + centre.y, points[i].z + centre.z, color};
  }
}

}  // namespace

void CVeskView::COM_JOINT_VF_CreateBoneJointVertex(CMark3DVertex& array, const CVector3& centre, float radius) {
  AddRunState("CVeskView::COM_JOINT_VF_CreateBoneJointVertex");
  MakeRangeSphere(array, centre, radius, kBoneRangeColor);
}

void CVeskView::COM_JOINT_VF_CreateSkinJointVertex(CMark3DVertex& array, const CVector3& centre, float radius) {
  AddRunState("CVeskView::COM_JOINT_VF_CreateSkinJointVertex");
  MakeRangeSphere(array, centre, radius, kSkinRangeColor);
}
