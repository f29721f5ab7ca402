// Sort key for vertex positions under exact float equality, as the
// same-position linking of a mesh compares them.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

// Three floats compared as floats compare: -0 equals 0.
struct CMEPositionKey {
  uint32_t bits[3];
  bool operator==(const CMEPositionKey& o) const {
    return bits[0] == o.bits[0] && bits[1] == o.bits[1] && bits[2] == o.bits[2];
  }
};

// false for a position holding NaN, which equals no position at all.
inline bool MakeExactPositionKey(CMEPositionKey& key, const float* p) {
  for (int i = 0; i < 3; ++i) {
    if (std::isnan(p[i])) return false;
    const float f = p[i] == 0.0f ? 0.0f : p[i];
    std::memcpy(&key.bits[i], &f, sizeof(f));
  }
  return true;
}
