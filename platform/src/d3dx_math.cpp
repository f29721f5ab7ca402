// D3DX matrix and vector helpers: plain float math in Direct3D's row-vector
// convention, each formula evaluated in the order D3DX documents it.
#include <cmath>
#include <cstring>

#include "d3dx8math.h"

// The other builders start from this and overwrite a few elements, so whatever they leave alone
// keeps its identity value.
D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out) {
  std::memset(out, 0, sizeof(D3DMATRIX));
  out->_11 = out->_22 = out->_33 = out->_44 = 1.0f;
  return out;
}

// The comparison is exact: a matrix that is off by one rounding step, as after multiplying by an
// inverse, is not an identity.
BOOL D3DXMatrixIsIdentity(const D3DXMATRIX* m) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (m->m[r][c] != (r == c ? 1.0f : 0.0f)) return FALSE;
  return TRUE;
}

D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* m1, const D3DXMATRIX* m2) {
  // The product is built in a local, so out may be the same matrix as m1 or m2. With row vectors
  // the result applies m1 first and m2 second: scaling by 2 times a translation by 10 takes x = 1
  // to 12, the reverse order to 22.
  D3DMATRIX result;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      result.m[r][c] = m1->m[r][0] * m2->m[0][c] + m1->m[r][1] * m2->m[1][c] + m1->m[r][2] * m2->m[2][c] +
                       m1->m[r][3] * m2->m[3][c];
  *static_cast<D3DMATRIX*>(out) = result;
  return out;
}

D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* m) {
  // Writing straight into out would break an in-place transpose, because _12 would be overwritten
  // before _21 is read from it.
  D3DMATRIX result;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) result.m[r][c] = m->m[c][r];
  *static_cast<D3DMATRIX*>(out) = result;
  return out;
}

// Returns null for a singular matrix and leaves out unchanged, so callers must check the result
// before using it.
D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, float* determinant, const D3DXMATRIX* m) {
  // Cofactor expansion in double precision; the result is rounded once.
  double a[16], inv[16];
  // The copy is row by row, a[4 * row + column], and lets out be the same matrix as m.
  for (int i = 0; i < 16; ++i) a[i] = m->m[i / 4][i % 4];
  // inv collects the signed 3x3 minors already transposed: inv[4 * r + c] leaves out row c and
  // column r of the input, and its sign flips when r + c is odd. For a scaling by 2, 4, 8 this
  // entry is 4 * 8 * 1 = 32.
  inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
           a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
  inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
           a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
  inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
           a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
  inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
            a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
  // Here r is 0 and c is 1, so the terms use rows 0, 2 and 3 and columns 1 to 3. A change to one
  // index has to keep this pattern.
  inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
           a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
  inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
           a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
  inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
           a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
  inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
            a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
  inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
           a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
  inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
           a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
  inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
            a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
  inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
            a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
  inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
           a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
  inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
           a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
  inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
            a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
  inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
            a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
  // Expanding along the first input row reuses the first column of inv. In the scaling example it
  // gives 2 * 32 = 64.
  const double det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
  // Written before the singular test, so the caller gets the zero as well.
  if (determinant) *determinant = (float)det;
  // Only an exact zero counts as singular; a nearly singular matrix still gets an inverse, with
  // very large elements.
  if (det == 0.0) return nullptr;
  // The one rounding to float happens here: 32 / 64 stores 0.5 for the scaling by 2.
  for (int i = 0; i < 16; ++i) out->m[i / 4][i % 4] = (float)(inv[i] / det);
  return out;
}

// The offset belongs in the fourth row because vectors multiply from the left.
// D3DXVec3TransformCoord adds that row, while D3DXVec3TransformNormal leaves it out.
D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z) {
  D3DXMatrixIdentity(out);
  out->_41 = x;
  out->_42 = y;
  out->_43 = z;
  return out;
}

D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, float sx, float sy, float sz) {
  D3DXMatrixIdentity(out);
  out->_11 = sx;
  out->_22 = sy;
  out->_33 = sz;
  return out;
}

// The angle is in radians. A positive one turns +y towards +z: at 90 degrees (0,1,0) picks out the
// second row, (0, c, s), and becomes (0,0,1).
D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* out, float angle) {
  const float s = std::sin(angle), c = std::cos(angle);
  D3DXMatrixIdentity(out);
  out->_22 = c;
  out->_23 = s;
  out->_32 = -s;
  out->_33 = c;
  return out;
}

