/*
 * Builds, combines and inverts row-major 4x4 matrices for row vectors. The builders mostly start
 * from the identity and overwrite the elements they need, so the fourth column stays (0, 0, 0, 1).
 * Composite operations run through Multiply or, for mirroring, through a quaternion and back.
 * Since an output may also be an input, inputs are read into locals before the output is written.
 */
#include <cmath>
#include <cstring>
#include <utility>

#include "Math3D.h"

namespace {
const CMatrix4 kIdentity = {{1.0f, 0.0f, 0.0f, 0.0f,  //
                             0.0f, 1.0f, 0.0f, 0.0f,  //
                             0.0f, 0.0f, 1.0f, 0.0f,  //
                             0.0f, 0.0f, 0.0f, 1.0f}};

// The row's fourth element is left alone, so SetAxes keeps whatever the fourth column held.
void SetRow(CMatrix4& out, int row, const CVector3& v) {
  out.m[4 * row + 0] = v.x;
  out.m[4 * row + 1] = v.y;
  out.m[4 * row + 2] = v.z;
}

CVector3 GetRow(const CMatrix4& src, int row) {
  return CVector3{src.m[4 * row + 0], src.m[4 * row + 1], src.m[4 * row + 2]};
}
}  // namespace

CMatrix4& CMatrix4::Identity(CMatrix4& out) {
  out = kIdentity;
  return out;
}

CMatrix4& CMatrix4::Multiply(CMatrix4& out, const CMatrix4& a, const CMatrix4& b) {
  // Collected apart because out may be a or b: RotationYawPitchRoll multiplies into its own left
  // operand, whose elements are still being read.
  CMatrix4 r;
  for (int row = 0; row < 4; ++row) {
    const float* ar = &a.m[4 * row];
    for (int col = 0; col < 4; ++col) {
      r.m[4 * row + col] = ar[0] * b.m[col] + ar[1] * b.m[4 + col] + ar[2] * b.m[8 + col] + ar[3] * b.m[12 + col];
    }
  }
  out = r;
  return out;
}

// Gauss-Jordan elimination by column operations with column pivoting.
CMatrix4& CMatrix4::Inverse(CMatrix4& out, const CMatrix4& src) {
  // The column operations that turn w into the identity turn r, which starts as the identity, into
  // the inverse. Step i moves the largest remaining element of row i onto the diagonal; columns to
  // the right are already zero in the rows above, so the swap leaves finished rows intact. For a
  // scaling by (2, 4, 5) the pivots 2, 4, 5 and 1 leave 0.5, 0.25, 0.2 and 1 in r.
  float w[4][4];
  float r[4][4];
  std::memcpy(w, src.m, sizeof(w));
  std::memcpy(r, kIdentity.m, sizeof(r));
  for (int i = 0; i < 4; ++i) {
    int pivotCol = i;
    for (int c = i + 1; c < 4; ++c) {
      if (std::fabs(w[i][c]) > std::fabs(w[i][pivotCol])) pivotCol = c;
    }
    if (pivotCol != i) {
      for (int row = 0; row < 4; ++row) {
        std::swap(w[row][i], w[row][pivotCol]);
        std::swap(r[row][i], r[row][pivotCol]);
      }
    }
    const float pivot = w[i][i];
    // A singular matrix has no inverse; the identity is a harmless stand-in
    // where the division would otherwise fill the result with infinities.
    if (pivot == 0.0f || !std::isfinite(pivot)) return Identity(out);
    for (int row = 0; row < 4; ++row) {
      // Zeros are skipped because a negative pivot would turn them into -0.
      if (w[row][i] != 0.0f) w[row][i] /= pivot;
      if (r[row][i] != 0.0f) r[row][i] /= pivot;
    }
    for (int j = 0; j < 4; ++j) {
      if (j == i) continue;
      // Read before the loop, which overwrites w[i][j] when row reaches i. As w[i][i] is now 1,
      // that element becomes f - f = 0.
      const float f = w[i][j];
      for (int row = 0; row < 4; ++row) {
        w[row][j] -= f * w[row][i];
        r[row][j] -= f * r[row][i];
      }
    }
  }
  std::memcpy(out.m, r, sizeof(r));
  return out;
}

