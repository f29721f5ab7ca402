// The geometry the edit view queues for a mesh: filled faces, the wire
// frame, the faces of the depth pass and the 2D marks on its vertices. The
// view's drawing operations call these with its device and camera; the view
// benchmark calls the same ones, so it measures the view's own path.
#pragma once

#include "IntGeometry.h"
#include "Math3D.h"
#include "wintypes.h"

class CDeviceBase;
class CMEMesh;
class CZBuffer;

// The faces of the mesh with 2, 3 or 4 corners as lines, triangles and
// faces: untextured ones lit, in their material's diffuse colour and without
// a material, textured ones with their material.
void QueueMeshFaces(CDeviceBase& device, CMEMesh& mesh);

// The outline of every face of 3 or 4 corners in the wire colour.
void QueueMeshWireFrame(CDeviceBase& device, CMEMesh& mesh);

// The faces of the depth pass: unlit, coloured by their distance from eye.
void QueueDepthFaces(CDeviceBase& device, CMEMesh& mesh, const CVector3& eye);

// Where the marks are placed: the camera's matrices and the target's size.
struct VIEW_PROJECTION {
  CMatrix4 camera;
  CMatrix4 projection;
  CMatrix4 view;
  CIntPoint target;
};

// One 4-pixel mark per position of the mesh inside the target, coloured by
// the vertex's state. Without a depth raster, vertices behind the camera are
// passed over; with one, those that the raster shows hidden. Answers the
// number of marks queued.
int QueueVertexMarks(CDeviceBase& device, CMEMesh& mesh, const VIEW_PROJECTION& placement, int selJointId,
                     const CZBuffer* pZBuffer);