// The minus sign sits above the diagonal here, unlike in the X and Z forms, so that a positive
// angle turns +z towards +x.
D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* out, float angle) {
  const float s = std::sin(angle), c = std::cos(angle);
  D3DXMatrixIdentity(out);
  out->_11 = c;
  out->_13 = -s;
  out->_31 = s;
  out->_33 = c;
  return out;
}

// A positive angle turns +x towards +y: (1,0,0) becomes (c, s, 0).
D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, float angle) {
  const float s = std::sin(angle), c = std::cos(angle);
  D3DXMatrixIdentity(out);
  out->_11 = c;
  out->_12 = s;
  out->_21 = -s;
  out->_22 = c;
  return out;
}

namespace {

// The four perspective forms differ only in the x/y scales and in the sign
// that decides which way the view looks down z.
D3DXMATRIX* Perspective(D3DXMATRIX* out, float xScale, float yScale, float zn, float zf, bool rightHanded) {
  // Cleared to zero rather than identity, because _44 must be 0: _34 alone then makes the output w
  // equal to z or -z. zn and zf must differ.
  std::memset(out, 0, sizeof(D3DMATRIX));
  out->_11 = xScale;
  out->_22 = yScale;
  if (rightHanded) {
    out->_33 = zf / (zn - zf);
    out->_34 = -1.0f;
    out->_43 = zn * zf / (zn - zf);
  } else {
    // Depth runs from 0 at zn to 1 at zf after the divide by w. With zn 1 and zf 100, _33 is
    // 100/99 and _43 is -100/99, so z = 1 gives 0 and z = 100 gives (10000/99 - 100/99) / 100 = 1.
    // The right-handed form does the same for z = -1 and z = -100.
    out->_33 = zf / (zf - zn);
    out->_34 = 1.0f;
    out->_43 = zn * zf / (zn - zf);
  }
  return out;
}

D3DXMATRIX* Ortho(D3DXMATRIX* out, float w, float h, float zn, float zf, bool rightHanded) {
  // The identity's last column keeps w at 1, so size does not change with distance. Width and
  // height are full extents: with w 640, x = 320 lands on 1. None of w, h and zf - zn may be zero.
  D3DXMatrixIdentity(out);
  out->_11 = 2.0f / w;
  out->_22 = 2.0f / h;
  out->_33 = rightHanded ? 1.0f / (zn - zf) : 1.0f / (zf - zn);
  // Shifts the near plane to depth 0 for both hands: with zn 1 and zf 101, left-handed z = 101
  // gives 1.01 - 0.01 = 1.
  out->_43 = zn / (zn - zf);
  return out;
}

// zAxis points from the eye into the view for left-handed views and out of
// it for right-handed ones; the rest is shared.
D3DXMATRIX* LookAt(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3& zDirection, const D3DXVECTOR3* up) {
  // up needs neither unit length nor a right angle to the view, but it must not be parallel to it,
  // or the cross product gives no x axis. The axes become columns, and the negated dot products
  // move the eye to the origin: an eye at (0,0,-5) looking along +z gets _43 = 5.
  D3DXVECTOR3 zAxis, xAxis, yAxis;
  D3DXVec3Normalize(&zAxis, &zDirection);
  D3DXVec3Cross(&xAxis, up, &zAxis);
  D3DXVec3Normalize(&xAxis, &xAxis);
  // No normalizing is needed here, as zAxis and xAxis are already perpendicular unit vectors.
  D3DXVec3Cross(&yAxis, &zAxis, &xAxis);
  *out = D3DXMATRIX(xAxis.x, yAxis.x, zAxis.x, 0.0f,  //
                    xAxis.y, yAxis.y, zAxis.y, 0.0f,  //
                    xAxis.z, yAxis.z, zAxis.z, 0.0f,  //
                    -D3DXVec3Dot(&xAxis, eye), -D3DXVec3Dot(&yAxis, eye), -D3DXVec3Dot(&zAxis, eye), 1.0f);
  return out;
}

}  // namespace

