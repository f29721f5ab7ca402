// Point lists of the solid and wire shapes the 3D views draw as marks:
// bands, spheres, cones, a ground grid, the edges of a screen rectangle.
// Each generator sizes its array once and fills every point in one pass;
// the caller turns the points into device vertices with its own colour.
#pragma once

#include "ArrayBuffer.h"
#include "IntGeometry.h"
#include "Math3D.h"
#include "PixelImage.h"

class CMarkShapeArray : public CArrayBuffer<CVector3> {
 public:
  ~CMarkShapeArray() override {}

  // A band of n quads around an axis (0 X, 1 Y, 2 Z) between two circles,
  // as a triangle list of 6n points.
  int MakeRingBand(int axis, int n, float radiusA, float radiusB, float heightA, float heightB);
  // A UV sphere about the origin, poles on Y: 6n(n/2 - 1) triangle points.
  int MakeSphere(int n, float radius);
  // The edges of the same sphere: 12n(n/2 - 2) + 8n - 4 line points.
  int MakeWireSphere(int n, float radius);
  // A closed cone along u, apex at u B, base of radius A centred at -u C:
  // 6n triangle points.
  int MakeCone(int n, float radiusA, float apexB, float baseC, const CVector3& axis);
  // Lines of a cx x cz grid of a x b cells through the centre, at right
  // angles to the normal: 2(cz + 1) + 2(cx + 1) line points.
  int MakeGrid(const CVector3& centre, int cx, int cz, float a, float b, const CVector3& normal);
};

class CFloat2Array : public CArrayBuffer<FLOAT2> {
 public:
  ~CFloat2Array() override {}
};

// The four edges of a rectangle as eight screen points (a line list).
int MakeRectLines(CFloat2Array& out, const CIntRect& rect);
