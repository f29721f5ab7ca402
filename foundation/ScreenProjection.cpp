#include <algorithm>

#include "Math3D.h"
#include "ScreenProjection.h"

CIntPoint& WorldToScreen(CIntPoint& out, const CVector3& p, const CIntPoint& viewport, const CMatrix4& projection,
                         const CMatrix4& view) {
  CMatrix4 viewProjection;
  CMatrix4::Multiply(viewProjection, view, projection);
  return WorldToScreen(out, p, viewport, viewProjection);
}

CIntPoint& WorldToScreen(CIntPoint& out, const CVector3& p, const CIntPoint& viewport,
                         const CMatrix4& viewProjection) {
  // A point at or behind the eye has no place on the screen (and w = 0 would
  // divide by zero): it goes far outside the viewport.
  if (!ProjectToScreen(out, p, viewport, viewProjection)) out.Set(-kScreenCoordLimit, -kScreenCoordLimit);
  return out;
}

CVector3& UnprojectScreenPoint(CVector3& out, const CIntPoint& screen, const CIntPoint& viewport,
                               const CMatrix4& projection, const CMatrix4& view) {
  // An empty viewport counts as one pixel wide, so the division stays finite.
  const float width = static_cast<float>(std::max(viewport.x, 1));
  const float height = static_cast<float>(std::max(viewport.y, 1));
  const CVector4 ndc{2.0f * static_cast<float>(screen.x) / width - 1.0f,
                     1.0f - 2.0f * static_cast<float>(screen.y) / height, 0.0f, 1.0f};
  CMatrix4 viewProjection;
  CMatrix4::Multiply(viewProjection, view, projection);
  CMatrix4::Inverse(viewProjection, viewProjection);
  CVector4 h;
  TransformVec4(h, ndc, viewProjection);
  if (h.w == 0.0f) return CVector3::Set(out, h.x, h.y, h.z);
  return CVector3::Set(out, h.x / h.w, h.y / h.w, h.z / h.w);
}

void ScreenPointToRay(CVector3& origin, CVector3& direction, const CMatrix4& projection, const CMatrix4& view,
                      const CIntPoint& screen, const CIntPoint& viewport) {
  CVector3 start, eye;
  UnprojectScreenPoint(start, screen, viewport, projection, view);
  CMatrix4 camera;
  CMatrix4::Inverse(camera, view);
  CMatrix4::GetTranslation(eye, camera);
  CVector3 d;
  CVector3::Normalize(d, CVector3::Subtract(d, start, eye));
  origin = start;
  direction = d;
}
