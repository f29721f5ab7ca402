/*
 * Turns a camera placement and a projection record into the view and projection matrices Direct3D
 * takes. SetProjection builds the projection matrix once and stores it, while the view matrix is
 * made anew from the placement at each request. Both setters also move the frustum, so it follows
 * whichever of the two changed last. The projection's kind picks the handedness of both matrices.
 */
#include "DXCamera.h"

#include <cmath>
#include <cstring>

#include "d3dx8math.h"

namespace {

void LookAtFromCamera(float* out, const CMatrix4& camera, bool rightHanded) {
  const float* m = camera.m;
  const D3DXVECTOR3 eye(m[12], m[13], m[14]);
  // The look-at functions want a point, not a direction, so the Z axis is added to the eye: eye
  // (1, 2, 3) with Z axis (0, 0, 1) gives target (1, 2, 4).
  const D3DXVECTOR3 target(eye.x + m[8], eye.y + m[9], eye.z + m[10]);
  const D3DXVECTOR3 up(m[4], m[5], m[6]);
  D3DXMATRIX view;
  if (rightHanded)
    D3DXMatrixLookAtRH(&view, &eye, &target, &up);
  else
    D3DXMatrixLookAtLH(&view, &eye, &target, &up);
  std::memcpy(out, static_cast<const float*>(view), sizeof(float) * 16);
}

// Perspective from the field of view, written out as the library does.
void FieldOfView(float* out, float fovy, float aspect, float zNear, float zFar, bool rightHanded) {
  const float c = std::cos(fovy / 2) / std::sin(fovy / 2);
  std::memset(out, 0, sizeof(float) * 16);
  out[0] = c / aspect;
  out[5] = c;
  // Depth runs from 0 at zNear to 1 at zFar. Left-handed with 1 and 101, out[10] is 1.01 and
  // out[14] is -1.01: z = 1 gives 0, and z = 101 gives 101 / 101 = 1 after the divide by w.
  if (rightHanded) {
    out[10] = zFar / (zNear - zFar);
    out[11] = -1.0f;
    out[14] = zNear * zFar / (zNear - zFar);
  } else {
    out[10] = zFar / (zFar - zNear);
    out[11] = 1.0f;
    out[14] = -zNear * zFar / (zFar - zNear);
  }
}

}  // namespace

void MakeViewMatrixLH(float* out, const CMatrix4& camera) { LookAtFromCamera(out, camera, false); }

void MakeViewMatrixRH(float* out, const CMatrix4& camera) { LookAtFromCamera(out, camera, true); }

void CDXProjection::BuildMatrix(float* out) const {
  // For kinds 1 and 3 w holds the vertical field of view in radians and h the aspect ratio.
  const float w = m_fFovyOrWidth, h = m_fAspectOrHeight, n = m_fNear, f = m_fFar;
  D3DXMATRIX matrix;
  switch (m_byKind) {
    case 0:
      D3DXMatrixPerspectiveLH(&matrix, w, h, n, f);
      std::memcpy(out, static_cast<const float*>(matrix), sizeof(float) * 16);
      break;
    case 1: FieldOfView(out, w, h, n, f, false); break;
    case 2:
      D3DXMatrixPerspectiveRH(&matrix, w, h, n, f);
      std::memcpy(out, static_cast<const float*>(matrix), sizeof(float) * 16);
      break;
    case 3: FieldOfView(out, w, h, n, f, true); break;
    default: break;
  }
}

void CDXCamera::SetCameraMatrix(const float* matrix) {
  m_CameraMatrix.SetMatrix(matrix);
  m_Frustum.Transform(m_CameraMatrix);
}

void CDXCamera::SetProjection(const CDXProjection& projection) {
  m_Projection = projection;
  m_bProjectionSet = 1;
  m_Projection.BuildMatrix(m_ProjectionMatrix.m);
  m_Frustum.SetPerspective(m_Projection.m_fFovyOrWidth, m_Projection.m_fAspectOrHeight, m_Projection.m_fNear,
                           m_Projection.m_fFar);
  // SetPerspective describes the new volume from the projection alone, so the placement has to be
  // applied again.
  m_Frustum.Transform(m_CameraMatrix);
}

void CDXCamera::ResetCamera() {
  m_bProjectionSet = 0;
  m_CameraMatrix.SetIdentity();
}

void CDXCamera::GetProjectionMatrix(float* out) const { std::memcpy(out, m_ProjectionMatrix.m, sizeof(float) * 16); }

void CDXCamera::MakeViewMatrix(float* out) const {
  // The view must have the same handedness as the projection, so the kind decides here too.
  switch (m_Projection.GetKind()) {
    case 0:
    case 1: MakeViewMatrixLH(out, m_CameraMatrix); break;
    case 2:
    case 3: MakeViewMatrixRH(out, m_CameraMatrix); break;
    default: break;
  }
}
