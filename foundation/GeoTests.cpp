/*
 * Answers picking and culling questions with float geometry on planes, spheres, capsules, boxes
 * and a view frustum. Most tests reduce to finding a closest point and comparing a distance with a
 * radius, where touching counts as a hit. The capsule tests build on this: they find the axis
 * point nearest to something, make the sphere of interpolated radius there, and test that sphere.
 * The frustum keeps its planes in view space and derives the world planes from them for each
 * camera, so SetPerspective comes before Transform.
 */
#include "GeoTests.h"

#include <cmath>

CPlane& CPlane::Set(CPlane& plane, const CVector3& point, const CVector3& normal) {
  plane.normal = normal;
  // d scales with the normal's length: point (0, 0, 5) and normal (0, 0, 2) give d = -10.
  plane.d = -CVector3::Dot(normal, point);
  return plane;
}

CVector3& CPlane::GetNormal(CVector3& out, const CPlane& plane) { return CVector3::Normalize(out, plane.normal); }

CVector3& CPlane::ClosestToOrigin(CVector3& out, const CPlane& plane) {
  const float length = CVector3::Length(plane.normal);
  if (length == 0.0f) return CVector3::Set(out, 0.0f, 0.0f, 0.0f);
  CVector3 unit;
  CVector3::Normalize(unit, plane.normal);
  // Dividing d by the length gives the true distance: normal (0, 0, 2) with d = -10 yields (0, 0,
  // 5).
  return CVector3::Scale(out, unit, -(plane.d / length));
}

int CPlane::ClassifyPoint(const CVector3& point, const CPlane& plane) {
  // (point - ClosestToOrigin) . unit normal has the sign of normal . point + d;
  // this form gives exactly 0 for the point the plane was built from.
  if (CVector3::Length(plane.normal) == 0.0f) return 0;
  // This is the distance times the normal's length, so only its sign is meaningful. There is no
  // tolerance around 0.
  const float s = CVector3::Dot(plane.normal, point) + plane.d;
  if (s > 0.0f) return 1;
  if (s < 0.0f) return -1;
  return 0;
}

CSphere& CSphere::Set(CSphere& sphere, const CVector3& centre, float radius) {
  sphere.centre = centre;
  sphere.radius = radius;
  return sphere;
}

int CSphere::Contains(const CSphere& sphere, const CVector3& point) {
  return CVector3::Distance(sphere.centre, point) <= sphere.radius ? 1 : 0;
}

int SpheresOverlap(const CVector3& ca, float ra, const CVector3& cb, float rb) {
  return CVector3::Distance(ca, cb) <= ra + rb ? 1 : 0;
}

int CSphere::Overlaps(const CSphere& a, const CSphere& b) { return SpheresOverlap(a.centre, a.radius, b.centre, b.radius); }

// Tests the point of the endless line nearest to the centre; a zero direction tests start alone.
int CSphere::HitsSegment(const CSphere& sphere, const CVector3& start, const CVector3& direction) {
  CVector3 nearest;
  ClosestPointOnLine(nearest, sphere.centre, start, direction);
  return Contains(sphere, nearest);
}

// Tries both end spheres, then a single sphere between them, at the axis point nearest to
// s.centre.
int CSphere::OverlapsCapsule(const CSphere& s, const CSphere& a, const CSphere& b) {
  if (Overlaps(s, a) || Overlaps(s, b)) return 1;
  CSphere between;
  return Overlaps(s, CapsuleSphereAt(between, a, b, s.centre));
}

CSphere& CapsuleSphereAt(CSphere& out, const CSphere& a, const CSphere& b, const CVector3& point) {
  CVector3 q;
  // Clamping keeps q between the centres, so the interpolated radius stays between the two radii.
  ClosestPointOnSegment(q, point, a.centre, b.centre, 1);
  float radius = a.radius;
  if (a.radius != b.radius) {
    const float axisLength = CVector3::Distance(a.centre, b.centre);
    if (axisLength == 0.0f) {
      // Both spheres at one place: the capsule is the larger of them.
      radius = a.radius > b.radius ? a.radius : b.radius;
    } else {
      // Radii 1 and 3 with centres 4 apart give 1 + 2 * 2 / 4 = 2 at the middle.
      radius = a.radius + (b.radius - a.radius) * CVector3::Distance(q, a.centre) / axisLength;
    }
  }
  return CSphere::Set(out, q, radius);
}

