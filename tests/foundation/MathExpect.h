// Component-wise comparisons of the math records for the foundation tests.
#pragma once

#include <gtest/gtest.h>

#include "Math3D.h"

inline void ExpectVectorNear(const CVector3& actual, const CVector3& expected, float tolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}
