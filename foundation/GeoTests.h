// Float tests on planes, spheres, capsules, bounding boxes and the view
// frustum: the edit view picks vertices and joint marks with them.
#pragma once

#include "Math3D.h"
#include "ObjectBase.h"

// normal . p + d = 0; the normal need not be of unit length.
struct CPlane {
  CVector3 normal;
  float d;

  // d = -(normal . point).
  static CPlane& Set(CPlane& plane, const CVector3& point, const CVector3& normal);
  static CVector3& GetNormal(CVector3& out, const CPlane& plane);
  // The point of the plane nearest the origin; the origin for a plane
  // without a normal.
  static CVector3& ClosestToOrigin(CVector3& out, const CPlane& plane);
  // 1 on the normal's side, 0 on the plane, -1 behind; 0 for a plane
  // without a normal.
  static int ClassifyPoint(const CVector3& point, const CPlane& plane);
};

// Two spheres also make a capsule whose radius changes linearly from the
// first to the second along the segment between their centres.
struct CSphere {
  CVector3 centre;
  float radius;

  static CSphere& Set(CSphere& sphere, const CVector3& centre, float radius);
  static int Contains(const CSphere& sphere, const CVector3& point);
  // Touching counts.
  static int Overlaps(const CSphere& a, const CSphere& b);
  // Whether the whole line through start and start + direction passes
  // through the sphere: the line is not cut at either end, so spheres behind
  // start or beyond start + direction are hit too (picking rays).
  static int HitsSegment(const CSphere& sphere, const CVector3& start, const CVector3& direction);
  static int OverlapsCapsule(const CSphere& s, const CSphere& a, const CSphere& b);
};

int SpheresOverlap(const CVector3& ca, float ra, const CVector3& cb, float rb);
// The capsule's sphere at the point of its axis nearest to point. When both
// centres coincide the capsule is the larger of the two spheres.
CSphere& CapsuleSphereAt(CSphere& out, const CSphere& a, const CSphere& b, const CVector3& point);
// Whether the line through linePoint along lineDirection passes through the
// capsule between a and b (joint mark picking).
int CapsuleHitsLine(const CVector3& linePoint, const CVector3& lineDirection, const CSphere& a, const CSphere& b);
// The foot of p on the line; linePoint itself for a zero direction.
CVector3& ClosestPointOnLine(CVector3& out, const CVector3& p, const CVector3& linePoint,
                             const CVector3& lineDirection);
// The foot of p on the line through a and b; with clamp, the nearer end
// point (a on a tie) when the foot lies outside the segment. a when a = b.
// Always 1.
int ClosestPointOnSegment(CVector3& out, const CVector3& p, const CVector3& a, const CVector3& b, int clamp);
// Parameters of the closest points of the lines p1 + s d1 and p2 + t d2; 0
// with the outputs untouched for parallel lines or a zero first direction.
int ClosestParamsOfLines(float& s, float& t, const CVector3& p1, const CVector3& d1, const CVector3& p2,
                         const CVector3& d2);
int ClosestPointsOfLines(CVector3& q1, CVector3& q2, const CVector3& p1, const CVector3& d1, const CVector3& p2,
                         const CVector3& d2);

struct CBoundingBox {
  CVector3 vMin;
  CVector3 vMax;

  static CBoundingBox& Set(CBoundingBox& box, const CVector3& minimum, const CVector3& maximum);
  // Grown component by component to include point.
  static CBoundingBox& Expand(CBoundingBox& out, const CBoundingBox& box, const CVector3& point);
};

// Plane order of the frustum; normals point into the volume.
enum {
  FRUSTUM_RIGHT = 0,
  FRUSTUM_TOP,
  FRUSTUM_LEFT,
  FRUSTUM_BOTTOM,
  FRUSTUM_NEAR,
  FRUSTUM_FAR,
  FRUSTUM_PLANES
};

// Six planes in view space (looking along +Z) and the same planes in world
// space; a point is inside a plane when normal . p + d >= 0.
class CFrustum : public CObjectBase {
 public:
  CFrustum() {}
  ~CFrustum() override {}

  // fov: the full vertical angle in radians. Builds the view-space planes
  // (the side planes moved inward by 1e-5), then the world set for the
  // identity camera.
  void SetPerspective(float fov, float aspect, float zNear, float zFar);
  // Rebuilds the world-space planes for a camera matrix (rotation rows and a
  // translation row); the view-space planes stay.
  void Transform(const CMatrix4& camera);

  CPlane m_ViewPlanes[FRUSTUM_PLANES] = {};
  CPlane m_WorldPlanes[FRUSTUM_PLANES] = {};
  float m_fFov = 0.0f;
  float m_fAspect = 0.0f;
  float m_fNear = 0.0f;
  float m_fFar = 0.0f;
};