int CapsuleHitsLine(const CVector3& linePoint, const CVector3& lineDirection, const CSphere& a, const CSphere& b) {
  CVector3 axis, onLine, onAxis;
  // The axis is treated as an endless line here; CapsuleSphereAt then clamps onAxis to the
  // segment.
  if (CVector3::DirectionBetween(axis, a.centre, b.centre) &&
      ClosestPointsOfLines(onLine, onAxis, linePoint, lineDirection, a.centre, axis)) {
    CSphere around;
    CapsuleSphereAt(around, a, b, onAxis);
    if (CSphere::OverlapsCapsule(around, a, b) && CSphere::Contains(around, onLine)) return 1;
  }
  // The end spheres also settle the parallel case, where no single closest pair exists: such a
  // line keeps one distance from the axis, so it hits the capsule exactly when it hits the larger
  // end sphere.
  CVector3 nearest;
  if (CSphere::Contains(a, ClosestPointOnLine(nearest, a.centre, linePoint, lineDirection))) return 1;
  return CSphere::Contains(b, ClosestPointOnLine(nearest, b.centre, linePoint, lineDirection));
}

CVector3& ClosestPointOnLine(CVector3& out, const CVector3& p, const CVector3& linePoint,
                             const CVector3& lineDirection) {
  const float dd = CVector3::Dot(lineDirection, lineDirection);
  if (dd == 0.0f) return CVector3::Copy(out, linePoint);
  CVector3 offset;
  CVector3::Subtract(offset, p, linePoint);
  // Dividing by dd lets the direction have any length: for p = (3, 4, 0), a line from the origin
  // along (2, 0, 0) gives 6 / 4 = 1.5 and the foot (3, 0, 0).
  CVector3::Scale(offset, lineDirection, CVector3::Dot(lineDirection, offset) / dd);
  return CVector3::Add(out, linePoint, offset);
}

int ClosestPointOnSegment(CVector3& out, const CVector3& p, const CVector3& a, const CVector3& b, int clamp) {
  CVector3 v;
  CVector3::Subtract(v, b, a);
  const float length = CVector3::Length(v);
  if (length == 0.0f) {
    CVector3::Copy(out, a);
    return 1;
  }
  CVector3 unit, offset, foot;
  CVector3::Normalize(unit, v);
  CVector3::Subtract(offset, p, a);
  // The factor is the fraction of the way from a to b. With a at the origin, b = (4, 0, 0) and p =
  // (6, 1, 0) it is 1.5, so the foot is (6, 0, 0).
  CVector3::Scale(foot, v, CVector3::Dot(unit, offset) / length);
  CVector3::Add(foot, a, foot);
  if (clamp) {
    const float fromA = CVector3::Distance(foot, a);
    const float fromB = CVector3::Distance(foot, b);
    // The foot is inside only if neither end is farther away than the segment's length; above, 6 >
    // 4 selects b. Written as a negation, the test also sends NaN distances to an end point.
    if (!(fromA <= length && fromB <= length)) {
      CVector3::Copy(out, fromB < fromA ? b : a);
      return 1;
    }
  }
  CVector3::Copy(out, foot);
  return 1;
}

// Solves the two conditions that the connecting vector is perpendicular to d1 and to d2. For p1 at
// the origin, d1 = (1, 0, 0), p2 = (3, 5, 2) and d2 = (0, 1, 0), k is -1, t is -5 and s is 3: the
// closest points are (3, 0, 0) and (3, 0, 2).
int ClosestParamsOfLines(float& s, float& t, const CVector3& p1, const CVector3& d1, const CVector3& p2,
                         const CVector3& d2) {
  const float a = CVector3::Dot(d1, d1);
  // A first line without direction has no parameter to solve for.
  if (a == 0.0f) return 0;
  const float b = CVector3::Dot(d1, d2);
  const float c = CVector3::Dot(d2, d2);
  const float e = CVector3::Dot(p1, d1);
  const float f = CVector3::Dot(p2, d1);
  const float g = CVector3::Dot(p2, d2);
  const float h = CVector3::Dot(p1, d2);
  // For unit directions this is minus the squared sine of the angle between the lines, so it nears
  // 0 as they become parallel. A zero d2 gives 0 as well.
  const float k = b * b / a - c;
  if (IsFloatNearlyZero(k)) return 0;
  const float tt = (g - h - b * (f - e) / a) / k;
  s = (f + b * tt - e) / a;
  t = tt;
  return 1;
}

