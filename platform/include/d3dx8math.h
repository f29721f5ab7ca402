// The D3DX 8 math helpers the system uses: vectors and matrices in
// Direct3D's row-vector convention (a point transforms as v * M, the
// translation is in the fourth row). Plain float math, rounded as written.
#pragma once

#include "d3d8types.h"

#define D3DX_PI ((float)3.141592654f)
// The factor is computed in float, so an integer argument is not truncated: 90 gives about 1.5708.
// A double argument makes the result double.
#define D3DXToRadian(degree) ((degree) * (D3DX_PI / 180.0f))
#define D3DXToDegree(radian) ((radian) * (180.0f / D3DX_PI))

struct D3DXVECTOR2 {
  float x, y;
  // Defaulted, so a plain local `D3DXVECTOR2 v;` holds indeterminate values until x and y are
  // assigned, whereas `D3DXVECTOR2()` gives zeros.
  D3DXVECTOR2() = default;
  D3DXVECTOR2(float fx, float fy) : x(fx), y(fy) {}
};

// Adds only constructors and operators to D3DVECTOR, with no data or virtual functions of its own,
// so a pointer to it serves wherever a D3DVECTOR pointer is taken.
struct D3DXVECTOR3 : public D3DVECTOR {
  D3DXVECTOR3() = default;
  // x, y and z belong to the base, so they are assigned in the body; a member initialiser list
  // cannot name inherited members.
  D3DXVECTOR3(float fx, float fy, float fz) {
    x = fx;
    y = fy;
    z = fz;
  }
  // Left implicit so that a plain D3DVECTOR can stand as an operand of the operators below.
  D3DXVECTOR3(const D3DVECTOR& v) : D3DVECTOR(v) {}
  // Reads three consecutive floats without a null check. Being explicit, it keeps a float pointer
  // from silently turning into a vector.
  explicit D3DXVECTOR3(const float* f) {
    x = f[0];
    y = f[1];
    z = f[2];
  }
  D3DXVECTOR3 operator+(const D3DXVECTOR3& v) const { return D3DXVECTOR3(x + v.x, y + v.y, z + v.z); }
  D3DXVECTOR3 operator-(const D3DXVECTOR3& v) const { return D3DXVECTOR3(x - v.x, y - v.y, z - v.z); }
  // The scalar goes on the right: `v * 2.0f` matches this member, `2.0f * v` does not.
  D3DXVECTOR3 operator*(float f) const { return D3DXVECTOR3(x * f, y * f, z * f); }
  D3DXVECTOR3 operator-() const { return D3DXVECTOR3(-x, -y, -z); }
  // Exact comparison without a tolerance: results that differ only by rounding are unequal, and a
  // vector holding a NaN is unequal even to itself.
  bool operator==(const D3DXVECTOR3& v) const { return x == v.x && y == v.y && z == v.z; }
  bool operator!=(const D3DXVECTOR3& v) const { return !(*this == v); }
};

struct D3DXVECTOR4 {
  float x, y, z, w;
  D3DXVECTOR4() = default;
  D3DXVECTOR4(float fx, float fy, float fz, float fw) : x(fx), y(fy), z(fz), w(fw) {}
};

struct D3DXMATRIX : public D3DMATRIX {
  D3DXMATRIX() = default;
  D3DXMATRIX(const D3DMATRIX& m) : D3DMATRIX(m) {}
  explicit D3DXMATRIX(const float* f) {
    // Fills row by row: f[7] lands in m[1][3], and f[12] to f[14] become the translation in the
    // fourth row.
    for (int i = 0; i < 16; ++i) m[i / 4][i % 4] = f[i];
  }
  D3DXMATRIX(float f11, float f12, float f13, float f14, float f21, float f22, float f23, float f24, float f31,
             float f32, float f33, float f34, float f41, float f42, float f43, float f44) {
    _11 = f11, _12 = f12, _13 = f13, _14 = f14;
    _21 = f21, _22 = f22, _23 = f23, _24 = f24;
    _31 = f31, _32 = f32, _33 = f33, _34 = f34;
    _41 = f41, _42 = f42, _43 = f43, _44 = f44;
  }
  // Indices count from zero while the element names count from one, so (3, 0) is _41, the x
  // translation. Neither index is range-checked.
  float& operator()(UINT row, UINT col) { return m[row][col]; }
  float operator()(UINT row, UINT col) const { return m[row][col]; }
  // Exposes the elements in place, row after row; the pointer is valid only as long as this matrix
  // lives.
  operator float*() { return &_11; }
  operator const float*() const { return &_11; }
  inline D3DXMATRIX operator*(const D3DXMATRIX& other) const;
  // The product is complete in a temporary before it is assigned, so `a *= a` works. The transform
  // already held applies first, then other's.
  D3DXMATRIX& operator*=(const D3DXMATRIX& other) { return *this = *this * other; }
  // Compares element values exactly. Without this operator, `a == b` would go through the float
  // pointer conversions and compare addresses.
  bool operator==(const D3DXMATRIX& other) const {
    for (int i = 0; i < 16; ++i)
      if (m[i / 4][i % 4] != other.m[i / 4][i % 4]) return false;
    return true;
  }
  bool operator!=(const D3DXMATRIX& other) const { return !(*this == other); }
};

