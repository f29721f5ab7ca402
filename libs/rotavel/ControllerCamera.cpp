#include "ControllerCamera.h"

namespace {
// The degree angles of the presets, converted with pi / 180.
constexpr float kDegree = 3.14159265f / 180.0f;
constexpr float kQuarterTurn = 90.0f * kDegree;
constexpr float kHalfTurn = 180.0f * kDegree;

// Where a matrix starts: the camera turned by yaw, pitch and roll, its eye at
// eye offset along Z.
struct PRESET_VIEW {
  float fYaw, fPitch, fRoll, fEye;
};

// The view of camera type iType in the preset; 0 for a preset without one.
// Types 0 and 1 share their view; type 2 turns the other way about Y.
int GetPresetView(PRESET_VIEW& rOut, const CONTROLLER_CAMERA& rCamera, BYTE byPreset, int iType) {
  const float d = rCamera.fDistance;
  const float yawSign = iType == 2 ? -1.0f : 1.0f;
  switch (byPreset) {
    case VIEWPRESET_PERSPECTIVE:
      rOut = {yawSign * rCamera.vAngles.y, rCamera.vAngles.x, rCamera.vAngles.z, -d};
      return 1;
    case VIEWPRESET_TOP: rOut = {0.0f, kQuarterTurn, 0.0f, -d}; return 1;
    case VIEWPRESET_FRONT: rOut = {kHalfTurn, 0.0f, 0.0f, -d}; return 1;
    case VIEWPRESET_LEFT: rOut = {yawSign * kQuarterTurn, 0.0f, 0.0f, d}; return 1;
    default: return 0;
  }
}

// The look-at matrix of the view; the identity when the eye sits on the
// target (distance 0) or there is no view.
void BuildLookAt(CMatrix4& rOut, const PRESET_VIEW* pView, int bMirrored) {
  CMatrix4::Identity(rOut);
  if (pView == nullptr) return;
  CQuaternion q;
  CQuaternion::FromYawPitchRoll(q, pView->fYaw, pView->fPitch, pView->fRoll);
  CVector3 eye, up;
  CVector3::RotateByQuaternion(eye, CVector3{0.0f, 0.0f, pView->fEye}, q);
  CVector3::RotateByQuaternion(up, CVector3{0.0f, 1.0f, 0.0f}, q);
  const CVector3 target{0.0f, 0.0f, 0.0f};
  if (bMirrored) {
    CMatrix4::LookAtMirrored(rOut, eye, target, up);
  } else {
    CMatrix4::LookAt(rOut, eye, target, up);
  }
}

CVector3 Row(const CMatrix4& m, int row) { return CVector3{m.m[4 * row], m.m[4 * row + 1], m.m[4 * row + 2]}; }

// pivot += X * fx + Y * fy.
void MovePivot(CONTROLLER_CAMERA& rCamera, const CMatrix4& axes, float fx, float fy) {
  CVector3 alongX, alongY;
  CVector3::Scale(alongX, Row(axes, 0), fx);
  CVector3::Scale(alongY, Row(axes, 1), fy);
  CVector3::Add(rCamera.vPivot, rCamera.vPivot, alongX);
  CVector3::Add(rCamera.vPivot, rCamera.vPivot, alongY);
}
}  // namespace

void ResetControllerCamera(CONTROLLER_CAMERA& rCamera) {
  rCamera.vPivot = CVector3{0.0f, 0.0f, 0.0f};
  rCamera.vAngles = CVector3{0.0f, 0.0f, 0.0f};
  rCamera.fDistance = 0.0f;
}

void BuildCameraMatrix(CMatrix4& rOut, const CONTROLLER_CAMERA& rCamera, BYTE byPreset, int iType) {
  PRESET_VIEW view;
  const int bView = GetPresetView(view, rCamera, byPreset, iType);
  CMatrix4 lookAt, placement, pivot;
  BuildLookAt(lookAt, bView ? &view : nullptr, iType == 1);
  CMatrix4::Inverse(placement, lookAt);
  CMatrix4::Multiply(rOut, placement, CMatrix4::TranslationV(pivot, rCamera.vPivot));
}

void PanControllerCamera(CONTROLLER_CAMERA& rCamera, BYTE byPreset, int iType, const CIntPoint& delta, float fScale) {
  const float gx = static_cast<float>(delta.x) * fScale;
  const float gy = static_cast<float>(delta.y) * fScale;
  CMatrix4 axes;
  if (iType != 0) {
    BuildCameraMatrix(axes, rCamera, byPreset, iType);
    MovePivot(rCamera, axes, -gx, -gy);
    return;
  }
  // Camera 0 pans along a left view with the eye on the same side as the
  // other presets, although its matrix shows the camera on the far side;
  // its pan therefore runs opposite to what its picture suggests there.
  PRESET_VIEW view;
  if (!GetPresetView(view, rCamera, byPreset, 0)) return;
  if (byPreset == VIEWPRESET_LEFT) view.fEye = -view.fEye;
  CMatrix4 lookAt;
  BuildLookAt(lookAt, &view, 0);
  CMatrix4::Inverse(axes, lookAt);
  MovePivot(rCamera, axes, gx, -gy);
}
