// The camera matrices of the three types for every preset, against the
// numbers worked out by hand; tolerance 1e-3 because the system's sine
// rounds a little differently from the exact one.
#include <cmath>
#include <cstring>

#include "RotavelFixture.h"

namespace rotavel_test {
namespace {

constexpr float kTolerance = 1e-3f;
const CVector3 kNoAngles{0.0f, 0.0f, 0.0f};

// Rows 0 to 3 of the camera at angles 0 and distance 5, pivot 0.
struct PresetCase {
  BYTE byPreset;
  // The indexes are camera type, row and column. The fourth column is not tabled, because
  // ExpectRows checks it for every matrix as 0, 0, 0, 1.
  float rows[3][4][3];  // types 0, 1, 2
};

// Row 3 can be checked against row 2 in each entry: with the pivot at 0 the camera stands at -5
// times its Z row. Preset 1 has Z row (0, -1, 0) and so position (0, 5, 0). Preset 3 is the one
// where the types differ: Z row (-1, 0, 0) puts type 0 at x = 5, while (1, 0, 0) puts types 1 and
// 2 at x = -5.
const PresetCase kPresetCases[] = {
    {0,
     {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, -5}},
      {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, -5}},
      {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, -5}}}},
    {1,
     {{{1, 0, 0}, {0, 0, 1}, {0, -1, 0}, {0, 5, 0}},
      {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}, {0, 5, 0}},
      {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}, {0, 5, 0}}}},
    {2,
     {{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 5}},
      {{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 5}},
      {{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 5}}}},
    {3,
     {{{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}, {5, 0, 0}},
      {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}, {-5, 0, 0}},
      {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}, {-5, 0, 0}}}},
};

void SetPivot(const RotavelEntries& lib, HVIEWCONTROLLER h, const CVector3& pivot) {
  MATRIX_CONTROLLER_STATE s;
  s.vPivot[0] = pivot.x;
  s.vPivot[1] = pivot.y;
  s.vPivot[2] = pivot.z;
  // The flag marks the pivot as a field to apply. The record has no helper call for it here, so
  // value and flag have to be set together.
  s.dwCamFlags |= MCS_CAM_PIVOT;
  lib.SetState(h, &s);
}

TEST_F(RotavelTest, EveryPresetAndTypeGivesTheTabledCamera) {
  for (const PresetCase& c : kPresetCases) {
    SCOPED_TRACE(static_cast<int>(c.byPreset));
    HVIEWCONTROLLER h = MakeCamera(c.byPreset, kNoAngles, 5.0f);
    for (DWORD type = 0; type < 3; ++type) {
      SCOPED_TRACE(type);
      ExpectRows(Matrix(h, type), c.rows[type], kTolerance);
    }
  }
}

TEST_F(RotavelTest, PerspectiveFollowsTheAnglesAndAddsThePivot) {
  HVIEWCONTROLLER h = MakeCamera(0, kNoAngles, 5.0f);
  SetPivot(lib, h, CVector3{1.0f, 2.0f, 3.0f});
  // The pivot is added to the position alone: (0, 0, -5) + (1, 2, 3) = (1, 2, -2), with the axis
  // rows unchanged.
  const float moved[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 2, -2}};
  ExpectRows(Matrix(h, 0), moved, kTolerance);

  HVIEWCONTROLLER turned = MakeCamera(0, CVector3{0.3f, 0.5f, 0.0f}, 5.0f);
  SetPivot(lib, turned, CVector3{1.0f, 2.0f, 3.0f});
  const CMatrix4 type0 = Matrix(turned, 0), type1 = Matrix(turned, 1), type2 = Matrix(turned, 2);
  // With pitch 0.3 and yaw 0.5 the type 0 Z row is (0.4580, -0.2955, 0.8384). Times -5 that is
  // (-2.2901, 1.4776, -4.1919), and adding the pivot (1, 2, 3) gives the first row. For types 1
  // and 2 only the offset's x changes sign, not the pivot's: 2.2901 + 1 = 3.2901.
  const float row3Type0[3] = {-1.2901f, 3.4776f, -1.1919f}, row3Mirrored[3] = {3.2901f, 3.4776f, -1.1919f};
  const float row0Type0[3] = {0.8776f, 0.0f, -0.4794f}, row0Mirrored[3] = {0.8776f, 0.0f, 0.4794f};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(type0.m[12 + i], row3Type0[i], kTolerance);
    EXPECT_NEAR(type1.m[12 + i], row3Mirrored[i], kTolerance);
    EXPECT_NEAR(type2.m[12 + i], row3Mirrored[i], kTolerance);
    EXPECT_NEAR(type0.m[i], row0Type0[i], kTolerance);
    EXPECT_NEAR(type1.m[i], row0Mirrored[i], kTolerance);
    EXPECT_NEAR(type2.m[i], row0Mirrored[i], kTolerance);
  }
}

