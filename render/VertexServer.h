// The five process-wide vertex servers. Callers queue primitives one at a
// time or as runs of primitives whose corners lie one after the other; a
// server copies them into one fixed buffer and hands the whole batch to its
// device in one draw when the buffer is full, when the vertex kind or the
// material changes, or when the frame ends. A batch therefore costs one
// device draw however many thousand primitives it holds, and a run costs
// one trace entry and one check however many primitives it holds.
//
// A whole mesh can also be queued by index (DEV_INDEXED_BATCH): its vertex
// records once and the corners as indices into them, drawn at the server's
// next flush point in the order queued, after what the buffer held before.
#pragma once

#include <memory>
#include <vector>

#include "ArrayBuffer.h"
#include "BoundedCounter.h"
#include "ObjectBase.h"
#include "RenderTypes.h"

class CDeviceBase;
class CMEMaterial;

// Primitives drawn by index: vertexCount records of one kind, and
// indexCount indices into them, as many per primitive as the server's
// primitives have corners. `pKeep` holds the records and indices alive until
// the server has drawn them.
struct DEV_INDEXED_BATCH {
  BYTE byVerType;
  const void* pVertices;
  int vertexCount;
  const DWORD* pIndices;
  int indexCount;
  CMEMaterial* pMaterial;
  std::shared_ptr<const void> pKeep;
  // 1: no indices; pVertices holds vertexCount centres (DT_DEVVERTEX6) of
  // the 4-pixel squares of vertex marks (see QueueSquareMarks).
  BOOL bSquareMarks = 0;
  // 1 when the queuer knows that every record carries the colour of the
  // first: the device then need not read every record to find out.
  BOOL bOneColour = 0;
};

class CVertexServerBase : public CObjectBase {
 public:
  // Server kinds, as DrawFunc answers them; each is drawn as one list.
  enum { DTYPE_LINE = 0, DTYPE_TRI = 1, DTYPE_POINT = 2, DTYPE_LINE2D = 3, DTYPE_TRI2D = 4 };

  explicit CVertexServerBase(int capacityBytes);
  ~CVertexServerBase() override;
  CVertexServerBase(const CVertexServerBase&) = delete;
  CVertexServerBase& operator=(const CVertexServerBase&) = delete;

  virtual BYTE GetPrimitiveVertexCount() = 0;
  virtual BYTE DrawFunc() = 0;

  BYTE GetVerType() const { return m_byVerType; }
  CMEMaterial* GetMaterial() const { return m_pMaterial; }
  // 1 while anything is queued: primitives in the buffer or indexed batches.
  BOOL IsRestVertex() const { return m_cntByte.GetValue() > 0 || !m_aIndexed.empty() ? 1 : 0; }
  int GetVertexCount() const { return m_cntVertex.GetValue(); }
  int GetPrimitiveCount() const { return m_cntPrimitive.GetValue(); }
  int GetByteCount() const { return m_cntByte.GetValue(); }
  int GetCapacity() const { return m_Buffer.GetSize(); }
  BYTE* GetVertexBuffer() { return m_Buffer.GetData(); }
  CDeviceBase* GetTargetDevice() const { return m_pTargetDevice; }

  // Counters to 0, no vertex kind, no material. Indexed batches stay queued.
  void ResetVertexPool();
  // Queues an indexed batch behind what is queued now. The server's
  // primitives go as lines or triangles (Line and Tri servers).
  void QueueIndexed(DEV_INDEXED_BATCH batch);
  // Queues `count` vertex marks by their centres, in one batch behind what
  // is queued now: each is drawn as the 4-pixel square (x-2, y-2) to
  // (x+2, y+2) that AddDrawVertex_Face would queue, a device being free to
  // draw the squares of centres on its target as 4-pixel points. `pKeep`
  // holds the centres alive until drawn. Triangle servers only.
  void QueueSquareMarks(const DT_DEVVERTEX6* pCentres, int count, std::shared_ptr<const void> pKeep);
  // Draws everything queued on the device in the order queued: the buffer
  // (one device draw), then each indexed batch; the server is empty after.
  void DrawRest(CDeviceBase& device);
  // Writes the indexed batch's primitives (a mark batch's squares) as
  // corners into the buffer and has the device draw each full buffer: the
  // path of a device without a draw by index of its own. The buffer must be
  // empty.
  void DrawIndexedExpanded(CDeviceBase& device, const DEV_INDEXED_BATCH& batch);
  // Draws what is left on the old device, then attaches the new one.
  void SetTargetDevice(CDeviceBase* pDevice);
  // Draws what is left (a server without device drops it) and detaches.
  void ResetTargetDevice();

