/*
 * Passes primitives from the drawing code to the calling thread's five vertex servers and has
 * those servers draw through the device. The AddDrawVertex forms end in QueuePrimitives, which
 * picks the server by draw function; Draw and EndDraw flush what is left, and EndScene closes the
 * scene and detaches the servers. Servers must be attached with StartDraw or SetTargetDevice
 * before a flush can reach this device. The free functions describe batches to the concrete
 * devices, recognise square vertex marks and fingerprint pictures, and CZBuffer holds a depth
 * picture read back for visibility tests.
 */
#include "DeviceBase.h"

#include <array>
#include <cstring>

#include "Mesh.h"
#include "PixelImage.h"
#include "RunState.h"
#include "VertexServer.h"

namespace {

// Per draw function: corners read, the vertex kinds accepted are checked by
// the server's own add operation.
constexpr BYTE kCornerCount[DEVPT_NUM] = {2, 4, 3, 3, 4, 1, 2, 4, 3};

// The calling thread's servers (each thread that draws has its own).
std::array<CVertexServerBase*, 5> ServersInAttachOrder() {
  // EndDraw walks this order too, with Line ahead of Tri. A caller that needs the faces drawn
  // first calls Draw() before EndDraw.
  return {&g_VertexServer_Line, &g_VertexServer_Point, &g_VertexServer_Line2D, &g_VertexServer_Tri,
          &g_VertexServer_Tri2D};
}
std::array<CVertexServerBase*, 5> ServersInDrawOrder() {
  // Faces go first and the 2D kinds last, so where the depth test does not decide, lines, points
  // and marks end up on top.
  return {&g_VertexServer_Tri, &g_VertexServer_Line, &g_VertexServer_Point, &g_VertexServer_Line2D,
          &g_VertexServer_Tri2D};
}

}  // namespace

// The range test keeps an unknown function from indexing past the table; QueueArray relies on the
// 0 to reject it before dividing.
int GetDrawFuncCornerCount(BYTE byDrawFunc) { return byDrawFunc < DEVPT_NUM ? kCornerCount[byDrawFunc] : 0; }

CDeviceBase::CDeviceBase() : m_pOwnerWnd(nullptr), m_byRendMode(RENDTYPE_NORMAL) {}

CDeviceBase::~CDeviceBase() {}

void CDeviceBase::EndScene() {
  AddRunState("CDeviceBase::EndScene");
  if (m_byRendMode == RENDTYPE_NORMAL) {
    EndScene_Normal();
  } else if (m_byRendMode == RENDTYPE_ZBUFF) {
    EndScene_ZBuff();
  }
  // Runs whatever the mode was, and after the scene has ended, so no server keeps pointing at this
  // device.
  SetTargetDevice(nullptr);
}

BOOL CDeviceBase::LoadPicture(CPixelImage* pImage, LPCSTR fileName, LPCSTR folder) {
  AddRunState("CDeviceBase::LoadPicture");
  (void)pImage;
  (void)fileName;
  (void)folder;
  return 0;
}

void CDeviceBase::Draw(CVertexServerBase* pServer) {
  AddRunState("CDeviceBase::Draw");
  // The vertices have been sent by now. Without this reset the next flush would send them again.
  pServer->ResetVertexPool();
}

void CDeviceBase::DrawIndexed(CVertexServerBase* pServer, const DEV_INDEXED_BATCH& batch) {
  AddRunState("CDeviceBase::DrawIndexed");
  pServer->DrawIndexedExpanded(*this, batch);
}

BOOL CDeviceBase::BeginScene_ZBuff() {
  AddRunState("CDeviceBase::BeginScene_ZBuff");
  ZBuff_SetEmuZTarget();
  return 1;
}

void CDeviceBase::EndScene_ZBuff() {
  AddRunState("CDeviceBase::EndScene_ZBuff");
  ZBuff_ResetEmuZTarget();
}

void CDeviceBase::SetCameraState(CCamera* pCamera) {
  AddRunState("CDeviceBase::SetCameraState");
  // pCamera must not be null. The values are copied, so later changes to the caller's camera need
  // another call.
  m_Camera = *pCamera;
}

void CDeviceBase::SetTargetDevice(CDeviceBase* pDevice) {
  AddRunState("CDeviceBase::SetTargetDevice");
  for (CVertexServerBase* server : ServersInAttachOrder()) server->SetTargetDevice(pDevice);
}

void CDeviceBase::EndDraw() {
  AddRunState("CDeviceBase::EndDraw");
  for (CVertexServerBase* server : ServersInAttachOrder()) server->ResetTargetDevice();
}

