// The geometry the edit view queues for a mesh: filled faces, the wire
// frame, the faces of the depth pass and the 2D marks on its vertices. The
// view's drawing operations call these with its device and camera; the view
// benchmark calls the same ones, so it measures the view's own path.
#pragma once

#include <latch>
#include <memory>
#include <vector>

#include "DeviceBase.h"
#include "IntGeometry.h"
#include "Math3D.h"
#include "RenderTypes.h"
#include "wintypes.h"

class CMEMaterial;
class CMEMesh;
class CZBuffer;
struct ME_FACE;
struct ME_VERTEX;

// The colour of the wire frame.
constexpr DWORD kWireColor = 0xFFCCCCCC;
// A material's diffuse colour as a vertex colour (each channel truncated).
DWORD PackDiffuse(const float* rgba);
// The face's corners all name vertices of the mesh (and texture
// coordinates, for a textured face): a face read from a damaged file is
// skipped, never read outside the arrays.
BOOL FaceCornersValid(const CMEMesh& mesh, const ME_FACE& face, BOOL bTextured);

// Gathers consecutive primitives of one vertex kind, draw function and
// material and hands them to the device as one run: what the servers queue
// is exactly what one call per primitive would queue, in the same order,
// without a call and a trace entry per primitive. The edit view's functions
// below queue through it, and so does any other window that queues a mesh
// face by face (the motion preview).
class CPrimitiveRun {
 public:
  explicit CPrimitiveRun(CDeviceBase& device) : m_Device(device) {}
  ~CPrimitiveRun() { Flush(); }
  CPrimitiveRun(const CPrimitiveRun&) = delete;
  CPrimitiveRun& operator=(const CPrimitiveRun&) = delete;

  // Room for the corners of one more primitive; a run of another kind is
  // queued first, as is a full one.
  template <class Vertex>
  Vertex* Next(BYTE byVerType, BYTE byDrawFunc, CMEMaterial* pMaterial) {
    const int size = GetDrawFuncCornerCount(byDrawFunc) * static_cast<int>(sizeof(Vertex));
    if (m_iCount > 0 && (byVerType != m_byVerType || byDrawFunc != m_byDrawFunc || pMaterial != m_pMaterial ||
                         m_iUsed + size > kBytes)) {
      Flush();
    }
    m_byVerType = byVerType;
    m_byDrawFunc = byDrawFunc;
    m_pMaterial = pMaterial;
    Vertex* out = reinterpret_cast<Vertex*>(m_Bytes + m_iUsed);
    m_iUsed += size;
    ++m_iCount;
    return out;
  }

  void Flush();

 private:
  // 256 textured faces or 1365 vertex marks.
  static constexpr int kBytes = 256 * 4 * sizeof(DT_DEVVERTEX1);

  CDeviceBase& m_Device;
  BYTE m_byVerType = DEVVERTYPE_NONE;
  BYTE m_byDrawFunc = DEVPT_NUM;
  CMEMaterial* m_pMaterial = nullptr;
  int m_iCount = 0;
  int m_iUsed = 0;
  alignas(16) BYTE m_Bytes[kBytes];
};

// The faces of the mesh with 2, 3 or 4 corners as lines, triangles and
// faces: untextured ones lit, in their material's diffuse colour and without
// a material, textured ones with their material.
void QueueMeshFaces(CDeviceBase& device, CMEMesh& mesh);

// The outline of every face of 3 or 4 corners in the wire colour.
void QueueMeshWireFrame(CDeviceBase& device, CMEMesh& mesh);

// The depth pass's colour of a point at this distance from the eye: its
// blue channel counts 25.5 steps a unit, 255 from 10 units on.
DWORD DepthColor(float distance);

// A buffer of the calling thread's for a batch the server keeps until it is
// drawn. A buffer is taken again once the server has let go of it, so the
// frames reuse the memory of the frames before instead of allocating: of
// the free ones the smallest that holds `size` elements, else the largest
// (which grows). Answered empty.
template <class T>
std::shared_ptr<std::vector<T>> FreeBuffer(size_t size) {
  thread_local std::vector<std::shared_ptr<std::vector<T>>> buffers;
  std::shared_ptr<std::vector<T>>* pBest = nullptr;
  for (std::shared_ptr<std::vector<T>>& buffer : buffers) {
    if (buffer.use_count() != 1) continue;
    const size_t capacity = buffer->capacity();
    const size_t best = pBest != nullptr ? (*pBest)->capacity() : 0;
    const bool better = pBest == nullptr || (capacity >= size ? best < size || capacity < best
                                                              : best < size && capacity > best);
    if (better) pBest = &buffer;
  }
  if (pBest == nullptr) {
    buffers.push_back(std::make_shared<std::vector<T>>());
    pBest = &buffers.back();
  }
  (*pBest)->clear();
  return *pBest;
}

// The faces of the depth pass: unlit, coloured by their distance from eye.
void QueueDepthFaces(CDeviceBase& device, CMEMesh& mesh, const CVector3& eye);

// Where the marks are placed: the camera's matrices and the target's size.
struct VIEW_PROJECTION {
  CMatrix4 camera;
  CMatrix4 projection;
  CMatrix4 view;
  CIntPoint target;
};

// The colour of a vertex's mark: selected, bound to the selected joint,
// locked, plain.
DWORD VertexMarkColor(const ME_VERTEX& v, int selJointId);

// The centres of the 4-pixel marks, one per position of the mesh inside the
// target, coloured by the vertex's state. Without a depth raster, vertices
// behind the camera are passed over; with one, those that the raster shows
// hidden. The buffer is the calling thread's (FreeBuffer).
std::shared_ptr<std::vector<DT_DEVVERTEX6>> PlaceVertexMarks(const CMEMesh& mesh, const VIEW_PROJECTION& placement,
                                                             int selJointId, const CZBuffer* pZBuffer);

// The marks PlaceVertexMarks places, queued on the device. Answers the
// number of marks queued.
int QueueVertexMarks(CDeviceBase& device, CMEMesh& mesh, const VIEW_PROJECTION& placement, int selJointId,
                     const CZBuffer* pZBuffer);

// A view's vertex marks placed ahead of its frame on another thread: the
// placement and the joint they were placed for, and per mesh its centres
// (null for a mesh not placed). `placed` opens when all are placed.
struct VERTEX_MARKS_AHEAD {
  VIEW_PROJECTION placement;
  int selJointId = -1;
  std::vector<const CMEMesh*> meshes;
  std::vector<std::shared_ptr<std::vector<DT_DEVVERTEX6>>> centres;
  std::latch placed{1};
};

// Places every mesh's marks of `ahead` (no depth raster) and opens it.
void PlaceMarksAhead(VERTEX_MARKS_AHEAD& ahead);

// Whether two placements put every point on the same pixel.
bool SamePlacement(const VIEW_PROJECTION& a, const VIEW_PROJECTION& b);
