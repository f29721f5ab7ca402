/*
 * Vector helpers for distances, tolerant and exact comparison, directions, bounds, transforms and
 * view angles. Results go into the out reference, which most functions also return so that calls
 * can be nested. Matrices act on row vectors, with the translation in elements 12 to 14.
 */
#include <algorithm>
#include <cmath>

#include "Math3D.h"

float CVector3::Distance(const CVector3& a, const CVector3& b) {
  CVector3 d;
  return Length(Subtract(d, b, a));
}

// t is not limited to 0..1: from 2 to 10, t 0.25 gives 4 and t 1.5 gives 14.
CVector3& CVector3::Lerp(CVector3& out, float ax, float ay, float az, float bx, float by, float bz, float t) {
  return Set(out, ax + (bx - ax) * t, ay + (by - ay) * t, az + (bz - az) * t);
}

int CVector3::IsNearlyZero(const CVector3& v) {
  return (IsFloatNearlyZero(v.x) && IsFloatNearlyZero(v.y) && IsFloatNearlyZero(v.z)) ? 1 : 0;
}

int CVector3::IsNearlyEqual(const CVector3& a, const CVector3& b) {
  CVector3 d;
  return IsNearlyZero(Subtract(d, a, b));
}

// Lengths are normalised away, but the comparison is exact, so a rounding difference in one
// component already gives 0.
int CVector3::IsSameDirection(const CVector3& a, const CVector3& b) {
  CVector3 na, nb;
  Normalize(na, a);
  Normalize(nb, b);
  return (na.x == nb.x && na.y == nb.y && na.z == nb.z) ? 1 : 0;
}

int CVector3::DirectionBetween(CVector3& out, const CVector3& a, const CVector3& b) {
  CVector3 d;
  Normalize(d, Subtract(d, b, a));
  // On this failure out keeps its former content; callers must check the result before using it.
  if (IsNearlyZero(d)) return 0;
  out = d;
  return 1;
}

CVector3& CVector3::Perpendicular(CVector3& out, const CVector3& v) {
  CVector3 n;
  Normalize(n, v);
  // Along the Y axis the cross product with up would vanish, so the X axis is returned instead.
  if (n.x == 0.0f && n.z == 0.0f && (n.y == 1.0f || n.y == -1.0f)) return Set(out, 1.0f, 0.0f, 0.0f);
  const CVector3 up{0.0f, 1.0f, 0.0f};
  CVector3 side;
  Cross(side, n, up);
  // This is up without its part along n; (0, 0, 1) gives (0, 1, 0). It is not normalised: its
  // length is the sine of the angle between v and the Y axis.
  return Cross(out, side, n);
}

// The order of the points sets the side: swapping b and c turns the normal round.
CVector3& CVector3::PlaneNormal(CVector3& out, const CVector3& a, const CVector3& b, const CVector3& c) {
  CVector3 ab, ac, n;
  Subtract(ab, b, a);
  Subtract(ac, c, a);
  return Normalize(out, Cross(n, ab, ac));
}

CVector3& CVector3::Minimize(CVector3& out, const CVector3& a, const CVector3& b) {
  return Set(out, b.x < a.x ? b.x : a.x, b.y < a.y ? b.y : a.y, b.z < a.z ? b.z : a.z);
}

CVector3& CVector3::Maximize(CVector3& out, const CVector3& a, const CVector3& b) {
  return Set(out, b.x > a.x ? b.x : a.x, b.y > a.y ? b.y : a.y, b.z > a.z ? b.z : a.z);
}

CVector4& CVector3::TransformToVec4(CVector4& out, const CVector3& v, const CMatrix4& m) {
  // w is 1 so that the translation applies; the resulting w is kept and not divided out.
  const CVector4 p{v.x, v.y, v.z, 1.0f};
  return TransformVec4(out, p, m);
}

CVector4& TransformVec4(CVector4& out, const CVector4& p, const CMatrix4& m) {
  const float* e = m.m;
  // Built apart from out, so out may be the same object as p.
  const CVector4 r{p.x * e[0] + p.y * e[4] + p.z * e[8] + p.w * e[12],
                   p.x * e[1] + p.y * e[5] + p.z * e[9] + p.w * e[13],
                   p.x * e[2] + p.y * e[6] + p.z * e[10] + p.w * e[14],
                   p.x * e[3] + p.y * e[7] + p.z * e[11] + p.w * e[15]};
  out = r;
  return out;
}

CVector3& CVector3::RotateByQuaternion(CVector3& out, const CVector3& v, const CQuaternion& typed) {
  // Turned, never scaled, by a quaternion whose length is not 1.
  CQuaternion scratch;
  const CQuaternion& q = CQuaternion::AsRotation(scratch, typed);
  CQuaternion conjugate, product;
  CQuaternion::Conjugate(conjugate, q);
  CQuaternion::MultiplyVector(product, conjugate, v);
  CQuaternion::Multiply(product, product, q);
  return Set(out, product.x, product.y, product.z);
}

CVector3& CVector3::PointAtViewDepth(CVector3& out, const CVector3& p, const CMatrix4& camera, float depth) {
  CVector3 eye, axis, d;
  CMatrix4::GetTranslation(eye, camera);
  Normalize(axis, CMatrix4::GetZAxis(axis, camera));
  Normalize(d, Subtract(d, p, eye));
  // The cosine polynomial is applied to the dot product itself: that is how
  // the marks were always sized.
  const float k = PolyCos(std::fabs(Dot(d, axis)));
  // d has unit length, so depth / k becomes the distance from the eye along the line towards p.
  Scale(d, d, depth / k);
  return Add(out, eye, d);
}

namespace {
// Rounding can push the dot product of two unit vectors just past 1, where acos would return NaN.
float ClampedArcCos(float dot) { return std::acos(std::clamp(dot, -1.0f, 1.0f)); }
}  // namespace

CVector3& CVector3::DirectionToAngles(CVector3& out, const CVector3& d) {
  const CVector3 forward{0.0f, 0.0f, 1.0f};
  CVector3 h{d.x, 0.0f, d.z};
  Normalize(h, h);
  float yaw = ClampedArcCos(Dot(h, forward));
  // The arc cosine only covers 0 to pi, so the sign of x picks the side: (1, 0, 0) gives pi/2,
  // (-1, 0, 0) gives -pi/2.
  if (h.x < 0.0f) yaw = -yaw;

  // Undoing the yaw first leaves only the tilt to measure against forward. Upward directions get a
  // negative pitch: (0, 1, 1) gives -pi/4.
  CMatrix4 unturn;
  CMatrix4::RotationYXZ(unturn, -yaw, 0.0f, 0.0f);
  CVector3 v;
  Normalize(v, Transform(v, d, unturn));
  float pitch = ClampedArcCos(Dot(v, forward));
  if (v.y >= 0.0f) pitch = -pitch;
  return Set(out, pitch, yaw, 0.0f);
}

void CVector3Obj::Min(const CVector3& v) { Minimize(*this, *this, v); }

void CVector3Obj::Max(const CVector3& v) { Maximize(*this, *this, v); }