void CDeviceBase::Draw() {
  AddRunState("CDeviceBase::Draw()");
  for (CVertexServerBase* server : ServersInDrawOrder()) {
    // Empty servers are skipped, so calling this with nothing queued costs no device draw.
    if (server->IsRestVertex()) server->DrawRest(*this);
  }
}

void CDeviceBase::AddDrawVertex(BYTE byDrawFunc, const CArrayBuffer<DT_DEVVERTEX2>& vertices,
                                CMEMaterial* pMaterial) {
  AddRunState("CDeviceBase::AddDrawVertex(DT_DEVVERTEX2)");
  // The kind must match the array's element type, because from here on the vertices travel as an
  // untyped pointer.
  QueueArray(DEVVERTYPE_2, byDrawFunc, vertices.GetData(), vertices.GetSize(), pMaterial);
}

void CDeviceBase::AddDrawVertex(BYTE byDrawFunc, const CArrayBuffer<DT_DEVVERTEX6>& vertices,
                                CMEMaterial* pMaterial) {
  AddRunState("CDeviceBase::AddDrawVertex(DT_DEVVERTEX6)");
  QueueArray(DEVVERTYPE_6, byDrawFunc, vertices.GetData(), vertices.GetSize(), pMaterial);
}

void CDeviceBase::AddDrawVertex(BYTE byVerType, BYTE byDrawFunc, const void* pCorners, CMEMaterial* pMaterial) {
  AddRunState("CDeviceBase::AddDrawVertex");
  QueuePrimitives(byVerType, byDrawFunc, pCorners, 1, pMaterial);
}

void CDeviceBase::AddDrawVertices(BYTE byVerType, BYTE byDrawFunc, const void* pCorners, int count,
                                  CMEMaterial* pMaterial) {
  AddRunState("CDeviceBase::AddDrawVertices");
  if (count > 0) QueuePrimitives(byVerType, byDrawFunc, pCorners, count, pMaterial);
}

// The batch points to the server's vertices and does not own them, so it must be used before the
// server is emptied. Null indices mean the vertices are drawn in order.
DEV_DRAW_BATCH BufferBatchOf(CVertexServerBase& server) {
  return DEV_DRAW_BATCH{server.GetVerType(),      server.DrawFunc(),       server.GetMaterial(),
                        server.GetVertexBuffer(), server.GetVertexCount(), server.GetPrimitiveCount(),
                        nullptr,                  0};
}

DEV_DRAW_BATCH IndexedBatchOf(CVertexServerBase& server, const DEV_INDEXED_BATCH& batch) {
  const auto* vertices = static_cast<const BYTE*>(batch.pVertices);
  if (batch.bSquareMarks) {
    // The primitive count is that of the squares the marks stand for, two triangles each: 3
    // centres give 6. No material is passed, as each centre carries its own colour.
    return DEV_DRAW_BATCH{DEVVERTYPE_6, server.DrawFunc(), nullptr, vertices, batch.vertexCount,
                          2 * batch.vertexCount, nullptr, 0, 1};
  }
  // Twelve indices at 3 corners each make 4 primitives; the test avoids a division by zero.
  const int corners = server.GetPrimitiveVertexCount();
  return DEV_DRAW_BATCH{batch.byVerType, server.DrawFunc(), batch.pMaterial, vertices, batch.vertexCount,
                        corners > 0 ? batch.indexCount / corners : 0, batch.pIndices, batch.indexCount, 0,
                        batch.bOneColour};
}

void CDeviceBase::AddSquareMarks(const DT_DEVVERTEX6* pCentres, int count, std::shared_ptr<const void> pKeep) {
  AddRunState("CDeviceBase::AddSquareMarks");
  // The centres are passed on by pointer, so pKeep moves along with them and must own their
  // memory.
  g_VertexServer_Tri2D.QueueSquareMarks(pCentres, count, std::move(pKeep));
}

void CDeviceBase::QueueArray(BYTE byVerType, BYTE byDrawFunc, const void* pVertices, int vertexCount,
                             CMEMaterial* pMaterial) {
  const int corners = GetDrawFuncCornerCount(byDrawFunc);
  if (!CheckErrorParam(corners > 0 ? 1 : 0, "DEVPT_:byDrawFunc", byDrawFunc, -1, -1)) return;
  // Whole groups only: 10 vertices at 3 corners give 3 groups, and the last vertex is dropped. The
  // check above must stay ahead of this division.
  const int groups = vertexCount / corners;
  if (groups > 0) QueuePrimitives(byVerType, byDrawFunc, pVertices, groups, pMaterial);
}

