// The overlay marks the 3D views draw over the character: bone frames, the
// origin axes with the ground grid, joint marks of constant screen size, the
// 2D marks on mesh vertices and the rubber-band rectangle. Each is an array
// of device vertices that Calc or Create fills; the caller hands the array
// to CDeviceBase::AddDrawVertex with the draw function it chooses.
#pragma once

#include "ArrayBuffer.h"
#include "IntGeometry.h"
#include "Math3D.h"
#include "RenderTypes.h"

class CMark3DVertex : public CArrayBuffer<DT_DEVVERTEX2> {
 public:
  ~CMark3DVertex() override {}
};

class CMark2DVertex : public CArrayBuffer<DT_DEVVERTEX6> {
 public:
  ~CMark2DVertex() override {}
};

// The frame of a bone: a unit shape along +Z from the joint (0) to the child
// (1), placed by the matrix given to Calc.
class CBoneFrameVertex : public CMark3DVertex {
 public:
  CBoneFrameVertex() { Create(); }
  void Create();
  void Calc(const CMatrix4& matrix);
};

// The ground grid (20 x 20 cells of 1 around the origin) and the three
// origin axes, filled once.
class COriginAxisVertex : public CMark3DVertex {
 public:
  COriginAxisVertex() { Create(); }
  void Create();
};

// Three rings and three axis lines around a joint, placed at view depth 1.5
// along the joint's line of sight so that they keep one size on screen.
class CJointMarkVertex : public CMark3DVertex {
 public:
  void Calc(const CVector3& position, const CQuaternion& rotation, const CMatrix4& camera);
  // 1 when the pick ray of the screen point passes within 0.05 of the mark's
  // centre (the sphere, not the ring lines).
  BOOL IsHitMark(const CIntPoint& screen, const CIntPoint& viewport, const CVector3& position,
                 const CQuaternion& rotation, const CMatrix4& camera, const CMatrix4& projection,
                 const CMatrix4& view) const;
};

// A 4-pixel square on a vertex, by the vertex's state.
class CVertexSelMarkVertex2d : public CMark2DVertex {
 public:
  void CalcSelect(const CIntPoint& point) { CalcSub(point, 0xFF00FF00); }
  void CalcSelected(const CIntPoint& point) { CalcSub(point, 0xFF8080FF); }
  void CalcLocked(const CIntPoint& point) { CalcSub(point, 0xFFFF0000); }
  void CalcVertex(const CIntPoint& point) { CalcSub(point, 0xFF000000); }
  void CalcSub(const CIntPoint& point, DWORD color);
};

// The rubber-band rectangle as four screen lines.
class CVertexSelRect : public CMark2DVertex {
 public:
  void Calc(const CIntRect& rect);
};

// A float colour channel packed to a byte: 0 at or below 0, 255 at or above
// 1, else the nearest of value x 255.
BYTE PackColorChannel(float value);
