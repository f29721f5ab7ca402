// Single-precision 3D math: vectors, quaternions, 4x4 matrices and colours as
// plain records, handled by operations that take their output first and return
// it. The output may be the same record as an input: every result is formed
// completely before it is stored.
//
// Conventions: row vectors (a point p is transformed as p x M, and A x B
// applies A first); a matrix is 16 floats, row-major, element (r, c) at 4r + c;
// row 0 is the X axis, row 1 Y, row 2 Z, row 3 the translation. View and
// projection matrices follow the Direct3D layout. Angles are radians.
#pragma once

#include <cmath>
#include <type_traits>

#include "ApproxTrig.h"
#include "IntGeometry.h"

struct CMatrix4;
struct CQuaternion;

struct CVector4 {
  float x, y, z, w;
};

struct CVector3 {
  float x, y, z;

  static CVector3& Set(CVector3& v, float x, float y, float z) {
    v.x = x;
    v.y = y;
    v.z = z;
    return v;
  }
  static CVector3& Copy(CVector3& dst, const CVector3& src) {
    dst = src;
    return dst;
  }
  static CVector3& Add(CVector3& out, const CVector3& a, const CVector3& b) {
    return Set(out, a.x + b.x, a.y + b.y, a.z + b.z);
  }
  static CVector3& Subtract(CVector3& out, const CVector3& a, const CVector3& b) {
    return Set(out, a.x - b.x, a.y - b.y, a.z - b.z);
  }
  static CVector3& MultiplyComponents(CVector3& out, const CVector3& a, const CVector3& b) {
    return Set(out, a.x * b.x, a.y * b.y, a.z * b.z);
  }
  static CVector3& Scale(CVector3& out, const CVector3& v, float s) { return Set(out, v.x * s, v.y * s, v.z * s); }
  static CVector3& Negate(CVector3& out, const CVector3& v) { return Set(out, -v.x, -v.y, -v.z); }
  static float Dot(const CVector3& a, const CVector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  static CVector3& Cross(CVector3& out, const CVector3& a, const CVector3& b) {
    return Set(out, a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
  }
  // 0 when all three components are exactly 0.
  static float Length(const CVector3& v);
  // A zero vector gives (0, 0, 0).
  static CVector3& Normalize(CVector3& out, const CVector3& v);
  // Length of b - a.
  static float Distance(const CVector3& a, const CVector3& b);
  // a + (b - a) t.
  static CVector3& Lerp(CVector3& out, float ax, float ay, float az, float bx, float by, float bz, float t);
  // Every component strictly between -1e-6 and 1e-6.
  static int IsNearlyZero(const CVector3& v);
  static int IsNearlyEqual(const CVector3& a, const CVector3& b);
  // 1 when all three components are exactly equal.
  static int IsEqual(const CVector3& a, const CVector3& b) { return (a.x == b.x && a.y == b.y && a.z == b.z) ? 1 : 0; }
  // The normalised vectors are exactly equal.
  static int IsSameDirection(const CVector3& a, const CVector3& b);
  // Unit direction from a to b and 1; 0 with out untouched when a and b
  // (nearly) coincide.
  static int DirectionBetween(CVector3& out, const CVector3& a, const CVector3& b);
  // A vector perpendicular to v, not normalised: (1, 0, 0) for vertical v,
  // else (n x Y) x n with n the unit v.
  static CVector3& Perpendicular(CVector3& out, const CVector3& v);
  // Normalised (b - a) x (c - a).
  static CVector3& PlaneNormal(CVector3& out, const CVector3& a, const CVector3& b, const CVector3& c);
  // Component-wise minimum / maximum; equal components are taken from a.
  static CVector3& Minimize(CVector3& out, const CVector3& a, const CVector3& b);
  static CVector3& Maximize(CVector3& out, const CVector3& a, const CVector3& b);
  // (v, 1) x m, first three components, no division by w.
  static CVector3& Transform(CVector3& out, const CVector3& v, const CMatrix4& m);
  // (v, 1) x m, all four components.
  static CVector4& TransformToVec4(CVector4& out, const CVector3& v, const CMatrix4& m);
  // Vector part of conjugate(u) * (v, 0) * u with u = AsRotation(q): equal to
  // v x CMatrix4::FromQuaternion(conjugate(q)) for any non-zero q.
  static CVector3& RotateByQuaternion(CVector3& out, const CVector3& v, const CQuaternion& q);
  // The point on the ray from the camera's eye through p that sits at a fixed
  // apparent depth; places joint marks at one size on screen.
  static CVector3& PointAtViewDepth(CVector3& out, const CVector3& p, const CMatrix4& camera, float depth);
  // (pitch, yaw, 0): the angles that turn +Z into d.
  static CVector3& DirectionToAngles(CVector3& out, const CVector3& d);
};

// The 4-vector p x m.
CVector4& TransformVec4(CVector4& out, const CVector4& p, const CMatrix4& m);

struct CQuaternion {
  float x, y, z, w;  // vector part first; identity (0, 0, 0, 1)

  static CQuaternion& Set(CQuaternion& q, float x, float y, float z, float w) {
    q.x = x;
    q.y = y;
    q.z = z;
    q.w = w;
    return q;
  }
  static CQuaternion& Copy(CQuaternion& dst, const CQuaternion& src) {
    dst = src;
    return dst;
  }
  static CQuaternion& Identity(CQuaternion& q) { return Set(q, 0.0f, 0.0f, 0.0f, 1.0f); }
  // A zero quaternion gives (0, 0, 0, 0).
  static CQuaternion& Normalize(CQuaternion& out, const CQuaternion& q);
  // The rotation q stands for: q itself when its length is 1 within float
  // rounding (or it is zero), else q normalised into scratch. Rotations typed
  // by hand are kept as typed, yet must turn without scaling.
  static const CQuaternion& AsRotation(CQuaternion& scratch, const CQuaternion& q);
  static CQuaternion& Conjugate(CQuaternion& out, const CQuaternion& q) { return Set(out, -q.x, -q.y, -q.z, q.w); }
  // Hamilton product a * b.
  static CQuaternion& Multiply(CQuaternion& out, const CQuaternion& a, const CQuaternion& b);
  // q * (v, 0).
  static CQuaternion& MultiplyVector(CQuaternion& out, const CQuaternion& q, const CVector3& v);
  static CQuaternion& FromAxisAngle(CQuaternion& out, const CVector3& axis, float angle);
  // The rotation part of m.
  static CQuaternion& FromMatrix(CQuaternion& out, const CMatrix4& m);
  static CQuaternion& FromAxes(CQuaternion& out, const CVector3& zAxis, const CVector3& yAxis, const CVector3& xAxis);
  static void GetAxes(CVector3& zAxis, CVector3& yAxis, CVector3& xAxis, const CQuaternion& q);
  // The camera controller's name for GetAxes: Z, Y, X of FromQuaternion(q).
  static void ToAxes(CVector3& zAxis, CVector3& yAxis, CVector3& xAxis, const CQuaternion& q) {
    GetAxes(zAxis, yAxis, xAxis, q);
  }
  // The rotation of yaw about Y, then pitch about X, then roll about Z, as
  // Direct3D composes it; its matrix is RotationYawPitchRoll of the same
  // angles.
  static CQuaternion& FromYawPitchRoll(CQuaternion& out, float yaw, float pitch, float roll);
  // The same rotation in a scene whose X coordinates are negated.
  static CQuaternion& MirrorX(CQuaternion& out, const CQuaternion& q) { return Set(out, q.x, -q.y, -q.z, q.w); }
  // Spherical interpolation along the shorter arc; not normalised.
  static CQuaternion& Slerp(CQuaternion& out, const CQuaternion& a, const CQuaternion& b, float t);
};

struct CMatrix4 {
  float m[16];

  static CMatrix4& Identity(CMatrix4& out);
  static CMatrix4& Copy(CMatrix4& dst, const CMatrix4& src) {
    dst = src;
    return dst;
  }
  // a x b: a applies first.
  static CMatrix4& Multiply(CMatrix4& out, const CMatrix4& a, const CMatrix4& b);
  // Gauss-Jordan elimination; a singular matrix gives the identity.
  static CMatrix4& Inverse(CMatrix4& out, const CMatrix4& src);
  static CMatrix4& Translation(CMatrix4& out, float x, float y, float z);
  static CMatrix4& TranslationV(CMatrix4& out, const CVector3& v) { return Translation(out, v.x, v.y, v.z); }
  static CVector3& GetTranslation(CVector3& out, const CMatrix4& src) {
    return CVector3::Set(out, src.m[12], src.m[13], src.m[14]);
  }
  // Elements 12, 13, 14 only.
  static CMatrix4& SetTranslationRow(CMatrix4& out, float x, float y, float z);
  static CMatrix4& SetTranslationRow(CMatrix4& out, const CVector3& v) { return SetTranslationRow(out, v.x, v.y, v.z); }
  static CMatrix4& Scaling(CMatrix4& out, float sx, float sy, float sz);
  static CMatrix4& ScalingV(CMatrix4& out, const CVector3& v) { return Scaling(out, v.x, v.y, v.z); }
  // Rows 2, 1 and 0, in that order.
  static void GetAxes(CVector3& zAxis, CVector3& yAxis, CVector3& xAxis, const CMatrix4& src);
  static CVector3& GetZAxis(CVector3& out, const CMatrix4& src) {
    return CVector3::Set(out, src.m[8], src.m[9], src.m[10]);
  }
  // Writes rows 2, 1 and 0; the other elements stay.
  static CMatrix4& SetAxes(CMatrix4& out, const CVector3& zAxis, const CVector3& yAxis, const CVector3& xAxis);
  static CMatrix4& RotationX(CMatrix4& out, float angle);
  static CMatrix4& RotationY(CMatrix4& out, float angle);
  static CMatrix4& RotationZ(CMatrix4& out, float angle);
  // angles.x pitch, .y yaw, .z roll: RotationZ(roll) x RotationX(pitch) x RotationY(yaw).
  static CMatrix4& RotationYawPitchRoll(CMatrix4& out, const CVector3& angles);
  // RotationY(a) x RotationX(b) x RotationZ(c).
  static CMatrix4& RotationYXZ(CMatrix4& out, float a, float b, float c);
  // The homogeneous form of AsRotation(q): a quaternion of any non-zero
  // length gives the matrix of the rotation it names (element 15 is 1 within
  // rounding), never a scaled one.
  static CMatrix4& FromQuaternion(CMatrix4& out, const CQuaternion& q);
  // src x FromQuaternion(q).
  static CMatrix4& MultiplyQuaternion(CMatrix4& out, const CMatrix4& src, const CQuaternion& q);
  // The camera controller's look-at: Z = unit(target - eye), X = unit(up x Z),
  // Y = Z x X written as rows 0, 1, 2 of an identity, row 3 = (-X.eye,
  // -Y.eye, -Z.eye). The axes sit in the rows where a view matrix has them in
  // the columns; the controller inverts the result to place its camera.
  // 1, or 0 with out untouched when eye equals target.
  static int LookAt(CMatrix4& out, const CVector3& eye, const CVector3& target, const CVector3& up);
  // LookAt, then MirrorX; 0 with out untouched when eye equals target.
  static int LookAtMirrored(CMatrix4& out, const CVector3& eye, const CVector3& target, const CVector3& up);
  // The same rotation and translation in a scene whose X coordinates are
  // negated: through the mirrored quaternion, so for a rigid matrix elements
  // 1, 2, 4, 8 and 12 change sign (within float rounding); the result is
  // rigid even where src was not.
  static CMatrix4& MirrorX(CMatrix4& out, const CMatrix4& src);
  static CVector3& TransformPoint(CVector3& out, const CMatrix4& src, const CVector3& v) {
    return CVector3::Transform(out, v, src);
  }
};

struct CColorRGBA {
  float r, g, b, a;  // the layout of a Direct3D colour value

  static CColorRGBA& Set(CColorRGBA& c, float r, float g, float b, float a) {
    c.r = r;
    c.g = g;
    c.b = b;
    c.a = a;
    return c;
  }
  static CColorRGBA& Copy(CColorRGBA& dst, const CColorRGBA& src) {
    dst = src;
    return dst;
  }
};

static_assert(sizeof(CVector3) == 12 && sizeof(CVector4) == 16 && sizeof(CQuaternion) == 16 &&
                  sizeof(CMatrix4) == 64 && sizeof(CColorRGBA) == 16,
              "math records are packed floats");
static_assert(std::is_trivially_copyable_v<CVector3> && std::is_trivially_copyable_v<CQuaternion> &&
                  std::is_trivially_copyable_v<CMatrix4> && std::is_trivially_copyable_v<CColorRGBA>,
              "records are copied as raw bytes by the arrays and lists");

// Inline: skinning and picking transform every vertex.
inline float CVector3::Length(const CVector3& v) {
  if (v.x == 0.0f && v.y == 0.0f && v.z == 0.0f) return 0.0f;
  return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

inline CVector3& CVector3::Normalize(CVector3& out, const CVector3& v) {
  const float length = Length(v);
  // Components so small that their squares vanish count as zero too, so that
  // no division by zero can produce infinities.
  if (length == 0.0f) return Set(out, 0.0f, 0.0f, 0.0f);
  return Set(out, v.x / length, v.y / length, v.z / length);
}

inline CVector3& CVector3::Transform(CVector3& out, const CVector3& v, const CMatrix4& m) {
  const float* e = m.m;
  return Set(out, v.x * e[0] + v.y * e[4] + v.z * e[8] + e[12], v.x * e[1] + v.y * e[5] + v.z * e[9] + e[13],
             v.x * e[2] + v.y * e[6] + v.z * e[10] + e[14]);
}

// Screen coordinate given for a point behind the eye (w <= 0): far outside
// any viewport, yet small enough for further integer arithmetic.
inline constexpr int32_t kScreenCoordLimit = 1000000;

// Projects p with view x projection into a viewport of size W x H. A point
// behind the eye gives (-kScreenCoordLimit, -kScreenCoordLimit); coordinates
// are held within +-kScreenCoordLimit.
CIntPoint& WorldToScreen(CIntPoint& out, const CVector3& p, const CIntPoint& viewport, const CMatrix4& projection,
                         const CMatrix4& view);
// The same with view x projection (CMatrix4::Multiply(vp, view, projection))
// taken once by a caller that projects many points.
CIntPoint& WorldToScreen(CIntPoint& out, const CVector3& p, const CIntPoint& viewport,
                         const CMatrix4& viewProjection);
// The world point under a screen point on the near plane (depth 0).
CVector3& UnprojectScreenPoint(CVector3& out, const CIntPoint& screen, const CIntPoint& viewport,
                               const CMatrix4& projection, const CMatrix4& view);
// The picking ray through a screen point: origin on the near plane, unit
// direction away from the eye.
void ScreenPointToRay(CVector3& origin, CVector3& direction, const CMatrix4& projection, const CMatrix4& view,
                      const CIntPoint& screen, const CIntPoint& viewport);

// Object forms, for classes that keep a vector, quaternion or matrix as a
// member: a virtual table, then the plain record, which the operations above
// accept directly.
class CVector3Obj : public CVector3 {
 public:
  CVector3Obj() : CVector3{0.0f, 0.0f, 0.0f} {}
  CVector3Obj(float px, float py, float pz) : CVector3{px, py, pz} {}
  CVector3Obj(const CVector3& v) : CVector3(v) {}  // NOLINT: converts like the plain record
  virtual ~CVector3Obj() {}

  // Lowers / raises each component toward the given vector's component.
  virtual void Min(const CVector3& v);
  virtual void Max(const CVector3& v);

  CVector3Obj operator+(const CVector3& v) const { return CVector3Obj(x + v.x, y + v.y, z + v.z); }
  CVector3Obj operator*(float s) const { return CVector3Obj(x * s, y * s, z * s); }
  CVector3Obj operator/(float s) const { return CVector3Obj(x / s, y / s, z / s); }
};

class CQuaternionObj : public CQuaternion {
 public:
  CQuaternionObj() : CQuaternion{0.0f, 0.0f, 0.0f, 1.0f} {}
  CQuaternionObj(float px, float py, float pz, float pw) : CQuaternion{px, py, pz, pw} {}
  virtual ~CQuaternionObj() {}
};

class CMatrix4Obj : public CMatrix4 {
 public:
  CMatrix4Obj() { Identity(*this); }
  virtual ~CMatrix4Obj() {}

  void SetIdentity() { Identity(*this); }
  // Copies 16 floats in; returns the floats.
  float* SetMatrix(const float* values);
  void ExtractAxes(CVector3& zAxis, CVector3& yAxis, CVector3& xAxis) const { GetAxes(zAxis, yAxis, xAxis, *this); }
};
