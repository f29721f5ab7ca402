// Codes and vertex records shared by the render devices, the vertex servers
// and everything that draws in 3D.
#pragma once

#include <cstddef>

#include "wintypes.h"

// Device types; one device of each kind at most, indexed by these.
enum { DEVICE_DEVTYPE_DX = 0, DEVICE_DEVTYPE_GL = 1, DEVICE_DEVTYPE_NUM = 2 };

// The kind of scene a device is drawing.
enum { RENDTYPE_NORMAL = 0, RENDTYPE_ZBUFF = 1 };

// Vertex record kinds (3, 4 and 5 are not used).
enum {
  DEVVERTYPE_0 = 0,  // DT_DEVVERTEX0: lit, untextured
  DEVVERTYPE_1 = 1,  // DT_DEVVERTEX1: lit, textured
  DEVVERTYPE_2 = 2,  // DT_DEVVERTEX2: unlit 3D
  DEVVERTYPE_6 = 6,  // DT_DEVVERTEX6: 2D, render-target pixels
  DEVVERTYPE_NONE = 255
};

// Draw functions: what one AddDrawVertex call queues, and where.
enum {
  DEVPT_LINE = 0,
  DEVPT_FACELINE = 1,
  DEVPT_TRILINE = 2,
  DEVPT_TRI = 3,
  DEVPT_FACE = 4,
  DEVPT_POINT = 5,
  DEVPT_LINE2D = 6,
  DEVPT_FACE2D = 7,
  DEVPT_TRI2D = 8,
  DEVPT_NUM = 9
};

// Colours are 0xAARRGGBB throughout.
struct DT_DEVVERTEX0 {
  float x, y, z;
  float nx, ny, nz;
  DWORD color;
  DWORD reserved;
};
struct DT_DEVVERTEX1 {
  float x, y, z;
  float nx, ny, nz;
  DWORD color;
  DWORD reserved;
  float u, v;
};
struct DT_DEVVERTEX2 {
  float x, y, z;
  DWORD color;
};
struct DT_DEVVERTEX6 {
  float x, y;
  DWORD color;
};
static_assert(sizeof(DT_DEVVERTEX0) == 32 && sizeof(DT_DEVVERTEX1) == 40 && sizeof(DT_DEVVERTEX2) == 16 &&
                  sizeof(DT_DEVVERTEX6) == 12,
              "vertex record sizes");
static_assert(offsetof(DT_DEVVERTEX0, color) == 24 && offsetof(DT_DEVVERTEX1, u) == 32 &&
                  offsetof(DT_DEVVERTEX2, color) == 12 && offsetof(DT_DEVVERTEX6, color) == 8,
              "vertex record layouts");

// Size of one vertex of the kind, 0 for an unknown kind.
inline int GetDevVertexSize(BYTE byVerType) {
  switch (byVerType) {
    case DEVVERTYPE_0: return sizeof(DT_DEVVERTEX0);
    case DEVVERTYPE_1: return sizeof(DT_DEVVERTEX1);
    case DEVVERTYPE_2: return sizeof(DT_DEVVERTEX2);
    case DEVVERTYPE_6: return sizeof(DT_DEVVERTEX6);
    default: return 0;
  }
}