// Types 0 and 2 place the default camera (at (0, 0, -d) looking along +Z)
// turned by the yaw-pitch-roll rotation; type 1 is type 0 seen in a scene
// mirrored in X.
TEST_F(RotavelTest, PerspectiveMatchesTheTurnedDefaultCamera) {
  const CVector3 angles{-0.4f, 1.1f, 0.35f};
  HVIEWCONTROLLER h = MakeCamera(0, angles, 3.0f);
  CMatrix4 rotation;
  CMatrix4::RotationYawPitchRoll(rotation, angles);
  CVector3 eye;
  CVector3::Transform(eye, CVector3{0.0f, 0.0f, -3.0f}, rotation);
  const CMatrix4 type0 = Matrix(h, 0), type1 = Matrix(h, 1);
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(type0.m[i], rotation.m[i], kTolerance) << "element " << i;
  EXPECT_NEAR(type0.m[12], eye.x, kTolerance);
  EXPECT_NEAR(type0.m[13], eye.y, kTolerance);
  EXPECT_NEAR(type0.m[14], eye.z, kTolerance);
  for (int i = 0; i < 16; ++i) {
    // Mirroring X on both sides negates the elements that lie in row 0 or in column 0 but not in
    // both. Element 0 is negated twice and keeps its sign; element 3 would be negated too, but it
    // is zero.
    const bool flips = i == 1 || i == 2 || i == 4 || i == 8 || i == 12;
    EXPECT_NEAR(type1.m[i], flips ? -type0.m[i] : type0.m[i], kTolerance) << "element " << i;
  }
}

TEST_F(RotavelTest, OnlyARollSetsTypesOneAndTwoApart) {
  for (const CVector3& angles : {CVector3{0.3f, 0.5f, 0.0f}, CVector3{-1.2f, 4.0f, 0.0f}}) {
    HVIEWCONTROLLER h = MakeCamera(0, angles, 5.0f);
    const CMatrix4 type1 = Matrix(h, 1), type2 = Matrix(h, 2);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(type1.m[i], type2.m[i], kTolerance) << "element " << i;
  }
  HVIEWCONTROLLER rolled = MakeCamera(0, CVector3{0.3f, 0.5f, 0.4f}, 5.0f);
  const CMatrix4 type1 = Matrix(rolled, 1), type2 = Matrix(rolled, 2);
  // A roll need not change every element, so the test takes the largest difference and asks for
  // 0.1, a hundred times the tolerance used for equality.
  float largest = 0.0f;
  for (int i = 0; i < 16; ++i) largest = std::fmax(largest, std::fabs(type1.m[i] - type2.m[i]));
  EXPECT_GT(largest, 0.1f);
}

TEST_F(RotavelTest, TopIgnoresTheCameraAngles) {
  const CMatrix4 plain = Matrix(MakeCamera(1, kNoAngles, 5.0f), 1);
  const CMatrix4 turned = Matrix(MakeCamera(1, CVector3{0.7f, 2.0f, -0.3f}, 5.0f), 1);
  // The comparison is bytewise, without a tolerance: the angles must not enter the calculation at
  // all, not even as rounding.
  EXPECT_EQ(std::memcmp(plain.m, turned.m, sizeof(plain.m)), 0);
}

// With the eye on the target there is nothing to look along: the matrix is
// the translation by the pivot.
TEST_F(RotavelTest, EyeOnTheTargetGivesThePivotTranslation) {
  HVIEWCONTROLLER fresh = MakeController();
  const float identity[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}};
  for (DWORD type = 0; type < 3; ++type) ExpectRows(Matrix(fresh, type), identity, 0.0f);

  // Preset 7 is not in the table and places no camera, so the angles and the distance 5 have no
  // effect even after the reset. Only the pivot shows, and exactly.
  HVIEWCONTROLLER unknown = MakeCamera(7, CVector3{0.3f, 0.5f, 0.0f}, 5.0f);
  SetPivot(lib, unknown, CVector3{1.0f, 2.0f, 3.0f});
  const float moved[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 2, 3}};
  for (DWORD type = 0; type < 3; ++type) ExpectRows(Matrix(unknown, type), moved, 0.0f);
}

}  // namespace
}  // namespace rotavel_test