void CDeviceBase::QueuePrimitives(BYTE byVerType, BYTE byDrawFunc, const void* pCorners, int count,
                                  CMEMaterial* pMaterial) {
  // A new draw function needs a case here and an entry in kCornerCount; with only one of them, the
  // array forms or the pointer forms would reject it.
  switch (byDrawFunc) {
    case DEVPT_LINE: g_VertexServer_Line.AddDrawVertex_Line(byVerType, pCorners, pMaterial, count); break;
    case DEVPT_FACELINE: g_VertexServer_Line.AddDrawVertex_FaceLine(byVerType, pCorners, pMaterial, count); break;
    case DEVPT_TRILINE: g_VertexServer_Line.AddDrawVertex_TriLine(byVerType, pCorners, pMaterial, count); break;
    case DEVPT_TRI: g_VertexServer_Tri.AddDrawVertex_Tri(byVerType, pCorners, pMaterial, count); break;
    case DEVPT_FACE: g_VertexServer_Tri.AddDrawVertex_Face(byVerType, pCorners, pMaterial, count); break;
    case DEVPT_POINT: g_VertexServer_Point.AddDrawVertex_Point(byVerType, pCorners, pMaterial, count); break;
    case DEVPT_LINE2D: g_VertexServer_Line2D.AddDrawVertex_Line2D(byVerType, pCorners, pMaterial, count); break;
    case DEVPT_FACE2D: g_VertexServer_Tri2D.AddDrawVertex_Face(byVerType, pCorners, pMaterial, count); break;
    case DEVPT_TRI2D: g_VertexServer_Tri2D.AddDrawVertex_Tri(byVerType, pCorners, pMaterial, count); break;
    default: CheckErrorParam(0, "DEVPT_:byDrawFunc", byDrawFunc, -1, -1); break;
  }
}

namespace {
bool CentreOnTarget(float cx, float cy, const CIntPoint& target) {
  // Casting to int drops the fraction, so 10.5 fails and 10 passes. The upper bounds are
  // exclusive: a target 100 wide accepts 0 to 99.
  return cx == float(int(cx)) && cy == float(int(cy)) && cx >= 0 && cy >= 0 && cx < float(target.x) &&
         cy < float(target.y);
}
}  // namespace

BOOL CentresOnTarget(const DT_DEVVERTEX6* pCentres, int count, const CIntPoint& target) {
  // An empty batch gives 1, unlike SquareCentres, which rejects it.
  for (int i = 0; i < count; ++i) {
    if (!CentreOnTarget(pCentres[i].x, pCentres[i].y, target)) return 0;
  }
  return 1;
}

BOOL SquareCentres(const BYTE* pVertices, int count, const CIntPoint& target, std::vector<DT_DEVVERTEX6>& centres) {
  // A mark is two triangles without shared vertices, so a batch of marks has a multiple of six.
  if (count <= 0 || count % 6 != 0) return 0;
  const auto* v = reinterpret_cast<const DT_DEVVERTEX6*>(pVertices);
  centres.resize(size_t(count / 6));
  for (int i = 0; i < count; i += 6, v += 6) {
    // Corners 0-1-2 and 2-3-0 of (x-2, y-2), (x+2, y-2), (x+2, y+2), (x-2, y+2),
    // the centre on a pixel of the target (a point whose centre is outside
    // is not drawn at all).
    const float cx = v[0].x + 2, cy = v[0].y + 2;
    const DWORD c = v[0].color;
    // For a first corner (8, 18) the centre is (10, 20), and the others must be (12, 18), (12,
    // 22), (12, 22), (8, 22) and (8, 18). Subtracting the 2 again catches coordinates so large
    // that float rounding swallowed it. The comparisons are exact, so a slightly moved corner
    // makes the batch ordinary triangles.
    const bool square = cx - 2 == v[0].x && cy - 2 == v[0].y && CentreOnTarget(cx, cy, target) &&
                        v[1].x == cx + 2 && v[1].y == cy - 2 && v[2].x == cx + 2 && v[2].y == cy + 2 &&
                        v[3].x == v[2].x && v[3].y == v[2].y && v[4].x == cx - 2 && v[4].y == cy + 2 &&
                        v[5].x == v[0].x && v[5].y == v[0].y && v[1].color == c && v[2].color == c &&
                        v[3].color == c && v[4].color == c && v[5].color == c;
    // One mismatch rejects the whole batch. Centres found so far remain in the vector, so callers
    // must use it only when the result is 1.
    if (!square) return 0;
    centres[size_t(i / 6)] = DT_DEVVERTEX6{cx, cy, c};
  }
  return 1;
}