 protected:
  // Queues `unitCount` units of `unitVertices` vertices of one kind, each
  // making `unitPrimitives` primitives; before each unit the server flushes
  // when the kind or the material changes or the unit does not fit. The
  // caller has checked the kind. `write(out, first, count)` writes units first ..
  // first + count - 1 straight into the buffer. Defined where it is used.
  template <class WriteUnits>
  void QueueUnits(BYTE byVerType, int unitCount, int unitVertices, int unitPrimitives, CMEMaterial* pMaterial,
                  WriteUnits write);
  // `count` primitives of one unit each, their corners copied as they lie.
  void QueueCopies(BYTE byVerType, const void* pCorners, int corners, CMEMaterial* pMaterial, int count);
  // `count` primitives of `corners` corners each, every one expanded through
  // the corner table (tableSize entries) into units of unitVertices vertices
  // that make unitPrimitives primitives each.
  void QueueExpanded(BYTE byVerType, const void* pCorners, int corners, const BYTE* table, int tableSize,
                     int unitVertices, int unitPrimitives, CMEMaterial* pMaterial, int count);
  // 1 when the kind is among the accepted ones; otherwise raises the check.
  static BOOL CheckVerType(BYTE byVerType, unsigned acceptedMask);
  // The device draws what is queued and empties the server; without a
  // device it is reported and dropped, so queueing always finds room.
  void Flush();
  void DropIndexed() { m_aIndexed.clear(); }
  void DrawSquareMarksExpanded(CDeviceBase& device, const DEV_INDEXED_BATCH& batch);
  // The write-out paths' steps: room for one more unit (the buffer drawn on
  // the device first when full), the unit written there counted, and what
  // is left drawn at the end (a device that does not end with the base step
  // has it dropped).
  BYTE* RoomFor(CDeviceBase& device, int unitSize);
  void TakeUnit(int unitSize, int primitives, int vertices, BYTE byVerType, CMEMaterial* pMaterial);
  void DrawWritten(CDeviceBase& device);

  BYTE m_byVerType;
  CMEMaterial* m_pMaterial;
  CArrayBuffer<BYTE> m_Buffer;
  CBoundedCounter m_cntByte;
  CBoundedCounter m_cntPrimitive;
  CBoundedCounter m_cntVertex;
  CDeviceBase* m_pTargetDevice;
  std::vector<DEV_INDEXED_BATCH> m_aIndexed;
};

// Bit masks of the vertex kinds each draw function accepts.
enum : unsigned {
  VERMASK_0 = 1u << DEVVERTYPE_0,
  VERMASK_1 = 1u << DEVVERTYPE_1,
  VERMASK_2 = 1u << DEVVERTYPE_2,
  VERMASK_6 = 1u << DEVVERTYPE_6,
};

class CVertexServer_Line : public CVertexServerBase {
 public:
  CVertexServer_Line() : CVertexServerBase(30000) {}
  BYTE GetPrimitiveVertexCount() override { return 2; }
  BYTE DrawFunc() override { return DTYPE_LINE; }
  // Each add operation queues `count` primitives whose corners lie one
  // after the other at pCorners (one, in the pointer form).
  void AddDrawVertex_Line(BYTE byVerType, const void* pCorners, CMEMaterial* pMaterial, int count = 1);
  // The outline 0-1, 1-3, 3-0 and the lines 1-2, 2-3 of a four-corner face.
  void AddDrawVertex_FaceLine(BYTE byVerType, const void* pCorners, CMEMaterial* pMaterial, int count = 1);
  void AddDrawVertex_TriLine(BYTE byVerType, const void* pCorners, CMEMaterial* pMaterial, int count = 1);
};

// The triangle servers, 3D and 2D: faces are queued as two triangles, 0-1-2
// and 2-3-0, each deciding on its own whether to flush.
class CVertexServer_TriBase : public CVertexServerBase {
 public:
  CVertexServer_TriBase() : CVertexServerBase(60000) {}
  BYTE GetPrimitiveVertexCount() override { return 3; }
  void AddDrawVertex_Tri(BYTE byVerType, const void* pCorners, CMEMaterial* pMaterial, int count = 1);
  void AddDrawVertex_Face(BYTE byVerType, const void* pCorners, CMEMaterial* pMaterial, int count = 1);
};

class CVertexServer_Tri : public CVertexServer_TriBase {
 public:
  BYTE DrawFunc() override { return DTYPE_TRI; }
};

class CVertexServer_Tri2D : public CVertexServer_TriBase {
 public:
  BYTE DrawFunc() override { return DTYPE_TRI2D; }
};

class CVertexServer_Point : public CVertexServerBase {
 public:
  CVertexServer_Point() : CVertexServerBase(5000) {}
  BYTE GetPrimitiveVertexCount() override { return 1; }
  BYTE DrawFunc() override { return DTYPE_POINT; }
  void AddDrawVertex_Point(BYTE byVerType, const void* pCorners, CMEMaterial* pMaterial, int count = 1);
};

class CVertexServer_Line2D : public CVertexServerBase {
 public:
  CVertexServer_Line2D() : CVertexServerBase(30000) {}
  BYTE GetPrimitiveVertexCount() override { return 2; }
  BYTE DrawFunc() override { return DTYPE_LINE2D; }
  void AddDrawVertex_Line2D(BYTE byVerType, const void* pCorners, CMEMaterial* pMaterial, int count = 1);
};

// The servers every device draws through, one set per thread that draws:
// the user-interface thread's live for the whole run, and each render
// worker (RenderWorkers.h) has its own, so views drawn at the same time
// never share a batch.
extern thread_local CVertexServer_Line g_VertexServer_Line;
extern thread_local CVertexServer_Tri g_VertexServer_Tri;
extern thread_local CVertexServer_Point g_VertexServer_Point;
extern thread_local CVertexServer_Line2D g_VertexServer_Line2D;
extern thread_local CVertexServer_Tri2D g_VertexServer_Tri2D;
