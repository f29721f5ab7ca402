/*
 * Keeps a projection and one placement matrix per device type, and derives the projection and view
 * matrices from them whenever a getter is called. Nothing derived is cached, so a getter reflects
 * the latest SetProState and SetCameraMatrix. Type 0 gets its matrices from CDXProjection and
 * MakeViewMatrixRH, type 1 from the two MakeGL functions below.
 */
#include "Camera.h"

#include <cstring>

#include "DXCamera.h"
#include "RenderTypes.h"
#include "RunState.h"

CCamera::CCamera() : m_fAspect(0.0f), m_fFovy(0.0f), m_fZn(0.0f), m_fZf(0.0f) {}

// The copy constructor in the header runs through this operator, so a new field must be added here
// or both kinds of copy lose it.
CCamera& CCamera::operator=(const CCamera& other) {
  AddRunState("CCamera::=");
  m_fAspect = other.m_fAspect;
  m_fFovy = other.m_fFovy;
  m_fZn = other.m_fZn;
  m_fZf = other.m_fZf;
  CMatrix4::Copy(m_matCamera[0], other.m_matCamera[0]);
  CMatrix4::Copy(m_matCamera[1], other.m_matCamera[1]);
  return *this;
}

void CCamera::SetProState(float fovy, float aspect, float zn, float zf) {
  AddRunState("CCamera::SetProState");
  m_fFovy = fovy;
  m_fAspect = aspect;
  m_fZn = zn;
  m_fZf = zf;
}

void CCamera::GetCameraMatrix(BYTE byDevType, CMatrix4& out) const {
  AddRunState("CCamera::GetCameraMatrix");
  if (byDevType < DEVICE_DEVTYPE_NUM) CMatrix4::Copy(out, m_matCamera[byDevType]);
}

void CCamera::SetCameraMatrix(BYTE byDevType, const float* pMatrix16) {
  AddRunState("CCamera::SetCameraMatrix");
  if (!CheckErrorParam(byDevType < DEVICE_DEVTYPE_NUM ? 1 : 0, "DEVICE_DEVTYPE_:byDevType", byDevType, -1,
                                   -1)) {
    return;
  }
  m_matCamera[byDevType].SetMatrix(pMatrix16);
}

void CCamera::GetProjMatrix(BYTE byDevType, float* pOut16) const {
  AddRunState("CCamera::GetProjMatrix");
  if (byDevType == 0) {
    CDXProjection projection;
    // CDXProjection is given radians, 90 degrees becoming about 1.571. MakeGLPerspectiveMatrix
    // takes the stored degrees and converts them itself, so the other branch must not convert.
    projection.Set(m_fFovy * (3.14159265358979f / 180.0f), m_fAspect, m_fZn, m_fZf, 3);
    projection.BuildMatrix(pOut16);
  } else if (byDevType == 1) {
    MakeGLPerspectiveMatrix(pOut16, m_fFovy, m_fAspect, m_fZn, m_fZf);
  }
}

void CCamera::GetViewMatrix(BYTE byDevType, float* pOut16) const {
  AddRunState("CCamera::GetViewMatrix");
  // Each type reads the matrix its own device renders with, so that picking
  // and 2D marks match the image whatever the controller's roll.
  if (byDevType == 0) {
    MakeViewMatrixRH(pOut16, m_matCamera[0]);
  } else if (byDevType == 1) {
    CMatrix4 view;
    MakeGLViewMatrix(view, m_matCamera[1]);
    std::memcpy(pOut16, view.m, sizeof(view.m));
  }
}

void MakeGLViewMatrix(CMatrix4& out, const CMatrix4& camera) {
  const CVector3 eye{camera.m[12], camera.m[13], camera.m[14]};
  const CVector3 forwardAxis{camera.m[8], camera.m[9], camera.m[10]};
  const CVector3 up{camera.m[4], camera.m[5], camera.m[6]};
  CVector3 target, f, s, u;
  CVector3::Add(target, eye, forwardAxis);
  // Adding the eye and subtracting it again follows gluLookAt. Far from the origin the float
  // rounding of the sum shows in f, so using the axis directly could change the low bits.
  CVector3::Subtract(f, target, eye);
  CVector3::Normalize(f, f);
  CVector3::Cross(s, f, up);
  CVector3::Normalize(s, s);
  // u needs no normalising, because s and f are already perpendicular unit vectors.
  CVector3::Cross(u, s, f);

  CMatrix4 rotation;
  CMatrix4::Identity(rotation);
  // The axes s, u and -f fill the columns, as row vectors need. Since -f is the third, a point one
  // unit ahead of the eye gets z = -1.
  rotation.m[0] = s.x;
  rotation.m[1] = u.x;
  rotation.m[2] = -f.x;
  rotation.m[4] = s.y;
  rotation.m[5] = u.y;
  rotation.m[6] = -f.y;
  rotation.m[8] = s.z;
  rotation.m[9] = u.z;
  rotation.m[10] = -f.z;
  CMatrix4 translation;
  CMatrix4::Translation(translation, -eye.x, -eye.y, -eye.z);
  CMatrix4::Multiply(out, translation, rotation);
}

void MakeGLPerspectiveMatrix(float* pOut16, float fovy, float aspect, float zn, float zf) {
  const float half = fovy * 3.14159265358979f / 360.0f;
  const float sine = PolySin(half);
  // These values are divisors below. The caller's array stays unwritten here, so it must hold
  // something usable beforehand.
  if (zf == zn || sine == 0.0f || aspect == 0.0f) return;
  const float cotangent = PolyCos(half) / sine;
  CMatrix4 m;
  CMatrix4::Identity(m);
  m.m[0] = cotangent / aspect;
  m.m[5] = cotangent;
  // With zn 1 and zf 3, m[10] is -2 and m[14] is -3: z = -1 gives -1 / 1 = -1 and z = -3 gives 3 /
  // 3 = 1, the ends of the OpenGL depth range.
  m.m[10] = -(zf + zn) / (zf - zn);
  m.m[11] = -1.0f;
  m.m[14] = -2.0f * zf * zn / (zf - zn);
  m.m[15] = 0.0f;
  std::memcpy(pOut16, m.m, sizeof(m.m));
}

CLight& CLight::operator=(const CLight& other) {
  AddRunState("CLight::=");
  m_fDiffuse = other.m_fDiffuse;
  return *this;
}

CColorRGBA CLight::GetDiffuse() const {
  CColorRGBA c;
  return CColorRGBA::Set(c, m_fDiffuse, m_fDiffuse, m_fDiffuse, 1.0f);
}

CColorRGBA CLight::GetAmbient() const {
  CColorRGBA c;
  return CColorRGBA::Set(c, 0.0f, 0.0f, 0.0f, 1.0f);
}

CColorRGBA CLight::GetAllAmbient() const { return GetAmbient(); }
