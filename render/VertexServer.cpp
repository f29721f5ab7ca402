/*
 * Collects primitives and hands them to a device in batches. Two queues are used: a byte buffer
 * for vertices copied in drawing order, and a list of indexed batches that only point to their
 * vertices. The AddDrawVertex methods check the vertex kind and write through QueueCopies or
 * QueueExpanded into QueueUnits, which flushes when the kind or material changes or the buffer is
 * full. DrawRest draws the buffer before the list, and QueueUnits flushes a waiting list before it
 * writes, so the order of queueing is kept. A target device has to be set before anything is
 * flushed, or the queued work is dropped.
 */
#include "VertexServer.h"

#include <cstring>

#include "DeviceBase.h"
#include "RunState.h"

// One set of servers per thread, so render workers fill and flush their own queues at the same
// time without a lock. What one thread queues must be flushed on that same thread.
thread_local CVertexServer_Line g_VertexServer_Line;
thread_local CVertexServer_Tri g_VertexServer_Tri;
thread_local CVertexServer_Point g_VertexServer_Point;
thread_local CVertexServer_Line2D g_VertexServer_Line2D;
thread_local CVertexServer_Tri2D g_VertexServer_Tri2D;

namespace {

// The counters are bounded far above what any byte capacity allows, so only
// the byte count ever ends a batch.
constexpr int kMaxPrimitives = 65535;
constexpr int kMaxVertices = 262140;

// Corner numbers in pairs, one pair per line: 0-1, 1-3, 3-0, 1-2 and 2-3, which are the four sides
// of the face and its diagonal 1-3.
const BYTE kFaceLineCorners[10] = {0, 1, 1, 3, 3, 0, 1, 2, 2, 3};
const BYTE kTriLineCorners[6] = {0, 1, 1, 2, 2, 0};
// Two triangles, 0-1-2 and 2-3-0, which share the diagonal 0-2 and keep the same winding.
const BYTE kFaceTriCorners[6] = {0, 1, 2, 2, 3, 0};

// Copies the corners named by the table, one after the other, into out.
// Each vertex size gets copies of a fixed length, which the compiler turns
// into a few moves instead of a library call per vertex.
template <int kVertexSize>
void ExpandCornersOf(BYTE* out, const BYTE* src, const BYTE* table, int count) {
  for (int i = 0; i < count; ++i) std::memcpy(out + i * kVertexSize, src + table[i] * kVertexSize, kVertexSize);
}

void ExpandCorners(BYTE* out, const BYTE* src, int vertexSize, const BYTE* table, int count) {
  switch (vertexSize) {
    case sizeof(DT_DEVVERTEX0): ExpandCornersOf<sizeof(DT_DEVVERTEX0)>(out, src, table, count); break;
    case sizeof(DT_DEVVERTEX1): ExpandCornersOf<sizeof(DT_DEVVERTEX1)>(out, src, table, count); break;
    case sizeof(DT_DEVVERTEX2): ExpandCornersOf<sizeof(DT_DEVVERTEX2)>(out, src, table, count); break;
    // Other sizes are copied with a length known only at run time; the 12-byte 2D vertices of
    // AddDrawVertex_Face come this way.
    default:
      for (int i = 0; i < count; ++i) std::memcpy(out + i * vertexSize, src + table[i] * vertexSize, vertexSize);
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

// Empties the buffer by its counters alone; the bytes stay and are overwritten later. The indexed
// list is not touched, so callers that give up all queued work call DropIndexed as well.
void CVertexServerBase::ResetVertexPool() {
  m_cntByte.Reset();
  m_cntPrimitive.Reset();
  m_cntVertex.Reset();
  m_byVerType = DEVVERTYPE_NONE;
  m_pMaterial = nullptr;
}

void CVertexServerBase::SetTargetDevice(CDeviceBase* pDevice) {
  AddRunState("CVertexServerBase::SetTargetDevice");
  ResetTargetDevice();
  m_pTargetDevice = pDevice;
}

void CVertexServerBase::ResetTargetDevice() {
  AddRunState("CVertexServerBase::ResetTargetDevice");
  // Flushed while the old device is still set, so primitives queued for it are drawn by it and not
  // by the next one.
  if (IsRestVertex()) Flush();
  ResetVertexPool();
  DropIndexed();
  m_pTargetDevice = nullptr;
}

void CVertexServerBase::Flush() {
  // Without a device the work is reported and dropped, so it cannot turn up later on another
  // device, and a caller that flushes to gain room still gets an empty buffer.
  if (m_pTargetDevice == nullptr) {
    CheckErrorParam(0, "m_pTargetDevice", IsRestVertex(), -1, -1);
    ResetVertexPool();
    DropIndexed();
    return;
  }
  DrawRest(*m_pTargetDevice);
}

void CVertexServerBase::QueueIndexed(DEV_INDEXED_BATCH batch) {
  if (batch.pVertices == nullptr || batch.pIndices == nullptr || batch.vertexCount <= 0) return;
  // A trailing incomplete primitive is cut off: with 3 corners each, 8 indices become 6.
  batch.indexCount -= batch.indexCount % GetPrimitiveVertexCount();
  if (batch.indexCount > 0) m_aIndexed.push_back(std::move(batch));
}

void CVertexServerBase::QueueSquareMarks(const DT_DEVVERTEX6* pCentres, int count, std::shared_ptr<const void> pKeep) {
  if (pCentres == nullptr || count <= 0 || GetPrimitiveVertexCount() != 3) return;
  // Added directly because QueueIndexed refuses a batch without indices. Only the pointer to the
  // centres is stored; pKeep travels with the batch to hold their memory until it is drawn, so
  // with an empty pKeep the caller must keep it alive.
  m_aIndexed.push_back(DEV_INDEXED_BATCH{DEVVERTYPE_6, pCentres, count, nullptr, 0, nullptr, std::move(pKeep), 1});
}

void CVertexServerBase::DrawRest(CDeviceBase& device) {
  if (m_cntByte.GetValue() > 0) {
    device.Draw(this);
    // A device must end its draw with the base step; should one not, the
    // batch is dropped here rather than queued on for ever.
    if (m_cntByte.GetValue() > 0) ResetVertexPool();
  }
  if (m_aIndexed.empty()) return;
  std::vector<DEV_INDEXED_BATCH> batches;
  // The list is taken over before drawing, so anything queued meanwhile goes into a fresh list and
  // cannot disturb this loop. The batches, and the memory they hold, are released when the
  // function returns.
  batches.swap(m_aIndexed);
  for (const DEV_INDEXED_BATCH& batch : batches) device.DrawIndexed(this, batch);
}

// Turns an indexed batch into plain vertices and draws them through the buffer. It expects no
// units of another kind in the buffer, which DrawRest ensures by drawing the buffer first.
void CVertexServerBase::DrawIndexedExpanded(CDeviceBase& device, const DEV_INDEXED_BATCH& batch) {
  if (batch.bSquareMarks) {
    DrawSquareMarksExpanded(device, batch);
    return;
  }
  const int corners = GetPrimitiveVertexCount();
  const int vertexSize = GetDevVertexSize(batch.byVerType);
  const int unitSize = corners * vertexSize;
  // Covers an unknown kind, whose vertex size is 0, and a buffer too small for even one primitive.
  if (vertexSize <= 0 || unitSize > m_Buffer.GetSize()) return;
  const BYTE* src = static_cast<const BYTE*>(batch.pVertices);
  for (int i = 0; i + corners <= batch.indexCount; i += corners) {
    BOOL bInside = 1;
    // One bad index drops the whole primitive: with 4 vertices, the corners 0, 1, 4 are skipped,
    // and no vertex is read past the end of the array.
    for (int k = 0; k < corners; ++k) bInside &= batch.pIndices[i + k] < DWORD(batch.vertexCount) ? 1 : 0;
    if (!bInside) continue;
    BYTE* out = RoomFor(device, unitSize);
    for (int k = 0; k < corners; ++k)
      std::memcpy(out + k * vertexSize, src + size_t(batch.pIndices[i + k]) * vertexSize, vertexSize);
    TakeUnit(unitSize, 1, corners, batch.byVerType, batch.pMaterial);
  }
  DrawWritten(device);
}

void CVertexServerBase::DrawSquareMarksExpanded(CDeviceBase& device, const DEV_INDEXED_BATCH& batch) {
  const auto* centres = static_cast<const DT_DEVVERTEX6*>(batch.pVertices);
  constexpr int kUnitSize = 6 * int(sizeof(DT_DEVVERTEX6));
  if (kUnitSize > m_Buffer.GetSize()) return;
  for (int i = 0; i < batch.vertexCount; ++i) {
    const float x = centres[i].x, y = centres[i].y;
    const DWORD colour = centres[i].color;
    // The square reaches 2 pixels to each side: a centre at (10, 10) gives (8, 8), (12, 8), (12,
    // 12) and (8, 12). As two triangles that makes 6 vertices of 12 bytes, 72 bytes a mark.
    const DT_DEVVERTEX6 corners[4] = {{x - 2, y - 2, colour}, {x + 2, y - 2, colour}, {x + 2, y + 2, colour},
                                      {x - 2, y + 2, colour}};
    ExpandCornersOf<sizeof(DT_DEVVERTEX6)>(RoomFor(device, kUnitSize), reinterpret_cast<const BYTE*>(corners),
                                           kFaceTriCorners, 6);
    TakeUnit(kUnitSize, 2, 6, DEVVERTYPE_6, nullptr);
  }
  DrawWritten(device);
}

// Draws the full buffer first when the unit does not fit. The address is taken from the byte
// counter after that, so the draw must have reset the counters.
BYTE* CVertexServerBase::RoomFor(CDeviceBase& device, int unitSize) {
  if (m_cntByte.GetValue() + unitSize > m_Buffer.GetSize()) device.Draw(this);
  return m_Buffer.GetData() + m_cntByte.GetValue();
}

// Called after the vertices are written. Kind and material are set here and not before RoomFor,
// since a draw in RoomFor still needs those of the units already in the buffer.
void CVertexServerBase::TakeUnit(int unitSize, int primitives, int vertices, BYTE byVerType, CMEMaterial* pMaterial) {
  m_cntByte.Add(unitSize);
  m_cntPrimitive.Add(primitives);
  m_cntVertex.Add(vertices);
  m_byVerType = byVerType;
  m_pMaterial = pMaterial;
}

void CVertexServerBase::DrawWritten(CDeviceBase& device) {
  if (m_cntByte.GetValue() > 0) device.Draw(this);
  // As in DrawRest, a batch the device did not clear is dropped, so that it is not drawn a second
  // time.
  if (m_cntByte.GetValue() > 0) ResetVertexPool();
}

BOOL CVertexServerBase::CheckVerType(BYTE byVerType, unsigned acceptedMask) {
  // Bit n of the mask stands for kind n, so kind 6 is tested with 1 << 6. The range test comes
  // first because shifting by 32 or more, as DEVVERTYPE_NONE (255) would, is undefined.
  if (byVerType < 32 && (acceptedMask & (1u << byVerType)) != 0) return 1;
  CheckErrorParam(0, "DEVVERTYPE_:byVerType", byVerType, -1, -1);
  return 0;
}

// Per unit: a flush when the kind or the material changes or the unit does
// not fit, then the copy. Only the first unit can change kind or material,
// and after a flush every unit fits until the buffer is full again, so the
// units between two flushes are written in one go and counted once.
template <class WriteUnits>
void CVertexServerBase::QueueUnits(BYTE byVerType, int unitCount, int unitVertices, int unitPrimitives,
                                   CMEMaterial* pMaterial, WriteUnits write) {
  const int unitSize = unitVertices * GetDevVertexSize(byVerType);
  const int capacity = m_Buffer.GetSize();
  // An unknown kind has size 0 and ends here, which also keeps the divisions below from dividing
  // by zero.
  if (unitSize <= 0 || unitSize > capacity || unitCount <= 0) return;
  // Primitives queued after an indexed batch are drawn after it.
  if (!m_aIndexed.empty()) Flush();
  if (IsRestVertex() && (byVerType != m_byVerType || pMaterial != m_pMaterial)) Flush();
  for (int unit = 0; unit < unitCount;) {
    // Example with 96-byte triangles and a capacity of 1000 bytes: an empty buffer has room for
    // 10, so 25 triangles go in as 10, 10 and 5. After the first 10 only 40 bytes are left, room
    // becomes 0 and the buffer is flushed.
    int room = (capacity - m_cntByte.GetValue()) / unitSize;
    if (room == 0) {
      Flush();
      room = capacity / unitSize;
    }
    const int take = room < unitCount - unit ? room : unitCount - unit;
    write(m_Buffer.GetData() + m_cntByte.GetValue(), unit, take);
    m_cntByte.Add(take * unitSize);
    m_cntPrimitive.Add(take * unitPrimitives);
    m_cntVertex.Add(take * unitVertices);
    // Set on every pass, because a flush inside the loop resets kind and material.
    m_byVerType = byVerType;
    m_pMaterial = pMaterial;
    unit += take;
  }
}

// For corners already in drawing order: each primitive is one unit and is copied unchanged, a
// whole run with a single memcpy.
void CVertexServerBase::QueueCopies(BYTE byVerType, const void* pCorners, int corners, CMEMaterial* pMaterial,
                                    int count) {
  const int unitSize = corners * GetDevVertexSize(byVerType);
  const BYTE* src = static_cast<const BYTE*>(pCorners);
  QueueUnits(byVerType, count, corners, 1, pMaterial, [&](BYTE* out, int first, int units) {
    std::memcpy(out, src + first * unitSize, static_cast<size_t>(units) * unitSize);
  });
}

// Splits each primitive into one or more units that may fall into different batches. A face drawn
// as triangles has a table of 6 and units of 3, so 2 units, and a flush may come between its
// triangles; the outline tables form one unit and stay together.
void CVertexServerBase::QueueExpanded(BYTE byVerType, const void* pCorners, int corners, const BYTE* table,
                                      int tableSize, int unitVertices, int unitPrimitives, CMEMaterial* pMaterial,
                                      int count) {
  const int vertexSize = GetDevVertexSize(byVerType);
  const int unitsPerPrimitive = tableSize / unitVertices;
  const int primitiveSize = corners * vertexSize;
  const int unitSize = unitVertices * vertexSize;
  const BYTE* src = static_cast<const BYTE*>(pCorners);
  QueueUnits(byVerType, count * unitsPerPrimitive, unitVertices, unitPrimitives, pMaterial,
             [&](BYTE* out, int first, int units) {
               for (int unit = first; unit < first + units; ++unit, out += unitSize) {
                 // Primitive and table part both follow from the running unit number, so a run may
                 // start in the middle of a face. With 2 units per face, unit 5 is face 2 (5 / 2)
                 // and its second triangle, table entries 3 to 5.
                 ExpandCorners(out, src + (unit / unitsPerPrimitive) * primitiveSize, vertexSize,
                               table + (unit % unitsPerPrimitive) * unitVertices, unitVertices);
               }
             });
}

void CVertexServer_Line::AddDrawVertex_Line(BYTE byVerType, const void* pCorners, CMEMaterial* pMaterial, int count) {
  AddRunState("CVertexServer_Line::AddDrawVertex_Line");
  // Textured vertices (kind 1) are refused here, while the two outline methods below accept them.
  if (!CheckVerType(byVerType, VERMASK_0 | VERMASK_2)) return;
  QueueCopies(byVerType, pCorners, 2, pMaterial, count);
}

void CVertexServer_Line::AddDrawVertex_FaceLine(BYTE byVerType, const void* pCorners, CMEMaterial* pMaterial,
                                                int count) {
  AddRunState("CVertexServer_Line::AddDrawVertex_FaceLine");
  if (!CheckVerType(byVerType, VERMASK_0 | VERMASK_1 | VERMASK_2)) return;
  // Ten vertices and five lines per face, counted as one unit.
  QueueExpanded(byVerType, pCorners, 4, kFaceLineCorners, 10, 10, 5, pMaterial, count);
}

void CVertexServer_Line::AddDrawVertex_TriLine(BYTE byVerType, const void* pCorners, CMEMaterial* pMaterial,
                                               int count) {
  AddRunState("CVertexServer_Line::AddDrawVertex_TriLine");
  if (!CheckVerType(byVerType, VERMASK_0 | VERMASK_1 | VERMASK_2)) return;
  QueueExpanded(byVerType, pCorners, 3, kTriLineCorners, 6, 6, 3, pMaterial, count);
}

void CVertexServer_TriBase::AddDrawVertex_Tri(BYTE byVerType, const void* pCorners, CMEMaterial* pMaterial,
                                              int count) {
  AddRunState("CVertexServer_Tri::AddDrawVertex_Tri");
  // 2D vertices are accepted beside the 3D kinds; they never share a batch, since QueueUnits
  // flushes when the kind changes.
  if (!CheckVerType(byVerType, VERMASK_0 | VERMASK_1 | VERMASK_2 | VERMASK_6)) return;
  QueueCopies(byVerType, pCorners, 3, pMaterial, count);
}

void CVertexServer_TriBase::AddDrawVertex_Face(BYTE byVerType, const void* pCorners, CMEMaterial* pMaterial,
                                               int count) {
  AddRunState("CVertexServer_Tri::AddDrawVertex_Face");
  if (!CheckVerType(byVerType, VERMASK_0 | VERMASK_1 | VERMASK_2 | VERMASK_6)) return;
  // Each face is two triangles, each queued as AddDrawVertex_Tri queues it
  // (its own flush decision), without a trace entry of its own: faces are
  // the bulk of every frame.
  QueueExpanded(byVerType, pCorners, 4, kFaceTriCorners, 6, 3, 1, pMaterial, count);
}

void CVertexServer_Point::AddDrawVertex_Point(BYTE byVerType, const void* pCorners, CMEMaterial* pMaterial,
                                              int count) {
  AddRunState("CVertexServer_Point::AddDrawVertex_Point");
  if (!CheckVerType(byVerType, VERMASK_0 | VERMASK_1 | VERMASK_2)) return;
  // One vertex is a whole unit, so a run of points may be split between batches at any place.
  QueueCopies(byVerType, pCorners, 1, pMaterial, count);
}

void CVertexServer_Line2D::AddDrawVertex_Line2D(BYTE byVerType, const void* pCorners, CMEMaterial* pMaterial,
                                                int count) {
  AddRunState("CVertexServer_Line2D::AddDrawVertex_Line2D");
  // Only render-target pixel vertices pass; any other kind is reported and nothing is queued.
  if (!CheckVerType(byVerType, VERMASK_6)) return;
  QueueCopies(byVerType, pCorners, 2, pMaterial, count);
}
