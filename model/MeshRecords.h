// Fixed-layout records of a mesh. They are copied whole between the mesh
// arrays, the undo snapshots and the exporter's input, so their field order
// and widths must not change.
#pragma once

#include <cstddef>

#include "wintypes.h"

class CMEDumpContext;

// One vertex of one mesh.
struct ME_VERTEX {
  int ID;           // index of the vertex in its mesh's vertex array
  float POS[3];     // rest position in model space
  int MID;          // MeshId of the owning mesh
  int JIT[2];       // joint ids: [0] primary (0: not bound), [1] secondary
  float WEI[2];     // [0] the primary joint's share; [1] marks a second joint
  int Lock;         // 1: keeps its primary joint when joints are assigned by hand
  BYTE Select;      // 1: selected
  BYTE IsSelect;    // 1: may be taken by the rectangle selection in progress
  float PW[3];      // posed position
  float NORW[3];    // vertex normal of the posed mesh
  int V2D[2];       // last window position the edit view projected it to
  int MVI;          // -1: first vertex of its mesh at its exact position; else that vertex's ID
  int MII;          // ID of the shared-position entry that holds the vertex
};
static_assert(sizeof(ME_VERTEX) == 84 && offsetof(ME_VERTEX, PW) == 44 && offsetof(ME_VERTEX, MII) == 80,
              "ME_VERTEX layout");

// One polygon.
struct ME_FACE {
  WORD ID;            // face number within the mesh
  BYTE m_byVertex;    // corners, 3 or 4
  int UVR[4];         // vertex IDs of the corners
  int UTX[4];         // indices of the corners' texture coordinates
  BYTE m_byShowNormal;  // 1: the dump writes NOR
  float NOR[3];       // unit face normal
  int MAT;            // index into the mesh's material array
};
static_assert(sizeof(ME_FACE) == 56 && offsetof(ME_FACE, UVR) == 4 && offsetof(ME_FACE, NOR) == 40,
              "ME_FACE layout");

struct ME_TEXUV {
  int ID;
  float UV[2];  // u, v
};
static_assert(sizeof(ME_TEXUV) == 12, "ME_TEXUV layout");

struct ME_MATERIAL {
  int MID;              // material number
  BYTE m_byTexture;     // 1: the material has the texture named in TNM
  char TNM[256];        // texture file name
  char MNM[256];        // material name
  float DEF[4];         // diffuse r, g, b, a
  float SPE[4];         // specular
  float EMI[4];         // emissive
  float AMB[4];         // ambient
  float POW;            // specular power
};
static_assert(sizeof(ME_MATERIAL) == 588 && offsetof(ME_MATERIAL, DEF) == 520, "ME_MATERIAL layout");

// Names one vertex anywhere in the model.
struct ME_VERTEXID {
  int MID;  // MeshId
  int VID;  // vertex ID in that mesh
};
static_assert(sizeof(ME_VERTEXID) == 8, "ME_VERTEXID layout");

// One record line each, as the dumps of the arrays and lists write them.
void DumpVertex(CMEDumpContext& dc, const ME_VERTEX& v);
void DumpFace(CMEDumpContext& dc, const ME_FACE& f);
void DumpTexUV(CMEDumpContext& dc, const ME_TEXUV& uv);
void DumpMaterial(CMEDumpContext& dc, const ME_MATERIAL& m);
void DumpVertexId(CMEDumpContext& dc, const ME_VERTEXID& id);