int ClosestPointsOfLines(CVector3& q1, CVector3& q2, const CVector3& p1, const CVector3& d1, const CVector3& p2,
                         const CVector3& d2) {
  float s, t;
  if (!ClosestParamsOfLines(s, t, p1, d1, p2, d2)) return 0;
  // Both points are finished before q1 or q2 is written, so the outputs may be the same objects as
  // the inputs.
  CVector3 r1, r2;
  CVector3::Add(r1, p1, CVector3::Scale(r1, d1, s));
  CVector3::Add(r2, p2, CVector3::Scale(r2, d2, t));
  q1 = r1;
  q2 = r2;
  return 1;
}

CBoundingBox& CBoundingBox::Set(CBoundingBox& box, const CVector3& minimum, const CVector3& maximum) {
  box.vMin = minimum;
  box.vMax = maximum;
  return box;
}

CBoundingBox& CBoundingBox::Expand(CBoundingBox& out, const CBoundingBox& box, const CVector3& point) {
  // Local corners let out be the same box as the input.
  CVector3 low, high;
  CVector3::Minimize(low, box.vMin, point);
  CVector3::Maximize(high, box.vMax, point);
  return Set(out, low, high);
}

void CFrustum::SetPerspective(float fov, float aspect, float zNear, float zFar) {
  m_fFov = fov;
  m_fAspect = aspect;
  m_fNear = zNear;
  m_fFar = zFar;
  // Half the vertical angle; the aspect scales its tangent to get the horizontal half angle. With
  // a quarter-turn fov and aspect 2, the view at z = 1 reaches almost 2 sideways and almost 1 up.
  const float f = fov / 2.0f;
  const float sf = PolySin(f), cf = PolyCos(f);
  // The horizontal half angle; at a vertical half angle of a quarter turn the
  // cosine is 0 and the tangent's limit is taken instead of dividing.
  const float g = cf != 0.0f ? std::atan2(sf * aspect / cf, 1.0f) : std::atan2(sf * aspect, 0.0f);
  const float sg = PolySin(g), cg = PolyCos(g);
  // A negative d shrinks the volume, so the eye point itself, at (0, 0, 0), is outside the four
  // side planes.
  const float inward = -1e-5f;
  m_ViewPlanes[FRUSTUM_RIGHT] = CPlane{{-cg, 0.0f, sg}, inward};
  m_ViewPlanes[FRUSTUM_TOP] = CPlane{{0.0f, -cf, sf}, inward};
  m_ViewPlanes[FRUSTUM_LEFT] = CPlane{{cg, 0.0f, sg}, inward};
  m_ViewPlanes[FRUSTUM_BOTTOM] = CPlane{{0.0f, cf, sf}, inward};
  m_ViewPlanes[FRUSTUM_NEAR] = CPlane{{0.0f, 0.0f, 1.0f}, -zNear};
  m_ViewPlanes[FRUSTUM_FAR] = CPlane{{0.0f, 0.0f, -1.0f}, zFar};
  CMatrix4 identity;
  // Gives the world planes valid values before a camera is set.
  Transform(CMatrix4::Identity(identity));
}

// Starts from the view planes on each call, so successive cameras do not accumulate. The rows must
// be a pure rotation: normals are turned like directions, without an inverse transpose.
void CFrustum::Transform(const CMatrix4& camera) {
  const float* m = camera.m;
  const CVector3 translation{m[12], m[13], m[14]};
  for (int i = 0; i < FRUSTUM_PLANES; ++i) {
    const CVector3& n = m_ViewPlanes[i].normal;
    const CVector3 turned{n.x * m[0] + n.y * m[4] + n.z * m[8], n.x * m[1] + n.y * m[5] + n.z * m[9],
                          n.x * m[2] + n.y * m[6] + n.z * m[10]};
    m_WorldPlanes[i].normal = turned;
    // Moves the plane along with the camera: a near plane with d = -1 and a camera moved to (0, 0,
    // 5) without turning gives d = -6, so points from z = 6 on are inside.
    m_WorldPlanes[i].d = m_ViewPlanes[i].d - CVector3::Dot(turned, translation);
  }
}