void CZBuffer::Create(const CPixelImage& image) {
  AddRunState("CZBuffer::Create");
  const int bits = image.Format().GetBitCount();
  // Emptied before the checks, so a rejected picture cannot leave old depths behind; with a 0 x 0
  // area GetDepthVal answers 255 for any point.
  m_sizeArea = CIntPoint(0, 0);
  m_Raster.RemoveAll();
  if (!CheckErrorParam(bits == 32 ? 1 : 0, "Info.GetBitCount()", bits, -1, -1)) return;
  const CIntPoint size = image.GetSize();
  if (size.x <= 0 || size.y <= 0) return;
  m_Raster.SetSize(size.x * size.y);
  BYTE* out = m_Raster.GetData();
  for (int y = 0; y < size.y; ++y) {
    // Rows are fetched one at a time and written without gaps, which the index in GetDepthVal
    // depends on.
    const BYTE* row = image.Format().GetRow(y);
    for (int x = 0; x < size.x; ++x) *out++ = row[x * 4];
  }
  m_sizeArea = size;
}

BYTE CZBuffer::GetDepthVal(const CIntPoint& pt) const {
  AddRunState("CZBuffer::GetDepthVal");
  // Outside the raster nothing was drawn: farthest, never a read past it.
  if (!CheckErrorParam(pt.x >= 0 && pt.x < m_sizeArea.x ? 1 : 0, "pt.x < m_sizeArea.cx", pt.x,
                                   m_sizeArea.x, -1)) {
    return 255;
  }
  if (!CheckErrorParam(pt.y >= 0 && pt.y < m_sizeArea.y ? 1 : 0, "pt.y < m_sizeArea.cy", pt.y,
                                   m_sizeArea.y, -1)) {
    return 255;
  }
  // In a raster 640 wide, the point (3, 2) is byte 2 * 640 + 3 = 1283.
  const BYTE value = m_Raster[pt.y * m_sizeArea.x + pt.x];
  return value == 0 ? 255 : value;
}

uint64_t PictureFingerprint(const CPixelImage& image) {
  const CPixelFormat& format = image.Format();
  const CIntPoint size = format.GetSize();
  uint64_t h = 0x9E3779B97F4A7C15ull;
  // For a given word each step can be undone, as the multiplier is odd. Two pictures whose word
  // sequences differ in exactly one word therefore never get the same result; with more
  // differences a collision is possible but unlikely.
  auto mix = [&h](uint64_t word) {
    h ^= word;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
  };
  // Width and height take separate halves of the word, so 2 x 8 and 8 x 2 differ. The 32-bit casts
  // stop a negative height from spilling into the width's half.
  mix(uint64_t(uint32_t(size.x)) << 32 | uint32_t(size.y));
  mix(uint64_t(format.GetBitCount()));
  for (int c = 0; c < 4; ++c) mix(format.GetMask(c));
  // A picture without pixels still gets a value that depends on its size and format.
  if (image.GetPixels() == nullptr || size.x <= 0 || size.y <= 0) return h;
  // Counts pixel bytes only, so padding at the end of a row cannot change the result. Three 24-bit
  // pixels are 9 bytes: one full word and a tail of 1.
  const size_t rowBytes = size_t(size.x) * size_t(format.GetBitCount()) / 8;
  for (int y = 0; y < size.y; ++y) {
    const BYTE* row = format.GetRow(y);
    size_t i = 0;
    for (; i + 8 <= rowBytes; i += 8) {
      uint64_t word;
      // Copied rather than read through a cast pointer, because a row need not be aligned to 8
      // bytes.
      std::memcpy(&word, row + i, 8);
      mix(word);
    }
    uint64_t tail = 0;
    std::memcpy(&tail, row + i, rowBytes - i);
    // The tail has at most 7 bytes, which on little-endian Windows leaves the top byte free for
    // the low 8 bits of the row number. This runs even for an empty tail, so each row's end is
    // mixed in.
    mix(tail ^ (uint64_t(y) << 56));
  }
  return h;
}

BOOL IsTexturedMaterial(const CMEMaterial* pMaterial) {
  // The null test must come first, since the later conditions read through the pointer.
  return pMaterial != nullptr && pMaterial->m_mtMaterial.m_byTexture == 1 &&
         pMaterial->GetTextureImage() != nullptr;
}
