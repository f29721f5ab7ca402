/*
 * Builds the point lists from index arithmetic on rings and grid lines. Every CMarkShapeArray
 * generator sets its point count first, then appends through a PointWriter bound to the array
 * itself, so a count formula and the loops below it must change together. The spheres take their
 * points from SphereRings; the cone and the grid place theirs with quaternions. A segment count
 * too small for a sphere gives an empty array, and the return value is still 1.
 */
#include "MarkShapeArray.h"

#include <cmath>

#include "ApproxTrig.h"
#include "RunState.h"

namespace {

constexpr float kDegToRad = 3.14159265358979f / 180.0f;

// Point i of ring k of a sphere of n segments (k from 1; poles apart).
struct SphereRings {
  // One angle step serves both directions: ring k lies k steps down from the +Y pole, and point i
  // lies i steps round it. With n = 8 the step is 45 degrees, rings 1 to 3 lie at 45, 90 and 135,
  // and the -Y pole takes the place of ring 4.
  SphereRings(int n, float radius) : n(n), r(radius), step(6.283185f / n) {}
  CVector3 Point(int k, int i) const {
    const float p = k * step;
    const float y = r * PolyCos(p);
    const float q = std::fabs(r * PolySin(p));
    const float a = i * step;
    return CVector3{q * PolySin(a), y, q * PolyCos(a)};
  }
  int n;
  float r;
  float step;
};

// Adds points to the array at the cursor.
struct PointWriter {
  explicit PointWriter(CArrayBuffer<CVector3>& a) : array(a) {}
  // A point past the end is dropped but still counted, so a generator whose array came out empty
  // can run its loops without writing outside it.
  void Add(const CVector3& p) {
    if (index < array.GetSize()) array[index] = p;
    ++index;
  }
  void Line(const CVector3& a, const CVector3& b) {
    Add(a);
    Add(b);
  }
  void Tri(const CVector3& a, const CVector3& b, const CVector3& c) {
    Add(a);
    Add(b);
    Add(c);
  }
  CArrayBuffer<CVector3>& array;
  int index = 0;
};

}  // namespace

int CMarkShapeArray::MakeRingBand(int axis, int n, float radiusA, float radiusB, float heightA, float heightB) {
  AddRunState("CMarkShapeArray::MakeRingBand");
  SetSize(6 * n);
  const float step = 360.0f / n;
  auto corner = [axis](float degrees, float radius, float height) {
    const float t = degrees * kDegToRad;
    const float c = radius * PolyCos(t);
    const float s = radius * PolySin(t);
    // The two radial coordinates follow the axis in cyclic order (Y, Z for X; Z, X for Y; X, Y for
    // Z), so the angle turns the same way about each axis.
    switch (axis) {
      case 0: return CVector3{height, c, s};
      case 1: return CVector3{s, height, c};
      default: return CVector3{c, s, height};
    }
  };
  PointWriter out(*this);
  for (int i = 0; i < n; ++i) {
    const float a = i * step;
    // The last quad returns to angle 0 instead of 360, so it ends on exactly the angle the first
    // one began with and rounding leaves no gap.
    const float next = i == n - 1 ? 0.0f : (i + 1) * step;
    const CVector3 g0 = corner(a, radiusA, heightB);
    const CVector3 g1 = corner(a, radiusB, heightA);
    const CVector3 g2 = corner(next, radiusA, heightA);
    const CVector3 g3 = corner(next, radiusB, heightB);
    out.Tri(g0, g1, g2);
    out.Tri(g0, g2, g3);
  }
  return 1;
}

int CMarkShapeArray::MakeSphere(int n, float radius) {
  AddRunState("CMarkShapeArray::MakeSphere");
  const int bands = n / 2;
  // Two caps of n triangles and bands - 2 rows of n quads: n = 8 gives 48 + 96 = 144 points. For n
  // of 2 or 3 there is one band and the size is 0.
  SetSize(6 * n * (bands - 1) > 0 ? 6 * n * (bands - 1) : 0);
  const SphereRings rings(n, radius);
  const CVector3 top{0.0f, radius, 0.0f};
  const CVector3 bottom{0.0f, -radius, 0.0f};
  const int last = bands - 1;
  PointWriter out(*this);
  for (int i = 0; i < n; ++i) {
    const int next = (i + 1) % n;
    if (i < n - 1) out.Tri(top, rings.Point(1, i), rings.Point(1, next));
  }
  out.Tri(top, rings.Point(1, n - 1), rings.Point(1, 0));
  // The bottom cap takes its ring points in reverse order, so its triangles face outward like
  // those of the top cap and the rows between.
  for (int i = 0; i < n - 1; ++i) out.Tri(bottom, rings.Point(last, i + 1), rings.Point(last, i));
  out.Tri(bottom, rings.Point(last, 0), rings.Point(last, n - 1));
  for (int k = 1; k <= bands - 2; ++k) {
    for (int i = 0; i < n; ++i) {
      const int next = (i + 1) % n;
      out.Tri(rings.Point(k, i), rings.Point(k + 1, i), rings.Point(k + 1, next));
      out.Tri(rings.Point(k + 1, next), rings.Point(k, next), rings.Point(k, i));
    }
  }
  return 1;
}

