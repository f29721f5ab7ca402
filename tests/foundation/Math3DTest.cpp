/*
 * Tests the vector, matrix and quaternion functions, the polynomial sine and cosine beneath them,
 * and the projection between world and screen. Results are mostly checked against a second route:
 * a product of simpler matrices, a round trip, or a value worked out by hand. Matrices hold 16
 * floats by rows and act on row vectors, so the left factor of a product applies first and the
 * translation sits in elements 12 to 14. A tolerance of zero demands equal floats, so reordering
 * the arithmetic in such a function can fail a test even when the mathematics is the same. Larger
 * tolerances make room for rounding and for the error of the polynomials.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>

#include "Math3D.h"
#include "MathExpect.h"

namespace {
constexpr float kPi = 3.14159265f;

// A tolerance of 0 demands equal values, with -0 equal to 0; a NaN fails at any tolerance.
void ExpectMatrixNear(const CMatrix4& actual, const CMatrix4& expected, float tolerance) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(actual.m[i], expected.m[i], tolerance) << "element " << i;
}

// Compares the components as they stand. q and -q are the same rotation but fail here, so a caller
// with a free sign must line it up first.
void ExpectQuaternionNear(const CQuaternion& actual, const CQuaternion& expected, float tolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
  EXPECT_NEAR(actual.w, expected.w, tolerance);
}

CMatrix4 Identity() {
  CMatrix4 m;
  return CMatrix4::Identity(m);
}

// A rigid camera-like transform: turned about all three axes, then moved.
CMatrix4 RigidTransform() {
  // The rotation is the left factor and applies first, so the translation row stays exactly (3,
  // -2, 7.5) and is not turned.
  CMatrix4 rotation, translation, result;
  CMatrix4::RotationYawPitchRoll(rotation, CVector3{0.4f, -1.1f, 0.25f});
  CMatrix4::Translation(translation, 3.0f, -2.0f, 7.5f);
  return CMatrix4::Multiply(result, rotation, translation);
}

// Direct3D's left-handed perspective projection, written out by hand.
CMatrix4 Perspective(float fovY, float aspect, float zn, float zf) {
  // The braces zero the elements not set below. Element 11 copies the view depth z into w, so the
  // later division by w makes distant things smaller. Depth z = zn gives 0 and z = zf gives 1
  // after that division.
  CMatrix4 m{};
  const float yScale = 1.0f / std::tan(fovY / 2.0f);
  m.m[0] = yScale / aspect;
  m.m[5] = yScale;
  m.m[10] = zf / (zf - zn);
  m.m[11] = 1.0f;
  m.m[14] = -zn * zf / (zf - zn);
  return m;
}
}  // namespace

TEST(ApproxTrig, MatchesThePlatformFunctionsWhereTheTaylorTermsSuffice) {
  // The step 0.125 is exact in binary, so the loop meets 0 and both ends without drift. The cosine
  // is allowed ten times the error of the sine.
  for (float x = -1.5f; x <= 1.5f; x += 0.125f) {
    EXPECT_NEAR(PolySin(x), std::sin(x), 2e-5f) << x;
    EXPECT_NEAR(PolyCos(x), std::cos(x), 2e-4f) << x;
  }
  EXPECT_EQ(PolySin(0.0f), 0.0f);
  EXPECT_EQ(PolyCos(0.0f), 1.0f);
}

TEST(ApproxTrig, KeepsTheTruncationErrorNearPi) {
  // The system computed with these values; an exact sine or cosine here
  // would move every pose that uses a half turn.
  EXPECT_NEAR(PolyCos(kPi), -0.976f, 0.001f);
  // At a quarter turn the sine is still close. For the cosine of a half turn above, the Taylor sum
  // up to x^8 gives 1 - 4.935 + 4.059 - 1.335 + 0.235 = -0.976, where an exact cosine gives -1.
  EXPECT_NEAR(PolySin(kPi / 2.0f), 1.0f, 0.0001f);
  EXPECT_NEAR(PolySin(3.1f), std::sin(3.1f) + 0.0069f, 0.001f);
  // A lower bound on the error: a more exact sine fails here on purpose.
  EXPECT_GT(std::fabs(PolySin(3.1f) - std::sin(3.1f)), 0.005f);
}

TEST(ApproxTrig, ReducesWholeTurnsForEitherSign) {
  const float turn = 6.283185f;
  for (float x : {-20.0f, -7.0f, -3.5f, 0.3f, 2.0f, 4.0f, 9.0f, 40.0f}) {
    for (int turns = 1; turns <= 3; ++turns) {
      // Adding turns must land on the same reduced angle, for negative x as well. The tight
      // tolerance works because both sides carry the same polynomial error.
      const float shifted = x + static_cast<float>(turns) * turn;
      EXPECT_NEAR(PolySin(shifted), PolySin(x), 2e-5f) << x << " + " << turns << " turns";
      EXPECT_NEAR(PolyCos(shifted), PolyCos(x), 2e-5f) << x << " + " << turns << " turns";
    }
    // These wider bounds cover the error near a half turn, where the cosine is off by 1 - 0.976 =
    // 0.024.
    EXPECT_NEAR(PolySin(x), std::sin(x), 0.008f) << x;
    EXPECT_NEAR(PolyCos(x), std::cos(x), 0.025f) << x;
  }
}

TEST(Vector3, ZeroAndDegenerateInputsGiveZeros) {
  const CVector3 zero{0.0f, 0.0f, 0.0f};
  // Starts as nines, so the zeros below must really have been written.
  CVector3 out{9.0f, 9.0f, 9.0f};
  EXPECT_EQ(CVector3::Length(zero), 0.0f);
  ExpectVectorNear(CVector3::Normalize(out, zero), zero, 0.0f);
  // Components whose squares underflow must not divide by zero either.
  const CVector3 tiny{1e-30f, 0.0f, -1e-30f};
  // 1e-30 squared is 1e-60, below the smallest float, so the computed length can be zero although
  // the vector is not.
  CVector3::Normalize(out, tiny);
  EXPECT_TRUE(std::isfinite(out.x) && std::isfinite(out.y) && std::isfinite(out.z));
}

// The limit 1e-6 itself no longer counts as nearly zero, and a single component at the limit is
// enough to refuse a vector.
TEST(Vector3, NearlyZeroBoundsAreStrict) {
  EXPECT_EQ(IsFloatNearlyZero(9.9e-7f), 1);
  EXPECT_EQ(IsFloatNearlyZero(1e-6f), 0);
  EXPECT_EQ(IsFloatNearlyZero(-1e-6f), 0);
  EXPECT_EQ(CVector3::IsNearlyZero(CVector3{5e-7f, -5e-7f, 0.0f}), 1);
  EXPECT_EQ(CVector3::IsNearlyZero(CVector3{5e-7f, -5e-7f, 1e-6f}), 0);
  // The nearest float to 3.0000002 lies about 2.4e-7 above 3, within the limit.
  EXPECT_EQ(CVector3::IsNearlyEqual(CVector3{1.0f, 2.0f, 3.0f}, CVector3{1.0f, 2.0f, 3.0000002f}), 1);
}

TEST(Vector3, DirectionBetweenLeavesOutputUntouchedForCoincidentPoints) {
  CVector3 out{7.0f, 8.0f, 9.0f};
  // Coincident points have no direction. The result 0 is the only sign of it, since the output
  // keeps its old contents, so callers must test it.
  EXPECT_EQ(CVector3::DirectionBetween(out, CVector3{1.0f, 1.0f, 1.0f}, CVector3{1.0f, 1.0f, 1.0f}), 0);
  ExpectVectorNear(out, CVector3{7.0f, 8.0f, 9.0f}, 0.0f);
  EXPECT_EQ(CVector3::DirectionBetween(out, CVector3{1.0f, 1.0f, 1.0f}, CVector3{1.0f, 1.0f, 4.0f}), 1);
  ExpectVectorNear(out, CVector3{0.0f, 0.0f, 1.0f}, 0.0f);
}

// A vertical vector gives the X axis, whichever way it points; the level ones give straight up.
TEST(Vector3, PerpendicularOfVerticalAndHorizontalVectors) {
  struct Case {
    CVector3 v, expected;
  } cases[] = {
      {{0.0f, 5.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},
      {{0.0f, -0.5f, 0.0f}, {1.0f, 0.0f, 0.0f}},
      {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},
      {{0.0f, 0.0f, -3.0f}, {0.0f, 1.0f, 0.0f}},
  };
  for (const Case& c : cases) {
    CVector3 out;
    ExpectVectorNear(CVector3::Perpendicular(out, c.v), c.expected, 1e-6f);
  }
  // Not normalised: a tilted vector gives a shorter perpendicular.
  CVector3 out, n;
  CVector3::Perpendicular(out, CVector3{1.0f, 1.0f, 0.0f});
  EXPECT_NEAR(CVector3::Dot(out, CVector3::Normalize(n, CVector3{1.0f, 1.0f, 0.0f})), 0.0f, 1e-6f);
  // What is left of the up axis after removing its part along the vector: for (1, 1, 0) that is
  // (-0.5, 0.5, 0), of length sqrt(0.5). Callers that need unit length must normalise it.
  EXPECT_NEAR(CVector3::Length(out), std::sqrt(0.5f), 1e-6f);
}

TEST(Vector3, MinimizeAndMaximizeKeepTheFirstOnTies) {
  // -0 and 0 compare equal, so x is a tie, and only the sign bit tells which operand was kept.
  const CVector3 a{-0.0f, 1.0f, 5.0f}, b{0.0f, 2.0f, 4.0f};
  CVector3 low, high;
  CVector3::Minimize(low, a, b);
  CVector3::Maximize(high, a, b);
  EXPECT_TRUE(std::signbit(low.x));
  EXPECT_TRUE(std::signbit(high.x));
  ExpectVectorNear(low, CVector3{0.0f, 1.0f, 4.0f}, 0.0f);
  ExpectVectorNear(high, CVector3{0.0f, 2.0f, 5.0f}, 0.0f);
}

TEST(Vector3, OutputMayAliasAnInput) {
  const CVector3 b{4.0f, -5.0f, 6.0f};
  const CMatrix4 m = RigidTransform();
  CVector3 a{1.0f, 2.0f, 3.0f}, expected;
  CVector3::Cross(expected, a, b);
  // Writing a component straight into the output would spoil the inputs of the next one, so the
  // function must finish reading before it stores.
  CVector3::Cross(a, a, b);
  ExpectVectorNear(a, expected, 0.0f);
  CVector3::Transform(expected, a, m);
  CVector3::Transform(a, a, m);
  ExpectVectorNear(a, expected, 0.0f);
}

TEST(Vector3, PointAtViewDepthTakesTheCosineOfTheDotProduct) {
  CMatrix4 camera;
  CMatrix4::Translation(camera, 1.0f, 2.0f, 3.0f);
  CVector3 out;
  // The target is 10 units ahead on Z. cos(1) is about 0.54, so the depth of 1.5 becomes a
  // distance of about 2.78 and z ends near 5.78, not at 4.5.
  CVector3::PointAtViewDepth(out, CVector3{1.0f, 2.0f, 13.0f}, camera, 1.5f);
  // Straight ahead the dot product is 1, so the depth is divided by cos(1).
  ExpectVectorNear(out, CVector3{1.0f, 2.0f, 3.0f + 1.5f / PolyCos(1.0f)}, 1e-5f);
}

TEST(Vector3, DirectionToAnglesTurnsPlusZIntoTheDirection) {
  const CVector3 directions[] = {{1.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 1.0f},
                                 {-1.0f, -1.0f, 2.0f}, {0.8f, 0.3f, -0.2f}, {0.0f, 0.0f, 4.0f}};
  for (const CVector3& d : directions) {
    CVector3 angles, turned, unit;
    // The angles are about X, Y and Z in that order, the layout RotationYawPitchRoll takes. A
    // direction says nothing about roll, so z stays 0.
    CVector3::DirectionToAngles(angles, d);
    EXPECT_EQ(angles.z, 0.0f);
    CMatrix4 rotation;
    CMatrix4::RotationYawPitchRoll(rotation, angles);
    CVector3::Transform(turned, CVector3{0.0f, 0.0f, 1.0f}, rotation);
    // Within the error of the system's own sine and cosine, which stays
    // small for angles up to about 2 radians.
    ExpectVectorNear(turned, CVector3::Normalize(unit, d), 2e-4f);
  }
}

TEST(Vector3, RotateByQuaternionTurnsByTheConjugate) {
  CQuaternion q;
  // The axis has length 2, so FromAxisAngle must normalise it; otherwise the quaternion would not
  // be of unit length.
  CQuaternion::FromAxisAngle(q, CVector3{0.0f, 0.0f, 2.0f}, kPi / 2.0f);
  CVector3 out;
  // The sense is the reverse of the matrix functions: a quarter turn about Z takes X to -Y here,
  // while RotationZ takes X to +Y.
  CVector3::RotateByQuaternion(out, CVector3{1.0f, 0.0f, 0.0f}, q);
  ExpectVectorNear(out, CVector3{0.0f, -1.0f, 0.0f}, 2e-5f);

  // Equal to v x FromQuaternion(conjugate(q)) for any unit q.
  CQuaternion::FromAxisAngle(q, CVector3{1.0f, -2.0f, 0.5f}, 2.2f);
  CQuaternion conjugate;
  CMatrix4 m;
  CMatrix4::FromQuaternion(m, CQuaternion::Conjugate(conjugate, q));
  const CVector3 v{0.7f, 3.0f, -1.2f};
  CVector3 viaMatrix;
  CVector3::Transform(viaMatrix, v, m);
  ExpectVectorNear(CVector3::RotateByQuaternion(out, v, q), viaMatrix, 1e-5f);
}

TEST(Matrix4, ProductAppliesTheLeftMatrixFirst) {
  CMatrix4 move, turn, both;
  CMatrix4::Translation(move, 1.0f, 0.0f, 0.0f);
  CMatrix4::RotationZ(turn, kPi / 2.0f);
  // The point moves from 1 to 2 on X and is then turned to (0, 2, 0). In the other order it would
  // end at (1, 1, 0).
  CMatrix4::Multiply(both, move, turn);
  CVector3 p;
  CVector3::Transform(p, CVector3{1.0f, 0.0f, 0.0f}, both);
  ExpectVectorNear(p, CVector3{0.0f, 2.0f, 0.0f}, 1e-4f);
  // Aliased output.
  CMatrix4::Multiply(move, move, turn);
  ExpectMatrixNear(move, both, 0.0f);
}

TEST(Matrix4, RotationsFollowTheRowVectorLayout) {
  CMatrix4 m;
  CVector3 p;
  // A positive quarter turn follows the cycle in each case: about X it takes Y to Z, about Y it
  // takes Z to X, about Z it takes X to Y.
  CMatrix4::RotationX(m, kPi / 2.0f);
  ExpectVectorNear(CVector3::Transform(p, CVector3{0.0f, 1.0f, 0.0f}, m), CVector3{0.0f, 0.0f, 1.0f}, 1e-4f);
  CMatrix4::RotationY(m, kPi / 2.0f);
  ExpectVectorNear(CVector3::Transform(p, CVector3{0.0f, 0.0f, 1.0f}, m), CVector3{1.0f, 0.0f, 0.0f}, 1e-4f);
  CMatrix4::RotationZ(m, kPi / 2.0f);
  ExpectVectorNear(CVector3::Transform(p, CVector3{1.0f, 0.0f, 0.0f}, m), CVector3{0.0f, 1.0f, 0.0f}, 1e-4f);
}

TEST(Matrix4, YawPitchRollAndYXZMatchTheirProducts) {
  CMatrix4 ypr, yawOnly;
  CMatrix4::RotationYawPitchRoll(ypr, CVector3{0.0f, 0.8f, 0.0f});
  // With only a yaw the result must equal RotationY to the last bit, so the zero pitch and roll
  // may not add any rounding.
  ExpectMatrixNear(ypr, CMatrix4::RotationY(yawOnly, 0.8f), 0.0f);

  CMatrix4 ry, rx, rz, product, direct;
  CMatrix4::RotationY(ry, 0.7f);
  CMatrix4::RotationX(rx, -1.3f);
  CMatrix4::RotationZ(rz, 2.9f);
  CMatrix4::Multiply(product, ry, rx);
  CMatrix4::Multiply(product, product, rz);
  // Takes yaw, pitch and roll as separate numbers and applies the yaw first. The small tolerance
  // allows a different order of arithmetic from the product.
  ExpectMatrixNear(CMatrix4::RotationYXZ(direct, 0.7f, -1.3f, 2.9f), product, 1e-6f);

  // Here the roll applies first, then the pitch, then the yaw. The comparison with tolerance 0
  // fixes the grouping as well: Z times X, then times Y.
  CMatrix4::Multiply(product, rz, rx);
  CMatrix4::Multiply(product, product, ry);
  ExpectMatrixNear(CMatrix4::RotationYawPitchRoll(direct, CVector3{-1.3f, 0.7f, 2.9f}), product, 0.0f);
}

TEST(Matrix4, InverseUndoesARigidTransform) {
  const CMatrix4 m = RigidTransform();
  CMatrix4 inverse, product;
  CMatrix4::Inverse(inverse, m);
  // Both orders are checked, as the inverse has to undo the transform from either side.
  ExpectMatrixNear(CMatrix4::Multiply(product, inverse, m), Identity(), 1e-5f);
  ExpectMatrixNear(CMatrix4::Multiply(product, m, inverse), Identity(), 1e-5f);
  CMatrix4 aliased = m;
  CMatrix4::Inverse(aliased, aliased);
  ExpectMatrixNear(aliased, inverse, 0.0f);
}

TEST(Matrix4, InversePivotsOnTheLargestColumn) {
  // Row 0's largest element is in column 2 and element (0, 0) is zero: the
  // inverse only works when columns 0 and 2 are swapped first.
  const CMatrix4 m = {{0.0f, 1.0f, 4.0f, 0.0f,  //
                       2.0f, 0.0f, 1.0f, 0.0f,  //
                       1.0f, 3.0f, 0.0f, 0.0f,  //
                       5.0f, -1.0f, 2.0f, 1.0f}};
  CMatrix4 inverse, product;
  // A general matrix, neither a rotation nor of unit scale, so a shortcut that transposes the 3x3
  // part would fail here.
  CMatrix4::Inverse(inverse, m);
  ExpectMatrixNear(CMatrix4::Multiply(product, m, inverse), Identity(), 1e-5f);
}

TEST(Matrix4, SingularInverseGivesTheIdentity) {
  CMatrix4 flat, inverse;
  CMatrix4::Scaling(flat, 1.0f, 0.0f, 1.0f);
  // A scale of 0 on Y flattens space and cannot be undone. The identity comes back instead of
  // infinities, so the result alone does not show the failure.
  ExpectMatrixNear(CMatrix4::Inverse(inverse, flat), Identity(), 0.0f);
  const CMatrix4 zero{};
  ExpectMatrixNear(CMatrix4::Inverse(inverse, zero), Identity(), 0.0f);
}

TEST(Matrix4, AxesComeOutAndGoInAsZYX) {
  CMatrix4 m = RigidTransform();
  CVector3 z, y, x;
  // The order is Z, Y, X. The three arguments share one type, so the compiler will not notice a
  // swap.
  CMatrix4::GetAxes(z, y, x, m);
  ExpectVectorNear(z, CVector3{m.m[8], m.m[9], m.m[10]}, 0.0f);
  ExpectVectorNear(x, CVector3{m.m[0], m.m[1], m.m[2]}, 0.0f);
  CMatrix4 target;
  CMatrix4::Translation(target, 4.0f, 5.0f, 6.0f);
  // Replaces only the three axis rows; the translation already in the target has to survive.
  CMatrix4::SetAxes(target, z, y, x);
  for (int i : {0, 1, 2, 4, 5, 6, 8, 9, 10}) EXPECT_EQ(target.m[i], m.m[i]);
  EXPECT_EQ(target.m[12], 4.0f);
  EXPECT_EQ(target.m[15], 1.0f);
}

TEST(Matrix4, AQuaternionOfAnyLengthBecomesTheRotationItNames) {
  // (0.3, 0, 0, 1) as typed into a key: a turn about X by 2 atan(0.3), whose
  // cosine is (1 - 0.09) / 1.09 and sine 0.6 / 1.09; the homogeneous form
  // alone would scale every axis by 1.09. Twice its length names the same
  // turn.
  const float c = 0.91f / 1.09f, s = 0.6f / 1.09f;
  CMatrix4 expected;
  CMatrix4::Identity(expected);
  // Row 1 is the image of the Y axis, (0, c, s), and row 2 that of the Z axis, (0, -s, c).
  expected.m[5] = c, expected.m[6] = s, expected.m[9] = -s, expected.m[10] = c;
  for (const float k : {1.0f, 2.0f}) {
    SCOPED_TRACE(k);
    CMatrix4 m;
    CMatrix4::FromQuaternion(m, CQuaternion{0.3f * k, 0.0f, 0.0f, k});
    ExpectMatrixNear(m, expected, 1e-6f);
    CVector3 out;
    CVector3::RotateByQuaternion(out, CVector3{0.0f, 2.0f, 0.0f}, CQuaternion{0.3f * k, 0.0f, 0.0f, k});
    // The z part is -2s where the matrix would give +2s, since RotateByQuaternion turns the
    // opposite way. The length stays 2 for both values of k, so the quaternion's own length has no
    // effect.
    ExpectVectorNear(out, CVector3{0.0f, 2.0f * c, -2.0f * s}, 1e-6f);
  }
  // A unit quaternion keeps the homogeneous form bit for bit.
  CMatrix4 m;
  CMatrix4::FromQuaternion(m, CQuaternion{0.5f, 0.5f, 0.5f, 0.5f});
  // A third of a turn about (1, 1, 1), which takes X to Y, Y to Z and Z to X. The products of
  // halves are exact in binary, so exact equality can be asked for.
  const float cyclic[16] = {0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(m.m[i], cyclic[i]) << i;
}

TEST(Quaternion, FromMatrixRecoversTheRotationInEveryBranch) {
  CQuaternion identity;
  ExpectQuaternionNear(CQuaternion::FromMatrix(identity, Identity()), CQuaternion{0.0f, 0.0f, 0.0f, 1.0f}, 0.0f);

  // Half turn about Y, written exactly.
  const CMatrix4 halfTurnY = {{-1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,  //
                               0.0f, 0.0f, -1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f}};
  CQuaternion q;
  CQuaternion::FromMatrix(q, halfTurnY);
  // The absolute value is used because y = 1 and y = -1 name the same half turn.
  EXPECT_NEAR(std::fabs(q.y), 1.0f, 1e-6f);
  EXPECT_NEAR(q.x, 0.0f, 1e-6f);
  EXPECT_NEAR(q.z, 0.0f, 1e-6f);
  EXPECT_NEAR(q.w, 0.0f, 1e-6f);

  // Large turns about each axis reach the X, Y and Z branches; a small one
  // the trace branch; half turns about diagonals tie two diagonal elements.
  const CQuaternion cases[] = {{0.98f, 0.1f, -0.1f, 0.15f},   {0.1f, -0.97f, 0.2f, 0.1f},
                               {-0.2f, 0.1f, 0.96f, -0.15f},  {0.2f, 0.3f, -0.1f, 0.9f},
                               {1.0f, 1.0f, 0.0f, 0.0f},      {1.0f, 0.0f, 1.0f, 0.0f},
                               {0.0f, 1.0f, 1.0f, 0.0f}};
  for (const CQuaternion& raw : cases) {
    CQuaternion expected, back;
    // The listed values are not of unit length, and the round trip gives back a unit quaternion,
    // so the expected one is normalised first.
    CQuaternion::Normalize(expected, raw);
    CMatrix4 m;
    CMatrix4::FromQuaternion(m, expected);
    CQuaternion::FromMatrix(back, m);
    // A matrix does not keep the sign of its quaternion. A negative dot product means that the
    // other of the two came back, so the expected one is flipped before comparing.
    const float sign = (back.x * expected.x + back.y * expected.y + back.z * expected.z + back.w * expected.w) < 0
                           ? -1.0f
                           : 1.0f;
    ExpectQuaternionNear(back, CQuaternion{sign * expected.x, sign * expected.y, sign * expected.z, sign * expected.w},
                         1e-5f);
  }
}

TEST(Quaternion, FromAxesAndGetAxesRoundTrip) {
  const CMatrix4 m = RigidTransform();
  CVector3 z, y, x;
  CMatrix4::GetAxes(z, y, x, m);
  CQuaternion q;
  // Built from axes and read back as axes, so the quaternion's free sign plays no part and no
  // alignment is needed.
  CQuaternion::FromAxes(q, z, y, x);
  CVector3 z2, y2, x2;
  CQuaternion::GetAxes(z2, y2, x2, q);
  ExpectVectorNear(z2, z, 1e-5f);
  ExpectVectorNear(y2, y, 1e-5f);
  ExpectVectorNear(x2, x, 1e-5f);
}

TEST(Quaternion, NormalizeAndMultiply) {
  CQuaternion out{1.0f, 1.0f, 1.0f, 1.0f};
  // A zero quaternion stays zero and does not become the identity, so it names no rotation
  // afterwards either.
  ExpectQuaternionNear(CQuaternion::Normalize(out, CQuaternion{0.0f, 0.0f, 0.0f, 0.0f}),
                       CQuaternion{0.0f, 0.0f, 0.0f, 0.0f}, 0.0f);
  // i * j = k; aliased output.
  CQuaternion i{1.0f, 0.0f, 0.0f, 0.0f};
  CQuaternion::Multiply(i, i, CQuaternion{0.0f, 1.0f, 0.0f, 0.0f});
  ExpectQuaternionNear(i, CQuaternion{0.0f, 0.0f, 1.0f, 0.0f}, 0.0f);
  // The matrix of a product is the product of the matrices, in the
  // row-vector order b then a.
  CQuaternion a, b, ab;
  CQuaternion::FromAxisAngle(a, CVector3{1.0f, 0.0f, 0.0f}, 0.6f);
  CQuaternion::FromAxisAngle(b, CVector3{0.0f, 1.0f, 1.0f}, -1.4f);
  CQuaternion::Multiply(ab, a, b);
  CMatrix4 ma, mb, mab, product;
  CMatrix4::FromQuaternion(ma, a);
  CMatrix4::FromQuaternion(mb, b);
  CMatrix4::FromQuaternion(mab, ab);
  // The order is reversed: ab as a quaternion equals mb times ma as matrices, so b is applied
  // first to a row vector.
  ExpectMatrixNear(mab, CMatrix4::Multiply(product, mb, ma), 1e-6f);
  // Stands for the product of mb with the matrix of a, without the caller having to build that
  // matrix.
  ExpectMatrixNear(CMatrix4::MultiplyQuaternion(product, mb, a), mab, 1e-6f);
}

TEST(Quaternion, SlerpEndsAndShortPath) {
  CQuaternion a, b, out;
  CQuaternion::FromAxisAngle(a, CVector3{0.0f, 1.0f, 0.0f}, 0.5f);
  CQuaternion::FromAxisAngle(b, CVector3{1.0f, 0.0f, 1.0f}, 2.0f);
  ExpectQuaternionNear(CQuaternion::Slerp(out, a, b, 0.0f), a, 1e-6f);
  ExpectQuaternionNear(CQuaternion::Slerp(out, a, b, 1.0f), b, 1e-5f);

  // Against the negated end the shorter arc ends at -(-b) = b.
  const CQuaternion minusB{-b.x, -b.y, -b.z, -b.w};
  // b and -b are the same rotation. With a negative dot product one end is negated, so the result
  // at 1 is b and not the value passed in.
  ExpectQuaternionNear(CQuaternion::Slerp(out, a, minusB, 1.0f), b, 1e-5f);

  // a and -a are the same rotation: the linear path gives a throughout.
  const CQuaternion minusA{-a.x, -a.y, -a.z, -a.w};
  // After the sign flip both ends coincide and the angle between them is zero. The usual formula
  // divides by the sine of that angle, hence the linear path.
  for (float t : {0.0f, 0.3f, 1.0f}) ExpectQuaternionNear(CQuaternion::Slerp(out, a, minusA, t), a, 1e-6f);

  // Halfway from the identity to a quarter turn is an eighth turn.
  CQuaternion identity, quarter, eighth;
  CQuaternion::Identity(identity);
  CQuaternion::FromAxisAngle(quarter, CVector3{0.0f, 0.0f, 1.0f}, kPi / 2.0f);
  CQuaternion::FromAxisAngle(eighth, CVector3{0.0f, 0.0f, 1.0f}, kPi / 4.0f);
  ExpectQuaternionNear(CQuaternion::Slerp(out, identity, quarter, 0.5f), eighth, 1e-4f);
}

TEST(ScreenProjection, AxisPointLandsOnTheViewportCentre) {
  const CMatrix4 projection = Perspective(kPi / 3.0f, 641.0f / 481.0f, 1.0f, 100.0f);
  CMatrix4 view;
  CMatrix4::Translation(view, 0.0f, 0.0f, 10.0f);  // world origin 10 units ahead
  CIntPoint out;
  // Odd sizes have one middle pixel: columns 0 to 640 centre on 320, rows 0 to 480 on 240.
  WorldToScreen(out, CVector3{0.0f, 0.0f, 0.0f}, CIntPoint(641, 481), projection, view);
  EXPECT_EQ(out.x, 320);
  EXPECT_EQ(out.y, 240);
  // Up in the world is up on the screen, which is a smaller y.
  WorldToScreen(out, CVector3{1.0f, 1.0f, 0.0f}, CIntPoint(641, 481), projection, view);
  EXPECT_GT(out.x, 320);
  EXPECT_LT(out.y, 240);
}

TEST(ScreenProjection, PointsAtOrBehindTheEyeGoFarOffScreen) {
  const CMatrix4 projection = Perspective(kPi / 3.0f, 1.0f, 1.0f, 100.0f);
  const CMatrix4 view = Identity();
  CIntPoint out;
  // w equals the view depth: -5 lies behind the eye, and 0 would divide by zero. Both coordinates
  // are set to the negative limit, even for the second point, which lies up and to the right.
  for (const CVector3& p : {CVector3{0.0f, 0.0f, -5.0f}, CVector3{2.0f, 1.0f, 0.0f}}) {
    WorldToScreen(out, p, CIntPoint(640, 480), projection, view);
    EXPECT_EQ(out.x, -kScreenCoordLimit);
    EXPECT_EQ(out.y, -kScreenCoordLimit);
  }
  // Just in front of the eye and far off-axis: held to the limit, not an
  // undefined conversion.
  WorldToScreen(out, CVector3{1e6f, 0.0f, 1e-6f}, CIntPoint(640, 480), projection, view);
  EXPECT_EQ(out.x, kScreenCoordLimit);
}

TEST(ScreenProjection, UnprojectAndRayInvertTheProjection) {
  const CMatrix4 projection = Perspective(kPi / 4.0f, 4.0f / 3.0f, 0.5f, 200.0f);
  CMatrix4 camera, view;
  CMatrix4::Multiply(camera, RigidTransform(), Identity());
  // The camera matrix places the camera in the world; its inverse takes world points into view
  // space, which is what the projection functions expect.
  CMatrix4::Inverse(view, camera);
  const CIntPoint viewport(800, 600);
  const CIntPoint screen(123, 456);

  CVector3 nearPoint, origin, direction, eye;
  UnprojectScreenPoint(nearPoint, screen, viewport, projection, view);
  CIntPoint back;
  WorldToScreen(back, nearPoint, viewport, projection, view);
  // The screen point is made of whole pixels, so the way there and back may be off by one from
  // rounding.
  EXPECT_NEAR(back.x, screen.x, 1);
  EXPECT_NEAR(back.y, screen.y, 1);

  // The ray starts at the unprojected point, not at the eye.
  ScreenPointToRay(origin, direction, projection, view, screen, viewport);
  ExpectVectorNear(origin, nearPoint, 1e-5f);
  EXPECT_NEAR(CVector3::Length(direction), 1.0f, 1e-6f);
  // Every point along the ray projects to the same pixel.
  CVector3 far;
  CVector3::Scale(far, direction, 50.0f);
  CVector3::Add(far, far, origin);
  WorldToScreen(back, far, viewport, projection, view);
  EXPECT_NEAR(back.x, screen.x, 1);
  EXPECT_NEAR(back.y, screen.y, 1);
  CMatrix4::GetTranslation(eye, camera);
  CVector3 toOrigin;
  // The line from the eye to the start must have the ray's own direction, which shows that the
  // ray, extended backwards, passes through the eye.
  CVector3::Normalize(toOrigin, CVector3::Subtract(toOrigin, origin, eye));
  ExpectVectorNear(direction, toOrigin, 1e-6f);
}

TEST(MathObjects, HoldTheirTableThenThePlainRecord) {
  CVector3Obj v(1.0f, 5.0f, -2.0f);
  // The class has virtual functions, so a table pointer comes first and the plain vector follows
  // it. A pointer to the object is therefore not a pointer to its floats; the cast adds the
  // offset.
  EXPECT_EQ(reinterpret_cast<char*>(static_cast<CVector3*>(&v)) - reinterpret_cast<char*>(&v),
            static_cast<std::ptrdiff_t>(sizeof(void*)));
  // Both calls change the object itself, one component at a time: (1, 5, -2) becomes (0, 5, -3),
  // and the Max below lifts that to (1, 5, 1).
  v.Min(CVector3{0.0f, 6.0f, -3.0f});
  ExpectVectorNear(v, CVector3{0.0f, 5.0f, -3.0f}, 0.0f);
  v.Max(CVector3{1.0f, 1.0f, 1.0f});
  ExpectVectorNear(v, CVector3{1.0f, 5.0f, 1.0f}, 0.0f);
  ExpectVectorNear((v + CVector3{1.0f, 1.0f, 1.0f}) * 2.0f / 4.0f, CVector3{1.0f, 3.0f, 1.0f}, 0.0f);

  // A default object is the identity rotation, not four zeros.
  ExpectQuaternionNear(CQuaternionObj(), CQuaternion{0.0f, 0.0f, 0.0f, 1.0f}, 0.0f);
  CMatrix4Obj m;
  ExpectMatrixNear(m, Identity(), 0.0f);
  const CMatrix4 rigid = RigidTransform();
  // Returns the address of the object's own elements, not of the array passed in.
  EXPECT_EQ(m.SetMatrix(rigid.m), m.m);
  ExpectMatrixNear(m, rigid, 0.0f);
  CVector3 z, y, x;
  m.ExtractAxes(z, y, x);
  ExpectVectorNear(y, CVector3{rigid.m[4], rigid.m[5], rigid.m[6]}, 0.0f);
}

// The camera controller's routines.

TEST(Vector3, IsEqualComparesExactly) {
  // -0 equals 0 here, which a comparison of the raw bytes would refuse. A difference of 1e-30
  // counts, although IsNearlyEqual ignores it.
  EXPECT_EQ(CVector3::IsEqual(CVector3{1.0f, -2.0f, 0.0f}, CVector3{1.0f, -2.0f, -0.0f}), 1);
  EXPECT_EQ(CVector3::IsEqual(CVector3{1.0f, -2.0f, 0.0f}, CVector3{1.0f, -2.0f, 1e-30f}), 0);
  EXPECT_EQ(CVector3::IsNearlyEqual(CVector3{1.0f, -2.0f, 0.0f}, CVector3{1.0f, -2.0f, 1e-30f}), 1);
}

TEST(Matrix4, SetTranslationRowTouchesOnlyTheRow) {
  CMatrix4 m = RigidTransform();
  const CMatrix4 before = m;
  CMatrix4::SetTranslationRow(m, CVector3{4.0f, 5.0f, 6.0f});
  for (int i = 0; i < 16; ++i) {
    // The new values 4, 5, 6 are written as 4 + (i - 12), so a row stored in the wrong order
    // fails.
    if (i >= 12 && i <= 14) EXPECT_EQ(m.m[i], 4.0f + static_cast<float>(i - 12));
    else EXPECT_EQ(m.m[i], before.m[i]) << "element " << i;
  }
}

TEST(Quaternion, FromYawPitchRollMatchesTheYawPitchRollMatrix) {
  // Angles below the range where the polynomials lose accuracy at whole angles.
  const float cases[][3] = {{0.5f, 0.3f, 0.0f}, {-1.2f, 0.7f, 0.4f}, {1.5f, -1.4f, 0.9f}, {0.0f, kPi / 2.0f, 0.0f}};
  for (const auto& c : cases) {
    CQuaternion q;
    CQuaternion::FromYawPitchRoll(q, c[0], c[1], c[2]);
    CMatrix4 fromQuaternion, direct;
    CMatrix4::FromQuaternion(fromQuaternion, q);
    // The quaternion takes yaw, pitch, roll as separate numbers, while the vector for the matrix
    // holds pitch, yaw, roll, so the first two change places.
    CMatrix4::RotationYawPitchRoll(direct, CVector3{c[1], c[0], c[2]});
    // Half angles and whole angles go through the polynomial sine apart.
    ExpectMatrixNear(fromQuaternion, direct, 1e-3f);
  }
  CQuaternion q;
  ExpectQuaternionNear(CQuaternion::FromYawPitchRoll(q, 0.0f, 0.0f, 0.0f), CQuaternion{0.0f, 0.0f, 0.0f, 1.0f}, 0.0f);

  CVector3 z, y, x, gz, gy, gx;
  CQuaternion::FromYawPitchRoll(q, 0.4f, -0.2f, 1.1f);
  CQuaternion::ToAxes(z, y, x, q);
  CQuaternion::GetAxes(gz, gy, gx, q);
  // ToAxes and GetAxes must agree exactly; both give the axes in the order Z, Y, X.
  ExpectVectorNear(z, gz, 0.0f);
  ExpectVectorNear(x, gx, 0.0f);
}

TEST(Matrix4, LookAtPutsTheCameraAxesInTheRows) {
  const CVector3 eye{1.0f, 2.0f, 3.0f}, target{0.0f, 0.0f, 0.0f}, up{0.0f, 1.0f, 0.0f};
  CMatrix4 m;
  ASSERT_EQ(CMatrix4::LookAt(m, eye, target, up), 1);
  CVector3 z, y, x;
  CMatrix4::GetAxes(z, y, x, m);
  CVector3 expectedZ;
  CVector3::Normalize(expectedZ, CVector3{-1.0f, -2.0f, -3.0f});
  // Z points from the eye to the target: (0, 0, 0) - (1, 2, 3), normalised.
  ExpectVectorNear(z, expectedZ, 1e-6f);
  EXPECT_NEAR(CVector3::Dot(x, up), 0.0f, 1e-6f);  // X lies in the horizontal plane
  EXPECT_NEAR(CVector3::Length(x), 1.0f, 1e-6f);
  CVector3 zCrossX;
  // Y is Z cross X, in that order; the other order would point it down, which the next check rules
  // out.
  ExpectVectorNear(y, CVector3::Cross(zCrossX, z, x), 0.0f);
  EXPECT_GT(y.y, 0.0f);
  // The last row is not the eye's position but minus its coordinates along X, Y and Z.
  ExpectVectorNear(CVector3{m.m[12], m.m[13], m.m[14]},
                   CVector3{-CVector3::Dot(x, eye), -CVector3::Dot(y, eye), -CVector3::Dot(z, eye)}, 0.0f);
  EXPECT_EQ(m.m[3], 0.0f);
  EXPECT_EQ(m.m[7], 0.0f);
  EXPECT_EQ(m.m[11], 0.0f);
  EXPECT_EQ(m.m[15], 1.0f);

  // Eye on the target: nothing to look along, the matrix stays as it was.
  const CMatrix4 before = RigidTransform();
  CMatrix4 untouched = before;
  // Two equal points give no viewing direction. Both functions return 0 and write nothing, so the
  // caller's previous matrix stays usable.
  EXPECT_EQ(CMatrix4::LookAt(untouched, target, target, up), 0);
  EXPECT_EQ(CMatrix4::LookAtMirrored(untouched, eye, eye, up), 0);
  ExpectMatrixNear(untouched, before, 0.0f);
}

TEST(Matrix4, MirrorXNegatesTheCrossTermsOfARigidMatrix) {
  const CMatrix4 rigid = RigidTransform();
  CMatrix4 mirrored = rigid;
  CMatrix4::MirrorX(mirrored, mirrored);
  for (int i = 0; i < 16; ++i) {
    // Mirroring X before and after the transform negates the elements with exactly one of row and
    // column being X: 1 and 2 in row 0, and 4, 8 and 12 in column 0. Element 0 is negated twice
    // and keeps its sign; element 3 is zero here.
    const bool flips = i == 1 || i == 2 || i == 4 || i == 8 || i == 12;
    EXPECT_NEAR(mirrored.m[i], flips ? -rigid.m[i] : rigid.m[i], 1e-5f) << "element " << i;
  }

  CMatrix4 lookAt, mirroredLookAt;
  const CVector3 eye{-2.0f, 1.5f, 4.0f}, target{0.5f, 0.0f, -1.0f}, up{0.0f, 1.0f, 0.0f};
  CMatrix4::LookAt(lookAt, eye, target, up);
  ASSERT_EQ(CMatrix4::LookAtMirrored(mirroredLookAt, eye, target, up), 1);
  // LookAtMirrored must give the same floats as LookAt followed by MirrorX, so a change to one of
  // them has to be carried into the others.
  ExpectMatrixNear(mirroredLookAt, CMatrix4::MirrorX(lookAt, lookAt), 0.0f);
}
