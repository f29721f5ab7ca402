// The gizmos the edit view shows on the selected joint: three axis tubes
// around a centre sphere, with cones on the shown axes in joint editing
// (move the joint, turn it) and with end spheres on the shown axes in motion
// editing (move, turn or scale the key). Both keep one size on screen: they
// are built around the point at view depth 1.5 on the joint's line of sight.
// Calc fills the triangle list; IsHit is a pure test of a screen point.
#pragma once

#include "MarkShapes.h"

// Hit codes of both gizmos.
enum {
  GIZMO_HIT_NONE = 0,
  GIZMO_HIT_CENTRE = 1,
  GIZMO_HIT_AXISX = 2,  // 3 Y, 4 Z
  GIZMO_HIT_ENDX = 5,   // 6 Y, 7 Z (motion gizmo only)
};

class CJointMarkVertex_Joint : public CMark3DVertex {
 public:
  static constexpr float kAxisHalf = 0.2f;
  static constexpr float kTubeRadius = 0.015f;
  static constexpr float kCentreRadius = 0.05f;
  static constexpr float kConeRadius = 0.018f;
  static constexpr float kConeLength = 0.05f;

  void Calc(const CVector3& position, const CQuaternion& rotation, const CMatrix4& camera, BOOL bShowX,
            BOOL bShowY, BOOL bShowZ);
  // 0 none, 1 centre, 2/3/4 the X/Y/Z tube; centre first, then X, Y, Z.
  BYTE IsHit(const CIntPoint& point, const CIntPoint& viewport, const CVector3& position,
             const CQuaternion& rotation, const CMatrix4& camera, const CMatrix4& projection,
             const CMatrix4& view) const;
};

class CJointMarkVertex_Motion : public CMark3DVertex {
 public:
  static constexpr float kAxisHalf = 0.2f;
  static constexpr float kTubeRadius = 0.015f;
  static constexpr float kCentreRadius = 0.05f;
  static constexpr float kEndRadius = 0.018f;

  void Calc(const CVector3& position, const CQuaternion& rotation, const CMatrix4& camera, BOOL bShowX,
            BOOL bShowY, BOOL bShowZ);
  // 0 none, 1 centre, 5/6/7 an end sphere of X/Y/Z, 2/3/4 a tube: an end
  // sphere wins over the tube it sits on.
  BYTE IsHit(const CIntPoint& point, const CIntPoint& viewport, const CVector3& position,
             const CQuaternion& rotation, const CMatrix4& camera, const CMatrix4& projection,
             const CMatrix4& view) const;
};
