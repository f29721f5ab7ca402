#pragma once

#include <algorithm>

#include "Math3D.h"

// The body of WorldToScreen with view x projection, inline for callers that
// project a position per vertex per view (the vertex marks). The sums are
// TransformVec4's with w = 1, in its order, so every caller gets the same
// pixel. Answers false, and leaves out untouched, for a point at or behind
// the eye (w <= 0), which has no place on the screen.
inline bool ProjectToScreen(CIntPoint& out, const CVector3& p, const CIntPoint& viewport,
                            const CMatrix4& viewProjection) {
  const float* e = viewProjection.m;
  const float w = p.x * e[3] + p.y * e[7] + p.z * e[11] + 1.0f * e[15];
  if (!(w > 0.0f)) return false;
  const float hx = p.x * e[0] + p.y * e[4] + p.z * e[8] + 1.0f * e[12];
  const float hy = p.x * e[1] + p.y * e[5] + p.z * e[9] + 1.0f * e[13];
  const float limit = static_cast<float>(kScreenCoordLimit);
  const float x = (hx / w + 1.0f) * static_cast<float>(viewport.x) * 0.5f;
  const float y = (1.0f - hy / w) * static_cast<float>(viewport.y) * 0.5f;
  out.Set(static_cast<int32_t>(std::clamp(x, -limit, limit)), static_cast<int32_t>(std::clamp(y, -limit, limit)));
  return true;
}
