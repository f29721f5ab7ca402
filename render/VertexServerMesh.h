// The edit view's faces and wire frame of a mesh, and the motion preview's
// faces, queued by index. A mesh's faces share their vertex records, and
// each edge between two faces is one line: queued face by face, a
// 200,000-record character costs 300,000 triangle corners and 500,000 line
// ends a view, each going through Mesa's vertex stage and each shared edge
// set up twice. By index the records go once and each edge once (records at
// one position count as one while their posed positions agree), the whole
// mesh in one draw on each server.
//
// The index lists are kept per mesh and made again when its faces, vertex
// count or materials change, or, once its wire frame is drawn, its shared
// positions; the records are gathered
// from the posed vertices at every queue. The faces and lines drawn, their
// colours and their order in the server are those of the face-by-face
// queueing, with each edge drawn once instead of once per face.
#pragma once

#include <memory>

#include "Math3D.h"
#include "wintypes.h"

class CDeviceBase;
class CMEMesh;

// The faces of the mesh as QueueMeshFaces queues them, by index, into the
// triangle server (drawn on the device the server is attached to). 0
// (nothing queued) when the mesh has faces the indexed form does not carry
// (textured faces, faces of two corners): the caller then queues them face
// by face.
BOOL QueueMeshFacesIndexed(CMEMesh& mesh);

// The wire frame as QueueMeshWireFrame draws it, each edge once, into the
// line server.
void QueueMeshWireFrameIndexed(CMEMesh& mesh);

// The faces of the depth pass as QueueDepthFaces queues them, by index over
// the records into the triangle server, each record coloured by its
// distance from the eye. 0 (nothing queued) when the mesh has faces of two
// corners: the caller then queues them face by face.
BOOL QueueDepthFacesIndexed(CMEMesh& mesh, const CVector3& eye);

// Faces and wire frame as the edit view draws them, the mesh's lists looked
// up once: faces the indexed form does not carry go face by face.
void QueueMeshIndexed(CDeviceBase& device, CMEMesh& mesh, BOOL bFaces, BOOL bWireFrame);

// A caller's own colours of a mesh's faces (the motion preview's): per
// material index the vertex colour, the word after it in the record, and
// whether the material is textured.
struct MESH_FACE_COLOURS {
  DWORD dwDiffuse;
  DWORD dwAmbient;
  BOOL bTextured;
};

// The faces of a posed mesh by index into the triangle server, coloured
// from `pColours` (count entries, and one more for the faces whose
// material index names no material). 0 (nothing queued) when a face is
// textured, has not three or four corners, or names a vertex outside the
// mesh: the caller then queues the faces one by one, and counts those it
// cannot draw.
BOOL QueueMeshFacesIndexedIn(const CMEMesh& mesh, const MESH_FACE_COLOURS* pColours, int count);

// The views of one redraw draw at the same time (RenderWorkers.h) and queue
// the same meshes: the posed records of their faces and wire frames are
// gathered here once, for all of them, and the views then only read them.
// The meshes must stay unchanged until EndSharedMeshRecords; views drawn
// outside a round gather their own.
// With bMarks the sources of every position's vertex mark (its posed place
// and its colour for the selected joint selJointId) are gathered too.
void ShareMeshRecords(CMEMesh* const* ppMeshes, int count, BOOL bFaces, BOOL bWireFrame, BOOL bMarks = 0,
                      int selJointId = -1);
void EndSharedMeshRecords();

// A position's vertex mark as the round gathered it.
struct MARK_SOURCE {
  float x, y, z;
  DWORD dwColor;
};
// The mark sources of the mesh gathered in the round in force, in record
// order (count of them), for the selected joint given; null outside a round,
// for a mesh the round did not gather, or for another selected joint.
// The answer keeps the mesh's lists alive while it is held.
std::shared_ptr<const MARK_SOURCE> SharedMarkSources(const CMEMesh& mesh, int selJointId, int& count);

// How many meshes have their index lists kept now, and how often lists were
// made (for the tests).
int GetMeshIndexCacheSize();
int GetMeshIndexBuildCount();