// w and h measure the view at the near plane, so a point there at x = w / 2 lands on 1 after the
// divide.
D3DXMATRIX* D3DXMatrixPerspectiveLH(D3DXMATRIX* out, float w, float h, float zn, float zf) {
  return Perspective(out, 2.0f * zn / w, 2.0f * zn / h, zn, zf, false);
}

D3DXMATRIX* D3DXMatrixPerspectiveRH(D3DXMATRIX* out, float w, float h, float zn, float zf) {
  return Perspective(out, 2.0f * zn / w, 2.0f * zn / h, zn, zf, true);
}

D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, float fovy, float aspect, float zn, float zf) {
  // fovy is the full vertical angle in radians. At 90 degrees yScale is 1 / tan(45 degrees) = 1,
  // and an aspect of 4/3 gives an x scale of 0.75.
  const float yScale = 1.0f / std::tan(fovy / 2.0f);
  return Perspective(out, yScale / aspect, yScale, zn, zf, false);
}

D3DXMATRIX* D3DXMatrixPerspectiveFovRH(D3DXMATRIX* out, float fovy, float aspect, float zn, float zf) {
  const float yScale = 1.0f / std::tan(fovy / 2.0f);
  return Perspective(out, yScale / aspect, yScale, zn, zf, true);
}

D3DXMATRIX* D3DXMatrixOrthoLH(D3DXMATRIX* out, float w, float h, float zn, float zf) {
  return Ortho(out, w, h, zn, zf, false);
}

D3DXMATRIX* D3DXMatrixOrthoRH(D3DXMATRIX* out, float w, float h, float zn, float zf) {
  return Ortho(out, w, h, zn, zf, true);
}

D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at,
                               const D3DXVECTOR3* up) {
  return LookAt(out, eye, *at - *eye, up);
}

D3DXMATRIX* D3DXMatrixLookAtRH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at,
                               const D3DXVECTOR3* up) {
  // The direction is reversed against the left-handed form, so the target ends up on the negative
  // z axis.
  return LookAt(out, eye, *eye - *at, up);
}

float D3DXVec3Length(const D3DXVECTOR3* v) { return std::sqrt(v->x * v->x + v->y * v->y + v->z * v->z); }

float D3DXVec3Dot(const D3DXVECTOR3* v1, const D3DXVECTOR3* v2) {
  return v1->x * v2->x + v1->y * v2->y + v1->z * v2->z;
}

D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* v2) {
  // All three components are computed before out is written, so out may be v1 or v2.
  const D3DXVECTOR3 r(v1->y * v2->z - v1->z * v2->y, v1->z * v2->x - v1->x * v2->z, v1->x * v2->y - v1->y * v2->x);
  *out = r;
  return out;
}

D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v) {
  // The length is taken before anything is written, so normalizing in place works, as LookAt does
  // with xAxis. A zero vector stays zero instead of being divided by 0.
  const float length = D3DXVec3Length(v);
  if (length == 0.0f) {
    *out = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
  } else {
    *out = D3DXVECTOR3(v->x / length, v->y / length, v->z / length);
  }
  return out;
}

// Treats v as a point with w = 1 and divides by the resulting w. For rotations, scalings and
// translations w stays 1; for a perspective matrix it is the view depth, which the caller must
// keep away from 0.
D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
  const float x = v->x * m->_11 + v->y * m->_21 + v->z * m->_31 + m->_41;
  const float y = v->x * m->_12 + v->y * m->_22 + v->z * m->_32 + m->_42;
  const float z = v->x * m->_13 + v->y * m->_23 + v->z * m->_33 + m->_43;
  const float w = v->x * m->_14 + v->y * m->_24 + v->z * m->_34 + m->_44;
  *out = D3DXVECTOR3(x / w, y / w, z / w);
  return out;
}

// For directions: the translation row is left out and there is no divide. The length is not
// restored, so a scaling matrix changes it.
D3DXVECTOR3* D3DXVec3TransformNormal(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
  const D3DXVECTOR3 r(v->x * m->_11 + v->y * m->_21 + v->z * m->_31, v->x * m->_12 + v->y * m->_22 + v->z * m->_32,
                      v->x * m->_13 + v->y * m->_23 + v->z * m->_33);
  *out = r;
  return out;
}