int CMarkShapeArray::MakeWireSphere(int n, float radius) {
  AddRunState("CMarkShapeArray::MakeWireSphere");
  const int bands = n / 2;
  // A cap has n spokes and n - 1 ring edges, 4n - 2 points; a quad between the caps has six lines,
  // because its diagonal is listed once for each of its two triangles. With n = 8 that is 60 + 192
  // = 252.
  const int count = 12 * n * (bands - 2) + 8 * n - 4;
  SetSize(count > 0 ? count : 0);
  const SphereRings rings(n, radius);
  const CVector3 top{0.0f, radius, 0.0f};
  const CVector3 bottom{0.0f, -radius, 0.0f};
  const int last = bands - 1;
  PointWriter out(*this);
  for (int i = 0; i < n - 1; ++i) out.Line(rings.Point(1, i), rings.Point(1, i + 1));
  out.Line(top, rings.Point(1, n - 1));
  for (int i = 0; i < n - 1; ++i) out.Line(top, rings.Point(1, i));
  for (int i = 0; i < n - 1; ++i) out.Line(rings.Point(last, i + 1), rings.Point(last, i));
  out.Line(bottom, rings.Point(last, n - 1));
  for (int i = 0; i < n - 1; ++i) out.Line(bottom, rings.Point(last, i));
  for (int k = 1; k <= bands - 2; ++k) {
    for (int i = 0; i < n; ++i) {
      const int next = (i + 1) % n;
      const CVector3 a = rings.Point(k, i), b = rings.Point(k + 1, i);
      const CVector3 c = rings.Point(k + 1, next), d = rings.Point(k, next);
      out.Line(a, b);
      out.Line(b, c);
      out.Line(c, a);
      out.Line(c, d);
      out.Line(d, a);
      out.Line(a, c);
    }
  }
  return 1;
}

int CMarkShapeArray::MakeCone(int n, float radiusA, float apexB, float baseC, const CVector3& axis) {
  AddRunState("CMarkShapeArray::MakeCone");
  SetSize(6 * n);
  CVector3 radial, baseCentre, apex;
  CVector3::Perpendicular(radial, axis);
  CVector3::Scale(radial, radial, radiusA);
  CVector3::Scale(baseCentre, axis, -baseC);
  CVector3::Scale(apex, axis, apexB);
  CArrayBuffer<CVector3> ring;
  ring.SetSize(n);
  for (int i = 0; i < n; ++i) {
    CQuaternion q;
    CQuaternion::FromAxisAngle(q, axis, i * (360.0f / n) * kDegToRad);
    CVector3 p;
    CVector3::RotateByQuaternion(p, radial, q);
    CVector3::Add(ring[i], p, baseCentre);
  }
  PointWriter out(*this);
  for (int j = 0; j < n; ++j) {
    // The sides walk the ring backwards and the base walks it forwards, so triangles sharing a
    // ring edge wind consistently. For n = 8 the pairs run 7-6, 6-5, down to 0-7; adding n keeps
    // the last remainder from going negative.
    const int a = n - 1 - j;
    const int b = (n - 2 - j + n) % n;
    out.Tri(ring[a], ring[b], apex);
  }
  for (int j = 0; j < n; ++j) out.Tri(ring[j], ring[(j + 1) % n], baseCentre);
  return 1;
}

int CMarkShapeArray::MakeGrid(const CVector3& centre, int cx, int cz, float a, float b, const CVector3& normal) {
  AddRunState("CMarkShapeArray::MakeGrid");
  SetSize(2 * (cz + 1) + 2 * (cx + 1));
  CVector3 yAxis = normal, zAxis, xAxis;
  CVector3::Perpendicular(zAxis, yAxis);
  CVector3::Cross(xAxis, yAxis, zAxis);
  CQuaternion rotation;
  CQuaternion::FromAxes(rotation, zAxis, yAxis, xAxis);
  // Half the extent on either side keeps the centre in the middle: 20 cells of 1 give 10, and the
  // 21 lines of a direction run from -10 to 10.
  const float wx = static_cast<float>(cx) * a / 2.0f;
  const float wz = static_cast<float>(cz) * b / 2.0f;
  PointWriter out(*this);
  // The turn has to come before the move, or it would also swing the centre about the origin.
  auto place = [&](float x, float z) {
    CVector3 p{x, 0.0f, z};
    CVector3::RotateByQuaternion(p, p, rotation);
    CVector3::Add(p, p, centre);
    return p;
  };
  for (int k = 0; k <= cz; ++k) out.Line(place(-wx, -wz + k * b), place(wx, -wz + k * b));
  for (int i = 0; i <= cx; ++i) out.Line(place(-wx + i * a, -wz), place(-wx + i * a, wz));
  return 1;
}

int MakeRectLines(CFloat2Array& out, const CIntRect& rect) {
  AddRunState("MakeRectLines");
  out.SetSize(8);
  const FLOAT2 c0{float(rect.left), float(rect.top)}, c1{float(rect.right), float(rect.top)};
  const FLOAT2 c2{float(rect.right), float(rect.bottom)}, c3{float(rect.left), float(rect.bottom)};
  const FLOAT2 points[8] = {c0, c1, c1, c2, c2, c3, c3, c0};
  for (int i = 0; i < 8; ++i) out[i] = points[i];
  return 1;
}
