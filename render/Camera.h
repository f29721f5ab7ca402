// The camera a 3D window keeps and hands to its device: projection values
// and one camera placement matrix per device type (rows X, Y, Z axes and
// position, row-vector convention; the camera looks along its Z axis).
#pragma once

#include "Math3D.h"
#include "ObjectBase.h"
#include "wintypes.h"

class CCamera : public CObjectBase {
 public:
  CCamera();
  ~CCamera() override {}
  CCamera(const CCamera& other) : CObjectBase() { *this = other; }
  CCamera& operator=(const CCamera& other);

  float GetAspect() const { return m_fAspect; }
  float GetFovy() const { return m_fFovy; }
  float GetZn() const { return m_fZn; }
  float GetZf() const { return m_fZf; }
  // Field of view in degrees.
  void SetProState(float fovy, float aspect, float zn, float zf);

  // Types other than 0 and 1 leave the output as it is.
  void GetCameraMatrix(BYTE byDevType, CMatrix4& out) const;
  void SetCameraMatrix(BYTE byDevType, const float* pMatrix16);
  void GetProjMatrix(BYTE byDevType, float* pOut16) const;
  void GetViewMatrix(BYTE byDevType, float* pOut16) const;

 private:
  float m_fAspect;
  float m_fFovy;
  float m_fZn;
  float m_fZf;
  CMatrix4Obj m_matCamera[2];
};

// gluLookAt in the row-vector layout, from a camera placement matrix (eye at
// its position row, looking along its Z row, Y row up). The OpenGL wrapper
// builds its modelview with it too, so picking and the image agree.
void MakeGLViewMatrix(CMatrix4& out, const CMatrix4& camera);
// gluPerspective in the row-vector layout; the output is left as it is when
// the values give no projection (zf == zn, a zero angle or aspect).
void MakeGLPerspectiveMatrix(float* pOut16, float fovy, float aspect, float zn, float zf);

// The one directional light of a 3D window: a grey diffuse intensity.
class CLight : public CObjectBase {
 public:
  CLight() : m_fDiffuse(1.0f) {}
  ~CLight() override {}
  CLight(const CLight& other) : CObjectBase() { *this = other; }
  CLight& operator=(const CLight& other);

  float GetDiffuseVal() const { return m_fDiffuse; }
  void SetDiffuseVal(float value) { m_fDiffuse = value; }
  // (d, d, d, 1).
  CColorRGBA GetDiffuse() const;
  // (0, 0, 0, 1) both.
  CColorRGBA GetAmbient() const;
  CColorRGBA GetAllAmbient() const;

 private:
  float m_fDiffuse;
};
