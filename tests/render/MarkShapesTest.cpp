// Mark shapes and their generators: sizes and colours, the joint mark's
// constant screen size and its hit region.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

#include "Camera.h"
#include "MarkShapeArray.h"
#include "MarkShapes.h"

namespace {

// The counts follow from triangle and line lists that repeat shared points. A sphere of 8 has two
// caps of 8 triangles and two bands of 8 quads at six points each: 48 + 96 = 144. A grid of 3 x 5
// has 4 + 6 lines of two points, 20. A cone of 8 has 8 side and 8 base triangles, 48.
TEST(MarkShapeTest, GeneratorsFillExactlyTheirPointCounts) {
  struct Case {
    const char* name;
    std::function<int(CMarkShapeArray&)> make;
    int points;
  } cases[] = {
      {"sphere 8", [](CMarkShapeArray& a) { return a.MakeSphere(8, 0.05f); }, 144},
      {"sphere 16", [](CMarkShapeArray& a) { return a.MakeSphere(16, 1.0f); }, 672},
      {"wire sphere 32", [](CMarkShapeArray& a) { return a.MakeWireSphere(32, 1.0f); }, 5628},
      {"grid 20 x 20", [](CMarkShapeArray& a) { return a.MakeGrid({0, 0, 0}, 20, 20, 1, 1, {0, 1, 0}); }, 84},
      {"grid 3 x 5", [](CMarkShapeArray& a) { return a.MakeGrid({1, 2, 3}, 3, 5, 0.5f, 2, {0, 0, 1}); }, 20},
      {"band 4", [](CMarkShapeArray& a) { return a.MakeRingBand(0, 4, 0.015f, 0.015f, -0.2f, 0.2f); }, 24},
      {"cone 8", [](CMarkShapeArray& a) { return a.MakeCone(8, 0.018f, 0.05f, 0, {1, 0, 0}); }, 48},
  };
  for (const Case& c : cases) {
    // A new array for each case, so that the size counts the points of one generator alone.
    CMarkShapeArray array;
    EXPECT_EQ(c.make(array), 1) << c.name;
    EXPECT_EQ(array.GetSize(), c.points) << c.name;
  }
}

TEST(MarkShapeTest, SphereAndBandPointsLieOnTheirShapes) {
  CMarkShapeArray sphere;
  sphere.MakeSphere(8, 2.0f);
  std::set<std::tuple<int, int, int>> distinct;
  for (int i = 0; i < sphere.GetSize(); ++i) {
    // Within the error of the system's sine and cosine near a half turn.
    EXPECT_NEAR(CVector3::Length(sphere[i]), 2.0f, 0.05f);
    // Rounding to thousandths merges the copies of a corner that neighbouring triangles repeat, so
    // the 144 points shrink to the corners of the shape.
    distinct.insert({int(std::lround(sphere[i].x * 1000)), int(std::lround(sphere[i].y * 1000)),
                     int(std::lround(sphere[i].z * 1000))});
  }
  EXPECT_EQ(distinct.size(), 26u);  // two poles and three rings of eight

  CMarkShapeArray band;
  band.MakeRingBand(0, 4, 0.015f, 0.015f, -0.2f, 0.2f);
  // A square tube along X: corners at 0, 90, 180 and 270 degrees.
  EXPECT_NEAR(band[0].x, 0.2f, 1e-6f);
  EXPECT_NEAR(band[0].y, 0.015f, 1e-6f);
  EXPECT_NEAR(band[0].z, 0.0f, 1e-6f);
  // Wider than the tolerance at 0 degrees, because the cosine of a quarter turn need not come out
  // as exactly zero.
  EXPECT_NEAR(band[2].y, 0.0f, 1e-4f);
  EXPECT_NEAR(band[2].z, 0.015f, 1e-4f);
  // The tube runs along X, so the distance from its axis leaves x out.
  for (int i = 0; i < band.GetSize(); ++i) EXPECT_NEAR(std::hypot(band[i].y, band[i].z), 0.015f, 0.0004f);

  CMarkShapeArray cone;
  // The 8 side triangles fill points 0 to 23, each base triangle follows from 24 on with the
  // centre as its third point, and point 2 is the tip.
  cone.MakeCone(8, 0.018f, 0.05f, 0.0f, {0, 0, 1});
  // Base triangles share the base centre at the origin when C is 0.
  for (int j = 0; j < 8; ++j) EXPECT_EQ(CVector3::Length(cone[24 + j * 3 + 2]), 0.0f);
  EXPECT_NEAR(cone[2].z, 0.05f, 1e-6f);
}

TEST(MarkShapeTest, MarksHaveTheirSizesAndColours) {
  CBoneFrameVertex bone;
  CMatrix4 placement;
  CMatrix4::Translation(placement, 1, 2, 3);
  bone.Calc(placement);
  COriginAxisVertex origin;
  CJointMarkVertex joint;
  CMatrix4 camera;
  CMatrix4::Identity(camera);
  joint.Calc({0, 0, 5}, CQuaternion{0, 0, 0, 1}, camera);
  CVertexSelMarkVertex2d mark;
  CVertexSelRect rect;
  // The corners are given from the lower right to the upper left, as in a drag backwards; the x
  // checks below show that they are kept in that order, not sorted.
  rect.Calc(CIntRect(30, 40, 10, 20));

  EXPECT_EQ(bone.GetSize(), 26);
  EXPECT_EQ(bone[0].color, 0x5D72C8FFu);
  EXPECT_EQ(bone[25].z, 4.0f);  // the unit axis end (0, 0, 1) moved by (1, 2, 3)
  // 84 points of a grid of 20 x 20 lines, then two for each axis: X ends at 85, Y at 87 and Z at
  // 89.
  ASSERT_EQ(origin.GetSize(), 90);
  EXPECT_EQ(origin[0].color, 0xFFC8C8C8u);
  EXPECT_EQ(origin[85].color, 0xFFFF0000u);
  EXPECT_EQ(origin[85].x, 100.0f);
  EXPECT_EQ(origin[87].color, 0xFF00FF00u);
  EXPECT_EQ(origin[89].color, 0xFF0000FFu);
  EXPECT_EQ(origin[89].z, 100.0f);
  // The solid mark takes the first 48 points and the three axis lines the last six.
  ASSERT_EQ(joint.GetSize(), 54);
  EXPECT_EQ(joint[0].color, 0xFFFF0000u);
  EXPECT_EQ(joint[48].color, 0xFFFF0000u);
  EXPECT_EQ(joint[50].color, 0xFF00FF00u);
  EXPECT_EQ(joint[53].color, 0xFF0000FFu);
  EXPECT_EQ(rect.GetSize(), 8);
  EXPECT_EQ(rect[0].color, 0xFF00FF00u);
  EXPECT_EQ(rect[0].x, 30.0f);
  EXPECT_EQ(rect[1].x, 10.0f);

  struct MarkCase {
    void (CVertexSelMarkVertex2d::*calc)(const CIntPoint&);
    DWORD color;
  } marks[] = {{&CVertexSelMarkVertex2d::CalcSelect, 0xFF00FF00},
               {&CVertexSelMarkVertex2d::CalcSelected, 0xFF8080FF},
               {&CVertexSelMarkVertex2d::CalcLocked, 0xFFFF0000},
               {&CVertexSelMarkVertex2d::CalcVertex, 0xFF000000}};
  for (const MarkCase& c : marks) {
    (mark.*c.calc)(CIntPoint(0, 0));
    // One mark object serves all four cases, so a size of 4 also shows that each call replaces the
    // earlier points instead of adding to them. The corners reach two pixels to either side of the
    // given point.
    ASSERT_EQ(mark.GetSize(), 4);
    EXPECT_EQ(mark[0].color, c.color);
    EXPECT_EQ(mark[0].x, -2.0f);
    EXPECT_EQ(mark[2].y, 2.0f);
  }
}

// A camera at the origin looking down -Z (rows X, Y, Z, position).
CMatrix4 FrontCamera() {
  CMatrix4 m;
  CMatrix4::Identity(m);
  m.m[10] = -1.0f;
  return m;
}

struct Projection {
  CMatrix4 projection, view, camera;
  Projection() : camera(FrontCamera()) {
    CCamera c;
    // The lens and the camera matrix are set before the matrices are read back, since both results
    // derive from them.
    c.SetProState(45.0f, 1.0f, 0.01f, 100.0f);
    c.SetCameraMatrix(DEVICE_DEVTYPE_GL, camera.m);
    c.GetProjMatrix(DEVICE_DEVTYPE_GL, projection.m);
    c.GetViewMatrix(DEVICE_DEVTYPE_GL, view.m);
  }
  CIntPoint Screen(const CVector3& p) const {
    CIntPoint out;
    return WorldToScreen(out, p, CIntPoint(512, 512), projection, view);
  }
};

// The far position is the near one times 40, so both lie on one line of sight and only the
// distance differs. A mark that shrank with distance would be far narrower at the second.
TEST(JointMarkTest, NearAndFarJointsGetMarksOfOneScreenSize) {
  const Projection p;
  auto width = [&](const CVector3& position) {
    CJointMarkVertex mark;
    mark.Calc(position, CQuaternion{0, 0, 0, 1}, p.camera);
    int lo = 1 << 30, hi = -(1 << 30);
    // Only the solid part is measured; the axis lines from point 48 on would widen the span.
    for (int i = 0; i < 48; ++i) {
      const CIntPoint s = p.Screen(CVector3{mark[i].x, mark[i].y, mark[i].z});
      lo = std::min(lo, s.x);
      hi = std::max(hi, s.x);
    }
    return hi - lo;
  };
  const int near = width({0.2f, 0.1f, -2.0f});
  const int far = width({8.0f, 4.0f, -80.0f});
  // Without this lower bound, two marks that both collapsed to nothing would pass the comparison
  // below, whose one pixel allows for rounding.
  EXPECT_GT(near, 10);
  EXPECT_NEAR(near, far, 1);
}

TEST(JointMarkTest, OnlyTheSphereAroundTheMarkCentreIsHit) {
  const Projection p;
  const CVector3 joint{0.0f, 0.0f, -30.0f};
  CJointMarkVertex mark;
  // The mark centre sits at view depth 1.5 on the joint's line of sight.
  const CIntPoint centre = p.Screen(joint);
  auto hit = [&](int dx) {
    return mark.IsHitMark(CIntPoint(centre.x + dx, centre.y), CIntPoint(512, 512), joint, CQuaternion{0, 0, 0, 1},
                          p.camera, p.projection, p.view);
  };
  EXPECT_EQ(hit(0), 1);
  // Straight ahead the centre lies 1.5 / cos(1) away, where 0.05 spans
  // about 11 of 512 pixels under a 45 degree view.
  EXPECT_EQ(hit(9), 1);
  EXPECT_EQ(hit(-9), 1);
  // At a distance of 2.776 the half height is 2.776 x tan 22.5 = 1.150 for 256 pixels. So 9 pixels
  // are about 0.040, inside the radius of 0.05, and 13 are about 0.058, outside it; the margin of
  // some two pixels on each side absorbs the rounding.
  EXPECT_EQ(hit(13), 0);
  EXPECT_EQ(hit(-13), 0);
}

}  // namespace
