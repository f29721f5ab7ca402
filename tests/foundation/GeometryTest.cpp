/*
 * Checks integer rectangles and points, a clamped counter, and float geometry: planes, spheres,
 * closest points, capsules, a bounding box and the view frustum. Many cases sit on a boundary,
 * such as touching spheres or a point on an edge, or are degenerate, such as a zero direction or
 * coincident ends, because the results there are a convention that callers can depend on. Several
 * tests run a table of inputs and expected results through one function. The geometry functions
 * write to their first argument and many also return it, so calls can be nested inside an
 * expectation. The frustum tests measure with Side, which relies on plane normals pointing into
 * the view volume.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "ArrayBuffer.h"
#include "BoundedCounter.h"
#include "GeoTests.h"
#include "IntGeometry.h"
#include "MathExpect.h"
#include "QZList.h"

namespace {
// Compares edge by edge, in the order left, top, right, bottom, so that a failure shows which edge
// is off.
void ExpectRect(const CIntRect& r, int32_t l, int32_t t, int32_t rt, int32_t b) {
  EXPECT_EQ(r.left, l);
  EXPECT_EQ(r.top, t);
  EXPECT_EQ(r.right, rt);
  EXPECT_EQ(r.bottom, b);
}

// The signed distance from the plane when the normal has unit length: positive on the side the
// normal points to, zero on the plane.
float Side(const CPlane& plane, const CVector3& p) { return CVector3::Dot(plane.normal, p) + plane.d; }
}  // namespace

TEST(IntRect, CornersArePutInOrderAndEdgesAreInside) {
  const CIntRect r = CIntRect::FromCorners(CIntPoint(10, 5), CIntPoint(2, 8));
  ExpectRect(r, 2, 5, 10, 8);
  // The right and bottom edges count as inside, unlike in Win32's PtInRect, so a rectangle from 2
  // to 10 accepts eleven x positions.
  EXPECT_EQ(PointInRect(CIntPoint(10, 8), r), 1);
  EXPECT_EQ(PointInRect(CIntPoint(2, 5), r), 1);
  EXPECT_EQ(PointInRect(CIntPoint(11, 8), r), 0);
  EXPECT_EQ(PointInRect(CIntPoint(5, 4), r), 0);
}

TEST(IntRect, PositionSizeAndMoves) {
  // The second point is a size, not a corner: 3 + 10 = 13 and 4 + 20 = 24. FromCorners is the one
  // that takes two corners.
  CIntRect r(CIntPoint(3, 4), CIntPoint(10, 20));
  ExpectRect(r, 3, 4, 13, 24);
  EXPECT_EQ(RectWidth(r), 10);
  EXPECT_EQ(r.Height(), 20);
  CIntPoint size;
  // IntPointDiffers gives 0 for equal points, the reverse of RectEqual below.
  EXPECT_EQ(IntPointDiffers(GetRectSize(size, r), CIntPoint(10, 20)), 0);
  EXPECT_EQ(IntPointDiffers(r.GetTopLeft(), CIntPoint(3, 4)), 0);
  // The amount is applied to both sides: x grows from 3..13 to 1..15, while the negative y shrinks
  // 4..24 to 5..23.
  r.Inflate(2, -1);
  ExpectRect(r, 1, 5, 15, 23);
  r.Offset(-1, 5);
  ExpectRect(r, 0, 10, 14, 28);
  CIntRect other;
  RectFromPosSize(other, CIntPoint(0, 10), CIntPoint(14, 18));
  EXPECT_EQ(RectEqual(r, other), 1);
  other.right = 15;
  EXPECT_EQ(RectEqual(r, other), 0);
}

// Each edge is taken relative to the source's origin, scaled by destination size over source size,
// and added to the destination's origin. In the first case x scales by 0.5 and y by 2, so 10, 10
// becomes 5, 20. The cut to an integer comes after the origin is added, which is what the negative
// case shows.
TEST(IntRect, MapBetweenFramesScalesAndTruncatesTowardZero) {
  struct Case {
    CIntRect destination, rect, source, expected;
  } cases[] = {
      {{0, 0, 50, 200}, {10, 10, 20, 20}, {0, 0, 100, 100}, {5, 20, 10, 40}},
      {{0, 0, 3, 3}, {1, 1, 3, 3}, {0, 0, 4, 4}, {0, 0, 2, 2}},
      // -10 + 0.75 = -9.25 truncates to -9, not -10.
      {{-10, -10, -7, -7}, {1, 1, 3, 3}, {0, 0, 4, 4}, {-9, -9, -7, -7}},
      {{100, 100, 200, 300}, {60, 70, 80, 90}, {50, 50, 150, 150}, {110, 140, 130, 180}},
      // 56/48 as a float lies just below 7/6: 18 maps to 20 (the mode
      // panel's BIND option pane).
      {{0, 0, 168, 56}, {2, 18, 46, 30}, {0, 0, 48, 48}, {7, 20, 161, 34}},
      // An empty source frame maps onto the destination's origin.
      {{5, 6, 50, 60}, {1, 2, 3, 4}, {0, 0, 0, 0}, {5, 6, 5, 6}},
  };
  for (const Case& c : cases) {
    CIntRect out;
    MapRectBetweenFrames(out, c.destination, c.rect, c.source);
    ExpectRect(out, c.expected.left, c.expected.top, c.expected.right, c.expected.bottom);
  }
}

TEST(IntPoint, MaximumAndListCopy) {
  CIntPoint out;
  // The maximum is taken for x and y apart, so the result (2, 7) is neither of the inputs.
  MaxIntPoint(out, CIntPoint(-3, 7), CIntPoint(2, -9));
  EXPECT_EQ(out.x, 2);
  EXPECT_EQ(out.y, 7);

  CQZList<CIntPoint> points;
  points.AddTail(CIntPoint(1, 2));
  points.AddTail(CIntPoint(3, 4));
  points.AddTail(CIntPoint(-5, 6));
  CArrayBuffer<CIntPoint> array;
  // The array receives the points from head to tail, the order in which AddTail put them in.
  points.CopyToArray(array);
  ASSERT_EQ(array.GetSize(), 3);
  EXPECT_EQ(IntPointDiffers(array[0], CIntPoint(1, 2)), 0);
  EXPECT_EQ(IntPointDiffers(array[2], CIntPoint(-5, 6)), 0);
}

TEST(BoundedCounter, ClampsAndReportsTheOvershoot) {
  // The arguments are the maximum, the minimum and the start value, which Reset brings back at the
  // end of the test.
  CBoundedCounter counter(10, 0, 9);
  EXPECT_EQ(counter.Inc(), 1);
  EXPECT_EQ(counter.GetValue(), 10);
  EXPECT_EQ(counter.GetOverflow(), 0);
  // At the maximum Inc changes nothing, returns 0 and sets the overflow flag; merely reaching 10
  // on the call before did not set it.
  EXPECT_EQ(counter.Inc(), 0);
  EXPECT_EQ(counter.GetValue(), 10);
  EXPECT_EQ(counter.GetOverflow(), 1);

  EXPECT_EQ(counter.Set(8), 0);
  EXPECT_EQ(counter.GetOverflow(), 0);  // Set clears the flag first
  // 8 + 5 = 13 is cut to 10, and the 3 that did not fit are returned.
  EXPECT_EQ(counter.Add(5), 3);
  EXPECT_EQ(counter.GetValue(), 10);
  EXPECT_EQ(counter.Add(0), 0);
  EXPECT_EQ(counter.GetOverflow(), 1);  // Add keeps it
  // The cut is reported as a positive amount at the lower end too: -4 is raised to 0 and 4 comes
  // back.
  EXPECT_EQ(counter.Set(-4), 4);
  EXPECT_EQ(counter.GetValue(), 0);
  EXPECT_EQ(counter.Dec(), 0);
  EXPECT_EQ(counter.GetValue(), 0);

  // Step takes either sign and stops at the limits: 0 + 7 - 3 = 4, then 4 - 6 = -2 is held at 0
  // with 2 cut off. Sub of a negative amount adds: 0 + 13 is held at 10 with 3 cut off.
  EXPECT_EQ(counter.Step(7), 0);
  EXPECT_EQ(counter.Step(-3), 0);
  EXPECT_EQ(counter.GetValue(), 4);
  EXPECT_EQ(counter.Step(-6), 2);
  EXPECT_EQ(counter.Sub(-13), 3);
  EXPECT_EQ(counter.GetValue(), 10);

  counter.Reset();
  EXPECT_EQ(counter.GetValue(), 9);
  EXPECT_EQ(counter.GetMax(), 10);
  EXPECT_EQ(counter.GetMin(), 0);
  EXPECT_EQ(counter.GetOverflow(), 0);
}

TEST(BoundedCounter, SetToMaxMarksOnlyWhenAsked) {
  CBoundedCounter counter;
  counter.Init(5, -5, 0);
  // The argument comes back as the result and decides on the flag: 0 leaves it clear, 7 sets it.
  EXPECT_EQ(counter.SetToMax(0), 0);
  EXPECT_EQ(counter.GetValue(), 5);
  EXPECT_EQ(counter.GetOverflow(), 0);
  EXPECT_EQ(counter.SetToMax(7), 7);
  EXPECT_EQ(counter.GetOverflow(), 1);
}

TEST(BoundedCounter, ChangesAtTheIntegerLimitsNeitherWrapNorOverflow) {
  CBoundedCounter counter(INT_MAX, INT_MIN, INT_MAX);
  EXPECT_EQ(counter.Inc(), 0);
  EXPECT_EQ(counter.GetValue(), INT_MAX);
  // The sum 2 * INT_MAX does not fit an int, so the limit has to be tested without forming it in
  // one.
  EXPECT_EQ(counter.Add(INT_MAX), INT_MAX);  // the cut does not fit: held at INT_MAX
  EXPECT_EQ(counter.GetValue(), INT_MAX);
  EXPECT_EQ(counter.Set(0), 0);
  // 0 + INT_MIN is exactly the minimum, so nothing is cut. INT_MIN has no positive counterpart in
  // an int, so a step cannot simply be negated and subtracted.
  EXPECT_EQ(counter.Step(INT_MIN), 0);
  EXPECT_EQ(counter.GetValue(), INT_MIN);
  EXPECT_EQ(counter.Dec(), 0);
  EXPECT_EQ(counter.Sub(1), 1);
  EXPECT_EQ(counter.GetValue(), INT_MIN);
}

TEST(Plane, ClassifiesBySideForAnyNormalLength) {
  const CVector3 point{0.1f, 0.7f, 0.3f};
  const CVector3 normals[] = {{1.0f, 2.0f, 3.0f}, {0.0f, 0.0f, 0.001f}, {-7.0f, 0.3f, 11.0f}};
  for (const CVector3& n : normals) {
    CPlane plane;
    CPlane::Set(plane, point, n);
    // The point that defines the plane seldom gives exactly zero in floats, so the classification
    // needs a tolerance. The normal of length 0.001 limits it from above: a step that short must
    // still count as off the plane.
    EXPECT_EQ(CPlane::ClassifyPoint(point, plane), 0);
    CVector3 p;
    EXPECT_EQ(CPlane::ClassifyPoint(CVector3::Add(p, point, n), plane), 1);
    EXPECT_EQ(CPlane::ClassifyPoint(CVector3::Subtract(p, point, n), plane), -1);
  }
  // A plane without a normal has no sides. Each point is on it and the nearest point is the
  // origin, although d is 1.
  const CPlane flat{{0.0f, 0.0f, 0.0f}, 1.0f};
  CVector3 origin;
  EXPECT_EQ(CPlane::ClassifyPoint(CVector3{1.0f, 2.0f, 3.0f}, flat), 0);
  ExpectVectorNear(CPlane::ClosestToOrigin(origin, flat), CVector3{0.0f, 0.0f, 0.0f}, 0.0f);
}

TEST(Plane, NormalAndPointNearestTheOrigin) {
  CPlane plane;
  // The normal is scaled to length 1, which makes d = -5 in the form Side uses. The point nearest
  // the origin is then the normal times 5.
  CPlane::Set(plane, CVector3{3.0f, -1.0f, 5.0f}, CVector3{0.0f, 0.0f, 2.0f});
  CVector3 out;
  ExpectVectorNear(CPlane::GetNormal(out, plane), CVector3{0.0f, 0.0f, 1.0f}, 0.0f);
  ExpectVectorNear(CPlane::ClosestToOrigin(out, plane), CVector3{0.0f, 0.0f, 5.0f}, 1e-6f);
}

TEST(Sphere, ContainsAndOverlapsCountTouching) {
  CSphere a, b;
  CSphere::Set(a, CVector3{0.0f, 0.0f, 0.0f}, 1.0f);
  CSphere::Set(b, CVector3{3.0f, 0.0f, 0.0f}, 2.0f);
  EXPECT_EQ(CSphere::Contains(a, CVector3{0.0f, 1.0f, 0.0f}), 1);
  EXPECT_EQ(CSphere::Contains(a, CVector3{0.0f, 1.001f, 0.0f}), 0);
  // The centres are 3 apart and the radii add up to 1 + 2 = 3, so the spheres just touch; with
  // 1.99 they fall short.
  EXPECT_EQ(CSphere::Overlaps(a, b), 1);
  EXPECT_EQ(SpheresOverlap(a.centre, a.radius, b.centre, 1.99f), 0);
}

// Despite the name, start and direction stand for an endless line in both directions; their length
// matters only when it is zero.
TEST(Sphere, HitsSegmentTestsTheWholeLine) {
  const CVector3 start{0.0f, 0.0f, 0.0f}, direction{0.0f, 0.0f, 1.0f};
  struct Case {
    CVector3 centre;
    float radius;
    int hit;
  } cases[] = {
      {{0.0f, 0.5f, 0.5f}, 1.0f, 1},    // on the segment
      {{0.0f, 0.0f, -10.0f}, 1.0f, 1},  // behind the start
      {{0.5f, 0.0f, 10.0f}, 1.0f, 1},   // beyond start + direction
      {{1.0f, 0.0f, 5.0f}, 1.0f, 1},    // touching
      {{3.0f, 0.0f, 5.0f}, 1.0f, 0},
  };
  for (const Case& c : cases) {
    CSphere s;
    CSphere::Set(s, c.centre, c.radius);
    EXPECT_EQ(CSphere::HitsSegment(s, start, direction), c.hit) << c.centre.x << " " << c.centre.z;
  }
  // Without a direction only the start point itself is tested.
  CSphere s;
  CSphere::Set(s, CVector3{0.0f, 0.0f, 0.5f}, 1.0f);
  EXPECT_EQ(CSphere::HitsSegment(s, start, CVector3{0.0f, 0.0f, 0.0f}), 1);
  CSphere::Set(s, CVector3{0.0f, 0.0f, 5.0f}, 1.0f);
  EXPECT_EQ(CSphere::HitsSegment(s, start, CVector3{0.0f, 0.0f, 0.0f}), 0);
}

// p is projected onto the line through a and b. (6, 3, 0) lands at 6 / 4 = 1.5 times the segment:
// the clamp brings it back to b, without it the result is (6, 0, 0).
TEST(ClosestPoints, OnSegmentWithAndWithoutClamp) {
  const CVector3 a{0.0f, 0.0f, 0.0f}, b{4.0f, 0.0f, 0.0f};
  struct Case {
    CVector3 p;
    int clamp;
    CVector3 expected;
  } cases[] = {
      {{6.0f, 3.0f, 0.0f}, 1, b},
      {{6.0f, 3.0f, 0.0f}, 0, {6.0f, 0.0f, 0.0f}},
      {{-1.0f, 0.0f, 2.0f}, 1, a},
      {{-1.0f, 0.0f, 2.0f}, 0, {-1.0f, 0.0f, 0.0f}},
      {{1.5f, -2.0f, 7.0f}, 1, {1.5f, 0.0f, 0.0f}},
      {{4.0f, 1.0f, 0.0f}, 1, b},  // the end itself lies on the segment
  };
  for (const Case& c : cases) {
    CVector3 out;
    EXPECT_EQ(ClosestPointOnSegment(out, c.p, a, b, c.clamp), 1);
    ExpectVectorNear(out, c.expected, 1e-6f);
  }
  CVector3 out;
  // With both ends equal there is no direction to project on. The end itself is the answer, and
  // the call still counts as a success.
  EXPECT_EQ(ClosestPointOnSegment(out, CVector3{5.0f, 5.0f, 5.0f}, b, b, 1), 1);
  ExpectVectorNear(out, b, 0.0f);
}

TEST(ClosestPoints, OfTwoLines) {
  // The x axis (non-unit direction) and the line x = 0, y = 1 along z.
  CVector3 q1, q2;
  // The parameters count in lengths of the given directions: the first line reaches the origin
  // after 2 steps of (2, 0, 0), the second after -5 steps along z.
  ASSERT_EQ(ClosestPointsOfLines(q1, q2, CVector3{-4.0f, 0.0f, 0.0f}, CVector3{2.0f, 0.0f, 0.0f},
                                 CVector3{0.0f, 1.0f, 5.0f}, CVector3{0.0f, 0.0f, 1.0f}),
            1);
  ExpectVectorNear(q1, CVector3{0.0f, 0.0f, 0.0f}, 1e-5f);
  ExpectVectorNear(q2, CVector3{0.0f, 1.0f, 0.0f}, 1e-5f);

  // Marker values: parallel lines and a line without direction give 0 and must leave both outputs
  // as they were.
  float s = 42.0f, t = 43.0f;
  EXPECT_EQ(ClosestParamsOfLines(s, t, CVector3{0.0f, 0.0f, 0.0f}, CVector3{1.0f, 2.0f, 3.0f},
                                 CVector3{5.0f, 0.0f, 0.0f}, CVector3{-2.0f, -4.0f, -6.0f}),
            0);
  EXPECT_EQ(ClosestParamsOfLines(s, t, CVector3{0.0f, 0.0f, 0.0f}, CVector3{0.0f, 0.0f, 0.0f},
                                 CVector3{5.0f, 0.0f, 0.0f}, CVector3{0.0f, 1.0f, 0.0f}),
            0);
  EXPECT_EQ(s, 42.0f);
  EXPECT_EQ(t, 43.0f);

  CVector3 foot;
  // The direction has length 2: dot product 8 over squared length 4 gives 2 steps, so y = 4.
  // Treating it as a unit vector would give 16.
  ExpectVectorNear(ClosestPointOnLine(foot, CVector3{3.0f, 4.0f, 0.0f}, CVector3{0.0f, 0.0f, 0.0f},
                                      CVector3{0.0f, 2.0f, 0.0f}),
                   CVector3{0.0f, 4.0f, 0.0f}, 1e-6f);
}

TEST(Capsule, SphereAtInterpolatesTheRadius) {
  CSphere a, b, out;
  CSphere::Set(a, CVector3{0.0f, 0.0f, 0.0f}, 1.0f);
  CSphere::Set(b, CVector3{10.0f, 0.0f, 0.0f}, 3.0f);
  // The point projects to the middle of the axis, so the radius is (1 + 3) / 2 = 2. A point past
  // the end, as at x = 20, gets the end sphere itself.
  CapsuleSphereAt(out, a, b, CVector3{5.0f, 7.0f, 0.0f});
  ExpectVectorNear(out.centre, CVector3{5.0f, 0.0f, 0.0f}, 1e-6f);
  EXPECT_NEAR(out.radius, 2.0f, 1e-6f);
  CapsuleSphereAt(out, a, b, CVector3{20.0f, 0.0f, 0.0f});
  ExpectVectorNear(out.centre, b.centre, 0.0f);
  EXPECT_NEAR(out.radius, 3.0f, 1e-6f);

  // Coincident centres: the larger sphere, not a division by zero.
  CSphere::Set(b, a.centre, 2.0f);
  CapsuleSphereAt(out, a, b, CVector3{1.0f, 1.0f, 1.0f});
  ExpectVectorNear(out.centre, a.centre, 0.0f);
  EXPECT_EQ(out.radius, 2.0f);
}

TEST(Capsule, OverlapsAlongTheMiddle) {
  CSphere a, b, s;
  CSphere::Set(a, CVector3{0.0f, 0.0f, 0.0f}, 1.0f);
  CSphere::Set(b, CVector3{10.0f, 0.0f, 0.0f}, 1.0f);
  // The distance to the axis is compared with the sum of the radii: 1.5 against 1.6 overlaps, 2.0
  // against 1.5 does not. The third sphere lies 1.5 past the end and meets its round cap.
  EXPECT_EQ(CSphere::OverlapsCapsule(CSphere::Set(s, CVector3{5.0f, 1.5f, 0.0f}, 0.6f), a, b), 1);
  EXPECT_EQ(CSphere::OverlapsCapsule(CSphere::Set(s, CVector3{5.0f, 2.0f, 0.0f}, 0.5f), a, b), 0);
  EXPECT_EQ(CSphere::OverlapsCapsule(CSphere::Set(s, CVector3{11.5f, 0.0f, 0.0f}, 0.6f), a, b), 1);
}

TEST(Capsule, HitsLineThroughTheTaperedBody) {
  CSphere a, b;
  CSphere::Set(a, CVector3{0.0f, 0.0f, 0.0f}, 0.5f);
  CSphere::Set(b, CVector3{10.0f, 0.0f, 0.0f}, 2.0f);
  const CVector3 alongZ{0.0f, 0.0f, 1.0f};
  struct Case {
    CVector3 point, direction;
    int hit;
  } cases[] = {
      // At x = 8 the radius is 0.5 + 1.5 * 0.8 = 1.7.
      {{8.0f, 1.5f, -20.0f}, alongZ, 1},
      {{8.0f, 1.8f, 5.0f}, alongZ, 0},
      {{1.0f, 0.7f, 0.0f}, alongZ, 0},
      // Parallel to the axis: only the end spheres are tested.
      {{-5.0f, 0.4f, 0.0f}, {1.0f, 0.0f, 0.0f}, 1},
      {{-5.0f, 2.5f, 0.0f}, {1.0f, 0.0f, 0.0f}, 0},
      // A line without direction is its point.
      {{10.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f}, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CapsuleHitsLine(c.point, c.direction, a, b), c.hit) << c.point.x << " " << c.point.y;
  }
  // No axis: the two spheres alone, and no division by zero.
  CSphere::Set(b, a.centre, 2.0f);
  // 1.5 lies outside the small sphere but within the radius 2 of the larger, 2.5 outside both.
  EXPECT_EQ(CapsuleHitsLine(CVector3{0.0f, 1.5f, -3.0f}, alongZ, a, b), 1);
  EXPECT_EQ(CapsuleHitsLine(CVector3{0.0f, 2.5f, -3.0f}, alongZ, a, b), 0);
}

TEST(BoundingBox, ExpandGrowsEachComponent) {
  CBoundingBox box;
  const CVector3 first{1.0f, 2.0f, 3.0f};
  // The box starts as a single point, so there is no empty state to handle. Input and output are
  // the same box in the calls below.
  CBoundingBox::Set(box, first, first);
  CBoundingBox::Expand(box, box, CVector3{-1.0f, 5.0f, 3.0f});
  CBoundingBox::Expand(box, box, CVector3{0.0f, 0.0f, 9.0f});
  ExpectVectorNear(box.vMin, CVector3{-1.0f, 0.0f, 3.0f}, 0.0f);
  ExpectVectorNear(box.vMax, CVector3{1.0f, 5.0f, 9.0f}, 0.0f);
}

TEST(Frustum, PerspectivePlanesBoundTheViewVolume) {
  CFrustum frustum;
  frustum.SetPerspective(3.14159265f / 2.0f, 1.0f, 1.0f, 100.0f);
  // The normal has a negative y and a positive z: it points down and forward, into the volume, so
  // a negative side means outside.
  const CPlane& top = frustum.m_ViewPlanes[FRUSTUM_TOP];
  EXPECT_EQ(top.normal.x, 0.0f);
  EXPECT_NEAR(-top.normal.y, 0.7071f, 1e-3f);
  EXPECT_NEAR(top.normal.z, 0.7071f, 1e-3f);
  EXPECT_EQ(frustum.m_fFar, 100.0f);

  // Sets bit i for each plane that p lies outside of, so an exact comparison also proves that the
  // other planes accept the point.
  auto outsideOf = [&](const CVector3& p) {
    int mask = 0;
    for (int i = 0; i < FRUSTUM_PLANES; ++i) {
      if (Side(frustum.m_WorldPlanes[i], p) < 0.0f) mask |= 1 << i;
    }
    return mask;
  };
  EXPECT_EQ(outsideOf(CVector3{0.0f, 0.0f, 50.0f}), 0);
  EXPECT_EQ(outsideOf(CVector3{0.0f, 0.0f, 0.5f}), 1 << FRUSTUM_NEAR);
  EXPECT_EQ(outsideOf(CVector3{0.0f, 0.0f, 101.0f}), 1 << FRUSTUM_FAR);
  // With a right angle of view the volume reaches 50 to each side at depth 50, so 60 is past one
  // side plane only.
  EXPECT_EQ(outsideOf(CVector3{0.0f, 60.0f, 50.0f}), 1 << FRUSTUM_TOP);
  EXPECT_EQ(outsideOf(CVector3{0.0f, -60.0f, 50.0f}), 1 << FRUSTUM_BOTTOM);
  EXPECT_EQ(outsideOf(CVector3{60.0f, 0.0f, 50.0f}), 1 << FRUSTUM_RIGHT);
  EXPECT_EQ(outsideOf(CVector3{-60.0f, 0.0f, 50.0f}), 1 << FRUSTUM_LEFT);
  // The side planes are moved inward, so the apex, where all four meet, lies
  // outside each of them.
  EXPECT_EQ(outsideOf(CVector3{0.0f, 0.0f, 0.0f}), 0x1F);
}

TEST(Frustum, TransformCarriesThePlanesWithTheCamera) {
  CFrustum frustum;
  frustum.SetPerspective(1.0f, 1.5f, 0.5f, 50.0f);
  // A copy, not a reference, so that the comparison after Transform can notice a change.
  const CPlane viewTop = frustum.m_ViewPlanes[FRUSTUM_TOP];
  CMatrix4 turn, move, camera;
  CMatrix4::RotationYawPitchRoll(turn, CVector3{0.3f, 1.2f, -0.4f});
  CMatrix4::Translation(move, 4.0f, -3.0f, 8.0f);
  CMatrix4::Multiply(camera, turn, move);
  // Writes the world planes from the view planes and leaves the latter alone, so repeated calls
  // with new cameras start from the same planes.
  frustum.Transform(camera);
  EXPECT_EQ(frustum.m_ViewPlanes[FRUSTUM_TOP].normal.y, viewTop.normal.y);
  EXPECT_EQ(frustum.m_ViewPlanes[FRUSTUM_TOP].d, viewTop.d);

  // A point placed in view space and carried into the world keeps its
  // distance to every plane.
  const CVector3 viewPoints[] = {{0.0f, 0.0f, 10.0f}, {0.0f, 0.0f, 0.2f}, {3.0f, -9.0f, 12.0f}, {-20.0f, 1.0f, 30.0f}};
  for (const CVector3& pv : viewPoints) {
    CVector3 pw;
    CVector3::Transform(pw, pv, camera);
    for (int i = 0; i < FRUSTUM_PLANES; ++i) {
      EXPECT_NEAR(Side(frustum.m_WorldPlanes[i], pw), Side(frustum.m_ViewPlanes[i], pv), 1e-4f) << "plane " << i;
    }
  }
}
