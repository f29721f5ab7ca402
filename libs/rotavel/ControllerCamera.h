// The camera states of a controller and the camera placement matrices built
// from them. A controller keeps three cameras side by side, one per matrix
// type; all follow the same distance and angles, each moves its own pivot
// along its own axes.
#pragma once

#include "IntGeometry.h"
#include "Math3D.h"
#include "wintypes.h"

struct CONTROLLER_CAMERA {
  CVector3 vPivot;   // added to the camera's position
  CVector3 vAngles;  // x pitch, y yaw, z roll (radians)
  float fDistance;   // of the eye from the pivot
};

enum : BYTE { VIEWPRESET_PERSPECTIVE = 0, VIEWPRESET_TOP = 1, VIEWPRESET_FRONT = 2, VIEWPRESET_LEFT = 3 };
enum { CONTROLLER_CAMERA_COUNT = 3 };

// Pivot, angles and distance all zero.
void ResetControllerCamera(CONTROLLER_CAMERA& rCamera);

// The camera matrix of type iType (0, 1 or 2) of the camera for the view
// preset, the pivot included. A preset outside 0..3 (and a distance of 0)
// gives the translation by the pivot.
void BuildCameraMatrix(CMatrix4& rOut, const CONTROLLER_CAMERA& rCamera, BYTE byPreset, int iType);

// One pan step of camera iType for the cursor delta (previous - current
// point) at fScale per pixel.
void PanControllerCamera(CONTROLLER_CAMERA& rCamera, BYTE byPreset, int iType, const CIntPoint& delta, float fScale);
