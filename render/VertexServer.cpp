#include "VertexServer.h"

#include <cstring>

#include "DeviceBase.h"
#include "MainFrame.h"

CVertexServer_Line g_VertexServer_Line;
CVertexServer_Tri g_VertexServer_Tri;
CVertexServer_Point g_VertexServer_Point;
CVertexServer_Line2D g_VertexServer_Line2D;
CVertexServer_Tri2D g_VertexServer_Tri2D;

namespace {

// The counters are bounded far above what any byte capacity allows, so only
// the byte count ever ends a batch.
constexpr int kMaxPrimitives = 65535;
constexpr int kMaxVertices = 262140;

// The largest unit queued at once: a face outline of textured vertices.
constexpr int kMaxUnitBytes = 10 * sizeof(DT_DEVVERTEX1);

const BYTE kFaceLineCorners[10] = {0, 1, 1, 3, 3, 0, 1, 2, 2, 3};
const BYTE kTriLineCorners[6] = {0, 1, 1, 2, 2, 0};
const BYTE kFaceTriCorners[2][3] = {{0, 1, 2}, {2, 3, 0}};

// Copies the corners named by the table, one after the other, into out.
void ExpandCorners(BYTE* out, const void* pCorners, int vertexSize, const BYTE* table, int count) {
  const BYTE* src = static_cast<const BYTE*>(pCorners);
  for (int i = 0; i < count; ++i) {
    std::memcpy(out + i * vertexSize, src + table[i] * vertexSize, vertexSize);
  }
}

}  // namespace

CVertexServerBase::CVertexServerBase(int capacityBytes)
    : m_byVerType(DEVVERTYPE_NONE), m_pMaterial(nullptr), m_pTargetDevice(nullptr) {
  m_Buffer.SetSize(capacityBytes);
  m_cntByte.Init(capacityBytes, 0, 0);
  m_cntPrimitive.Init(kMaxPrimitives, 0, 0);
  m_cntVertex.Init(kMaxVertices, 0, 0);
}

CVertexServerBase::~CVertexServerBase() {}

void CVertexServerBase::ResetVertexPool() {
  m_cntByte.Reset();
  m_cntPrimitive.Reset();
  m_cntVertex.Reset();
  m_byVerType = DEVVERTYPE_NONE;
  m_pMaterial = nullptr;
}

void CVertexServerBase::SetTargetDevice(CDeviceBase* pDevice) {
  CMainFrame::AddRunState("CVertexServerBase::SetTargetDevice");
  ResetTargetDevice();
  m_pTargetDevice = pDevice;
}

void CVertexServerBase::ResetTargetDevice() {
  CMainFrame::AddRunState("CVertexServerBase::ResetTargetDevice");
  if (IsRestVertex()) Flush();
  ResetVertexPool();
  m_pTargetDevice = nullptr;
}

void CVertexServerBase::Flush() {
  if (m_pTargetDevice == nullptr) {
    CMainFrame::CheckErrorParam(0, "m_pTargetDevice", IsRestVertex(), -1, -1);
    ResetVertexPool();
    return;
  }
  m_pTargetDevice->Draw(this);
  // A device must end its draw with the base step; should one not, the batch
  // is dropped here rather than queued on for ever.
  if (IsRestVertex()) ResetVertexPool();
}

BOOL CVertexServerBase::CheckVerType(BYTE byVerType, unsigned acceptedMask) {
  if (byVerType < 32 && (acceptedMask & (1u << byVerType)) != 0) return 1;
  CMainFrame::CheckErrorParam(0, "DEVVERTYPE_:byVerType", byVerType, -1, -1);
  return 0;
}

void CVertexServerBase::Queue(BYTE byVerType, const void* pVertices, int vertexCount, int primitiveCount,
                              CMEMaterial* pMaterial) {
  if (IsRestVertex() && (byVerType != m_byVerType || pMaterial != m_pMaterial)) Flush();
  const int size = vertexCount * GetDevVertexSize(byVerType);
  if (size <= 0 || size > m_Buffer.GetSize()) return;
  if (m_cntByte.GetValue() + size > m_Buffer.GetSize()) Flush();
  std::memcpy(m_Buffer.GetData() + m_cntByte.GetValue(), pVertices, size);
  m_cntByte.Add(size);
  m_cntPrimitive.Add(primitiveCount);
  m_cntVertex.Add(vertexCount);
  m_byVerType = byVerType;
  m_pMaterial = pMaterial;
}

