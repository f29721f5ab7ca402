// D3DX math: Direct3D's conventions (row vectors, depth 0..1, handedness).
#include <gtest/gtest.h>

#include <cmath>

#include "d3dx8.h"

namespace {

D3DXVECTOR3 Project(const D3DXMATRIX& m, float x, float y, float z) {
  D3DXVECTOR3 in(x, y, z), out;
  D3DXVec3TransformCoord(&out, &in, &m);
  return out;
}

TEST(D3dxMath, PerspectivesMapNearAndFarToZeroAndOne) {
  struct Case {
    const char* name;
    D3DXMATRIX m;
    float forward;  // sign of z in front of the camera
  };
  D3DXMATRIX lh, rh, fovLh, fovRh;
  D3DXMatrixPerspectiveLH(&lh, 2.0f, 1.5f, 1.0f, 100.0f);
  D3DXMatrixPerspectiveRH(&rh, 2.0f, 1.5f, 1.0f, 100.0f);
  D3DXMatrixPerspectiveFovLH(&fovLh, 0.8f, 1.33f, 1.0f, 100.0f);
  D3DXMatrixPerspectiveFovRH(&fovRh, 0.8f, 1.33f, 1.0f, 100.0f);
  for (const Case& c : {Case{"LH", lh, 1.0f}, Case{"RH", rh, -1.0f}, Case{"FovLH", fovLh, 1.0f},
                        Case{"FovRH", fovRh, -1.0f}}) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(Project(c.m, 0, 0, c.forward * 1.0f).z, 0.0f, 1e-6f);
    EXPECT_NEAR(Project(c.m, 0, 0, c.forward * 100.0f).z, 1.0f, 1e-6f);
    // The w of a point in front of the camera is positive (it is not clipped).
    EXPECT_FLOAT_EQ(c.m._34, c.forward);
  }
  // Width and height of the near plane map to the unit square.
  EXPECT_NEAR(Project(lh, 1.0f, 0.75f, 1.0f).x, 1.0f, 1e-6f);
  EXPECT_NEAR(Project(lh, 1.0f, 0.75f, 1.0f).y, 1.0f, 1e-6f);
  EXPECT_NEAR(fovRh._22, 1.0f / std::tan(0.4f), 1e-6f);
  EXPECT_NEAR(fovRh._11, 1.0f / std::tan(0.4f) / 1.33f, 1e-6f);
}

TEST(D3dxMath, LookAtPutsTheEyeAtTheOriginFacingTheTarget) {
  const D3DXVECTOR3 eye(1.0f, 2.0f, -5.0f), at(1.0f, 2.0f, 5.0f), up(0.0f, 1.0f, 0.0f);
  D3DXMATRIX lh, rh;
  D3DXMatrixLookAtLH(&lh, &eye, &at, &up);
  D3DXMatrixLookAtRH(&rh, &eye, &at, &up);
  const D3DXVECTOR3 origin = Project(lh, eye.x, eye.y, eye.z);
  EXPECT_NEAR(origin.x, 0.0f, 1e-6f);
  EXPECT_NEAR(origin.z, 0.0f, 1e-6f);
  EXPECT_NEAR(Project(lh, at.x, at.y, at.z).z, 10.0f, 1e-5f);   // left-handed: ahead is +z
  EXPECT_NEAR(Project(rh, at.x, at.y, at.z).z, -10.0f, 1e-5f);  // right-handed: ahead is -z
  // A point above the eye stays above in both.
  EXPECT_NEAR(Project(lh, 1.0f, 3.0f, -5.0f).y, 1.0f, 1e-6f);
  EXPECT_NEAR(Project(rh, 1.0f, 3.0f, -5.0f).y, 1.0f, 1e-6f);
  // The right-hand side of the viewer: +x in a left-handed view looking down +z.
  EXPECT_NEAR(Project(lh, 2.0f, 2.0f, -5.0f).x, 1.0f, 1e-6f);
  EXPECT_NEAR(Project(rh, 2.0f, 2.0f, -5.0f).x, -1.0f, 1e-6f);
}

TEST(D3dxMath, RowVectorsComposeLeftToRight) {
  D3DXMATRIX translate, scale, both;
  D3DXMatrixTranslation(&translate, 1.0f, 0.0f, 0.0f);
  D3DXMatrixScaling(&scale, 2.0f, 2.0f, 2.0f);
  both = translate * scale;  // translate first, then scale
  EXPECT_FLOAT_EQ(Project(both, 1.0f, 0.0f, 0.0f).x, 4.0f);
  D3DXMatrixMultiply(&both, &scale, &translate);  // aliasing-free order swap
  EXPECT_FLOAT_EQ(Project(both, 1.0f, 0.0f, 0.0f).x, 3.0f);

  D3DXMATRIX inverse, product;
  ASSERT_NE(D3DXMatrixInverse(&inverse, nullptr, &both), nullptr);
  D3DXMatrixMultiply(&product, &both, &inverse);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(product.m[i / 4][i % 4], i % 5 == 0 ? 1.0f : 0.0f, 1e-6f);
  D3DXMATRIX singular;
  D3DXMatrixScaling(&singular, 1.0f, 0.0f, 1.0f);
  float det = 1.0f;
  EXPECT_EQ(D3DXMatrixInverse(&inverse, &det, &singular), nullptr);
  EXPECT_EQ(det, 0.0f);
}

TEST(D3dxMath, RotationsTurnCounterClockwiseLookingDownTheAxis) {
  D3DXMATRIX r;
  D3DXMatrixRotationY(&r, D3DX_PI / 2);
  D3DXVECTOR3 v = Project(r, 0.0f, 0.0f, 1.0f);  // +z turns to +x (left-handed)
  EXPECT_NEAR(v.x, 1.0f, 1e-6f);
  EXPECT_NEAR(v.z, 0.0f, 1e-6f);
  D3DXMatrixRotationZ(&r, D3DX_PI / 2);
  v = Project(r, 1.0f, 0.0f, 0.0f);
  EXPECT_NEAR(v.y, 1.0f, 1e-6f);
  D3DXVECTOR3 zero(0, 0, 0), n;
  D3DXVec3Normalize(&n, &zero);
  EXPECT_EQ(n, zero);
}

}  // namespace