CMatrix4& CMatrix4::Translation(CMatrix4& out, float x, float y, float z) {
  Identity(out);
  out.m[12] = x;
  out.m[13] = y;
  out.m[14] = z;
  return out;
}

CMatrix4& CMatrix4::SetTranslationRow(CMatrix4& out, float x, float y, float z) {
  out.m[12] = x;
  out.m[13] = y;
  out.m[14] = z;
  return out;
}

CMatrix4& CMatrix4::Scaling(CMatrix4& out, float sx, float sy, float sz) {
  Identity(out);
  out.m[0] = sx;
  out.m[5] = sy;
  out.m[10] = sz;
  return out;
}

void CMatrix4::GetAxes(CVector3& zAxis, CVector3& yAxis, CVector3& xAxis, const CMatrix4& src) {
  const CVector3 z = GetRow(src, 2), y = GetRow(src, 1), x = GetRow(src, 0);
  zAxis = z;
  yAxis = y;
  xAxis = x;
}

CMatrix4& CMatrix4::SetAxes(CMatrix4& out, const CVector3& zAxis, const CVector3& yAxis, const CVector3& xAxis) {
  const CVector3 z = zAxis, y = yAxis, x = xAxis;
  SetRow(out, 2, z);
  SetRow(out, 1, y);
  SetRow(out, 0, x);
  return out;
}

CMatrix4& CMatrix4::RotationX(CMatrix4& out, float angle) {
  // A positive angle turns +Y toward +Z here, +Z toward +X in RotationY and +X toward +Y in
  // RotationZ.
  const float c = PolyCos(angle), s = PolySin(angle);
  Identity(out);
  out.m[5] = c;
  out.m[6] = s;
  out.m[9] = -s;
  out.m[10] = c;
  return out;
}

CMatrix4& CMatrix4::RotationY(CMatrix4& out, float angle) {
  const float c = PolyCos(angle), s = PolySin(angle);
  Identity(out);
  out.m[0] = c;
  out.m[2] = -s;
  out.m[8] = s;
  out.m[10] = c;
  return out;
}

CMatrix4& CMatrix4::RotationZ(CMatrix4& out, float angle) {
  const float c = PolyCos(angle), s = PolySin(angle);
  Identity(out);
  out.m[0] = c;
  out.m[1] = s;
  out.m[4] = -s;
  out.m[5] = c;
  return out;
}

CMatrix4& CMatrix4::RotationYawPitchRoll(CMatrix4& out, const CVector3& angles) {
  CMatrix4 roll, pitch, yaw;
  RotationZ(roll, angles.z);
  RotationX(pitch, angles.x);
  RotationY(yaw, angles.y);
  Multiply(roll, roll, pitch);
  return Multiply(out, roll, yaw);
}

CMatrix4& CMatrix4::RotationYXZ(CMatrix4& out, float a, float b, float c) {
  const float ca = PolyCos(a), sa = PolySin(a);
  const float cb = PolyCos(b), sb = PolySin(b);
  const float cc = PolyCos(c), sc = PolySin(c);
  Identity(out);
  // The three-matrix product written out; with b and c at 0 it comes down to RotationY(a).
  out.m[0] = ca * cc - sa * sb * sc;
  out.m[1] = ca * sc + sa * sb * cc;
  out.m[2] = -sa * cb;
  out.m[4] = -cb * sc;
  out.m[5] = cb * cc;
  out.m[6] = sb;
  out.m[8] = sa * cc + ca * sb * sc;
  out.m[9] = sa * sc - ca * sb * cc;
  out.m[10] = ca * cb;
  return out;
}

