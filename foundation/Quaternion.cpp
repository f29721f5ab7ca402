/*
 * Builds quaternions from axis and angle, yaw/pitch/roll, matrices or axes, and multiplies,
 * normalizes and interpolates them. Results go to the caller's `out`, which the quaternion
 * builders also return so that calls can be chained. Conversions to and from axes pass through a
 * CMatrix4, so FromAxes shares the branch choice of FromMatrix.
 */
#include <cmath>

#include "Math3D.h"

CQuaternion& CQuaternion::Normalize(CQuaternion& out, const CQuaternion& q) {
  const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  if (length == 0.0f) return Set(out, 0.0f, 0.0f, 0.0f, 0.0f);
  return Set(out, q.x / length, q.y / length, q.z / length, q.w / length);
}

// The result refers to either q or scratch, so both must outlive its use. Testing the squared
// length avoids a square root: (0, 0, 0, 2) gives 4 and is normalized to w = 1.
const CQuaternion& CQuaternion::AsRotation(CQuaternion& scratch, const CQuaternion& q) {
  const float squared = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
  // Every quaternion the program computes is unit within rounding and is
  // used bit for bit as it stands.
  if (squared == 0.0f || IsFloatNearlyZero(squared - 1.0f)) return q;
  return Normalize(scratch, q);
}

// Order matters: this is a times b. All four sums are computed before Set runs, so out may be a or
// b.
CQuaternion& CQuaternion::Multiply(CQuaternion& out, const CQuaternion& a, const CQuaternion& b) {
  return Set(out, a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
             a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}

CQuaternion& CQuaternion::MultiplyVector(CQuaternion& out, const CQuaternion& q, const CVector3& v) {
  const CQuaternion pure{v.x, v.y, v.z, 0.0f};
  // This is q times v alone; a rotated vector also needs a multiplication by the conjugate of q.
  return Multiply(out, q, pure);
}

CQuaternion& CQuaternion::FromAxisAngle(CQuaternion& out, const CVector3& axis, float angle) {
  CVector3 n;
  CVector3::Normalize(n, axis);
  const float half = angle / 2.0f;
  const float s = PolySin(half);
  return Set(out, n.x * s, n.y * s, n.z * s, PolyCos(half));
}

// Equals the product of yaw about Y, pitch about X and roll about Z, in that order.
CQuaternion& CQuaternion::FromYawPitchRoll(CQuaternion& out, float yaw, float pitch, float roll) {
  const float sy = PolySin(yaw / 2.0f), cy = PolyCos(yaw / 2.0f);
  const float sp = PolySin(pitch / 2.0f), cp = PolyCos(pitch / 2.0f);
  const float sr = PolySin(roll / 2.0f), cr = PolyCos(roll / 2.0f);
  return Set(out, cy * sp * cr + sy * cp * sr, sy * cp * cr - cy * sp * sr, cy * cp * sr - sy * sp * cr,
             cy * cp * cr + sy * sp * sr);
}

CQuaternion& CQuaternion::FromMatrix(CQuaternion& out, const CMatrix4& matrix) {
  const float* m = matrix.m;
  // At a half turn rounding can make the sum negative; the NaN then fails the test below and a
  // diagonal branch decides.
  const float w = 0.5f * std::sqrt(m[0] + m[5] + m[10] + 1.0f);
  if (w >= 0.5f) {
    const float k = 4.0f * w;
    return Set(out, (m[6] - m[9]) / k, (m[8] - m[2]) / k, (m[1] - m[4]) / k, w);
  }
  // With w below 0.5, the largest of x, y and z exceeds 0.5, which keeps the divisor large. A half
  // turn about X (diagonal 1, -1, -1) gives x = 1, k = 4.
  if (m[0] > m[5] && m[0] > m[10]) {
    const float x = 0.5f * std::sqrt(m[0] - m[5] - m[10] + 1.0f);
    const float k = 4.0f * x;
    return Set(out, x, (m[4] + m[1]) / k, (m[8] + m[2]) / k, (m[6] - m[9]) / k);
  }
  // Y leads whenever it beats Z: with X and Y tied above Z (a half turn about
  // a diagonal of the XY plane) the Z branch would divide by a zero z.
  if (m[5] > m[10]) {
    const float y = 0.5f * std::sqrt(m[5] - m[0] - m[10] + 1.0f);
    const float k = 4.0f * y;
    return Set(out, (m[4] + m[1]) / k, y, (m[9] + m[6]) / k, (m[8] - m[2]) / k);
  }
  const float z = 0.5f * std::sqrt(m[10] - m[0] - m[5] + 1.0f);
  const float k = 4.0f * z;
  return Set(out, (m[8] + m[2]) / k, (m[9] + m[6]) / k, z, (m[1] - m[4]) / k);
}

CQuaternion& CQuaternion::FromAxes(CQuaternion& out, const CVector3& zAxis, const CVector3& yAxis,
                                   const CVector3& xAxis) {
  CMatrix4 m;
  CMatrix4::Identity(m);
  CMatrix4::SetAxes(m, zAxis, yAxis, xAxis);
  return FromMatrix(out, m);
}

void CQuaternion::GetAxes(CVector3& zAxis, CVector3& yAxis, CVector3& xAxis, const CQuaternion& q) {
  CMatrix4 m;
  CMatrix4::FromQuaternion(m, q);
  CMatrix4::GetAxes(zAxis, yAxis, xAxis, m);
}

CQuaternion& CQuaternion::Slerp(CQuaternion& out, const CQuaternion& a, const CQuaternion& b, float t) {
  CQuaternion to = b;
  float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  // q and -q are the same rotation; flipping b takes the shorter arc.
  if (d < 0.0f) {
    Set(to, -b.x, -b.y, -b.z, -b.w);
    d = -d;
  }
  float k0, k1;
  // Keeps s away from zero, and a dot product rounded above 1 away from acos.
  if (1.0f - d > 0.001f) {
    const float theta = std::acos(d);
    const float s = PolySin(theta);
    k0 = PolySin((1.0f - t) * theta) / s;
    k1 = PolySin(t * theta) / s;
  } else {
    // Nearly equal rotations: the linear path.
    k0 = 1.0f - t;
    k1 = t;
  }
  return Set(out, k0 * a.x + k1 * to.x, k0 * a.y + k1 * to.y, k0 * a.z + k1 * to.z, k0 * a.w + k1 * to.w);
}
