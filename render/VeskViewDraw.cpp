// The view's drawing: meshes, the origin, bone frames, the 2D vertex marks
// and the depth pass that lets the marks respect occlusion. Everything is
// queued into the device of the view's type inside a frame its caller began.
#include "ComMode.h"
#include "ListWalk.h"
#include "MeshContainer.h"
#include "RunState.h"
#include "VeskDoc.h"
#include "VeskView.h"
#include "VertexServerMesh.h"
#include "ViewGeometry.h"

namespace {

constexpr DWORD kDepthBackground = 0xFF000000;

// The bone frame shape is the same for every view and lives for the run;
// placing it writes its points, so each thread that draws views has one.
CBoneFrameVertex& SharedBoneFrame() {
  thread_local CBoneFrameVertex* pShape = new CBoneFrameVertex;
  return *pShape;
}

}  // namespace

void CVeskView::InitBoneFrame() { AddRunState("CVeskView::InitBoneFrame"); }
void CVeskView::ExitBoneFrame() { AddRunState("CVeskView::ExitBoneFrame"); }

void CVeskView::InitOriginAxisVertex() {
  AddRunState("CVeskView::InitOriginAxisVertex");
  if (!m_pOriginAxis) m_pOriginAxis = new COriginAxisVertex;
}

void CVeskView::ExitOriginAxisVertex() {
  AddRunState("CVeskView::ExitOriginAxisVertex");
  delete m_pOriginAxis;
  m_pOriginAxis = nullptr;
}

void CVeskView::DrawOriginAxisVertex() {
  AddRunState("CVeskView::DrawOriginAxisVertex");
  if (CDeviceBase* pDevice = GetDevice(); pDevice && m_pOriginAxis)
    pDevice->AddDrawVertex(DEVPT_LINE, *m_pOriginAxis, nullptr);
}

void CVeskView::DrawMesh(CMEMesh* pMesh) {
  AddRunState("CVeskView::DrawMesh");
  CDeviceBase* pDevice = GetDevice();
  if (!pDevice || !pMesh) return;
  QueueMeshIndexed(*pDevice, *pMesh, IsDrawMesh(), IsDrawWireFrame());
}

void CVeskView::DrawVisibleMeshes() {
  CVeskDoc* pDoc = GetDocument();
  ForEachElement(pDoc->GetMeshContainer()->GetMeshList(), [&](CMEMesh* pMesh) {
    if (pMesh->m_iVisible == 1) DrawMesh(pMesh);
  });
  if (CDeviceBase* pDevice = GetDevice()) pDevice->Draw();
}

void CVeskView::DrawBoneFrame(const CVector3& from, const CVector3& to) {
  AddRunState("CVeskView::DrawBoneFrame");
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
  AddRunState("CVeskView::DrawMeshVertex_All");
  ForEachElement(GetDocument()->GetMeshContainer()->GetMeshList(), [&](CMEMesh* pMesh) {
    if (pMesh->m_iVisible == 1) DrawMeshVertex_AllSub(pMesh);
  });
}

void CVeskView::DrawMeshVertex_AllSub(CMEMesh* pMesh) {
  AddRunState("CVeskView::DrawMeshVertex_AllSub");
  CDeviceBase* pDevice = GetDevice();
  if (pDevice != nullptr && !QueueMarksAhead(*pDevice, pMesh))
    QueueVertexMarks(*pDevice, *pMesh, GetViewProjection(), GetDocument()->m_iSelJointId, nullptr);
}

BOOL CVeskView::QueueMarksAhead(CDeviceBase& device, const CMEMesh* pMesh) {
  if (!m_pMarksAhead) return 0;
  VERTEX_MARKS_AHEAD& ahead = *m_pMarksAhead;
  ahead.placed.wait();
  if (ahead.selJointId != GetDocument()->m_iSelJointId || !SamePlacement(ahead.placement, GetViewProjection())) return 0;
  for (size_t m = 0; m < ahead.meshes.size() && m < ahead.centres.size(); ++m) {
    if (ahead.meshes[m] != pMesh) continue;
    const std::shared_ptr<std::vector<DT_DEVVERTEX6>>& centres = ahead.centres[m];
    if (!centres) return 0;
    if (!centres->empty()) device.AddSquareMarks(centres->data(), static_cast<int>(centres->size()), centres);
    return 1;
  }
  return 0;
}

VIEW_PROJECTION CVeskView::GetNextViewProjection() {
  CCamera camera = m_Camera;
  TakeControllerCamera(camera);
  return PlacementOf(camera);
}

void CVeskView::DrawMeshVertex_HideVertex(const CZBuffer& zbuffer) {
  AddRunState("CVeskView::DrawMeshVertex_HideVertex");
  ForEachElement(GetDocument()->GetMeshContainer()->GetMeshList(), [&](CMEMesh* pMesh) {
    if (pMesh->m_iVisible == 1) DrawMeshVertex_HideVertexSub(pMesh, zbuffer);
  });
}

void CVeskView::DrawMeshVertex_HideVertexSub(CMEMesh* pMesh, const CZBuffer& zbuffer) {
  AddRunState("CVeskView::DrawMeshVertex_HideVertexSub");
  // Without a raster there is nothing to test against (the depth pass has
  // reported that once): every vertex in front of the camera is marked.
  const CZBuffer* pZBuffer = IsZBufferEmpty(zbuffer) ? nullptr : &zbuffer;
  if (CDeviceBase* pDevice = GetDevice())
    QueueVertexMarks(*pDevice, *pMesh, GetViewProjection(), GetDocument()->m_iSelJointId, pZBuffer);
}

VIEW_PROJECTION CVeskView::GetViewProjection() const { return PlacementOf(m_Camera); }

VIEW_PROJECTION CVeskView::PlacementOf(const CCamera& camera) const {
  VIEW_PROJECTION placement;
  GetCameraMatrices(camera, placement.camera, placement.projection, placement.view);
  placement.target = m_sizeTarget;
  return placement;
}

BOOL CVeskView::IsZBufferEmpty(const CZBuffer& zbuffer) {
  const CIntPoint size = zbuffer.GetZBuffSize();
  return size.x <= 0 || size.y <= 0;
}

void CVeskView::GetZBuffer(CZBuffer& zbuffer) {
  AddRunState("CVeskView::GetZBuffer");
  RenderZBuffer(zbuffer);
  // Every vertex would otherwise raise its own check against the empty
  // raster: the failure is told once, and the callers skip the test.
  if (!IsZBufferEmpty(zbuffer)) {
    m_bZBuffMissReported = 0;
  } else if (!m_bZBuffMissReported) {
    m_bZBuffMissReported = 1;
    CheckErrorParam(0, "zbuffer.GetZBuffSize()", zbuffer.GetZBuffSize().x, zbuffer.GetZBuffSize().y, -1);
  }
}

void CVeskView::RenderZBuffer(CZBuffer& zbuffer) {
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
    if (pMesh->m_iVisible && !QueueDepthFacesIndexed(*pMesh, eye)) QueueDepthFaces(*pDevice, *pMesh, eye);
  });
  pDevice->EndDraw();
  pDevice->EndScene();
  pDevice->ZBuff_GetZBuffer(&zbuffer);
}
