// A camera for the Direct3D device: its placement, a projection of one of
// four kinds, the matrices made from them and the view frustum.
#pragma once

#include <cstdint>

#include "DXObject.h"
#include "GeoTests.h"
#include "Math3D.h"

// View matrices from a camera placement matrix (rows: X axis, Y axis, Z axis,
// position): eye = position, target = eye + Z axis, up = Y axis.
void MakeViewMatrixLH(float* out, const CMatrix4& camera);
void MakeViewMatrixRH(float* out, const CMatrix4& camera);

// Kinds: 0 perspective from the view volume's width and height, left-handed;
// 1 from the field of view, left-handed; 2 and 3 the same right-handed.
class CDXProjection {
 public:
  CDXProjection() { Clear(); }

  void Clear() {
    m_fAspectOrHeight = m_fFovyOrWidth = m_fNear = m_fFar = 0.0f;
    m_byKind = 0;
  }
  // Note the order: the field of view (or width) comes first here although
  // the record keeps the aspect (or height) first.
  void Set(float fovyOrWidth, float aspectOrHeight, float zNear, float zFar, uint8_t kind) {
    m_fAspectOrHeight = aspectOrHeight;
    m_fFovyOrWidth = fovyOrWidth;
    m_fNear = zNear;
    m_fFar = zFar;
    m_byKind = kind;
  }
  uint8_t GetKind() const { return m_byKind; }
  // Other kinds leave out as it is.
  void BuildMatrix(float* out) const;

  float m_fAspectOrHeight;
  float m_fFovyOrWidth;
  float m_fNear;
  float m_fFar;
  uint8_t m_byKind;
};

class CDXCamera : public CDXObject {
 public:
  CDXCamera() {}
  ~CDXCamera() override {}

  void SetCameraMatrix(const float* matrix);
  void SetProjection(const CDXProjection& projection);
  void ResetCamera();
  void GetProjectionMatrix(float* out) const;
  void MakeViewMatrix(float* out) const;

  const CMatrix4& GetCameraMatrix() const { return m_CameraMatrix; }
  const CDXProjection& GetProjection() const { return m_Projection; }
  const CFrustum& GetFrustum() const { return m_Frustum; }
  int IsProjectionSet() const { return m_bProjectionSet; }

 protected:
  CMatrix4Obj m_CameraMatrix;
  CFrustum m_Frustum;
  int m_bProjectionSet = 0;
  CDXProjection m_Projection;
  CMatrix4Obj m_ProjectionMatrix;
};