VESK_PLATFORM_API D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out);
VESK_PLATFORM_API BOOL D3DXMatrixIsIdentity(const D3DXMATRIX* m);
// out = m1 * m2 (m1's transform first); out may be m1 or m2.
VESK_PLATFORM_API D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* m1, const D3DXMATRIX* m2);
VESK_PLATFORM_API D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* m);
// NULL when the matrix is singular; the determinant is stored when asked for.
VESK_PLATFORM_API D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, float* determinant, const D3DXMATRIX* m);
VESK_PLATFORM_API D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z);
VESK_PLATFORM_API D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, float sx, float sy, float sz);
// The angle is in radians, as for the Y and Z rotations; degrees go through D3DXToRadian first.
VESK_PLATFORM_API D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* out, float angle);
VESK_PLATFORM_API D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* out, float angle);
VESK_PLATFORM_API D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, float angle);

// Projections map the view volume to x, y in -1..1 and z in 0..1.
VESK_PLATFORM_API D3DXMATRIX* D3DXMatrixPerspectiveLH(D3DXMATRIX* out, float w, float h, float zn, float zf);
VESK_PLATFORM_API D3DXMATRIX* D3DXMatrixPerspectiveRH(D3DXMATRIX* out, float w, float h, float zn, float zf);
// fovy is the full vertical angle in radians and aspect is width over height: pi/2 with 4/3 scales
// y by 1 and x by 0.75.
VESK_PLATFORM_API D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, float fovy, float aspect, float zn,
                                                         float zf);
VESK_PLATFORM_API D3DXMATRIX* D3DXMatrixPerspectiveFovRH(D3DXMATRIX* out, float fovy, float aspect, float zn,
                                                         float zf);
VESK_PLATFORM_API D3DXMATRIX* D3DXMatrixOrthoLH(D3DXMATRIX* out, float w, float h, float zn, float zf);
VESK_PLATFORM_API D3DXMATRIX* D3DXMatrixOrthoRH(D3DXMATRIX* out, float w, float h, float zn, float zf);
// The view axes come from cross products, so eye and at must differ and up must not be parallel to
// the line between them.
VESK_PLATFORM_API D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at,
                                                 const D3DXVECTOR3* up);
VESK_PLATFORM_API D3DXMATRIX* D3DXMatrixLookAtRH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at,
                                                 const D3DXVECTOR3* up);

VESK_PLATFORM_API float D3DXVec3Length(const D3DXVECTOR3* v);
VESK_PLATFORM_API float D3DXVec3Dot(const D3DXVECTOR3* v1, const D3DXVECTOR3* v2);
// Operand order matters: swapping v1 and v2 negates the result.
VESK_PLATFORM_API D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* v2);
// A zero vector stays zero.
VESK_PLATFORM_API D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v);
// (x, y, z, 1) * m, divided by the resulting w.
VESK_PLATFORM_API D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m);
// (x, y, z, 0) * m: directions ignore the translation.
VESK_PLATFORM_API D3DXVECTOR3* D3DXVec3TransformNormal(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m);

// Defined down here because the body needs D3DXMatrixMultiply declared first; inline lets several
// source files include the definition.
inline D3DXMATRIX D3DXMATRIX::operator*(const D3DXMATRIX& other) const {
  // Starts uninitialised, since the multiplication writes every element; using a separate result
  // leaves both operands unchanged.
  D3DXMATRIX out;
  D3DXMatrixMultiply(&out, this, &other);
  return out;
}