void CVertexServer_Line::AddDrawVertex_Line(BYTE byVerType, const void* pCorners, CMEMaterial* pMaterial) {
  CMainFrame::AddRunState("CVertexServer_Line::AddDrawVertex_Line");
  if (!CheckVerType(byVerType, VERMASK_0 | VERMASK_2)) return;
  Queue(byVerType, pCorners, 2, 1, pMaterial);
}

void CVertexServer_Line::AddDrawVertex_FaceLine(BYTE byVerType, const void* pCorners, CMEMaterial* pMaterial) {
  CMainFrame::AddRunState("CVertexServer_Line::AddDrawVertex_FaceLine");
  if (!CheckVerType(byVerType, VERMASK_0 | VERMASK_1 | VERMASK_2)) return;
  BYTE unit[kMaxUnitBytes];
  ExpandCorners(unit, pCorners, GetDevVertexSize(byVerType), kFaceLineCorners, 10);
  Queue(byVerType, unit, 10, 5, pMaterial);
}

void CVertexServer_Line::AddDrawVertex_TriLine(BYTE byVerType, const void* pCorners, CMEMaterial* pMaterial) {
  CMainFrame::AddRunState("CVertexServer_Line::AddDrawVertex_TriLine");
  if (!CheckVerType(byVerType, VERMASK_0 | VERMASK_1 | VERMASK_2)) return;
  BYTE unit[kMaxUnitBytes];
  ExpandCorners(unit, pCorners, GetDevVertexSize(byVerType), kTriLineCorners, 6);
  Queue(byVerType, unit, 6, 3, pMaterial);
}

void CVertexServer_TriBase::AddDrawVertex_Tri(BYTE byVerType, const void* pCorners, CMEMaterial* pMaterial) {
  CMainFrame::AddRunState("CVertexServer_Tri::AddDrawVertex_Tri");
  if (!CheckVerType(byVerType, VERMASK_0 | VERMASK_1 | VERMASK_2 | VERMASK_6)) return;
  Queue(byVerType, pCorners, 3, 1, pMaterial);
}

void CVertexServer_TriBase::AddDrawVertex_Face(BYTE byVerType, const void* pCorners, CMEMaterial* pMaterial) {
  CMainFrame::AddRunState("CVertexServer_Tri::AddDrawVertex_Face");
  if (!CheckVerType(byVerType, VERMASK_0 | VERMASK_1 | VERMASK_2 | VERMASK_6)) return;
  // Each triangle is queued as AddDrawVertex_Tri queues it, without a
  // second trace entry: faces are the bulk of every frame.
  const int vertexSize = GetDevVertexSize(byVerType);
  BYTE triangle[3 * sizeof(DT_DEVVERTEX1)];
  for (const BYTE* corners : kFaceTriCorners) {
    ExpandCorners(triangle, pCorners, vertexSize, corners, 3);
    Queue(byVerType, triangle, 3, 1, pMaterial);
  }
}

void CVertexServer_Point::AddDrawVertex_Point(BYTE byVerType, const void* pCorners, CMEMaterial* pMaterial) {
  CMainFrame::AddRunState("CVertexServer_Point::AddDrawVertex_Point");
  if (!CheckVerType(byVerType, VERMASK_0 | VERMASK_1 | VERMASK_2)) return;
  Queue(byVerType, pCorners, 1, 1, pMaterial);
}

void CVertexServer_Line2D::AddDrawVertex_Line2D(BYTE byVerType, const void* pCorners, CMEMaterial* pMaterial) {
  CMainFrame::AddRunState("CVertexServer_Line2D::AddDrawVertex_Line2D");
  if (!CheckVerType(byVerType, VERMASK_6)) return;
  Queue(byVerType, pCorners, 2, 1, pMaterial);
}
