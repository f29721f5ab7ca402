// The system's own sine and cosine. Every rotation the system builds uses
// these, never the platform's functions: poses, exported rotations and
// picking were computed with exactly these polynomials, so they must round
// exactly as written here (the build keeps -ffp-contract=off, no fast-math).
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

namespace approx_trig {
// One unit in the last place below the floats nearest to pi and 2 pi, and one
// above the float nearest to 1 / 2 pi: the values the system always used.
inline constexpr float kInvTwoPi = 0.15915495f;  // 0x3E22F984
inline constexpr float kTwoPi = 6.283185f;       // 0x40C90FDA
inline constexpr float kPi = 3.1415925f;         // 0x40490FDA
static_assert(std::bit_cast<uint32_t>(kInvTwoPi) == 0x3E22F984u && std::bit_cast<uint32_t>(kTwoPi) == 0x40C90FDAu &&
                  std::bit_cast<uint32_t>(kPi) == 0x40490FDAu,
              "the reduction constants must be exactly these floats");
}  // namespace approx_trig

// Taylor terms up to x^8 on the reduced range (-pi, pi]; near +-pi it is off
// by about 0.024.
inline float PolyCos(float x) {
  using namespace approx_trig;
  float e = std::fabs(x);
  e = e - std::trunc(e * kInvTwoPi) * kTwoPi;
  if (e > kPi) e = e - kTwoPi;
  const float u = e * e;
  return 1.0f - u * 0.5f + u * u * 0.041666668f - u * u * u * 0.0013888889f +
         u * u * u * u * 0.000024801588f;
}

// Taylor terms up to x^9 on the reduced range (-pi, pi].
inline float PolySin(float x) {
  using namespace approx_trig;
  float e = x;
  if (x > kPi) {
    e = x - std::trunc(x * kInvTwoPi) * kTwoPi;
    if (e > kPi) e = e - kTwoPi;
  } else if (x < -kPi) {
    // The truncated turn count is negative here, so whole turns are added.
    e = x - std::trunc(x * kInvTwoPi) * kTwoPi;
    if (e < -kPi) e = e + kTwoPi;
  }
  const float u = e * e;
  return e - e * u * 0.16666667f + e * u * u * 0.008333334f - e * u * u * u * 0.0001984127f +
         e * u * u * u * u * 2.7557319e-6f;
}

// Both bounds strict.
inline int IsFloatNearlyZero(float x) { return (-1e-6f < x && x < 1e-6f) ? 1 : 0; }