// A quaternion of another length than 1 (typed by hand, kept as typed)
// would scale and skew what it turns: it becomes the matrix of the rotation
// it names.
CMatrix4& CMatrix4::FromQuaternion(CMatrix4& out, const CQuaternion& typed) {
  // q may refer to scratch, so scratch has to live as long as q is used. A quarter turn about Z,
  // (0, 0, 0.707, 0.707), has zz = ww = 0.5 and wz = 0.5, giving m[0] = 0, m[1] = 1 and m[4] = -1,
  // as RotationZ does. A zero quaternion comes back unchanged and gives sixteen zeros.
  CQuaternion scratch;
  const CQuaternion& q = CQuaternion::AsRotation(scratch, typed);
  const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z, ww = q.w * q.w;
  const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  float* m = out.m;
  m[0] = ww + xx - yy - zz;
  m[1] = 2.0f * (xy + wz);
  m[2] = 2.0f * (xz - wy);
  m[3] = 0.0f;
  m[4] = 2.0f * (xy - wz);
  m[5] = ww - xx + yy - zz;
  m[6] = 2.0f * (yz + wx);
  m[7] = 0.0f;
  m[8] = 2.0f * (xz + wy);
  m[9] = 2.0f * (yz - wx);
  m[10] = ww - xx - yy + zz;
  m[11] = 0.0f;
  m[12] = 0.0f;
  m[13] = 0.0f;
  m[14] = 0.0f;
  m[15] = xx + yy + zz + ww;
  return out;
}

CMatrix4& CMatrix4::MultiplyQuaternion(CMatrix4& out, const CMatrix4& src, const CQuaternion& q) {
  CMatrix4 rotation;
  FromQuaternion(rotation, q);
  return Multiply(out, src, rotation);
}

int CMatrix4::LookAt(CMatrix4& out, const CVector3& eye, const CVector3& target, const CVector3& up) {
  if (CVector3::IsEqual(eye, target)) return 0;
  CVector3 z, x, y;
  CVector3::Normalize(z, CVector3::Subtract(z, target, eye));
  CVector3::Normalize(x, CVector3::Cross(x, up, z));
  // Needs no normalising, since z and x are perpendicular unit vectors. This relies on up not
  // running along the line of sight, where the cross product is zero and x and y vanish. Eye (0,
  // 0, -5), target at the origin and up +Y give the three unit axes and the translation (0, 0, 5).
  CVector3::Cross(y, z, x);
  Identity(out);
  SetAxes(out, z, y, x);
  SetTranslationRow(out, -CVector3::Dot(x, eye), -CVector3::Dot(y, eye), -CVector3::Dot(z, eye));
  return 1;
}

int CMatrix4::LookAtMirrored(CMatrix4& out, const CVector3& eye, const CVector3& target, const CVector3& up) {
  if (!LookAt(out, eye, target, up)) return 0;
  MirrorX(out, out);
  return 1;
}

CMatrix4& CMatrix4::MirrorX(CMatrix4& out, const CMatrix4& src) {
  CQuaternion q;
  CQuaternion::MirrorX(q, CQuaternion::FromMatrix(q, src));
  CVector3 z, y, x;
  CQuaternion::ToAxes(z, y, x, q);
  // Taken before Identity(out) clears the matrix, because LookAtMirrored passes the same one as
  // out and src. The axes come back from a quaternion, so a turn about Y or Z reverses while one
  // about X stays.
  const CVector3 t{-src.m[12], src.m[13], src.m[14]};
  Identity(out);
  SetAxes(out, z, y, x);
  return SetTranslationRow(out, t);
}

float* CMatrix4Obj::SetMatrix(const float* values) {
  // Copies over the floats alone, leaving the object's virtual table pointer intact; values must
  // supply 16 floats that don't overlap m.
  std::memcpy(m, values, sizeof(m));
  return m;
}
